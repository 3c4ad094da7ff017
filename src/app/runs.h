#pragma once

#include <chrono>
#include <string>

#include "app/runner.h"
#include "app/session.h"

namespace engine {
class FrontEnd;
}

namespace app {

/// What the three runs share once the session is up: the options, the session, its front end
/// and the script. `run` builds it; each run plays until its end and leaves the flush and the
/// dump to `run`.
struct RunContext {
    const RunOptions& options;
    Session& session;
    engine::FrontEnd* frontEnd;  ///< a window, an offscreen renderer, or nullptr (headless, not recording)
    ScriptPlayer player;
    std::chrono::steady_clock::time_point started;  ///< when `run` began, for `--timing`
    long long extraFrames = 0;                      ///< frames to run after the script (`--frames`, `--seconds`)
    long long extraRun = 0;

    /// The script's input for the next frame, or one of the extra frames after it; false when
    /// both are over.
    bool nextFrame();
    /// Takes the `--record-every` picture when one is due.
    void afterFrame();
    /// A headless frame: runs it, draws it when recording, takes its picture when one is due.
    void headlessFrame();
};

/// "heap in use 766 KiB" for the monkey's hourly line, or "heap in use not known here" where
/// the allocator cannot tell (AddressSanitizer's count is read under it).
std::string heapInUseText();

/// Random play instead of a script (`--monkey`); 3 when an invariant breaks, else 0.
int runMonkey(RunContext& run);
/// Simulated time as fast as possible until the script and the extra frames are over or the
/// game quits.
void runHeadless(RunContext& run);
/// Fixed simulation steps of 1/60 s, each drawn once when something on screen moved, asleep
/// between them, until the window closes, the game quits or a bounded run (script,
/// `--frames`, `--seconds`) is over.
void runWindowed(RunContext& run);

}  // namespace app
