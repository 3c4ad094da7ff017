/*
 * Renders a sound description into 16-bit samples and softly limits sums of samples. synthesise
 * fills a scratch buffer for each voice from bubbles, noise or a waveform, filters it, then adds
 * it to a shared mix in doubles under the voice's gain, swell and envelope. Only the finished mix
 * is scaled to integers, so overlapping voices cannot clip on the way. One generator with a fixed
 * seed serves the whole clip, so the order of voices and of random draws is part of the result.
 * limitSample stands apart and shares only the ceiling.
 */
#include "platform/sdl/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/sound.h"

namespace sdl {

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
    // Ramps too long for the voice shrink in proportion: attack 0.3 and release 0.1 in a voice of
    // 0.2 s give k = 0.5, so 0.15 and 0.05.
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
        // The cutoff stays below half the sample rate, beyond which the formulas no longer
        // describe the filter asked for: at 44100, a cutoff of 30000 becomes 19845.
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
        // The older value of each pair must be saved before the newer one is overwritten.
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
        // The unsigned product wraps by design. The low eight bits, the least random of such a
        // generator, are dropped, and the other 24 are mapped to -1 up to just under 1.
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
    /// 0..1
    double unit() { return (next() + 1) / 2; }
};

/// Short rising blips, `rate` a second at jittered places: each starts at a pitch between
/// `freq` and `freqEnd`, glides up by half again over its life and dies away quickly, as a
/// bubble popping at the surface does. Smaller (higher) bubbles live shorter.
void addBubbles(const engine::SoundVoice& v, int rate, Lcg& rng, std::vector<double>& out) {
    const double lo = std::min(v.freq, v.freqEnd), hi = std::max(v.freq, v.freqEnd);
    // `v.rate` counts bubbles a second, while the parameter `rate` is samples a second. A zero
    // `v.rate` gives no bubbles, so the division below is never reached.
    const int count = static_cast<int>(std::floor(v.duration * v.rate));
    for (int k = 0; k < count; ++k) {
        // Each bubble starts in the first 80% of its own slot: at 10 a second, the one with k = 3
        // starts between 0.30 and 0.38 s.
        const double at = (k + 0.8 * rng.unit()) / v.rate;
        const double f0 = lo + (hi - lo) * rng.unit();
        // A 600 Hz bubble lasts 0.05 s; from 1500 Hz up all last 0.02 s.
        const double life = std::clamp(30.0 / f0, 0.02, 0.09);
        const double level = 0.55 + 0.45 * rng.unit();
        const auto first = static_cast<std::size_t>(at * rate);
        const auto n = static_cast<std::size_t>(life * rate);
        double phase = 0;
        for (std::size_t i = 0; i < n && first + i < out.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            const double attack = std::min(1.0, t / 0.002);
            // At the end of its life the decay is down to exp(-4), about 0.02, so the cut is
            // hardly heard.
            out[first + i] += std::sin(kTwoPi * phase) * level * attack * std::exp(-4 * t / life);
            phase += f0 * (1 + 0.5 * t / life) / rate;
            phase -= std::floor(phase);
        }
    }
}

}  // namespace

std::vector<std::int16_t> synthesise(const engine::SoundDesc& desc, int rate, const std::atomic<bool>* cancel) {
    const auto total = static_cast<std::size_t>(std::llround(desc.duration() * rate));
    std::vector<double> mix(total, 0.0);
    std::vector<double> raw;
    Lcg noise{0x12345678u};
    for (const engine::SoundVoice& v : desc.voices) {
        // Checked once a voice, so a cancel waits for the voice in hand. The result is then empty,
        // as for a description of no length.
        if (cancel && cancel->load(std::memory_order_relaxed)) return {};
        if (v.kind == engine::SoundVoice::Kind::Rest || v.duration <= 0) continue;
        const auto first = static_cast<std::size_t>(std::llround(v.start * rate));
        if (first >= total) continue;
        const auto count = std::min(static_cast<std::size_t>(std::llround(v.duration * rate)), total - first);
        raw.assign(count, 0.0);
        if (v.kind == engine::SoundVoice::Kind::Bubbles) {
            addBubbles(v, rate, noise, raw);
        } else if (v.kind == engine::SoundVoice::Kind::Noise) {
            for (double& s : raw) s = noise.next();
        } else {
            double phase = 0;
            for (std::size_t i = 0; i < count; ++i) {
                raw[i] = wave(v.wave, phase);
                // A sweep glides exponentially (even steps in pitch); a tone has from == to.
                const double k = static_cast<double>(i) / rate / v.duration;
                // Halfway from 200 to 800 Hz this gives 400, not 500. The ratio needs both ends
                // above zero; otherwise the glide is linear.
                const double f = v.freq > 0 && v.freqEnd > 0 ? v.freq * std::pow(v.freqEnd / v.freq, k)
                                                             : v.freq + (v.freqEnd - v.freq) * k;
                // Adding up the phase, rather than computing it from the time, keeps the wave
                // unbroken while the pitch moves.
                phase += f / rate;
                phase -= std::floor(phase);
            }
        }
        // Filters run before the envelope, so the fades also shape their output. Each voice gets
        // new ones, with no memory of the voice before.
        if (v.highpass > 0) {
            Biquad hp(Biquad::Type::HighPass, v.highpass, rate);
            for (double& s : raw) s = hp(s);
        }
        if (v.lowpass > 0) {
            Biquad lp(Biquad::Type::LowPass, v.lowpass, rate);
            for (double& s : raw) s = lp(s);
        }
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / rate;
            // The swell starts at full level and dips by `depth` once a cycle.
            const double swell = v.wobble > 0 ? 1 - v.depth * 0.5 * (1 - std::cos(kTwoPi * v.wobble * t)) : 1;
            mix[first + i] += raw[i] * v.gain * swell * envelope(v, t);
        }
    }
    double peak = 0;
    for (double& s : mix) {
        s *= desc.gain;
        peak = std::max(peak, std::abs(s));
    }
    const double full = 32767.0;
    // Loud clips are only turned down, never quiet ones up. Silence takes the other branch, which
    // avoids dividing by a zero peak.
    const double scale = peak * full > kSynthCeiling ? kSynthCeiling / peak : full;
    std::vector<std::int16_t> out(total);
    for (std::size_t i = 0; i < total; ++i)
        out[i] = static_cast<std::int16_t>(std::clamp(std::lround(mix[i] * scale), -32767L, 32767L));
    return out;
}

std::int16_t limitSample(std::int32_t sum) {
    const std::int32_t size = sum < 0 ? -sum : sum;
    if (size <= kLimiterKnee) return static_cast<std::int16_t>(sum);
    const double room = kSynthCeiling - kLimiterKnee;
    // The bend meets the straight part at the knee with the same slope, so there is no corner. An
    // excess equal to `room` keeps about 76% of it.
    const double bent = kLimiterKnee + room * std::tanh((size - kLimiterKnee) / room);
    // For large sums tanh rounds to 1, which would land on the ceiling itself; the result stays
    // one below.
    const auto out = static_cast<std::int16_t>(std::min<long>(std::lround(bent), kSynthCeiling - 1));
    return sum < 0 ? static_cast<std::int16_t>(-out) : out;
}

}  // namespace sdl
