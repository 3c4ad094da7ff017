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
///     noise dur=0.3 gain=0.4 release=0.2 lowpass=1800 highpass=300 wobble=7 depth=0.6
///     bubbles dur=0.8 rate=14 from=500 to=1300 gain=0.4
///     notes at=0 beat=0.3 wave=triangle gain=0.5 : C5 E5 G5*2 r F#4 Bb3*0.5
///     rest  dur=0.1
///     loop
///
/// Voices follow one another unless one says `at=SECONDS`, which starts it at that offset
/// (chords, a bass line under a tune). `wave` is sine, square, triangle or saw. `loop`
/// makes the clip repeat (music). A comment starts with a # at the start of a word.
///
/// Any voice may be filtered (`lowpass`, `highpass`: cut-off in Hz, two poles each) and
/// swell and fade (`wobble`: Hz, `depth`: 0..1 of the level that the swell takes away).
/// `bubbles` scatters `rate` short rising blips a second, each starting at a pitch between
/// `from` and `to`. `notes` is a tune: after the colon, one note a word (a letter, an
/// optional # or b, an octave; `r` for a rest), each one `beat` seconds long or `*N` beats,
/// `|` bar lines for the reader; every note becomes a tone of `legato` (0..1) of its length.
///
/// A description is refused when it is longer than kMaxSoundSeconds, has more than
/// kMaxSoundVoices voices (notes counted one by one), or its voices add up to more than
/// kMaxVoiceSeconds of sound: that bounds the work of synthesising it.
struct SoundVoice {
    enum class Kind { Tone, Sweep, Noise, Bubbles, Rest } kind = Kind::Tone;
    enum class Wave { Sine, Square, Triangle, Saw } wave = Wave::Sine;
    double start = 0;  ///< seconds from the clip's start
    double duration = 0;
    double freq = 440, freqEnd = 440;
    double gain = 1;
    double attack = 0.005, release = 0.05;
    double lowpass = 0, highpass = 0;  ///< Hz; 0 for none
    double wobble = 0, depth = 0.5;    ///< swell rate (Hz) and how deep it goes
    double rate = 10;                  ///< bubbles a second
};

inline constexpr double kMaxSoundSeconds = 180;
inline constexpr std::size_t kMaxSoundVoices = 4000;
inline constexpr double kMaxVoiceSeconds = 900;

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
