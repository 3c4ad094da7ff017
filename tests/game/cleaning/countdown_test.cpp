// The three countdown ticks: repeated by name, they count down on their text mesh and end
// their stage when they run out. The shipped scene starts none of them; these tests do.

#include <gtest/gtest.h>

#include <string>

#include "cleaning_support.h"
#include "platform/engine/world.h"
#include "platform/tween/tween.h"

using namespace cleaning_test;

namespace {

const std::string& text(HeadlessGame& g, const char* name) {
    return g.object(name).component<toolkit::TextMesh>().text;
}

// Runs `ticks` more ticks of `method`, repeated every second from the next frame on;
// `first` starts the repetition.
void runTicks(HeadlessGame& g, const char* method, int ticks, bool first) {
    // With no initial delay the first tick falls in the very next frame, so it costs one frame and
    // not 60. It is then taken off the total: a first run of 1 tick steps 1 frame and then 0 more.
    if (first) {
        controller(g).invokeRepeating(method, 0, 1);
        g.stepFrames(1);
        --ticks;
    }
    // Leaves the clock on the frame of the last tick, so a following call with `first` false
    // carries on in whole seconds.
    g.stepFrames(60LL * ticks);
}

}  // namespace

TEST(CountdownTest, TheShippedSceneStartsNoCountdown) {
    HeadlessGame g(kCleaningScene);
    g.stepSeconds(5);
    // Nothing is pending on the whole world, which covers all three ticks at once; the counter
    // below still has its start value.
    EXPECT_EQ(g.world().invokeCount(), 0u);
    EXPECT_EQ(controller(g).timerCounter, 50);
    EXPECT_EQ(alpha(g, "timerCounter"), 0.0f);  // the displays are not shown
}

TEST(CountdownTest, LeftTickLogsShowsAndEndsTheLeftStage) {
    HeadlessGame g(kCleaningScene);
    g.stepFrames(1);
    runTicks(g, "TimerFunction", 1, true);
    EXPECT_EQ(text(g, "timerCounter"), "49");
    // The log line carries the count before the tick lowers it, while the display carries the
    // count after: the first tick logs 50 and shows 49.
    EXPECT_EQ(count(g.logTexts(), "tc: 50"), 1);
    // 48 more ticks take the count from 49 to 1, one short of running out.
    runTicks(g, "TimerFunction", 48, false);
    EXPECT_EQ(text(g, "timerCounter"), "1");
    const engine::Vector3 arrow = g.object("Arrow").position();
    runTicks(g, "TimerFunction", 1, false);  // 1 -> 0: runs out
    EXPECT_EQ(count(g.logTexts(), "tc: 1"), 1);
    // The tick that reaches 0 does not write it to the display, so the last number shown stays 1.
    EXPECT_EQ(text(g, "timerCounter"), "1");
    EXPECT_EQ(controller(g).timerCounter, 0);
    // The run-out cancels its own repetition; the test never cancels it.
    EXPECT_EQ(g.world().invokeCount(), 0u);
    EXPECT_FALSE(buttonEnabled(g, "leftMask"));
    EXPECT_TRUE(buttonEnabled(g, "centerMask"));
    EXPECT_EQ(order(g, "centerMask"), 20);
    EXPECT_EQ(tween::count(g.object("Left1_Part")), 1u);
    EXPECT_EQ(tween::count(g.object("dust")), 1u);
    EXPECT_EQ(alpha(g, "Arrow"), 1.0f);  // the arrow is not touched
    // Long enough for both slides to land, and also for two more ticks to fall due if the
    // repetition were still alive.
    g.stepSeconds(2.1);
    EXPECT_FLOAT_EQ(g.object("Left1_Part").position().x, -30.99f);
    EXPECT_FLOAT_EQ(g.object("dust").position().x, 8.89f);
    // Only x is compared, because the arrow's bobbing moves it in y.
    EXPECT_NEAR(g.object("Arrow").position().x, arrow.x, 1e-5f);  // "AddDragnot": no arrow placed
    EXPECT_EQ(controller(g).timerCounter, 0);                     // cancelled: no more ticks
    EXPECT_TRUE(g.errors().empty()) << g.errors().front();
}

TEST(CountdownTest, CenterTickShowsTheCountAndEndsTheCenterStage) {
    HeadlessGame g(kCleaningScene);
    g.stepFrames(1);
    runTicks(g, "TimerFunction1", 1, true);
    EXPECT_EQ(text(g, "timerCounter1"), "29");
    // The count starts at 30, so the first tick shows 29 and 29 more reach 0. The display again
    // stops at 1.
    runTicks(g, "TimerFunction1", 29, false);
    EXPECT_EQ(text(g, "timerCounter1"), "1");
    EXPECT_EQ(g.world().invokeCount(), 0u);
    EXPECT_EQ(alpha(g, "Arrow"), 0.0f);
    EXPECT_TRUE(buttonEnabled(g, "rightMask"));
    EXPECT_FALSE(buttonEnabled(g, "centerMask"));
    EXPECT_EQ(order(g, "rightMask"), 20);
    g.stepSeconds(1.1);
    EXPECT_FLOAT_EQ(g.object("Center1_Part").position().x, -30.99f);
    // A prefix test on every line: this tick, unlike the left one, logs no count at all.
    EXPECT_TRUE(std::none_of(g.logTexts().begin(), g.logTexts().end(),
                             [](const std::string& l) { return l.rfind("tc: ", 0) == 0; }));
}

TEST(CountdownTest, RightTickReplacesTheArrowBeforeEachCountAndReoffersTheLeftStage) {
    HeadlessGame g(kCleaningScene);
    g.stepFrames(1);
    // Repeated by hand and not through runTicks, since the arrow has to be looked at in the very
    // frame of each tick.
    controller(g).invokeRepeating("TimerFunction2", 0, 1);
    for (int shown = 9; shown >= 1; --shown) {
        // The first tick comes after one frame, the later ones 60 frames apart. From a start of
        // 10, the nine passes show 9 down to 1.
        g.stepFrames(shown == 9 ? 1 : 60);
        EXPECT_EQ(text(g, "timerCounter2"), std::to_string(shown));
        const engine::Vector3 p = g.object("Arrow").position();
        EXPECT_FLOAT_EQ(p.x, 1.2502f);
        EXPECT_FLOAT_EQ(p.y, 3.206225f);  // placed this very frame: the bob has not moved it yet
        EXPECT_EQ(alpha(g, "Arrow"), 1.0f);
    }
    // Start has already enabled the left button, so it is switched off here; otherwise finding it
    // enabled after the run-out would prove nothing.
    g.call("1st_Scene", "LeftButton");
    EXPECT_FALSE(buttonEnabled(g, "leftMask"));
    g.stepFrames(60);  // 1 -> 0
    EXPECT_EQ(text(g, "timerCounter2"), "1");
    EXPECT_EQ(g.world().invokeCount(), 0u);
    EXPECT_TRUE(buttonEnabled(g, "leftMask"));
    EXPECT_EQ(order(g, "leftMask"), 20);
    EXPECT_EQ(alpha(g, "Arrow"), 0.0f);
    g.stepSeconds(1.1);
    EXPECT_FLOAT_EQ(g.object("Right_Part").position().x, -30.99f);
}

TEST(CountdownTest, ATickAfterTheRunOutRepeatsTheEndActions) {
    HeadlessGame g(kCleaningScene);
    g.stepFrames(1);
    // Starting at 1 makes the next call the run-out. The handler is called directly because a
    // repetition would cancel itself there and never deliver a second tick.
    controller(g).timerCounter1 = 1;
    g.call("1st_Scene", "TimerFunction1");
    EXPECT_EQ(tween::count(g.object("Center1_Part")), 1u);
    g.call("1st_Scene", "TimerFunction1");
    // The end condition also holds below zero: the second call goes from 0 to -1 and adds another
    // slide to the one still running.
    EXPECT_EQ(controller(g).timerCounter1, -1);
    EXPECT_EQ(tween::count(g.object("Center1_Part")), 2u);
    EXPECT_TRUE(g.errors().empty()) << g.errors().front();
}
