// The idle hint hand on the shipped play scenes: it waits for a few seconds of no input,
// shows the next gesture with its fingertip, goes at the first touch, and takes no press.

#include <gtest/gtest.h>

#include "effects/hint_hand.h"
#include "game/scenes.h"
#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "platform/tween/tween.h"
#include "support/headless_game.h"

namespace {

using engine::Vector2;

struct Hand {
    HeadlessGame& g;
    game::HintHand& hint() { return g.object("hintHand").component<game::HintHand>(); }
    float alpha() { return g.object("hintHand").component<engine::Renderer>().color.a; }
    Vector2 tip() {
        const engine::Vector3 p = g.object("hintHand").position();
        return {p.x + game::HintHand::kFingertip.x, p.y + game::HintHand::kFingertip.y};
    }
    Vector2 centre(const char* name) {
        const engine::Vector3 c = g.object(name).component<engine::Renderer>().bounds().center();
        return {c.x, c.y};
    }
    /// Steps frame by frame for up to `seconds`, keeping the fingertip's places.
    std::vector<Vector2> watch(double seconds) {
        std::vector<Vector2> out;
        for (int i = 0; i < seconds * 60; ++i) {
            g.stepFrames(1);
            if (alpha() > 0.9f) out.push_back(tip());
        }
        return out;
    }
};

bool near(Vector2 a, Vector2 b, float within) { return std::hypot(a.x - b.x, a.y - b.y) < within; }

TEST(HintHandTest, AfterAnIdleItTapsTheArrowedButtonAndGoesAtTheFirstTouchTakingNoPress) {
    HeadlessGame g(game::scenes::kCleaning);
    Hand h{g};
    g.stepSeconds(3.5);
    EXPECT_FALSE(h.hint().showing());
    const auto places = h.watch(2);
    ASSERT_FALSE(places.empty()) << "no hand after four idle seconds";
    for (Vector2 p : places) EXPECT_TRUE(near(p, h.centre("leftMask"), 0.3f)) << p.x << ", " << p.y;

    // A press right at the fingertip: the hand is gone in that frame, and the press is the
    // stage button's (the wash panel slides in), as it would be with no hand at all.
    const Vector2 at = h.centre("leftMask");
    g.press(at.x, at.y);
    EXPECT_FALSE(h.hint().showing());
    EXPECT_EQ(h.alpha(), 0);
    g.release();
    g.stepSeconds(1.5);
    EXPECT_LT(g.object("Left1_Part").position().x, 30);
    EXPECT_TRUE(g.errors().empty());
}

TEST(HintHandTest, ItCarriesEachToolToWhereItGoes) {
    struct Case {
        const char* what;
        int scene;
        const char* script;
        const char* from;
        const char* to;
    } const cases[] = {
        {"the sponge onto the first dirty spot", game::scenes::kCleaning, "frames 1\ntap leftMask\nwait 3.2\n", "dust",
         "thing66"},
        {"the first part into its slot", game::scenes::kRepair, "frames 1\ntap DialogButton\nwait 3\n", "part5",
         "part5R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessGame g(c.scene);
        Hand h{g};
        g.play(c.script);
        const auto places = h.watch(7);
        ASSERT_GT(places.size(), 10u);
        const engine::Vector3 tool = g.object(c.from).position();
        EXPECT_TRUE(near(places.front(), {tool.x, tool.y}, 0.3f));
        bool arrived = false;
        for (Vector2 p : places) arrived = arrived || near(p, h.centre(c.to), 0.2f);
        EXPECT_TRUE(arrived);
        // Only shown: the tool is where it was.
        EXPECT_EQ(g.object(c.from).position(), tool);
    }
}

TEST(HintHandTest, AThumbRestingOnNothingLetsItComeAFingerHoldingTheSpongeKeepsItAway) {
    HeadlessGame g(game::scenes::kCleaning);
    Hand h{g};
    g.play("frames 1\nfinger 1 press -8.7 -4.8\n");
    const auto places = h.watch(5);
    ASSERT_FALSE(places.empty()) << "a resting thumb kept the hand away";
    EXPECT_TRUE(near(places.back(), h.centre("leftMask"), 0.3f));
    // With the thumb still down, the sponge is held still for six seconds: no hand meanwhile.
    g.play("tap leftMask\nwait 3.2\ndrag dust -5.8 2.3 0.25\n");
    EXPECT_TRUE(h.watch(6).empty());
    g.release();
    EXPECT_FALSE(h.watch(5).empty());
}

// Every state of the two play scenes, reached as a child would (and the timed-out stages by
// their countdown ticks), and the gesture the idle hand then shows: the next useful one
// wherever something is left to do, nothing where all is done or a grown-up's dialog is up.
std::string times(int n, const std::string& line) {
    std::string out;
    for (int i = 0; i < n; ++i) out += line;
    return out;
}

TEST(HintHandTest, InEveryStateWithSomethingLeftToDoItShowsTheNextGesture) {
    enum Shows { Nothing, Tap, Drag };
    const std::string wash = "frames 1\ntap leftMask\nwait 3.2\n";
    const std::string caps = "frames 1\ncall 1st_Scene Left_PartGo\nframes 1\ntap centerMask\nwait 1.2\n";
    const std::string right = "frames 1\ncall 1st_Scene Center_PartGo\nframes 1\ntap rightMask\nwait 1.2\n";
    const std::string parts[] = {"part5 part5R",   "part13 part13R", "part21 part21R", "part23 part23R",
                                 "part10 part10R", "part2 part6R",   "part24 part24R"};
    auto fitted = [&](int n) {
        std::string out = "frames 1\ntap DialogButton\nwait 3.2\n";
        for (int i = 0; i < n; ++i) out += "dragto " + parts[i] + " 0.5\nrelease\nwait 3.2\n";
        return out;
    };
    const std::string repaired = fitted(7);
    const std::string circles = repaired + "tap part17\nwait 0.5\ntap part26\nwait 0.5\n";
    struct Case {
        const char* state;
        int scene;
        std::string script;
        Shows shows;
        const char* from;
        const char* to;
    } const cases[] = {
        {"left offered", game::scenes::kCleaning, "frames 1\n", Tap, "leftMask", nullptr},
        {"left running, the sponge in", game::scenes::kCleaning, wash, Drag, "dust", "thing66"},
        {"left running, a spot clean", game::scenes::kCleaning, wash + "drag dust -5.8 2.3 0.25\nwait 0.65\nrelease\n",
         Drag, "dust", "thing55"},
        {"center offered", game::scenes::kCleaning, "frames 1\ncall 1st_Scene Left_PartGo\n", Tap, "centerMask",
         nullptr},
        {"center offered, the wash timed out", game::scenes::kCleaning,
         wash + times(50, "call 1st_Scene TimerFunction\n") + "wait 2.2\n", Tap, "centerMask", nullptr},
        {"center running", game::scenes::kCleaning, caps, Drag, "cthing7", "Rect1"},
        {"center running, two caps in", game::scenes::kCleaning,
         caps + "dragto cthing7 Rect1 0.3\nrelease\ndragto cthing8 Rect1 0.3\nrelease\nwait 1.5\n", Drag, "cthing9",
         "Rect1"},
        {"right offered", game::scenes::kCleaning, "frames 1\ncall 1st_Scene Center_PartGo\n", Tap, "rightMask",
         nullptr},
        {"right offered, the caps timed out", game::scenes::kCleaning,
         caps + times(30, "call 1st_Scene TimerFunction1\n") + "wait 1.2\n", Tap, "rightMask", nullptr},
        {"right shown", game::scenes::kCleaning, right, Tap, "nextButton", nullptr},
        {"left offered again, the right stage timed out", game::scenes::kCleaning,
         right + times(10, "call 1st_Scene TimerFunction2\n") + "wait 1.2\n", Tap, "leftMask", nullptr},
        {"intro", game::scenes::kRepair, "frames 1\nwait 1.2\n", Tap, "DialogButton", nullptr},
        {"part 1 awaited", game::scenes::kRepair, fitted(0), Drag, "part5", "part5R"},
        {"part 4 awaited", game::scenes::kRepair, fitted(3), Drag, "part23", "part23R"},
        {"part 7 awaited", game::scenes::kRepair, fitted(6), Drag, "part24", "part24R"},
        {"repaired", game::scenes::kRepair, repaired, Tap, "part17", nullptr},
        {"repaired, the water run", game::scenes::kRepair, repaired + "tap part1\n", Tap, "part17", nullptr},
        {"first circle turned", game::scenes::kRepair, repaired + "tap part17\nwait 0.5\n", Tap, "part26", nullptr},
        {"first circle turned, the water run", game::scenes::kRepair, repaired + "tap part17\nwait 0.5\ntap part1\n",
         Tap, "part26", nullptr},
        {"the rating dialog up", game::scenes::kRepair, circles, Nothing, nullptr, nullptr},
        {"both circles turned, the water left", game::scenes::kRepair, circles + "tap closeRateButton\n", Tap, "part1",
         nullptr},
        {"all done", game::scenes::kRepair, circles + "tap closeRateButton\ntap part1\n", Nothing, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        HeadlessGame g(c.scene);
        Hand h{g};
        g.play(c.script);
        std::optional<game::HintHand::Gesture> shown;
        for (int i = 0; i < 6 * 60 && !shown; ++i) {
            g.stepFrames(1);
            shown = h.hint().gesture();
        }
        EXPECT_EQ(g.errors(), std::vector<std::string>{});
        if (c.shows == Nothing) {
            EXPECT_FALSE(shown) << "a hand at " << shown->from.x << ", " << shown->from.y;
            continue;
        }
        if (!shown) {
            ADD_FAILURE() << "no hand in six idle seconds";
            continue;
        }
        EXPECT_EQ(shown->drag, c.shows == Drag);
        const engine::Vector3 from = g.object(c.from).position();
        EXPECT_TRUE(near(shown->from, {from.x, from.y}, 0.05f))
            << "from " << shown->from.x << ", " << shown->from.y << ", not " << c.from;
        if (c.shows == Drag) {
            EXPECT_TRUE(near(shown->to, h.centre(c.to), 0.05f)) << "to " << shown->to.x << ", " << shown->to.y;
        }
    }
}

}  // namespace

TEST(HintHandTest, AResizeThatPutsTheGestureOffScreenTakesTheHandAway) {
    // On a 21:9 screen the stage button is moved out past the 16:9 safe area, where only a
    // wide screen shows it; the hand taps it there until the screen narrows to 16:9.
    HeadlessGame g(game::scenes::kCleaning);
    Hand h{g};
    g.world().setScreenSize(2520, 1080);
    // The button and the arrow over it, moved together out of the safe area.
    g.stepFrames(1);
    const float dx = 10.5f - g.object("leftMask").position().x;
    for (const char* name : {"leftMask", "Arrow"}) {
        engine::GameObject& o = g.object(name);
        tween::stop(o);  // the arrow's bob would pull it back
        const engine::Vector3 p = o.position();
        o.setPosition({p.x + dx, p.y, p.z});
    }
    const auto places = h.watch(5.5);
    ASSERT_FALSE(places.empty()) << "no hand on the wide screen";
    EXPECT_TRUE(near(places.back(), h.centre("leftMask"), 0.3f));
    ASSERT_TRUE(h.hint().showing());
    g.world().setScreenSize(1280, 720);
    EXPECT_FALSE(h.hint().showing());
    EXPECT_EQ(h.alpha(), 0);
    // Back on the wide screen it comes again.
    g.world().setScreenSize(2520, 1080);
    EXPECT_FALSE(h.watch(1).empty());
}
