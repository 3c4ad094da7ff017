// Transforms and the renderer bounds derived from them.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/components.h"
#include "probe.h"

using engine::GameObject;

TEST(Bounds, AreTheWorldBoxOfTheTurnedAndScaledSpriteWhateverTheAlpha) {
    ProbeWorld w;
    w.load("pointer.json");
    GameObject& o = w.world.findObject("high");  // 2x2 at (1, 0)
    auto& r = o.component<engine::SpriteRenderer>();
    // A fully transparent sprite must still report its box.
    r.color.a = 0;
    // Half the width becomes 1 * 2 = 2 around x = 1, so the box runs from -1 to 3.
    o.setLocalScale({2, 1, 1});
    engine::Bounds b = r.bounds();
    EXPECT_FLOAT_EQ(b.min.x, -1);
    EXPECT_FLOAT_EQ(b.max.x, 3);
    EXPECT_FLOAT_EQ(b.min.y, -1);
    EXPECT_FLOAT_EQ(b.max.y, 1);
    o.setLocalEulerAngles({0, 0, 90});  // the 4x2 box stands up: 2 wide, 4 high
    b = r.bounds();
    EXPECT_NEAR(b.min.x, 0, 1e-5);
    EXPECT_NEAR(b.max.x, 2, 1e-5);
    EXPECT_NEAR(b.min.y, -2, 1e-5);
    EXPECT_NEAR(b.max.y, 2, 1e-5);
    o.setLocalEulerAngles({0, 0, 45});
    b = r.bounds();
    // Here 3 * 0.7071 is about 2.121, so the box is about 4.243 wide.
    const float half = (2 + 1) * std::sqrt(0.5f);  // (hx + hy) / sqrt 2 for hx = 2, hy = 1
    EXPECT_NEAR(b.max.x - b.min.x, 2 * half, 1e-4);
}

TEST(Transforms, WorldPositionFollowsTheParentsAndCanBeSet) {
    ProbeWorld w;
    GameObject& parent = w.world.createObject("parent");
    parent.setLocalPosition({10, 0, 0});
    parent.setLocalEulerAngles({0, 0, 90});
    parent.setLocalScale({2, 2, 1});
    GameObject& kid = parent.createChild("kid");
    kid.setLocalPosition({1, 0, 0});
    // The parent scales (1, 0) to (2, 0), turns it to (0, 2) and then moves it to (10, 2).
    EXPECT_NEAR(kid.position().x, 10, 1e-5);
    EXPECT_NEAR(kid.position().y, 2, 1e-5);
    // Takes a world position, so the parent's transform has to be undone: (4, 5) less (10, 0) is
    // (-6, 5), turned back (5, 6), and halved (2.5, 3) as the local position.
    kid.setPosition({4, 5, 0});
    EXPECT_NEAR(kid.position().x, 4, 1e-5);
    EXPECT_NEAR(kid.position().y, 5, 1e-5);
    kid.rotate({0, 0, 30});
    kid.rotate({0, 0, 350});
    // 30 + 350 stays 380 and is not wrapped to 20.
    EXPECT_FLOAT_EQ(kid.localEulerAngles().z, 380) << "turns in the plane accumulate as held";
}
