// The left stage: rubbing the dirt spots off with "dust" and the stage's completion.

#include <gtest/gtest.h>

#include "cleaning_support.h"
#include "interaction/drag.h"
#include "platform/tween/tween.h"

using namespace cleaning_test;

namespace {

void cleanEverySpot(HeadlessGame& g) {
    for (const Spot& s : kSpots) setAlpha(g, s.spot, 0);
}

bool dustDraggable(HeadlessGame& g) { return g.object("dust").findComponent<game::Drag>() != nullptr; }

}  // namespace

TEST(SpotsTest, RubbingEverySpotWithThePointerEndsTheStageAndOffersTheCenter) {
    HeadlessGame g(kCleaningScene);
    g.stepFrames(1);
    g.tap("leftMask");
    g.stepSeconds(3.1);
    const engine::Vector3 home = g.object("dust").position();
    EXPECT_NEAR(home.x, 4.064997f, 1e-4f);
    EXPECT_NEAR(home.y, -2.211686f, 1e-4f);

    for (const Spot& s : kSpots) {
        const engine::Vector3 p = g.object(s.spot).position();
        g.drag("dust", p.x, p.y, 0.2);
        g.stepFrames(40);  // 34 rubs clean a spot; the one that cleans the last spot ends the stage
        g.release();
        EXPECT_LE(alpha(g, s.spot), 0.0f) << s.spot;
        if (s.companion) {
            EXPECT_LE(alpha(g, s.companion), 0.0f) << s.companion;
        }
    }
    EXPECT_FALSE(dustDraggable(g));
    EXPECT_GE(sounds(g, "rubbingSound"), 1);
    EXPECT_EQ(plays(g, "actionCompleteParticle1"), 1);
    EXPECT_EQ(order(g, "actionCompleteParticle1"), 500);
    EXPECT_EQ(sounds(g, "taskCompleteSound"), 1);

    // The last spot rubbed was "thing111": the panel waits 2 s, then slides for 1 s.
    g.stepSeconds(3.1);
    EXPECT_FLOAT_EQ(g.object("Left1_Part").position().x, -30.99f);
    EXPECT_NEAR(g.object("dust").position().x, 8.89f, 1e-4f);
    EXPECT_FALSE(buttonEnabled(g, "leftMask"));
    EXPECT_TRUE(buttonEnabled(g, "centerMask"));
    EXPECT_EQ(order(g, "centerMask"), 20);
    const engine::Vector3 arrow = g.object("Arrow").position();
    EXPECT_NEAR(arrow.x, 0.34f, 1e-5f);
    EXPECT_LE(arrow.y, 0.4071887f + 1e-5f);
    EXPECT_GE(arrow.y, 0.4071887f - 0.2f - 1e-5f);
    EXPECT_EQ(alpha(g, "Arrow"), 1.0f);
    EXPECT_GE(count(g.logTexts(), "new thing"), 1);
    EXPECT_TRUE(g.errors().empty()) << g.errors().front();
}

TEST(SpotsTest, EachSpotFadesWithItsCompanionAndIsCleanAfter34Rubs) {
    HeadlessGame g(kCleaningScene);
    g.stepFrames(1);
    for (const Spot& s : kSpots) {
        SCOPED_TRACE(s.spot);
        // The companion starts elsewhere: it is lowered from its own alpha and never tested.
        if (s.companion) setAlpha(g, s.companion, 0.5f);
        for (int i = 0; i < 34; ++i) g.call("1st_Scene", s.handler);
        EXPECT_NEAR(alpha(g, s.spot), -0.02f, 1e-4f);
        if (s.companion) {
            EXPECT_NEAR(alpha(g, s.companion), 0.5f - 34 * 0.03f, 1e-4f);
        }
        EXPECT_EQ(plays(g, s.particles), 34);
        EXPECT_EQ(order(g, s.particles), 50);
        EXPECT_EQ(count(g.logTexts(), "new thing"), static_cast<int>(&s - kSpots));
        // The 35th rub finds it clean: the all-clear test runs, and while any spot is dirty
        // nothing but the particles and the log line happens.
        const bool last = &s == &kSpots[std::size(kSpots) - 1];
        const float before = alpha(g, s.spot);
        g.call("1st_Scene", s.handler);
        EXPECT_EQ(alpha(g, s.spot), before);
        EXPECT_EQ(plays(g, s.particles), 35);
        EXPECT_EQ(count(g.logTexts(), "new thing"), static_cast<int>(&s - kSpots) + 1);
        EXPECT_EQ(tween::count(g.object("Left1_Part")), last ? 1u : 0u);
        g.stepFrames(1);
        EXPECT_EQ(dustDraggable(g), !last);
    }
    EXPECT_TRUE(g.errors().empty());
}

TEST(SpotsTest, AnyDirtySpotHoldsTheStageButCompanionsDoNot) {
    HeadlessGame g(kCleaningScene);
    g.stepFrames(1);
    cleanEverySpot(g);
    for (const Spot& dirty : kSpots) {
        SCOPED_TRACE(dirty.spot);
        setAlpha(g, dirty.spot, 0.01f);
        // Rub a clean spot other than the dirty one.
        const Spot& rubbed = &dirty == &kSpots[0] ? kSpots[1] : kSpots[0];
        g.call("1st_Scene", rubbed.handler);
        g.stepFrames(1);
        EXPECT_TRUE(dustDraggable(g));
        EXPECT_EQ(tween::count(g.object("Left1_Part")), 0u);
        setAlpha(g, dirty.spot, 0);
    }
    for (const Spot& s : kSpots)
        if (s.companion) setAlpha(g, s.companion, 1);
    g.call("1st_Scene", "Function5");
    g.stepFrames(1);
    EXPECT_FALSE(dustDraggable(g));
    EXPECT_EQ(tween::count(g.object("Left1_Part")), 1u);
    EXPECT_EQ(count(g.logTexts(), "new thing"), static_cast<int>(std::size(kSpots)) + 1);
}

TEST(SpotsTest, ThePanelLeavesAfterTheDelayOfTheSpotThatCompletedTheStage) {
    // The completing rub either cleans the last spot or rubs a spot already clean.
    for (const bool cleansIt : {true, false})
        for (const Spot& s : kSpots) {
            SCOPED_TRACE(std::string(s.spot) + (cleansIt ? ", the rub that cleans it" : ", a rub of it clean"));
            HeadlessGame g(kCleaningScene);
            g.stepFrames(1);
            cleanEverySpot(g);
            if (cleansIt) setAlpha(g, s.spot, 0.02f);
            const float startX = g.object("Left1_Part").position().x;
            const float dustX = g.object("dust").position().x;
            g.call("1st_Scene", s.handler);
            g.stepFrames(1);
            EXPECT_NE(g.object("dust").position().x, dustX);  // the tool leaves at once
            EXPECT_EQ(g.object("Left1_Part").position().x != startX, s.exitDelayFrames == 0);
            if (s.exitDelayFrames > 0) {
                g.stepFrames(s.exitDelayFrames - 1);
                EXPECT_FLOAT_EQ(g.object("Left1_Part").position().x, startX);
                g.stepFrames(59);
            } else {
                g.stepFrames(58);
            }
            EXPECT_FALSE(buttonEnabled(g, "centerMask"));
            g.stepFrames(1);
            EXPECT_FLOAT_EQ(g.object("Left1_Part").position().x, -30.99f);
            EXPECT_TRUE(buttonEnabled(g, "centerMask"));
        }
}

TEST(SpotsTest, TwoCleanSpotsUnderTheToolRunTheCompletionOnce) {
    HeadlessGame g(kCleaningScene);
    g.stepFrames(1);
    cleanEverySpot(g);
    // Two handlers in the same event: the second finds the Drag already on its way out.
    g.call("1st_Scene", "Function1");
    g.call("1st_Scene", "Function2");
    EXPECT_EQ(tween::count(g.object("Left1_Part")), 1u);
    EXPECT_EQ(tween::count(g.object("dust")), 1u);
    EXPECT_EQ(plays(g, "actionCompleteParticle1"), 1);
    EXPECT_EQ(sounds(g, "taskCompleteSound"), 1);
    g.stepFrames(1);
    EXPECT_FALSE(dustDraggable(g));
    EXPECT_TRUE(g.errors().empty()) << g.errors().front();
}

TEST(SpotsTest, LiftingTheSpongeAsTheLastMudGoesStillEndsTheStage) {
    HeadlessGame g(kCleaningScene);
    g.stepFrames(1);
    g.tap("leftMask");
    g.stepSeconds(3.1);
    cleanEverySpot(g);
    setAlpha(g, "thing111", 0.05f);  // two rubs from clean
    const engine::Vector3 p = g.object("thing111").position();
    g.drag("dust", p.x, p.y, 0.2);
    for (int i = 0; i < 60 && alpha(g, "thing111") > 0; ++i) g.stepFrames(1);
    ASSERT_LE(alpha(g, "thing111"), 0);
    // The rub that cleaned it ended the stage: no further rub is needed before the release.
    EXPECT_EQ(tween::count(g.object("Left1_Part")), 1u);
    EXPECT_EQ(plays(g, "actionCompleteParticle1"), 1);
    g.release();
    g.stepSeconds(3.1);  // "thing111" waits 2 s, then the panel slides for 1 s
    EXPECT_FLOAT_EQ(g.object("Left1_Part").position().x, -30.99f);
    EXPECT_TRUE(buttonEnabled(g, "centerMask"));
    EXPECT_EQ(plays(g, "actionCompleteParticle1"), 1);
    EXPECT_EQ(sounds(g, "taskCompleteSound"), 1);
    EXPECT_TRUE(g.errors().empty()) << g.errors().front();
}

TEST(SpotsTest, TheAllClearTestLooksAtTheSpotsInItsOwnOrder) {
    // Not the handlers' order: "thing33" comes before "thing44", "thing44" before "thing1100".
    const char* const order[] = {"thing66", "thing55", "thing33", "thing22",  "thing44", "thing1100",
                                 "thing77", "thing88", "thing99", "thing101", "thing111"};
    const auto handlerOf = [](std::string_view spot) {
        for (const Spot& s : kSpots)
            if (spot == s.spot) return s.handler;
        return "";
    };
    HeadlessGame g(kCleaningScene);
    g.stepFrames(1);
    cleanEverySpot(g);
    for (std::size_t i = 1; i < std::size(order); ++i) {
        SCOPED_TRACE(order[i]);
        // The first dirty spot ends the test: a spot after it that is gone is never looked up.
        setAlpha(g, order[i], 0.5f);
        for (std::size_t j = i + 1; j < std::size(order); ++j) g.object(order[j]).setActive(false);
        g.call("1st_Scene", handlerOf(order[i - 1]));
        EXPECT_TRUE(g.errors().empty()) << g.errors().front();
        EXPECT_EQ(tween::count(g.object("Left1_Part")), 0u);
        for (std::size_t j = i + 1; j < std::size(order); ++j) g.object(order[j]).setActive(true);
        setAlpha(g, order[i], 0);
    }
}

// The sponge rubs on the left stage's board and, once put aside at the right edge of the
// screen, lies beneath the later stages' boards instead of over them.
TEST(SpotsTest, TheSpongeDrawsOverTheWashBoardAndBeneathTheLaterBoards) {
    HeadlessGame g{kCleaningScene};
    g.stepFrames(1);
    const int sponge = order(g, "dust");
    for (const char* panel : {"Left1_Part", "Center1_Part", "Right_Part"}) {
        SCOPED_TRACE(panel);
        const engine::GameObject& p = g.object(panel);
        ASSERT_GT(p.childCount(), 0u);
        for (std::size_t i = 0; i < p.childCount(); ++i) {
            const engine::GameObject& c = p.child(i);
            const auto* r = c.findComponent<engine::Renderer>();
            if (!r) continue;
            if (std::string_view(panel) == "Left1_Part") {
                EXPECT_LT(r->sortingOrder, sponge) << c.name();
            } else {
                EXPECT_GT(r->sortingOrder, sponge) << c.name();
            }
        }
    }
}
