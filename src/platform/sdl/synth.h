#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace engine {
struct SoundDesc;
}

namespace sdl {

/// The sample rate clips are synthesised at, and the audio device is opened at (SDL converts
/// to the hardware's rate).
inline constexpr int kSynthRate = 44100;

/// The loudest sample a clip may reach, just under -1 dBFS (29204): voices that add up past
/// it are scaled down as a whole, so a chord never clips, a phone's speaker has a little
/// headroom, and a single voice keeps its authored level.
inline constexpr std::int16_t kSynthCeiling = 29000;

/// Renders a described sound to mono 16-bit samples: round(duration * rate) of them. Each
/// voice has a linear attack and release (shortened in proportion when they do not fit the
/// voice), so every voice starts and ends at silence and a looping clip does not click.
/// Noise and bubbles are deterministic: the same description always gives the same samples.
/// When `cancel` turns true (the player is closing) it gives up and returns no samples.
std::vector<std::int16_t> synthesise(const engine::SoundDesc& desc, int rate = kSynthRate,
                                     const std::atomic<bool>* cancel = nullptr);

/// Where the mix limiter starts to round off: a sum of voices below it passes unchanged.
inline constexpr std::int32_t kLimiterKnee = 22000;

/// One sample of a sum of voices, made to fit: unchanged up to the knee, then bent smoothly
/// (a tanh curve with the same slope at the knee) so it approaches kSynthCeiling and never
/// reaches it. Symmetric about zero.
std::int16_t limitSample(std::int32_t sum);

}  // namespace sdl
