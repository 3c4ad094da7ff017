/*
 * Checks the samples synthesised from short sound descriptions, without playing them. Each test
 * parses a text, synthesises it and measures the result: its length against the duration, its peak
 * against the gain, and its level at the ends and within the release. The bounds are on 16-bit
 * samples, so a gain of 0.5 should peak near 16384.
 */
#include "platform/sdl/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/engine/sound.h"

namespace {

// Samples are widened to int because the magnitude of -32768 does not fit in 16 bits. No samples
// give 0.
int peakOf(const std::vector<std::int16_t>& s) {
    int peak = 0;
    for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

struct Case {
    const char* name;
    const char* text;
    double seconds;
    // Both bounds are inclusive.
    int minPeak, maxPeak;
};

TEST(SynthTest, LengthAndPeakFollowTheDescription) {
    const Case cases[] = {
        // One sine at half gain keeps its level exactly: no normalising up.
        {"half sine", "tone freq=441 dur=0.5 gain=0.5", 0.5, 16000, 16400},
        {"clip gain", "gain 0.25\ntone freq=441 dur=0.2 wave=square", 0.2, 8000, 8200},
        {"rest then tone", "rest dur=0.3\ntone freq=200 dur=0.1 gain=0.5", 0.4, 15000, 16400},
        {"sweep", "sweep from=300 to=900 dur=0.25 wave=triangle gain=0.6", 0.25, 18000, 19700},
        {"noise", "noise dur=0.3 gain=0.4", 0.3, 10000, 13200},
        // Three full voices at once would reach three times full scale: limited, not clipped.
        {"loud chord",
         "tone freq=262 dur=1 wave=square\ntone freq=330 dur=1 at=0 wave=square\ntone freq=392 dur=1 at=0 wave=square",
         1.0, sdl::kSynthCeiling - 1, sdl::kSynthCeiling},
        {"gain above one", "gain 4\ntone freq=440 dur=0.1", 0.1, sdl::kSynthCeiling - 1, sdl::kSynthCeiling},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto samples = sdl::synthesise(engine::parseSound(c.text, "test.txt"));
        // Rounded, not truncated, so that a product falling a hair below a whole number still
        // gives that count. A tone without `at` follows what precedes it, so 0.3 s of rest and 0.1
        // s of tone make 0.4 s, while the chord's voices at 0 overlap and last 1 s.
        EXPECT_EQ(samples.size(), static_cast<std::size_t>(std::llround(c.seconds * sdl::kSynthRate)));
        const int peak = peakOf(samples);
        EXPECT_GE(peak, c.minPeak);
        EXPECT_LE(peak, c.maxPeak);
    }
}

TEST(SynthTest, VoicesStartAndEndInSilenceSoLoopsDoNotClick) {
    const auto s = sdl::synthesise(
        engine::parseSound("tone freq=440 dur=0.5 wave=square attack=0.01 release=0.2\nloop", "music.txt"));
    // Must stop the test here, since front and back are undefined on an empty vector.
    ASSERT_GT(s.size(), 100u);
    EXPECT_LT(std::abs(s.front()), 200);
    EXPECT_LT(std::abs(s.back()), 200);
    // Halfway through the release the level is about half.
    const std::size_t mid = s.size() - static_cast<std::size_t>(0.1 * sdl::kSynthRate);
    int around = 0;
    // Takes the largest of 400 samples, as a single one may fall where the wave changes sign and
    // say nothing of the level.
    for (std::size_t i = mid - 200; i < mid + 200; ++i) around = std::max(around, std::abs(static_cast<int>(s[i])));
    EXPECT_NEAR(around, sdl::kSynthCeiling / 2, 1200);
}

TEST(SynthTest, EnvelopeLongerThanTheVoiceIsShortenedNotOverrun) {
    // attack + release = 2 s on a 0.1 s voice: both shrink to fit, and the voice still sounds.
    const auto s = sdl::synthesise(engine::parseSound("tone freq=1000 dur=0.1 attack=1 release=1", "t.txt"));
    // The voice keeps its 0.1 s and is not stretched to hold the 2 s of envelope.
    EXPECT_EQ(s.size(), static_cast<std::size_t>(0.1 * sdl::kSynthRate));
    EXPECT_GT(peakOf(s), 14000);
}

TEST(SynthTest, SameDescriptionGivesTheSameSamples) {
    // Noise is the part that could vary, so it is included, with a tone laid over it from 0.05 s
    // to 0.15 s.
    const auto d = engine::parseSound("noise dur=0.2\ntone freq=300 dur=0.1 at=0.05", "n.txt");
    EXPECT_EQ(sdl::synthesise(d), sdl::synthesise(d));
}

}  // namespace
