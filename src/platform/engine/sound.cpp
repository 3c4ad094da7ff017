#include "platform/engine/sound.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/engine/errors.h"

namespace engine {

double SoundDesc::duration() const {
    double end = 0;
    for (const SoundVoice& v : voices) end = std::max(end, v.start + v.duration);
    return end;
}

namespace {

[[noreturn]] void fail(std::string_view file, int line, const std::string& why) {
    throw LoadError(std::string(file) + ":" + std::to_string(line) + ": " + why);
}

double number(std::string_view file, int line, std::string_view key, const std::string& value) {
    double out = 0;
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    if (ec != std::errc{} || ptr != value.data() + value.size() || !std::isfinite(out) || out < 0 || out > 100000)
        fail(file, line, std::string(1, '"').append(key) + "\" needs a number from 0 to 100000, got \"" + value + "\"");
    return out;
}

}  // namespace

SoundDesc parseSound(std::string_view text, std::string_view file) {
    SoundDesc desc;
    std::istringstream in{std::string(text)};
    std::string raw;
    double cursor = 0;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::string head;
        if (!(words >> head)) continue;
        if (head == "loop") {
            desc.loop = true;
            continue;
        }
        if (head == "gain") {
            std::string v;
            words >> v;
            desc.gain = number(file, lineNo, "gain", v);
            continue;
        }
        SoundVoice voice;
        if (head == "tone")
            voice.kind = SoundVoice::Kind::Tone;
        else if (head == "sweep")
            voice.kind = SoundVoice::Kind::Sweep;
        else if (head == "noise")
            voice.kind = SoundVoice::Kind::Noise;
        else if (head == "rest")
            voice.kind = SoundVoice::Kind::Rest;
        else
            fail(file, lineNo, "unknown voice \"" + head + "\" (tone, sweep, noise, rest, gain, loop)");

        bool hasAt = false, hasDur = false;
        std::string pair;
        while (words >> pair) {
            const auto eq = pair.find('=');
            if (eq == std::string::npos) fail(file, lineNo, "expected key=value, got \"" + pair + "\"");
            const std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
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
                    fail(file, lineNo, "unknown wave \"" + value + "\"");
                continue;
            }
            const double v = number(file, lineNo, key, value);
            if (key == "dur")
                voice.duration = v, hasDur = true;
            else if (key == "at")
                voice.start = v, hasAt = true;
            else if (key == "freq")
                voice.freq = voice.freqEnd = v;
            else if (key == "from")
                voice.freq = v;
            else if (key == "to")
                voice.freqEnd = v;
            else if (key == "gain")
                voice.gain = v;
            else if (key == "attack")
                voice.attack = v;
            else if (key == "release")
                voice.release = v;
            else
                fail(file, lineNo, "unknown key \"" + key + "\"");
        }
        if (!hasDur) fail(file, lineNo, "a voice needs dur=SECONDS");
        if (!hasAt) voice.start = cursor;
        cursor = voice.start + voice.duration;
        desc.voices.push_back(voice);
    }
    if (desc.duration() <= 0) fail(file, lineNo, "the sound is empty");
    if (desc.duration() > 600) fail(file, lineNo, "the sound is longer than 600 seconds");
    return desc;
}

}  // namespace engine
