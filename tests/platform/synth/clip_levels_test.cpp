// Every shipped clip, synthesised and played at the volume its scenes give it, measured with
// sox (the reference for RMS and peak): the mix must carry on a phone speaker without the
// parent turning it up. Music sits around -20 dBFS RMS, effects above it, and nothing
// peaks over -1 dBFS. The WAVs stay in the build folder for anyone who wants to listen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "platform/engine/sound.h"
#include "platform/synth/synth.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

constexpr double kMusicLow = -22, kMusicHigh = -18;  // dBFS RMS
constexpr double kEffectFloor = -17;                 // dBFS RMS: clearly above the music
constexpr double kPeakCeiling = -1;                  // dBFS
constexpr double kSilence = -40;                     // dBFS RMS

struct Use {
    float volume = 0;  ///< the loudest any scene plays it at
    bool loop = false;
};

void collectSources(const nlohmann::json& objects, std::map<std::string, Use>& uses) {
    for (const auto& o : objects) {
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "AudioSource") {
                Use& u = uses[c.value("clip", "")];
                u.volume = std::max(u.volume, c.value("volume", 1.0f));
                u.loop = u.loop || c.value("loop", false);
            }
        collectSources(o.value("children", nlohmann::json::array()), uses);
    }
}

/// The clips the scenes play, by asset path.
std::map<std::string, Use> sceneSources() {
    std::map<std::string, Use> uses;
    for (const auto& f : fs::directory_iterator(TT_SOURCE_DIR "/assets/scenes"))
        if (f.path().filename() != "build.json")
            collectSources(nlohmann::json::parse(readFile(f.path()))["objects"], uses);
    return uses;
}

/// What the device hears: the mixer scales by the volume in 128 steps.
void writeWav(const fs::path& path, const std::vector<std::int16_t>& samples, float volume) {
    const double k = std::lround(std::clamp(volume, 0.0f, 1.0f) * 128) / 128.0;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1);
    u32(synth::kSynthRate), u32(synth::kSynthRate * 2), u16(2), u16(16), out.write("data", 4), u32(bytes);
    for (std::int16_t s : samples) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * k))));
}

struct Level {
    double rms = -200, peak = -200;
};

Level soxStats(const fs::path& wav) {
    const std::string cmd = "sox '" + wav.string() + "' -n stats 2>&1";
    std::string text;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) text += buf;
        pclose(p);
    }
    Level l;
    std::smatch m;
    if (std::regex_search(text, m, std::regex(R"(RMS lev dB\s+(-?[\d.]+|-inf))")))
        l.rms = m[1] == "-inf" ? -200 : std::stod(m[1]);
    if (std::regex_search(text, m, std::regex(R"(Pk lev dB\s+(-?[\d.]+|-inf))")))
        l.peak = m[1] == "-inf" ? -200 : std::stod(m[1]);
    EXPECT_NE(text.find("RMS lev dB"), std::string::npos) << "sox could not measure " << wav << ":\n" << text;
    return l;
}

TEST(ClipLevelsTest, EveryClipIsHeardAboveTheMusicAndNoneClips) {
    ASSERT_EQ(std::system("sox --version >/dev/null 2>&1"), 0) << "sox is missing: run scripts/install-deps";
    const std::map<std::string, Use> uses = sceneSources();
    const fs::path dir = fs::path(TT_BINARY_DIR) / "clip-levels";
    fs::create_directories(dir);
    int clips = 0;
    for (const auto& f : fs::directory_iterator(TT_SOURCE_DIR "/assets/sounds")) {
        const std::string name = "sounds/" + f.path().filename().string();
        SCOPED_TRACE(name);
        const auto use = uses.find(name);
        if (use == uses.end()) {
            ADD_FAILURE() << "no scene plays it";
            continue;
        }
        const auto samples = synth::synthesise(engine::parseSound(readFile(f.path()), name));
        const fs::path wav = dir / (f.path().stem().string() + ".wav");
        writeWav(wav, samples, use->second.volume);
        const Level l = soxStats(wav);
        EXPECT_LE(l.peak, kPeakCeiling);
        EXPECT_GT(l.rms, kSilence);
        if (use->second.loop) {
            EXPECT_GE(l.rms, kMusicLow);
            EXPECT_LE(l.rms, kMusicHigh);
        } else {
            EXPECT_GE(l.rms, kEffectFloor);
        }
        std::printf("%-28s volume %.2f  RMS %6.1f dBFS  peak %5.1f dBFS\n", name.c_str(), use->second.volume, l.rms,
                    l.peak);
        ++clips;
    }
    EXPECT_GT(clips, 0);
}

}  // namespace
