#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

/// One fixed simulation step.
inline constexpr int kFramesPerSecond = 60;
inline constexpr double kFrameSeconds = 1.0 / kFramesPerSecond;

/// Seconds turned into whole frames once, rounding to the nearest frame. Adding 1/60 up
/// in floating point drifts (120 steps land just short of 2.0), so time is counted in frames.
inline std::int64_t secondsToFrames(double seconds) {
    if (!(seconds > 0)) return 0;
    return std::llround(seconds * kFramesPerSecond);
}

inline double framesToSeconds(std::int64_t frames) { return static_cast<double>(frames) / kFramesPerSecond; }

}  // namespace engine
