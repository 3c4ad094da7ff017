// Several fingers on the shipped cleaning scene, played through the script runner's "finger N"
// commands: a finger on nothing never blocks another, an object belongs to the finger that
// pressed it, a resting finger's lift changes nothing, and one object is dragged at a time.

#include <gtest/gtest.h>

#include <string>

#include "game/cleaning/cleaning_support.h"
#include "interaction/drag.h"
#include "platform/engine/world.h"

using namespace cleaning_test;

namespace {

// The bottom-left corner of the 16:9 view, where a thumb holding the phone rests.
constexpr const char* kThumbDown = "finger 1 press -8.7 -4.8\n";

std::string lines(std::string_view script, std::string_view from, std::string_view to) {
    const std::size_t a = script.find(from), b = script.find(to);
    return std::string(script.substr(a, b - a));
}

}  // namespace

TEST(FingersTest, WithAThumbRestingAtTheEdgeTheSpongeWashesTheTruck) {
    HeadlessGame g(kCleaningScene);
    g.play("frames 1\ntap leftMask\nwait 3.2\n");
    g.play(kThumbDown);
    ASSERT_TRUE(g.world().pointerHeld(1));
    ASSERT_EQ(g.world().pressedObject(1), nullptr) << "the thumb rests on nothing";
    // The shipped script's whole wash with the thumb down; it lifts halfway through a rub.
    const std::string wash =
        lines(HeadlessGame::shippedScript("cleaning.txt"), "drag dust -5.8", "wait 0.4\nscreenshot cleaning-04");
    const std::size_t half = wash.find("drag dust -5.2 -0.1");
    g.play(wash.substr(0, half) + "drag dust -5.2 -0.1 0.25\nfinger 1 release\n" +
           wash.substr(wash.find("wait 0.3", half)));
    g.stepSeconds(3.5);
    for (const Spot& s : kSpots) EXPECT_LE(alpha(g, s.spot), 0) << s.spot;
    EXPECT_TRUE(buttonEnabled(g, "centerMask")) << "the wash ended and offered the caps";
    EXPECT_TRUE(g.errors().empty());
}

TEST(FingersTest, TheSpongeBelongsToTheFingerThatPressedItUntilThatFingerLifts) {
    HeadlessGame g(kCleaningScene);
    g.play("frames 1\ntap leftMask\nwait 3.2\n");
    engine::GameObject& dust = g.object("dust");
    const engine::Vector3 home = dust.position();
    g.play(kThumbDown);
    g.play("drag dust -5.8 2.3 0.25\n");
    ASSERT_EQ(g.world().pressedObject(0), &dust);
    const engine::Vector3 rubbing = dust.position();
    EXPECT_NEAR(rubbing.x, -5.8f, 1e-3f);
    EXPECT_LT(alpha(g, "thing66"), 1);

    // The thumb lifts during the drag: the sponge neither drops nor moves.
    g.play("finger 1 release\nframes 2\n");
    EXPECT_EQ(dust.position(), rubbing);
    EXPECT_EQ(g.world().pressedObject(0), &dust);
    // Another finger on the sponge takes nothing: its moves and its lift leave the sponge be.
    g.play("finger 2 press -5.8 2.3\nfinger 2 move 0 0\nframes 2\nfinger 2 release\nframes 1\n");
    EXPECT_EQ(dust.position(), rubbing);
    // The owning finger goes on: it moves the sponge, and its lift brings it home.
    g.play("move -3 2.6\nframes 1\n");
    EXPECT_NEAR(dust.position().x, rubbing.x + 2.8f, 1e-3f);
    g.play("release\nframes 1\n");
    EXPECT_EQ(dust.position(), (engine::Vector3{home.x, home.y, 0}));
    EXPECT_TRUE(g.errors().empty());
}

TEST(FingersTest, OneCapIsDraggedAtATimeAndEachGoesBackToItsOwnPlace) {
    HeadlessGame g(kCleaningScene);
    g.play("frames 1\ncall 1st_Scene Left_PartGo\nframes 1\ntap centerMask\nwait 1.2\n");
    engine::GameObject& first = g.object("cthing7");
    engine::GameObject& second = g.object("cthing8");
    const engine::Vector3 firstHome = first.position(), secondHome = second.position();

    // Finger 0 holds one cap; finger 1 tries to drag another, into the slot even.
    g.play("drag cthing7 0 0 0.3\nfinger 1 dragto cthing8 Rect1 0.3\n");
    EXPECT_NEAR(first.position().x, 0, 1e-3f);
    EXPECT_EQ(second.position(), secondHome);
    EXPECT_NE(second.findComponent<game::Drag>(), nullptr) << "not seated";
    g.play("finger 1 release\nframes 1\n");
    EXPECT_EQ(second.position(), secondHome);
    // The first cap's lift takes it to its own place, not to where the other was pressed.
    g.play("release\nframes 1\n");
    EXPECT_EQ(first.position(), (engine::Vector3{firstHome.x, firstHome.y, 0}));

    // Once the first finger is up, the other finger drags and seats its cap.
    g.play("finger 1 dragto cthing8 Rect1 0.3\nfinger 1 release\nframes 1\n");
    EXPECT_EQ(second.findComponent<game::Drag>(), nullptr) << "seated";
    EXPECT_TRUE(g.errors().empty());
}
