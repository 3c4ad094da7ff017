/*
 * Parses a line-based text description of a sound into a SoundDesc, a list of voices with start
 * times and durations. parseSound strips comments and takes each line as a setting, a single voice
 * or a tune, which becomes one voice per note. A running cursor places voices one after another
 * unless a line gives its own start. Voices are added through Limits, which refuses a sound that
 * grows too large. Errors are thrown as LoadError with the file and line number.
 */
#include "platform/engine/sound.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/engine/decimal.h"
#include "platform/engine/errors.h"
#include "platform/engine/text.h"

namespace engine {

// The latest end of any voice, not the sum, since voices may overlap: 0 to 0.5 and 0.2 to 0.6 give
// 0.6. Without voices it is 0, which parseSound reports as an empty sound.
double SoundDesc::duration() const {
    double end = 0;
    for (const SoundVoice& v : voices) end = std::max(end, v.start + v.duration);
    return end;
}

namespace {

[[noreturn]] void fail(std::string_view file, int line, const std::string& why) {
    throw LoadError(std::string(file) + ":" + std::to_string(line) + ": " + why);
}

// Negative and non-finite values are refused here for every numeric key, so the timing sums
// further down never run backwards.
double number(std::string_view file, int line, std::string_view key, std::string_view value) {
    double out = 0;
    if (!parseDouble(value, out) || !std::isfinite(out) || out < 0 || out > 100000)
        fail(file, line, engine::quoted(key) + " needs a number from 0 to 100000, got " + engine::quoted(value));
    return out;
}

/// 0..1 values: a swell's depth, a tune's legato.
double fraction(std::string_view file, int line, std::string_view key, std::string_view value) {
    const double v = number(file, line, key, value);
    if (v > 1) fail(file, line, engine::quoted(key) + " needs a number from 0 to 1, got " + engine::quoted(value));
    return v;
}

/// The frequency of a note word ("C5", "F#4", "Bb3") in Hz, equal temperament, A4 = 440 Hz.
double noteFrequency(std::string_view file, int line, std::string_view word) {
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    std::size_t i = 0;
    // An empty word yields '\0', which the range check below rejects like any other unknown
    // letter.
    const char letter = i < word.size() ? word[i++] : '\0';
    if (letter < 'A' || letter > 'G') fail(file, line, "unknown note " + engine::quoted(word));
    int semitone = kSemitones[letter - 'A'];
    if (i < word.size() && (word[i] == '#' || word[i] == 'b')) semitone += word[i++] == '#' ? 1 : -1;
    // Exactly one character, the octave digit, must be left. The length test comes first, so
    // word[i] is not read past the end when the octave is missing.
    if (i + 1 != word.size() || word[i] < '0' || word[i] > '8')
        fail(file, line, "a note needs an octave from 0 to 8, got " + engine::quoted(word));
    // C5 gives 12 * 6 + 0 = 72, three semitones above A4's 69, so about 523.25 Hz. A flat may
    // cross the octave: Cb4 gives 59, the same as B3.
    const int midi = 12 * (word[i] - '0' + 1) + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Holds the running total for one parse, so the same instance must see each voice of the sound.
struct Limits {
    std::string_view file;
    double voiceSeconds = 0;
    void add(SoundDesc& desc, const SoundVoice& v, int line) {
        if (desc.voices.size() >= kMaxSoundVoices)
            fail(file, line, "more than " + std::to_string(kMaxSoundVoices) + " voices");
        // Rests add nothing to this total, but they still take a place in the list and count
        // towards the sound's length. Overlapping voices each add their full duration.
        if (v.kind != SoundVoice::Kind::Rest) voiceSeconds += v.duration;
        if (voiceSeconds > kMaxVoiceSeconds)
            fail(file, line, "the voices add up to more than " + std::to_string(int(kMaxVoiceSeconds)) + " seconds");
        if (v.start + v.duration > kMaxSoundSeconds)
            fail(file, line, "the sound is longer than " + std::to_string(int(kMaxSoundSeconds)) + " seconds");
        desc.voices.push_back(v);
    }
};

}  // namespace

// Lines follow each other through `cursor`: after "tone dur=0.5", a second tone starts at 0.5.
// With at=0 it would start together with the first, and the cursor would then move to that voice's
// end, even if the first one lasts longer.
SoundDesc parseSound(std::string_view text, std::string_view file) {
    SoundDesc desc;
    Limits limits{file};
    double cursor = 0;
    int lineNo = 0;
    // One line at a time, as getline splits them: at each '\n', with no empty line after a last '\n'.
    for (std::size_t pos = 0; pos < text.size();) {
        // Without a further '\n', find() gives npos and min() turns it into the end of the text.
        // pos then passes the end and the loop stops.
        const std::size_t newline = std::min(text.find('\n', pos), text.size());
        std::string_view raw = text.substr(pos, newline - pos);
        pos = newline + 1;
        ++lineNo;
        // A comment starts with a # that begins a word (F#4 is a note).
        for (std::size_t hash = raw.find('#'); hash != std::string_view::npos; hash = raw.find('#', hash + 1))
            if (hash == 0 || isSpace(raw[hash - 1])) {
                raw = raw.substr(0, hash);
                break;
            }
        std::string_view words = raw;
        std::string_view head;
        // Blank and comment-only lines are skipped after they have been counted, so error messages
        // show the file's real line numbers.
        if (!nextWord(words, head)) continue;
        if (head == "loop") {
            desc.loop = true;
            continue;
        }
        if (head == "gain") {
            std::string_view v;
            nextWord(words, v);
            desc.gain = number(file, lineNo, "gain", v);
            continue;
        }
        SoundVoice voice;
        const bool tune = head == "notes";
        if (head == "tone" || tune)
            voice.kind = SoundVoice::Kind::Tone;
        else if (head == "sweep")
            voice.kind = SoundVoice::Kind::Sweep;
        else if (head == "noise")
            voice.kind = SoundVoice::Kind::Noise;
        else if (head == "bubbles")
            voice.kind = SoundVoice::Kind::Bubbles;
        else if (head == "rest")
            voice.kind = SoundVoice::Kind::Rest;
        else
            fail(file, lineNo,
                 "unknown voice " + engine::quoted(head) + " (tone, sweep, noise, bubbles, notes, rest, gain, loop)");

        bool hasAt = false, hasDur = false, hasColon = false;
        // A beat of 0 stands for "not given" and is refused below for a tune.
        double beat = 0, legato = 0.9;
        std::string_view pair;
        while (nextWord(words, pair)) {
            // Stops at a colon standing alone and leaves the rest of the line in `words`, where
            // the tune loop picks up the notes.
            if (pair == ":") {
                hasColon = true;
                break;
            }
            const auto eq = pair.find('=');
            if (eq == std::string_view::npos) fail(file, lineNo, "expected key=value, got " + engine::quoted(pair));
            const std::string_view key = pair.substr(0, eq), value = pair.substr(eq + 1);
            if (key == "wave") {
                if (value == "sine")
                    voice.wave = SoundVoice::Wave::Sine;
                else if (value == "square")
                    voice.wave = SoundVoice::Wave::Square;
                else if (value == "triangle")
                    voice.wave = SoundVoice::Wave::Triangle;
                else if (value == "saw")
                    voice.wave = SoundVoice::Wave::Saw;
                else
                    fail(file, lineNo, "unknown wave " + engine::quoted(value));
                continue;
            }
            if (key == "depth") {
                voice.depth = fraction(file, lineNo, key, value);
                continue;
            }
            if (tune && key == "legato") {
                legato = fraction(file, lineNo, key, value);
                continue;
            }
            // The keys handled above take a word or a 0..1 value; from here on each value is a
            // plain number. Keys apply from left to right and freq sets both ends, so "freq=400
            // to=800" glides, while "to=800 freq=400" stays at 400.
            const double v = number(file, lineNo, key, value);
            if (key == "dur" && !tune)
                voice.duration = v, hasDur = true;
            else if (key == "at")
                voice.start = v, hasAt = true;
            else if (key == "freq" && !tune)
                voice.freq = voice.freqEnd = v;
            else if (key == "from" && !tune)
                voice.freq = v;
            else if (key == "to" && !tune)
                voice.freqEnd = v;
            else if (key == "gain")
                voice.gain = v;
            else if (key == "attack")
                voice.attack = v;
            else if (key == "release")
                voice.release = v;
            else if (key == "lowpass")
                voice.lowpass = v;
            else if (key == "highpass")
                voice.highpass = v;
            else if (key == "wobble")
                voice.wobble = v;
            else if (key == "rate" && voice.kind == SoundVoice::Kind::Bubbles)
                voice.rate = v;
            else if (key == "beat" && tune)
                beat = v;
            else
                fail(file, lineNo, "unknown key " + engine::quoted(key));
        }
        if (!hasAt) voice.start = cursor;
        if (tune) {
            if (beat <= 0) fail(file, lineNo, "a tune needs beat=SECONDS");
            if (!hasColon) fail(file, lineNo, "a tune needs its notes after \" : \"");
            double at = voice.start;
            std::string_view note;
            while (nextWord(words, note)) {
                if (note == "|") continue;  // a bar line, for the reader
                double beats = 1;
                if (const auto star = note.find('*'); star != std::string_view::npos) {
                    beats = number(file, lineNo, "*", note.substr(star + 1));
                    note = note.substr(0, star);
                }
                // With beat=0.25 and legato 0.9, "C5*2" takes 0.5 seconds of the tune but sounds
                // for 0.45, leaving a gap before the next note.
                const double length = beats * beat;
                // "r" moves time on without adding a voice, unlike a "rest" line, which is stored.
                if (note != "r") {
                    // Copied from the line's voice, so wave, gain and the other settings apply to
                    // each of its notes.
                    SoundVoice n = voice;
                    n.start = at;
                    n.duration = length * legato;
                    n.freq = n.freqEnd = noteFrequency(file, lineNo, note);
                    limits.add(desc, n, lineNo);
                }
                at += length;
            }
            // Takes the end of the last full beat length, not of its shortened sound, so a
            // following line stays in time.
            cursor = at;
            continue;
        }
        if (!hasDur) fail(file, lineNo, "a voice needs dur=SECONDS");
        cursor = voice.start + voice.duration;
        limits.add(desc, voice, lineNo);
    }
    // A lone "rest" line has a duration and passes; a tune made only of "r" adds no voices and is
    // refused.
    if (desc.duration() <= 0) fail(file, lineNo, "the sound is empty");
    return desc;
}

}  // namespace engine
