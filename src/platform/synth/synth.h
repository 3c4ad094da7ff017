#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
struct SoundDesc;
}

namespace synth {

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

/// A description made ready to be played a block at a time (ClipStream) rather than held as
/// samples: its voices at their first sample (each with its share of the clip's noise and
/// its bubbles placed) and the scale that keeps the clip under kSynthCeiling. It does not
/// change once made, so streams on any thread may share it.
class ClipScore;

/// Prepares `desc` for streaming. The scale is the one synthesise() finds, so it renders the
/// whole clip once, keeping no samples: as much work as synthesising it, and worth running off
/// the frame for a long clip. Null when `cancel` turns true meanwhile.
std::shared_ptr<const ClipScore> scoreClip(const engine::SoundDesc& desc, int rate = kSynthRate,
                                           const std::atomic<bool>* cancel = nullptr);

/// scoreClip cut in steps, for a program without threads that must not hold its frame for
/// the whole clip: each step() renders a few more blocks of the measuring pass. Once it has
/// returned true, result() is the score scoreClip makes of the same description.
class ClipScorer {
public:
    explicit ClipScorer(const engine::SoundDesc& desc, int rate = kSynthRate);
    ~ClipScorer();
    ClipScorer(const ClipScorer&) = delete;
    ClipScorer& operator=(const ClipScorer&) = delete;

    /// Renders at most `blocks` more blocks (4096 samples each); true when the score is done.
    bool step(std::size_t blocks);
    /// The score once done, else null.
    std::shared_ptr<const ClipScore> result() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

/// Plays a scored clip from its description, the next samples at each call: they are the
/// samples synthesise() makes of it, bit for bit, however the calls split them, and a loop
/// that restarts plays the same samples again. A stream keeps its place while no one renders
/// it, so music that waits under a newer piece goes on where it stopped. Rendering and
/// restarting allocate nothing (the audio device's callback calls them); making one copies
/// the score's voices and allocates one block of doubles.
class ClipStream {
public:
    explicit ClipStream(std::shared_ptr<const ClipScore> score);
    ~ClipStream();
    ClipStream(const ClipStream&) = delete;
    ClipStream& operator=(const ClipStream&) = delete;

    /// Samples in the clip.
    std::size_t size() const { return m_size; }
    /// The next sample to be rendered.
    std::size_t position() const { return m_at; }
    bool ended() const { return m_at == m_size; }
    /// Writes the next min(n, size() - position()) samples to `out` and returns how many.
    std::size_t render(std::int16_t* out, std::size_t n);
    /// Goes back to the clip's first sample, as a loop coming round does.
    void restart();

private:
    struct State;
    std::shared_ptr<const ClipScore> m_score;
    std::size_t m_size;
    std::size_t m_at = 0;
    std::unique_ptr<State> m_state;
};

/// Where the mix limiter starts to round off: a sum of voices below it passes unchanged.
inline constexpr std::int32_t kLimiterKnee = 22000;

/// One sample of a sum of voices, made to fit: unchanged up to the knee, then bent smoothly
/// (a tanh curve with the same slope at the knee) so it approaches kSynthCeiling and never
/// reaches it. Symmetric about zero.
std::int16_t limitSample(std::int32_t sum);

}  // namespace synth
