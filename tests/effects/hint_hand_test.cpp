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
