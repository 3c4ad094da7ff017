#include "platform/synth/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/engine/errors.h"
#include "platform/engine/sound.h"
#include "support/files.h"

namespace {

int peakOf(const std::vector<std::int16_t>& s) {
    int peak = 0;
    for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

struct Case {
    const char* name;
    const char* text;
    double seconds;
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
         1.0, synth::kSynthCeiling - 1, synth::kSynthCeiling},
        {"gain above one", "gain 4\ntone freq=440 dur=0.1", 0.1, synth::kSynthCeiling - 1, synth::kSynthCeiling},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto samples = synth::synthesise(engine::parseSound(c.text, "test.txt"));
        EXPECT_EQ(samples.size(), static_cast<std::size_t>(std::llround(c.seconds * synth::kSynthRate)));
        const int peak = peakOf(samples);
        EXPECT_GE(peak, c.minPeak);
        EXPECT_LE(peak, c.maxPeak);
    }
}

TEST(SynthTest, VoicesStartAndEndInSilenceSoLoopsDoNotClick) {
    const auto s = synth::synthesise(
        engine::parseSound("tone freq=440 dur=0.5 wave=square attack=0.01 release=0.2\nloop", "music.txt"));
    ASSERT_GT(s.size(), 100u);
    EXPECT_LT(std::abs(s.front()), 200);
    EXPECT_LT(std::abs(s.back()), 200);
    // Halfway through the release the level is about half.
    const std::size_t mid = s.size() - static_cast<std::size_t>(0.1 * synth::kSynthRate);
    int around = 0;
    for (std::size_t i = mid - 200; i < mid + 200; ++i) around = std::max(around, std::abs(static_cast<int>(s[i])));
    EXPECT_NEAR(around, synth::kSynthCeiling / 2, 1200);
}

TEST(SynthTest, EnvelopeLongerThanTheVoiceIsShortenedNotOverrun) {
    // attack + release = 2 s on a 0.1 s voice: both shrink to fit, and the voice still sounds.
    const auto s = synth::synthesise(engine::parseSound("tone freq=1000 dur=0.1 attack=1 release=1", "t.txt"));
    EXPECT_EQ(s.size(), static_cast<std::size_t>(0.1 * synth::kSynthRate));
    EXPECT_GT(peakOf(s), 14000);
}

TEST(SynthTest, SameDescriptionGivesTheSameSamples) {
    const auto d = engine::parseSound("noise dur=0.2\ntone freq=300 dur=0.1 at=0.05", "n.txt");
    EXPECT_EQ(synth::synthesise(d), synth::synthesise(d));
}

TEST(SoundDescTest, ATuneBecomesOneToneANoteAndASharpIsNoComment) {
    const auto d =
        engine::parseSound("notes at=1 beat=0.5 legato=0.8 wave=triangle : C4 | r F#4*2 # the end\n", "t.txt");
    ASSERT_EQ(d.voices.size(), 2u);
    EXPECT_DOUBLE_EQ(d.voices[0].start, 1.0);
    EXPECT_NEAR(d.voices[0].freq, 261.63, 0.01);
    EXPECT_DOUBLE_EQ(d.voices[0].duration, 0.4);
    EXPECT_DOUBLE_EQ(d.voices[1].start, 2.0);
    EXPECT_NEAR(d.voices[1].freq, 369.99, 0.01);
    EXPECT_DOUBLE_EQ(d.voices[1].duration, 0.8);
    EXPECT_EQ(d.voices[1].wave, engine::SoundVoice::Wave::Triangle);
}

// Words are split at any white space a stream would split at, lines only at '\n', and a
// fault names the line it is on, counted as a text editor counts them.
TEST(SoundDescTest, WordsSplitAtAnyWhiteSpaceAndAFaultNamesItsLine) {
    const auto d = engine::parseSound("# a pop\r\n\n gain\t0.5\r\ntone\vfreq=300\f dur=0.25  \r\nloop", "p.sound");
    ASSERT_EQ(d.voices.size(), 1u);
    EXPECT_DOUBLE_EQ(d.gain, 0.5);
    EXPECT_DOUBLE_EQ(d.voices[0].freq, 300);
    EXPECT_DOUBLE_EQ(d.voices[0].duration, 0.25);
    EXPECT_TRUE(d.loop);
    struct Case {
        std::string text;
        const char* message;
    } const cases[] = {
        {"tone dur=1\n\n\ttone freq=2 dur=x\n", "p.sound:3: \"dur\" needs a number"},
        {"tone dur=1\ngain\n", "p.sound:2: \"gain\" needs a number from 0 to 100000, got \"\""},
        {"tone dur=1\nnotes beat=1 C4\n", "p.sound:2: expected key=value, got \"C4\""},
        {"# nothing\n\n", "p.sound:2: the sound is empty"},
        {"tone dur=1 freq=5#0", "p.sound:1: \"freq\" needs a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            engine::parseSound(c.text, "p.sound");
            ADD_FAILURE() << "accepted";
        } catch (const engine::LoadError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

TEST(SoundDescTest, DescriptionsTooBigToSynthesiseQuicklyAreRefusedWithTheReason) {
    auto repeat = [](const std::string& line, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += line + "\n";
        return out;
    };
    std::string manyNotes = "notes beat=0.01 :";
    for (int i = 0; i < 4001; ++i) manyNotes += " C5";
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    } const cases[] = {
        {"forty voices of ten minutes", repeat("tone at=0 freq=220 dur=600", 40), "longer than 180 seconds"},
        {"more voices than allowed", manyNotes, "more than 4000 voices"},
        {"too much sound in all", repeat("noise at=0 dur=100", 10), "add up to more than 900 seconds"},
        {"a note with no octave", "notes beat=0.2 : C", "octave"},
        {"a tune with no beat", "notes : C4", "beat=SECONDS"},
        {"a depth above one", "noise dur=1 wobble=3 depth=2", "from 0 to 1"},
        // A bad word is quoted cut short, not whole (a description may hold 64 KiB).
        {"a long unknown word", "tone dur=1 wave=" + std::string(60000, 'x'), "(60000 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            engine::parseSound(c.text, "big.sound");
            ADD_FAILURE() << "accepted";
        } catch (const engine::LoadError& e) {
            EXPECT_NE(std::string(e.what()).find("big.sound:"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            EXPECT_LT(std::string(e.what()).size(), 200u);
        }
    }
}

/// Mean square of the sample-to-sample change against the mean square: near 2 for white
/// noise, small for a sound with little treble.
double trebleShare(const std::vector<std::int16_t>& s) {
    double level = 0, change = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        level += double(s[i]) * s[i];
        change += double(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
    }
    return change / level;
}

TEST(SynthTest, FiltersTakeTheHissAwayAndASwellDips) {
    const auto white = synth::synthesise(engine::parseSound("noise dur=0.5", "w.txt"));
    const auto soft = synth::synthesise(engine::parseSound("noise dur=0.5 lowpass=800", "s.txt"));
    const auto thin = synth::synthesise(engine::parseSound("noise dur=0.5 highpass=6000", "h.txt"));
    EXPECT_GT(trebleShare(white), 1.5);
    EXPECT_LT(trebleShare(soft), 0.1);
    EXPECT_GT(trebleShare(thin), trebleShare(white));

    // A 2 Hz swell of depth 1 on a steady tone: loud at 0 s and 0.5 s, silent at 0.25 s.
    const auto swell =
        synth::synthesise(engine::parseSound("tone freq=1000 dur=1 wobble=2 depth=1 attack=0", "sw.txt"));
    auto peakAround = [&](double t) {
        const auto at = static_cast<std::size_t>(t * synth::kSynthRate);
        int peak = 0;
        for (std::size_t i = at - 100; i < at + 100; ++i) peak = std::max(peak, std::abs(int(swell[i])));
        return peak;
    };
    EXPECT_GT(peakAround(0.5), 28000);
    EXPECT_LT(peakAround(0.25), 1500);
}

TEST(SynthTest, BubblesAreShortBlipsWithSilenceBetweenAndAlwaysTheSame) {
    const auto d = engine::parseSound("bubbles dur=1 rate=5 from=600 to=900 gain=0.5", "b.txt");
    const auto s = synth::synthesise(d);
    EXPECT_EQ(s, synth::synthesise(d));
    int loud = 0;
    for (std::int16_t v : s) loud += std::abs(int(v)) > 2000;
    // Five blips of a few hundredths of a second each: sounding, but mostly quiet between.
    EXPECT_GT(loud, 300);
    EXPECT_LT(loud, static_cast<int>(s.size() / 3));
}

}  // namespace

namespace {

TEST(MixLimiterTest, QuietSumsPassAsTheyAreAndLoudOnesBendUnderTheCeiling) {
    for (std::int32_t s : {0, 1, -1, 12000, -12000, synth::kLimiterKnee, -synth::kLimiterKnee})
        EXPECT_EQ(synth::limitSample(s), s);
    // Music and effects at full scale together: far past the ceiling, yet under it, and a
    // louder sum never comes out quieter.
    int previous = synth::kLimiterKnee;
    for (std::int32_t s = synth::kLimiterKnee + 1; s < 16 * 32767; s += 997) {
        const int out = synth::limitSample(s);
        EXPECT_LT(out, synth::kSynthCeiling);
        EXPECT_GE(out, previous);
        EXPECT_EQ(synth::limitSample(-s), -out);
        previous = out;
    }
}

}  // namespace

TEST(SynthTest, ALongClipIsTheSameWhereverItsVoicesFallInItsBlocks) {
    // Clips are rendered in short blocks: a voice's filters, phase, noise and bubbles carry
    // over from block to block, and the shared noise is drawn in the voices' order. Moving
    // every voice later by a whole number of samples that is not a multiple of a block
    // moves every sample and changes nothing else.
    const char* voices =
        "noise at=%s dur=0.4 lowpass=900 highpass=80 gain=0.3\n"
        "sweep at=%s from=200 to=700 dur=0.3 wave=saw lowpass=3000 wobble=4 gain=0.3\n"
        "bubbles at=%s dur=0.35 rate=20 from=500 to=900 gain=0.3\n"
        "noise at=%s dur=0.2 gain=0.2\n";
    auto clip = [&](double shift) {
        char at[4][16], text[512];
        const double starts[4] = {0, 0.05, 0.1, 0.3};
        for (int i = 0; i < 4; ++i) std::snprintf(at[i], sizeof at[i], "%.6f", shift + starts[i]);
        std::snprintf(text, sizeof text, voices, at[0], at[1], at[2], at[3]);
        return synth::synthesise(engine::parseSound(text, "blocks.txt"));
    };
    const auto early = clip(0), late = clip(1001.0 / synth::kSynthRate);
    ASSERT_EQ(late.size(), early.size() + 1001);
    EXPECT_TRUE(std::equal(early.begin(), early.end(), late.begin() + 1001));
    EXPECT_TRUE(std::all_of(late.begin(), late.begin() + 1001, [](std::int16_t s) { return s == 0; }));
}

namespace {

/// Renders `stream` into `out` in pieces whose sizes cycle through `sizes`, until `out` is
/// full or the stream ends; returns the samples rendered.
std::size_t renderInPieces(synth::ClipStream& stream, std::vector<std::int16_t>& out, std::size_t from,
                           std::initializer_list<std::size_t> sizes) {
    std::size_t at = from;
    for (std::size_t k = 0; at < out.size(); ++k) {
        const std::size_t size = sizes.begin()[k % sizes.size()];
        const std::size_t got = stream.render(out.data() + at, std::min(size, out.size() - at));
        if (got == 0) break;
        at += got;
    }
    return at - from;
}

/// The index of the first sample where `a` and `b` differ, or -1.
long firstDifference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    const auto [x, y] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return x == a.end() && y == b.end() ? -1 : static_cast<long>(x - a.begin());
}

TEST(ClipStreamTest, TheShippedMusicStreamsAsItIsSynthesisedInAnyBlocksAndRoundTheLoop) {
    int pieces = 0;
    for (const auto& f : std::filesystem::directory_iterator(TT_SOURCE_DIR "/assets/sounds")) {
        const engine::SoundDesc desc = engine::parseSound(readFile(f.path()), f.path().filename().string());
        if (!desc.loop) continue;
        ++pieces;
        SCOPED_TRACE(f.path().filename().string());
        const auto expected = synth::synthesise(desc);
        synth::ClipStream stream(synth::scoreClip(desc));
        ASSERT_EQ(stream.size(), expected.size());
        // Sizes the device asks for, and ones that straddle the renderer's own blocks.
        std::vector<std::int16_t> heard(expected.size());
        EXPECT_EQ(renderInPieces(stream, heard, 0, {1024, 1, 4095, 4096, 4097, 441, 30000}), expected.size());
        EXPECT_EQ(firstDifference(heard, expected), -1);
        EXPECT_TRUE(stream.ended());
        // Round the loop: the same samples again, from the first.
        stream.restart();
        std::vector<std::int16_t> again(50000);
        renderInPieces(stream, again, 0, {777, 1024});
        EXPECT_TRUE(std::equal(again.begin(), again.end(), expected.begin()));
    }
    EXPECT_GE(pieces, 3);
}

TEST(ClipStreamTest, EveryKindOfVoiceStreamsAsItIsSynthesised) {
    struct Case {
        const char* what;
        const char* text;
    } const cases[] = {
        {"noise, bubbles and filters drawn from the shared noise in order",
         "noise dur=0.3 lowpass=900 highpass=80 gain=0.3\nbubbles at=0.1 dur=0.4 rate=20 from=500 to=900\n"
         "noise at=0.2 dur=0.2 wobble=5 depth=0.7\nloop"},
        {"a sweep after a rest", "rest dur=0.05\nsweep from=200 to=700 dur=0.3 wave=saw\nloop"},
        // Louder than the ceiling: the scale found by the first pass applies from the first sample.
        {"a chord scaled down", "gain 3\ntone freq=262 dur=0.4 wave=square\ntone at=0 freq=330 dur=0.4\nloop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::SoundDesc desc = engine::parseSound(c.text, "kinds.sound");
        const auto expected = synth::synthesise(desc);
        for (std::size_t piece : {std::size_t{1}, std::size_t{1000}, std::size_t{4096}, std::size_t{100000}}) {
            synth::ClipStream stream(synth::scoreClip(desc));
            std::vector<std::int16_t> heard(expected.size());
            EXPECT_EQ(renderInPieces(stream, heard, 0, {piece}), expected.size());
            EXPECT_EQ(firstDifference(heard, expected), -1) << piece;
            EXPECT_EQ(stream.render(heard.data(), 1), 0u);  // it has ended
        }
    }
}

TEST(ClipStreamTest, AScoreMadeInStepsIsTheScoreMadeAtOnce) {
    // The browser build scores music a few blocks a frame: the same score, and nothing before
    // it is done.
    const engine::SoundDesc desc =
        engine::parseSound(readFile(TT_SOURCE_DIR "/assets/sounds/music_repair.sound"), "music_repair.sound");
    synth::ClipScorer scorer(desc);
    int steps = 1;
    while (!scorer.step(20)) {
        EXPECT_EQ(scorer.result(), nullptr);
        ++steps;
    }
    EXPECT_GT(steps, 3);
    EXPECT_TRUE(scorer.step(20));  // done stays done
    const auto expected = synth::synthesise(desc);
    synth::ClipStream stream(scorer.result());
    std::vector<std::int16_t> heard(expected.size());
    EXPECT_EQ(renderInPieces(stream, heard, 0, {1024, 4097}), expected.size());
    EXPECT_EQ(firstDifference(heard, expected), -1);
}

TEST(ClipStreamTest, AStreamLeftAloneGoesOnWhereItStoppedWhileOthersOfTheSameScorePlay) {
    // The menu's music waits under a scene's piece, which may be the same description.
    const engine::SoundDesc desc =
        engine::parseSound("bubbles dur=1 rate=9 from=400 to=900\nnoise at=0.3 dur=0.5 lowpass=2000\nloop", "w.sound");
    const auto expected = synth::synthesise(desc);
    const auto score = synth::scoreClip(desc);
    synth::ClipStream waiting(score), other(score);
    // It plays a while, and stops partway as a newer piece takes the music voice.
    std::vector<std::int16_t> heard(20000), meanwhile(expected.size());
    renderInPieces(waiting, heard, 0, {1024});
    EXPECT_EQ(waiting.position(), 20000u);
    EXPECT_EQ(renderInPieces(other, meanwhile, 0, {3000}), expected.size());
    other.restart();
    renderInPieces(other, meanwhile, 0, {5000});
    heard.resize(expected.size());
    EXPECT_EQ(renderInPieces(waiting, heard, 20000, {1024}), expected.size() - 20000);
    EXPECT_EQ(firstDifference(heard, expected), -1);
}

}  // namespace
