#include "platform/synth/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "platform/engine/sound.h"

namespace synth {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

double wave(engine::SoundVoice::Wave w, double phase) {
    // `phase` is in turns, 0..1.
    using W = engine::SoundVoice::Wave;
    switch (w) {
        case W::Sine: return std::sin(kTwoPi * phase);
        case W::Square: return phase < 0.5 ? 1.0 : -1.0;
        case W::Triangle: return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
        case W::Saw: return 2 * phase - 1;
    }
    return 0;
}

/// 0..1 gain of a voice `t` seconds into it.
double envelope(const engine::SoundVoice& v, double t) {
    double attack = std::max(v.attack, 0.0), release = std::max(v.release, 0.0);
    if (attack + release > v.duration && attack + release > 0) {
        const double k = v.duration / (attack + release);
        attack *= k, release *= k;
    }
    double g = 1;
    if (attack > 0 && t < attack) g = t / attack;
    const double left = v.duration - t;
    if (release > 0 && left < release) g = std::min(g, left / release);
    return std::clamp(g, 0.0, 1.0);
}

/// A two-pole filter (the RBJ cookbook's biquad, Q = 1/sqrt 2): no resonance, 12 dB an octave.
class Biquad {
public:
    enum class Type { LowPass, HighPass };
    Biquad(Type type, double cutoff, int rate) {
        const double w0 = kTwoPi * std::min(cutoff, 0.45 * rate) / rate;
        const double c = std::cos(w0), alpha = std::sin(w0) / (2 * std::numbers::sqrt2 / 2);
        const double a0 = 1 + alpha;
        const double side = type == Type::LowPass ? (1 - c) / 2 : (1 + c) / 2;
        m_b0 = side / a0;
        m_b1 = (type == Type::LowPass ? 1 - c : -(1 + c)) / a0;
        m_b2 = side / a0;
        m_a1 = -2 * c / a0;
        m_a2 = (1 - alpha) / a0;
    }
    double operator()(double x) {
        const double y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
        m_x2 = m_x1, m_x1 = x, m_y2 = m_y1, m_y1 = y;
        return y;
    }

private:
    double m_b0, m_b1, m_b2, m_a1, m_a2;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

/// A small LCG keeps clips reproducible: the same description gives the same samples.
struct Lcg {
    std::uint32_t state;
    /// -1..1
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
    /// 0..1
    double unit() { return (next() + 1) / 2; }
};

/// One bubble of a bubbles voice: where it starts in the voice, how long it lives, its pitch
/// and level, and (while it sounds) its phase.
struct Bubble {
    std::size_t first, length;
    double f0, life, level, phase = 0;
};

/// Short rising blips, `v.rate` a second at jittered places: each starts at a pitch between
/// `freq` and `freqEnd`, glides up by half again over its life and dies away quickly, as a
/// bubble popping at the surface does. Smaller (higher) bubbles live shorter. Drawn from the
/// clip's shared noise in the order the voices come.
std::vector<Bubble> placeBubbles(const engine::SoundVoice& v, int rate, Lcg& rng) {
    const double lo = std::min(v.freq, v.freqEnd), hi = std::max(v.freq, v.freqEnd);
    const int count = static_cast<int>(std::floor(v.duration * v.rate));
    std::vector<Bubble> out;
    out.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int k = 0; k < count; ++k) {
        const double at = (k + 0.8 * rng.unit()) / v.rate;
        const double f0 = lo + (hi - lo) * rng.unit();
        const double life = std::clamp(30.0 / f0, 0.02, 0.09);
        const double level = 0.55 + 0.45 * rng.unit();
        out.push_back({static_cast<std::size_t>(at * rate), static_cast<std::size_t>(life * rate), f0, life, level});
    }
    return out;
}

/// One voice of a clip, rendered a sample at a time so that a long clip is made in short
/// blocks rather than in buffers of its whole length: its source (a wave, noise or bubbles),
/// its filters, its swell and envelope and its gain, each sample computed exactly as a whole
/// pass over the voice would.
class VoiceSource {
public:
    VoiceSource(const engine::SoundVoice& v, std::size_t first, std::size_t count, int rate, Lcg noise,
                std::vector<Bubble> bubbles)
        : m_v(&v), m_first(first), m_count(count), m_rate(rate), m_noise(noise), m_bubbles(std::move(bubbles)) {
        if (v.highpass > 0) m_hp.emplace(Biquad::Type::HighPass, v.highpass, rate);
        if (v.lowpass > 0) m_lp.emplace(Biquad::Type::LowPass, v.lowpass, rate);
    }
    std::size_t first() const { return m_first; }
    std::size_t end() const { return m_first + m_count; }

    /// Adds samples [from, to) of the clip (within this voice, in order, continuing where the
    /// last call ended) to `mix`, whose first element is the clip's sample `from`.
    void addTo(double* mix, std::size_t from, std::size_t to) {
        for (std::size_t at = from; at < to; ++at, ++m_i) mix[at - from] += next();
    }

private:
    double source() {
        const engine::SoundVoice& v = *m_v;
        if (v.kind == engine::SoundVoice::Kind::Bubbles) {
            // Bubbles start in order and each adds to the ones before it.
            while (m_nextBubble < m_bubbles.size() && m_bubbles[m_nextBubble].first <= m_i) ++m_nextBubble;
            double s = 0;
            for (std::size_t k = m_oldBubble; k < m_nextBubble; ++k) {
                Bubble& b = m_bubbles[k];
                const std::size_t i = m_i - b.first;
                if (i >= b.length) continue;
                const double t = static_cast<double>(i) / m_rate;
                const double attack = std::min(1.0, t / 0.002);
                s += std::sin(kTwoPi * b.phase) * b.level * attack * std::exp(-4 * t / b.life);
                b.phase += b.f0 * (1 + 0.5 * t / b.life) / m_rate;
                b.phase -= std::floor(b.phase);
            }
            while (m_oldBubble < m_nextBubble &&
                   m_i + 1 >= m_bubbles[m_oldBubble].first + m_bubbles[m_oldBubble].length)
                ++m_oldBubble;
            return s;
        }
        if (v.kind == engine::SoundVoice::Kind::Noise) return m_noise.next();
        const double s = wave(v.wave, m_phase);
        // A sweep glides exponentially (even steps in pitch); a tone has from == to.
        double f = v.freq;
        if (v.freqEnd != v.freq) {
            const double k = static_cast<double>(m_i) / m_rate / v.duration;
            f = v.freq > 0 && v.freqEnd > 0 ? v.freq * std::pow(v.freqEnd / v.freq, k)
                                            : v.freq + (v.freqEnd - v.freq) * k;
        }
        m_phase += f / m_rate;
        m_phase -= std::floor(m_phase);
        return s;
    }

    double next() {
        const engine::SoundVoice& v = *m_v;
        double s = source();
        if (m_hp) s = (*m_hp)(s);
        if (m_lp) s = (*m_lp)(s);
        const double t = static_cast<double>(m_i) / m_rate;
        // The swell starts at full level and dips by `depth` once a cycle.
        const double swell = v.wobble > 0 ? 1 - v.depth * 0.5 * (1 - std::cos(kTwoPi * v.wobble * t)) : 1;
        return s * v.gain * swell * envelope(v, t);
    }

    const engine::SoundVoice* m_v;
    std::size_t m_first, m_count, m_i = 0;
    int m_rate;
    Lcg m_noise;
    std::vector<Bubble> m_bubbles;
    std::size_t m_oldBubble = 0, m_nextBubble = 0;  ///< the bubbles that may be sounding
    std::optional<Biquad> m_hp, m_lp;
    double m_phase = 0;
};

/// The sources of a clip's voices, in the description's order, each with its own part of
/// the clip's shared noise.
std::vector<VoiceSource> voiceSources(const engine::SoundDesc& desc, int rate, std::size_t total) {
    std::vector<VoiceSource> out;
    Lcg noise{0x12345678u};
    for (const engine::SoundVoice& v : desc.voices) {
        if (v.kind == engine::SoundVoice::Kind::Rest || v.duration <= 0) continue;
        const auto first = static_cast<std::size_t>(std::llround(v.start * rate));
        if (first >= total) continue;
        const auto count = std::min(static_cast<std::size_t>(std::llround(v.duration * rate)), total - first);
        std::vector<Bubble> bubbles;
        const Lcg start = noise;
        if (v.kind == engine::SoundVoice::Kind::Bubbles)
            bubbles = placeBubbles(v, rate, noise);
        else if (v.kind == engine::SoundVoice::Kind::Noise)
            for (std::size_t i = 0; i < count; ++i) noise.next();
        out.emplace_back(v, first, count, rate, start, std::move(bubbles));
    }
    return out;
}

/// Samples per block: the only buffer of doubles a clip needs.
constexpr std::size_t kBlock = 4096;

/// Mixes the clip's samples [from, to) (at most kBlock, following the samples mixed last)
/// into `block`, the description's gain applied. Each sample is the sum of the voices in the
/// description's order, whatever the block's bounds, so any split of the clip into blocks
/// gives the same doubles.
void mixBlock(std::vector<VoiceSource>& voices, double gain, std::size_t from, std::size_t to, double* block) {
    std::fill(block, block + (to - from), 0.0);
    for (VoiceSource& v : voices)
        if (v.first() < to && v.end() > from)
            v.addTo(block + (std::max(from, v.first()) - from), std::max(from, v.first()), std::min(to, v.end()));
    for (std::size_t i = 0; i < to - from; ++i) block[i] *= gain;
}

/// Renders the whole clip block by block from `voices` (fresh ones), handing each block of
/// mixed samples to `take(block, from, n)`. False if cancelled.
template <typename Take>
bool renderBlocks(std::vector<VoiceSource> voices, double gain, std::size_t total, const std::atomic<bool>* cancel,
                  Take&& take) {
    std::vector<double> block(std::min(kBlock, total));
    for (std::size_t from = 0; from < total; from += kBlock) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return false;
        const std::size_t to = std::min(total, from + kBlock);
        mixBlock(voices, gain, from, to, block.data());
        take(block.data(), from, to - from);
    }
    return true;
}

std::size_t lengthOf(const engine::SoundDesc& desc, int rate) {
    return static_cast<std::size_t>(std::llround(desc.duration() * rate));
}

/// Full scale: a clip whose loudest sample stays under the ceiling at it keeps its level.
constexpr double kFullScale = 32767.0;

/// The scale of a clip whose loudest mixed sample is `peak`: full scale, or the one that
/// brings that sample to kSynthCeiling when full scale would pass it.
double scaleFor(double peak) { return peak * kFullScale > kSynthCeiling ? kSynthCeiling / peak : kFullScale; }

std::int16_t toSample(double mixed, double scale) {
    return static_cast<std::int16_t>(std::clamp(std::lround(mixed * scale), -32767L, 32767L));
}

}  // namespace

/// A description with its voices at their first sample and the scale that fits it.
class ClipScore {
public:
    ClipScore(engine::SoundDesc d, int rate) : desc(std::move(d)), total(lengthOf(desc, rate)) {
        voices = voiceSources(desc, rate, total);  // they point into `desc`, which never moves
    }
    ClipScore(const ClipScore&) = delete;
    ClipScore& operator=(const ClipScore&) = delete;

    const engine::SoundDesc desc;
    const std::size_t total;
    std::vector<VoiceSource> voices;  ///< copied by each stream, and again when it restarts
    double scale = kFullScale;
};

std::vector<std::int16_t> synthesise(const engine::SoundDesc& desc, int rate, const std::atomic<bool>* cancel) {
    const std::size_t total = lengthOf(desc, rate);
    // A clip is scaled to its loudest sample, known only at the end: the first pass writes
    // the samples at full scale, which is their final value unless the voices add up past
    // the ceiling; only then a second pass renders them again at the scale that fits.
    std::vector<std::int16_t> out(total);
    double peak = 0;
    auto write = [&out](double scale) {
        return [&out, scale](const double* block, std::size_t from, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) out[from + i] = toSample(block[i], scale);
        };
    };
    const auto firstPass = [&, put = write(kFullScale)](const double* block, std::size_t from, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(block[i]));
        put(block, from, n);
    };
    const std::vector<VoiceSource> voices = voiceSources(desc, rate, total);
    if (!renderBlocks(voices, desc.gain, total, cancel, firstPass)) return {};
    const double scale = scaleFor(peak);
    if (scale != kFullScale && !renderBlocks(voices, desc.gain, total, cancel, write(scale))) return {};
    return out;
}

/// The measuring pass of a score, a few blocks at a time: a copy of the voices to render
/// from, the next block's first sample and the loudest sample so far.
struct ClipScorer::State {
    std::shared_ptr<ClipScore> score;
    std::vector<VoiceSource> voices;
    std::vector<double> block;
    std::size_t from = 0;
    double peak = 0;
};

ClipScorer::ClipScorer(const engine::SoundDesc& desc, int rate) : m_state(std::make_unique<State>()) {
    m_state->score = std::make_shared<ClipScore>(desc, rate);
    m_state->voices = m_state->score->voices;
    m_state->block.resize(std::min(kBlock, m_state->score->total));
}

ClipScorer::~ClipScorer() = default;

bool ClipScorer::step(std::size_t blocks) {
    State& st = *m_state;
    const std::size_t total = st.score->total;
    for (; blocks > 0 && st.from < total; --blocks, st.from += kBlock) {
        const std::size_t to = std::min(total, st.from + kBlock);
        mixBlock(st.voices, st.score->desc.gain, st.from, to, st.block.data());
        for (std::size_t i = 0; i < to - st.from; ++i) st.peak = std::max(st.peak, std::abs(st.block[i]));
    }
    if (st.from < total) return false;
    st.score->scale = scaleFor(st.peak);
    return true;
}

std::shared_ptr<const ClipScore> ClipScorer::result() const {
    return m_state->from >= m_state->score->total ? m_state->score : nullptr;
}

std::shared_ptr<const ClipScore> scoreClip(const engine::SoundDesc& desc, int rate, const std::atomic<bool>* cancel) {
    ClipScorer scorer(desc, rate);
    while (!scorer.step(1))
        if (cancel && cancel->load(std::memory_order_relaxed)) return nullptr;
    return scorer.result();
}

/// What a stream changes as it plays: its own copy of the voices, and one block of doubles.
struct ClipStream::State {
    std::vector<VoiceSource> voices;
    std::vector<double> block;
};

ClipStream::ClipStream(std::shared_ptr<const ClipScore> score)
    : m_score(std::move(score)),
      m_size(m_score->total),
      m_state(std::make_unique<State>(State{m_score->voices, std::vector<double>(std::min(kBlock, m_size))})) {}

ClipStream::~ClipStream() = default;

std::size_t ClipStream::render(std::int16_t* out, std::size_t n) {
    n = std::min(n, m_size - m_at);
    const double gain = m_score->desc.gain, scale = m_score->scale;
    double* block = m_state->block.data();
    for (std::size_t done = 0; done < n;) {
        const std::size_t take = std::min(kBlock, n - done);
        mixBlock(m_state->voices, gain, m_at, m_at + take, block);
        for (std::size_t i = 0; i < take; ++i) out[done + i] = toSample(block[i], scale);
        done += take;
        m_at += take;
    }
    return n;
}

void ClipStream::restart() {
    // Element by element, so each voice's bubbles reuse their storage: nothing is allocated.
    std::copy(m_score->voices.begin(), m_score->voices.end(), m_state->voices.begin());
    m_at = 0;
}

std::int16_t limitSample(std::int32_t sum) {
    const std::int32_t size = sum < 0 ? -sum : sum;
    if (size <= kLimiterKnee) return static_cast<std::int16_t>(sum);
    const double room = kSynthCeiling - kLimiterKnee;
    const double bent = kLimiterKnee + room * std::tanh((size - kLimiterKnee) / room);
    const auto out = static_cast<std::int16_t>(std::min<long>(std::lround(bent), kSynthCeiling - 1));
    return sum < 0 ? static_cast<std::int16_t>(-out) : out;
}

}  // namespace synth
