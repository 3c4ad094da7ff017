#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A synthesised sound described in text, one voice per line:
///
///     # a short rising pop
///     gain 0.8
///     tone  freq=660 dur=0.12 wave=sine attack=0.005 release=0.08
///     sweep from=300 to=900 dur=0.25 wave=triangle
///     noise dur=0.3 gain=0.4 release=0.2
///     rest  dur=0.1
///     loop
///
/// Voices follow one another unless one says `at=SECONDS`, which starts it at that offset
/// (chords, a bass line under a tune). `wave` is sine, square, triangle or saw. `loop`
/// makes the clip repeat (music).
struct SoundVoice {
    enum class Kind { Tone, Sweep, Noise, Rest } kind = Kind::Tone;
    enum class Wave { Sine, Square, Triangle, Saw } wave = Wave::Sine;
    double start = 0;  ///< seconds from the clip's start
    double duration = 0;
    double freq = 440, freqEnd = 440;
    double gain = 1;
    double attack = 0.005, release = 0.05;
};

struct SoundDesc {
    std::vector<SoundVoice> voices;
    double gain = 1;
    bool loop = false;
    /// The end of the last voice.
    double duration() const;
};

/// Parses a description; throws LoadError naming `file`, the line and the reason.
SoundDesc parseSound(std::string_view text, std::string_view file);

}  // namespace engine
