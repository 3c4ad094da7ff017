// Pointer routing: the topmost collider gets the press; drags and the release go to it.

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
