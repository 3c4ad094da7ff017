#include "app/stop_signal.h"

#include <csignal>
#include <initializer_list>

#include "platform/engine/stop.h"

namespace app {

namespace {

extern "C" void noteStopSignal(int signal) { engine::noteStopRequest(signal); }

}  // namespace

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = &noteStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART: a write cut by the signal (a save, the log) carries on instead of failing.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // A signal ignored on entry stays ignored: `nohup` ignores SIGHUP, a shell ignores
        // SIGINT for a job it starts in the background.
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

int stopSignal() { return engine::stopRequested(); }

const char* stopSignalName(int signal) {
    switch (signal) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return "a signal";
    }
}

}  // namespace app
