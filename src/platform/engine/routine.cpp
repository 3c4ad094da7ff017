/*
 * Resumes a coroutine up to its next wait and passes its exceptions on to the caller.
 */
#include "platform/engine/routine.h"

#include "platform/engine/time.h"

namespace engine {

std::int64_t Routine::framesFor(float seconds) { return secondsToFrames(seconds); }

std::int64_t Routine::resume() {
    auto& p = m_handle.promise();
    // Cleared so that a final run returns 0, not the previous wait.
    p.waitFrames = 0;
    m_handle.resume();
    if (p.error) std::rethrow_exception(std::exchange(p.error, nullptr));
    return p.waitFrames;
}

}  // namespace engine
