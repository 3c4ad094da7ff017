/*
 * Steps a run frame by frame with no waiting: the script's frames come first, then the extra ones,
 * and each is simulated, presented and perhaps recorded, until a stop signal or quit ends the
 * loop.
 */
#include <cstdio>

#include "app/runs.h"
#include "app/stop_signal.h"
#include "platform/engine/front_end.h"
#include "platform/engine/world.h"

namespace app {

bool RunContext::nextFrame() {
    if (player.beforeFrame(session)) return true;
    return extraRun++ < extraFrames;
}

void RunContext::afterFrame() {
    engine::World& world = session.world();
    // Held upright, the frame count stands still: its picture was taken when it was reached.
    if (!frontEnd || options.recordEvery <= 0 || session.heldUpright() || world.frame() % options.recordEvery != 0)
        return;
    char name[64];
    // Padded to six digits so names sort in frame order: frame 40 gives "/frame-000040.png".
    std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(world.frame()));
    session.screenshot(options.record + name);
}

void RunContext::headlessFrame() {
    session.step();
    session.present();
    afterFrame();
}

void runHeadless(RunContext& run) {
    while (!stopSignal() && !run.session.world().quitRequested() && run.nextFrame()) run.headlessFrame();
}

}  // namespace app
