#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/scenes.h"
#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "platform/tween/tween.h"
#include "support/headless_game.h"

namespace {

using engine::Color;
using engine::Vector3;

constexpr float kFrame = 1.0f / 60;

struct DecorationsTest : ::testing::Test {
    HeadlessGame g{HeadlessGame::fixture("decorations"), 0};

    float angle(const char* name) { return g.object(name).localEulerAngles().z; }
    Vector3 scale(const char* name) { return g.object(name).localScale(); }
    Color tint(const char* name) { return g.object(name).component<engine::SpriteRenderer>().color; }
};

TEST_F(DecorationsTest, ButtonEffectTiltsAtOnceThenSwingsBetweenMinusAndPlusFive) {
    // The first frame already carries one step of the swing (a leg is 13 or 14 frames).
    g.stepFrames(1);
    EXPECT_NEAR(angle("tilt"), 5, 1);

    // Each 10 degree leg at 45 degrees per second takes 2/9 s; sample two seconds of swinging.
    float lo = 5, hi = 5;
    bool restedAtZero = false;
    float previous = angle("tilt");
    for (int i = 0; i < 120; ++i) {
        g.stepFrames(1);
        const float z = angle("tilt");
        lo = std::min(lo, z);
        hi = std::max(hi, z);
        if (std::abs(z) < 0.3f && std::abs(previous) < 0.3f) restedAtZero = true;
        previous = z;
    }
    EXPECT_NEAR(lo, -5, 0.8f);
    EXPECT_NEAR(hi, 5, 0.8f);
    EXPECT_GE(lo, -5.001f);
    EXPECT_LE(hi, 5.001f);
    EXPECT_FALSE(restedAtZero) << "0 degrees is only ever passed through";
    EXPECT_EQ(tween::count(g.object("tilt")), 1u);
}

TEST_F(DecorationsTest, ButtonEffectLegsLastTwoNinthsOfASecond) {
    g.stepFrames(1);
    // Ends of the legs: -5 at 2/9 s, +5 at 4/9 s (within a frame).
    g.stepSeconds(2.0 / 9 - kFrame);
    EXPECT_NEAR(angle("tilt"), -5, 45 * kFrame * 1.5f);
    g.stepSeconds(2.0 / 9);
    EXPECT_NEAR(angle("tilt"), 5, 45 * kFrame * 1.5f);
}

TEST_F(DecorationsTest, RotationSpinsAtTwentyDegreesPerSecondForTwelveMinutesThenStops) {
    g.stepFrames(1);
    const float start = angle("spin");
    EXPECT_NEAR(start, 5, 20 * kFrame + 1e-3);
    g.stepSeconds(10);
    EXPECT_NEAR(angle("spin"), start - 200, 20 * kFrame * 2);
    EXPECT_EQ(tween::count(g.object("spin")), 1u);

    // From +5 the target -15000 is corrected once by a full turn: 14645 degrees, 732.25 s.
    g.stepSeconds(732.25 - 10 + 1);
    EXPECT_FLOAT_EQ(angle("spin"), 5 - 14645);
    EXPECT_EQ(tween::count(g.object("spin")), 0u);
    g.stepSeconds(5);
    EXPECT_FLOAT_EQ(angle("spin"), 5 - 14645);
}

TEST_F(DecorationsTest, ScaleBtnEffectPulsesToAnAbsoluteOnePointOneWithOvershoot) {
    // Authored at (2, 2, 3): x and y go to 1.1 exactly, z stays.
    float least = 2;
    for (int i = 0; i < 29; ++i) {
        g.stepFrames(1);
        least = std::min(least, scale("bigPulse").x);
        EXPECT_FLOAT_EQ(scale("bigPulse").z, 3);
    }
    EXPECT_LT(least, 1.1f) << "easeOutElastic overshoots past the target";
    g.stepFrames(1);
    g.stepSeconds(0.5 - 30 * kFrame);
    EXPECT_NEAR(scale("bigPulse").x, 1.1f, 0.05f);
    EXPECT_NEAR(scale("bigPulse").y, 1.1f, 0.05f);
    // Ping-pong: back at the authored 2 after the second leg, and out again after the third.
    g.stepSeconds(0.5);
    EXPECT_NEAR(scale("bigPulse").x, 2, 0.05f);
    g.stepSeconds(0.5);
    EXPECT_NEAR(scale("bigPulse").x, 1.1f, 0.05f);
    EXPECT_FLOAT_EQ(scale("bigPulse").z, 3);
}

TEST_F(DecorationsTest, PlayButtonTweenPulsesLinearlyToFlatOnePointZeroSix) {
    struct Sample {
        double at;
        Vector3 expected;
    };
    const Sample samples[] = {
        {0.25, {1.03f, 1.03f, 0.5f}}, {0.5, {1.06f, 1.06f, 0}}, {0.75, {1.03f, 1.03f, 0.5f}}, {1.0, {1, 1, 1}}};
    // The tween starts in the first frame; compare at whole frames after it.
    g.stepFrames(1);
    double now = 0;
    for (const Sample& s : samples) {
        g.stepSeconds(s.at - now);
        now = s.at;
        const Vector3 v = scale("playPulse");
        const float tol = 2 * kFrame / 0.5f * 0.06f + 1e-4f;  // two frames of x, y travel
        EXPECT_NEAR(v.x, s.expected.x, tol) << "at " << s.at;
        EXPECT_NEAR(v.y, s.expected.y, tol) << "at " << s.at;
        EXPECT_NEAR(v.z, s.expected.z, 2 * kFrame / 0.5f + 1e-4f) << "at " << s.at;
    }
}

TEST_F(DecorationsTest, BlinkEffectHidesAtOnceAndOnlyEverShowsPureWhite) {
    g.stepFrames(1);
    EXPECT_EQ(tint("blink"), (Color{1, 1, 1, 0}));

    std::set<float> alphas;
    int run = 0, longest = 0, changes = 0;
    float last = 0;
    for (int i = 0; i < 60 * 30; ++i) {
        g.stepFrames(1);
        const Color c = tint("blink");
        ASSERT_EQ(c.r, 1);
        ASSERT_EQ(c.g, 1);
        ASSERT_EQ(c.b, 1);
        alphas.insert(c.a);
        if (c.a == last) {
            longest = std::max(longest, ++run);
        } else {
            run = 1;
            ++changes;
            last = c.a;
        }
    }
    EXPECT_EQ(alphas, (std::set<float>{0, 1}));
    // Each phase is a random wait of at most one second (60 frames, plus the rounding).
    EXPECT_LE(longest, 61);
    // Mean phase is half a second: thirty seconds bring far more than a handful of changes.
    EXPECT_GT(changes, 20);
    EXPECT_TRUE(g.errors().empty());
}

TEST_F(DecorationsTest, BlinkEffectStopsWhenItsObjectIsDeactivated) {
    g.stepSeconds(1);
    engine::GameObject& blink = g.object("blink");
    blink.setActive(false);
    const Color frozen = blink.component<engine::SpriteRenderer>().color;
    g.stepSeconds(5);
    EXPECT_EQ(blink.component<engine::SpriteRenderer>().color, frozen);
}

TEST_F(DecorationsTest, SlideEffectLeavesItsObjectAlone) {
    engine::GameObject& slide = g.object("slide");
    g.stepSeconds(3);
    EXPECT_EQ(slide.localPosition(), (Vector3{3, -2, 0}));
    EXPECT_EQ(slide.localEulerAngles(), (Vector3{0, 0, 30}));
    EXPECT_EQ(slide.localScale(), (Vector3{1.5f, 0.5f, 1}));
    EXPECT_EQ(tint("slide"), (Color{0.2f, 0.4f, 0.6f, 0.8f}));
    EXPECT_EQ(tween::count(slide), 0u);
}

}  // namespace

// The hero truck's eyelids in the play scenes keep the menu's blink: authored scale for the
// first 0.4 s, gone for 1.4 s, back, and again.
TEST(TruckEyesTest, TheTruckBlinksInEveryPlaySceneAsOnTheMenu) {
    const struct {
        int scene;
        const char* eyes;
    } cases[] = {{game::scenes::kCleaning, "truckEyes"},
                 {game::scenes::kCleaning, "cleanTruckEyes"},
                 {game::scenes::kRepair, "truckEyes"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eyes);
        HeadlessGame g{c.scene};
        const auto scale = [&] { return g.object(c.eyes).localScale(); };
        g.stepSeconds(0.35f);
        EXPECT_EQ(scale(), Vector3(1, 1, 1));
        g.stepSeconds(0.1f);
        EXPECT_EQ(scale(), Vector3(0, 0, 0));
        g.stepSeconds(1.3f);
        EXPECT_EQ(scale(), Vector3(0, 0, 0));
        g.stepSeconds(0.1f);
        EXPECT_EQ(scale(), Vector3(1, 1, 1));
        g.stepSeconds(0.4f);
        EXPECT_EQ(scale(), Vector3(0, 0, 0));
        EXPECT_TRUE(g.errors().empty()) << g.errors().front();
    }
}
