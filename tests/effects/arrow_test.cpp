// The hint arrow: downArrow re-aims it, and the arrow effects bob or pulse their object.

#include <gtest/gtest.h>

#include "effects/arrow_effects.h"
#include "game/cleaning/cleaning_support.h"
#include "platform/tween/tween.h"

using namespace cleaning_test;

namespace {

template <class T>
int effects(const engine::GameObject& o) {
    int n = 0;
    for (const auto& c : o.components())
        if (!c->removed() && dynamic_cast<const T*>(c.get())) ++n;
    return n;
}

void expectAt(const engine::GameObject& o, float x, float y, float z) {
    const engine::Vector3 p = o.position();
    EXPECT_NEAR(p.x, x, 1e-5f);
    EXPECT_NEAR(p.y, y, 1e-5f);
    EXPECT_NEAR(p.z, z, 1e-5f);
}

}  // namespace

TEST(ArrowTest, DownArrowLeavesExactlyOneFreshBobAtTheNewPlace) {
    HeadlessGame g(kCleaningScene);
    g.stepFrames(1);
    engine::GameObject& arrow = g.object("Arrow");
    // An arrow that also carries a sideways bob and sits off the plane.
    arrow.addComponent<game::LeftArrowEffect>();
    arrow.setPosition({0, 0, 2});
    g.stepFrames(20);

    // The new effect starts, and its bob takes its first step, in the next frame.
    controller(g).downArrow(1.5f, -1.0f);
    expectAt(arrow, 1.5f, -1.0f, 0);
    EXPECT_EQ(alpha(g, "Arrow"), 1.0f);
    EXPECT_EQ(tween::count(arrow), 0u);
    g.stepFrames(1);
    EXPECT_EQ(effects<game::DownArrowEffect>(arrow), 1);
    EXPECT_EQ(effects<game::LeftArrowEffect>(arrow), 0);
    EXPECT_EQ(tween::count(arrow), 1u);
    g.stepFrames(29);
    expectAt(arrow, 1.5f, -1.2f, 0);
    g.stepFrames(30);
    expectAt(arrow, 1.5f, -1.0f, 0);

    // Re-aimed mid-bob: only the new bob remains, from the new point.
    g.stepFrames(13);
    controller(g).downArrow(-2.0f, 3.0f);
    expectAt(arrow, -2.0f, 3.0f, 0);
    g.stepFrames(1);
    EXPECT_EQ(effects<game::DownArrowEffect>(arrow), 1);
    EXPECT_EQ(tween::count(arrow), 1u);
    g.stepFrames(29);
    expectAt(arrow, -2.0f, 2.8f, 0);
    EXPECT_TRUE(g.errors().empty()) << g.errors().front();
}

TEST(ArrowTest, SideBobAndWidthPulseRunFromTheirAuthoredPlace) {
    // The effects start, and take their first step, in the first frame.
    HeadlessGame g(HeadlessGame::fixture("cleaning"), 0);
    engine::GameObject& side = g.object("sideArrow");
    expectAt(side, 1, 2, 3);
    g.stepFrames(30);
    expectAt(side, 1.2f, 2, 0);
    g.stepFrames(30);
    expectAt(side, 1, 2, 3);

    // From scale 1 the pulse leg is 0.02 long at 0.1 per second: 0.2 s each way, at a constant rate.
    HeadlessGame h(HeadlessGame::fixture("cleaning"), 0);
    engine::GameObject& pulse = h.object("pulse");
    const float expected[] = {0.99f, 0.98f, 0.99f, 1.0f, 0.99f};
    for (float x : expected) {
        h.stepFrames(6);
        EXPECT_NEAR(pulse.localScale().x, x, 1e-4f);
        EXPECT_FLOAT_EQ(pulse.localScale().y, 1);
        EXPECT_FLOAT_EQ(pulse.localScale().z, 1);
    }
}
