#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/runs.h"
#include "app/stop_signal.h"
#include "platform/engine/front_end.h"
#include "platform/engine/time.h"
#include "platform/engine/world.h"

namespace app {

void runWindowed(RunContext& run) {
    using clock = std::chrono::steady_clock;
    const RunOptions& o = run.options;
    Session& session = run.session;
    engine::World& world = session.world();
    engine::FrontEnd& frontEnd = *run.frontEnd;
    bool reportTiming = o.timing;
    const bool bounded = !o.script.empty() || o.frames > 0 || o.seconds > 0;
    auto last = clock::now();
    // The first step is due at once: the first frame is not held back by a wait.
    double pending = engine::kFrameSeconds;
    bool running = true;
    while (running && !world.quitRequested() && !stopSignal()) {
        if (!frontEnd.pumpEvents(world)) break;
        const auto now = clock::now();
        if (frontEnd.paused()) {
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        // A long stall (a debugger, a slow first frame) does not fast-forward the game.
        pending += std::min(std::chrono::duration<double>(now - last).count(), 0.25);
        last = now;
        int steps = 0;
        while (pending >= engine::kFrameSeconds) {
            pending -= engine::kFrameSeconds;
            if (bounded && !run.nextFrame()) {
                running = false;
                break;
            }
            session.step();
            run.afterFrame();
            ++steps;
        }
        // Drawn only after a step: between steps nothing on screen can have moved. The front
        // end also leaves out a frame in which nothing moved at all.
        if (steps > 0) {
            session.present();
            if (reportTiming) {
                // Counted from the run's start: the process's own start-up adds a few ms more.
                const double ms = std::chrono::duration<double, std::milli>(clock::now() - run.started).count();
                std::printf("tidytruck: first frame presented after %.1f ms\n", ms);
                std::fflush(stdout);
                reportTiming = false;
            }
        }
        // Asleep until the next step is due, rather than spinning on the event queue.
        const double wait =
            engine::kFrameSeconds - pending - std::chrono::duration<double>(clock::now() - last).count();
        if (running && wait > 0.0005) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
}

}  // namespace app
