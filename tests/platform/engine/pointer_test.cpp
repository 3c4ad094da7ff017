// Pointer routing: the topmost collider gets the press; drags and the release go to it; each
// finger is a pointer of its own.

#include <gtest/gtest.h>

#include "probe.h"

TEST(Pointer, GoesToTheTopmostColliderAndDragsEveryFrameWhileHeld) {
    ProbeWorld w;
    w.load("pointer.json");
    w.steps(1);
    auto screen = [&](float x, float y) { return w.world.mainCamera().worldToScreen({x, y, 0}, w.world.screenSize()); };
    Probe::journal().clear();
    // (1.5, 0) lies in "low" and "high": the higher sorting order wins.
    w.world.queuePointer({engine::PointerEvent::Kind::Press, screen(1.5f, 0)});
    w.steps(1);
    w.steps(3);  // held still: one drag per frame
    w.world.queuePointer({engine::PointerEvent::Kind::Move, screen(6, 4)});
    w.steps(1);
    w.world.queuePointer({engine::PointerEvent::Kind::Release, screen(6, 4)});
    w.steps(2);
    EXPECT_EQ(Probe::journal(),
              (std::vector<std::string>{"down:high", "drag:high", "drag:high", "drag:high", "drag:high", "up:high"}));

    // (-0.5, 0) lies in "low" and "later" with equal orders: later in scene order wins.
    Probe::journal().clear();
    w.world.queuePointer({engine::PointerEvent::Kind::Press, screen(-0.5f, 0)});
    w.world.queuePointer({engine::PointerEvent::Kind::Release, screen(-0.5f, 0)});
    w.steps(1);
    EXPECT_EQ(Probe::journal(), (std::vector<std::string>{"down:later", "up:later"}));
}

TEST(Pointer, EachFingerIsItsOwnPointerAndAHeldObjectBelongsToItsFinger) {
    using K = engine::PointerEvent::Kind;
    ProbeWorld w;
    w.load("pointer.json");
    w.steps(1);
    auto screen = [&](float x, float y) { return w.world.mainCamera().worldToScreen({x, y, 0}, w.world.screenSize()); };
    auto pointer = [&](K kind, engine::Vector2 at, engine::PointerId id) { w.world.queuePointer({kind, at, id}); };
    const engine::Vector2 edge = screen(-8, -4.5f), onHigh = screen(1.5f, 0), away = screen(6, 4);
    Probe::journal().clear();

    // A thumb rests on nothing at the edge; another finger presses "high" and drags it.
    pointer(K::Press, edge, 7);
    w.steps(1);
    EXPECT_EQ(w.world.lastPress().hit, nullptr);
    pointer(K::Press, onHigh, 3);
    w.steps(1);
    EXPECT_EQ(w.world.pressedObject(), &w.world.findObject("high"));
    EXPECT_EQ(w.world.pressedObject(7), nullptr);
    pointer(K::Move, away, 3);
    pointer(K::Move, screen(-7, -4), 7);
    w.steps(1);
    // A third finger on "high" takes nothing and is no press; the thumb lifts: the drag goes on.
    const std::int64_t before = w.world.lastPress().frame;
    pointer(K::Press, onHigh, 5);
    pointer(K::Release, screen(-7, -4), 7);
    w.steps(1);
    EXPECT_EQ(w.world.lastPress().frame, before);
    EXPECT_EQ(w.world.pressedObject(5), nullptr);
    EXPECT_TRUE(w.world.pointerHeld(5));
    EXPECT_FALSE(w.world.pointerHeld(7));
    pointer(K::Release, onHigh, 5);
    pointer(K::Release, away, 3);
    w.steps(1);
    EXPECT_FALSE(w.world.pointerHeld());
    EXPECT_EQ(Probe::journal(), (std::vector<std::string>{"down:high", "drag:high", "drag:high", "up:high"}));
    // Every drag saw the dragging finger where it was, never the thumb.
    EXPECT_EQ(Probe::seen(), (std::vector<engine::Vector2>{away, away}));
    EXPECT_TRUE(w.errors().empty());
}

TEST(Pointer, GoingAwayReleasesEveryFingerThatIsOrWillBeDown) {
    using K = engine::PointerEvent::Kind;
    ProbeWorld w;
    w.load("pointer.json");
    w.steps(1);
    auto screen = [&](float x, float y) { return w.world.mainCamera().worldToScreen({x, y, 0}, w.world.screenSize()); };
    w.world.queuePointer({K::Press, screen(1.5f, 0), 1});
    w.steps(1);
    Probe::journal().clear();
    // Finger 2's press is still queued when the app goes away; finger 3 went down and up.
    w.world.queuePointer({K::Press, screen(-1.5f, 0), 2});
    w.world.queuePointer({K::Press, screen(-1.5f, 4), 3});
    w.world.queuePointer({K::Release, screen(-1.5f, 4), 3});
    w.world.queueReleaseOfAllPointers();
    w.steps(1);
    EXPECT_FALSE(w.world.pointerHeld());
    EXPECT_EQ(Probe::journal(), (std::vector<std::string>{"down:later", "up:high", "up:later"}));
}

TEST(Pointer, TurningUprightEndsTheHeldPressWhereItWasAndDropsPressesAndTheBackKeyUntilTurnedBack) {
    ProbeWorld w;
    w.load("pointer.json");
    w.steps(1);
    auto screen = [&](float x, float y) { return w.world.mainCamera().worldToScreen({x, y, 0}, w.world.screenSize()); };
    w.world.queuePointer({engine::PointerEvent::Kind::Press, screen(1.5f, 0)});
    w.steps(1);
    Probe::journal().clear();
    // Turned upright with the finger down: every component hears of the new shape at once.
    w.world.setScreenSize(720, 1280);
    EXPECT_TRUE(w.world.upright());
    EXPECT_EQ(Probe::journal(),
              (std::vector<std::string>{"resized:low", "resized:high", "resized:later", "resized:tiny"}));
    Probe::journal().clear();
    // Nothing made while upright reaches the game; back would quit the scene (it has no binding).
    w.world.queuePointer({engine::PointerEvent::Kind::Release, screen(1.5f, 0)});
    w.world.queuePointer({engine::PointerEvent::Kind::Press, screen(-0.5f, 0)});
    w.world.pressBack();
    EXPECT_FALSE(w.world.quitRequested());
    w.world.setScreenSize(1280, 720);
    w.world.setScreenSize(1280, 720);  // the same size again is no resize
    w.steps(3);
    // The press that was held ends in the first frame sideways, where its finger was.
    EXPECT_EQ(Probe::journal(),
              (std::vector<std::string>{"resized:low", "resized:high", "resized:later", "resized:tiny", "up:high"}));
    EXPECT_FALSE(w.world.pointerHeld());
    EXPECT_EQ(w.world.pointerScreen(), screen(1.5f, 0));
}

TEST(Pointer, AColliderWithALeastSizeOnScreenGrowsOnSmallScreensOnly) {
    // "tiny" is 0.2 units wide with minDp 48; the camera shows 10 units of height.
    ProbeWorld w;
    w.load("pointer.json");
    w.steps(1);
    const auto& tiny = w.world.findObject("tiny").component<engine::BoxCollider2D>();
    const struct {
        int width, height;
        float side;  // world units
    } cases[] = {{1280, 720, 48 * 10 / 720.0f}, {640, 360, 48 * 10 / 360.0f}, {12800, 7200, 0.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        w.world.setScreenSize(c.width, c.height);
        EXPECT_NEAR(tiny.effectiveSize().x, c.side, 1e-5f);
        EXPECT_NEAR(tiny.effectiveSize().y, c.side, 1e-5f);
        EXPECT_TRUE(tiny.contains({6 + c.side * 0.49f, 3}));
        EXPECT_FALSE(tiny.contains({6 + c.side * 0.51f, 3}));
    }
}
