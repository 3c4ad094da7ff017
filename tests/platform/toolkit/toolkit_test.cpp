// The toolkit's button and sprite, on objects of a small scene (tests/fixtures/engine).

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/probe.h"
#include "platform/toolkit/toolkit.h"

namespace {

// Loads the scene and runs one frame, then empties the journal, so a test sees just what its own
// input causes.
struct ButtonWorld : ProbeWorld {
    ButtonWorld() {
        load("button.json");
        steps(1);
        Probe::journal().clear();
    }
    // The queue takes screen positions, so the world point goes through the main camera first. The
    // frame that follows lets the world act on the event.
    void pointer(engine::PointerEvent::Kind kind, float x, float y) {
        world.queuePointer({kind, world.mainCamera().worldToScreen({x, y, 0}, world.screenSize())});
        steps(1);
    }
};

}  // namespace

TEST(Button, ATapOnItCallsItsMethodOnTheTargetOnlyWhenEnabledAndReleasedOnIt) {
    using K = engine::PointerEvent::Kind;
    struct Case {
        const char* name;
        const char* button;
        bool enabled;
        float releaseX;  // pressed at the button's centre, released here (same y)
        std::vector<std::string> journal;
    };
    // A release 0.2 from the centre still counts as on the button; one at 1.5 does not.
    const Case cases[] = {
        {"tap", "button", true, 0.2f, {"Hello:target"}},
        {"with its argument", "countButton", true, 4, {"Count=3:target"}},
        {"disabled", "button", false, 0, {}},
        {"slid off before the release", "button", true, 1.5f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world per case, so no press or journal entry carries over.
        ButtonWorld w;
        engine::GameObject& o = w.world.findObject(c.button);
        o.component<toolkit::Button>().enabled = c.enabled;
        w.pointer(K::Press, o.position().x, 0);
        w.pointer(K::Release, c.releaseX, 0);
        EXPECT_EQ(Probe::journal(), c.journal);
        EXPECT_TRUE(w.errors().empty());
    }
}

TEST(Button, ShrinksWhileHeldAndComesBackEvenWhenDisabledMeanwhile) {
    using K = engine::PointerEvent::Kind;
    ButtonWorld w;
    engine::GameObject& o = w.world.findObject("button");
    auto& button = o.component<toolkit::Button>();
    w.pointer(K::Press, 0, 0);
    EXPECT_TRUE(button.held());
    // Half the authored scale of {2, 2, 1} on all three axes.
    EXPECT_EQ(o.localScale(), (engine::Vector3{1, 1, 0.5f}));
    button.enabled = false;  // the stage moved on while the finger was down
    w.pointer(K::Release, 0, 0);
    EXPECT_FALSE(button.held());
    EXPECT_EQ(o.localScale(), (engine::Vector3{2, 2, 1}));
    // Disabled by the time of the release, the button recovers its size but calls nothing.
    EXPECT_TRUE(Probe::journal().empty());
}

TEST(Sprite, ShowsFramesByNameAndRefusesOneItDoesNotHave) {
    ProbeWorld w;
    w.load("button.json");
    auto& sprite = w.world.findObject("truck").component<toolkit::Sprite>();
    EXPECT_EQ(sprite.currentSprite(), "sprites/box.svg");
    sprite.setFrame("clean");
    EXPECT_EQ(sprite.frame, "clean");
    // The name is refused before the frame changes, as the next check shows.
    EXPECT_THROW(sprite.setFrame("shiny"), engine::LookupError);
    EXPECT_EQ(sprite.frame, "clean") << "a refused frame leaves the one shown";
    // Writing the field directly goes round setFrame(), so currentSprite() must cope with an
    // unknown name and gives an empty string.
    sprite.frame = "shiny";  // as a scene file may author it
    EXPECT_EQ(sprite.currentSprite(), "");
}
