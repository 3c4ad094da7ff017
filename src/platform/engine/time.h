#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

/// One fixed simulation step.
inline constexpr int kFramesPerSecond = 60;
inline constexpr double kFrameSeconds = 1.0 / kFramesPerSecond;

/// The longest span counted, about half a million years: data that asks for "never" (a huge
/// delay) gets this. Rounding a larger value to an integer has no defined result; on x86 it
/// comes out as the most negative count, and "never" would come due at once.
inline constexpr std::int64_t kNeverFrames = 1'000'000'000'000'000;

/// Seconds turned into whole frames once, rounding to the nearest frame. Adding 1/60 up
/// in floating point drifts (120 steps land just short of 2.0), so time is counted in frames.
inline std::int64_t secondsToFrames(double seconds) {
    if (!(seconds > 0)) return 0;
    const double frames = seconds * kFramesPerSecond;
    if (!(frames < static_cast<double>(kNeverFrames))) return kNeverFrames;
    return std::llround(frames);
}

inline double framesToSeconds(std::int64_t frames) { return static_cast<double>(frames) / kFramesPerSecond; }

}  // namespace engine
