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

}  // namespace

std::vector<std::int16_t> synthesise(const engine::SoundDesc& desc, int rate) {
    const auto total = static_cast<std::size_t>(std::llround(desc.duration() * rate));
    std::vector<double> mix(total, 0.0);
    std::uint32_t noise = 0x12345678u;
    for (const engine::SoundVoice& v : desc.voices) {
        if (v.kind == engine::SoundVoice::Kind::Rest || v.duration <= 0) continue;
        const auto first = static_cast<std::size_t>(std::llround(v.start * rate));
        const auto count = static_cast<std::size_t>(std::llround(v.duration * rate));
        double phase = 0;
        for (std::size_t i = 0; i < count && first + i < total; ++i) {
            const double t = static_cast<double>(i) / rate;
            double s;
            if (v.kind == engine::SoundVoice::Kind::Noise) {
                noise = noise * 1664525u + 1013904223u;  // a small LCG keeps clips reproducible
                s = static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.0;
            } else {
                s = wave(v.wave, phase);
                // A sweep glides exponentially (even steps in pitch); a tone has from == to.
                const double k = v.duration > 0 ? t / v.duration : 0;
                const double f = v.freq > 0 && v.freqEnd > 0 ? v.freq * std::pow(v.freqEnd / v.freq, k)
                                                             : v.freq + (v.freqEnd - v.freq) * k;
                phase += f / rate;
                phase -= std::floor(phase);
            }
            mix[first + i] += s * v.gain * envelope(v, t);
        }
    }
    double peak = 0;
    for (double& s : mix) {
        s *= desc.gain;
        peak = std::max(peak, std::abs(s));
    }
    const double full = 32767.0;
    const double scale = peak * full > kSynthCeiling ? kSynthCeiling / peak : full;
    std::vector<std::int16_t> out(total);
    for (std::size_t i = 0; i < total; ++i)
        out[i] = static_cast<std::int16_t>(std::clamp(std::lround(mix[i] * scale), -32767L, 32767L));
    return out;
}

}  // namespace sdl
