/*
 * These tests press points of the feedback fixture and check which sound answers and how the
 * pressed object's scale moves and recovers. Sounds are judged by the play counters of three audio
 * objects, scales by comparison with the resting value. Positions are fixed world coordinates, so
 * moving objects in the fixture changes what a tap hits.
 */
#include <gtest/gtest.h>

#include "effects/feedback.h"
#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/time.h"
#include "support/headless_game.h"

namespace {

using engine::Vector3;

// Built anew for each test, so play counts start afresh and nothing carries over from one test to
// the next.
struct FeedbackTest : ::testing::Test {
    HeadlessGame g{HeadlessGame::fixture("feedback"), 0};
    FeedbackTest() { g.stepFrames(1); }

    int plays(const char* sound) { return g.object(sound).component<engine::AudioSource>().plays(); }
    void tapAt(float x, float y) {
        g.press(x, y);
        g.release();
    }
};

TEST_F(FeedbackTest, EachPressGetsItsAnswerAndNoneIsTakenFromWhatLiesOnTop) {
    struct Case {
        const char* what;
        float x, y;
        int pops, boings, honks;
    } const cases[] = {
        {"an enabled button over the sun pops", 1, 0, 1, 0, 0},
        {"a disabled button over the sun keeps its press", -1, 0, 0, 0, 0},
        {"the bare sun boings", 0, 1.5f, 0, 1, 0},
        {"the truck honks", 1, -3.5f, 0, 0, 1},
        {"the empty sky says nothing", -6, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Play counts only grow within a test, so each case compares against the values taken just
        // before its tap.
        const int pops = plays("pressSound"), boings = plays("boingSound"), honks = plays("honkSound");
        tapAt(c.x, c.y);
        EXPECT_EQ(plays("pressSound") - pops, c.pops);
        EXPECT_EQ(plays("boingSound") - boings, c.boings);
        EXPECT_EQ(plays("honkSound") - honks, c.honks);
        g.stepSeconds(1);
    }
}

TEST_F(FeedbackTest, ABounceSquashesAndComesBackToItsOwnScaleExactly) {
    // Taken before the first tap, while the sun is still at rest.
    const Vector3 rest = g.object("sun").localScale();
    tapAt(0, 1.5f);
    g.stepFrames(3);
    EXPECT_NE(g.object("sun").localScale().x, rest.x);
    // Tapped again mid-bounce: it starts over from the scale it rests at, not the squashed one.
    tapAt(0, 1.5f);
    // One frame beyond the bounce's length, counted from the second tap, after which the scale
    // must match exactly, with no tolerance.
    g.stepFrames(engine::secondsToFrames(game::TouchFeedback::kBounceSeconds) + 1);
    EXPECT_EQ(g.object("sun").localScale(), rest);
    EXPECT_EQ(g.object("on").localScale(), Vector3(1, 1, 1));  // the button's own squash is undone on release
}

TEST_F(FeedbackTest, UnderAModalLayerOnlyItsButtonsAnswer) {
    g.object("notice").setActive(true);
    g.stepFrames(1);
    tapAt(0, 1.5f);
    tapAt(1, -3.5f);
    EXPECT_EQ(plays("boingSound"), 0);
    EXPECT_EQ(plays("honkSound"), 0);
    // This point lies on a button of the notice, which shows that the layer silences what is
    // beneath it but not its own buttons.
    tapAt(6, 3);
    EXPECT_EQ(plays("pressSound"), 1);
}

}  // namespace
