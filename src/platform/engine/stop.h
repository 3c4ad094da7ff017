#pragma once

namespace engine {

/// Notes that the process was asked to stop (a signal); async-signal-safe, and read from any
/// thread. Long work below the game loop (a rasterisation) gives up when it sees this, so the
/// run reaches the end of its frame and stops as it would between frames.
void noteStopRequest(int signal) noexcept;

/// The signal that asked the process to stop, or 0.
int stopRequested() noexcept;

}  // namespace engine
