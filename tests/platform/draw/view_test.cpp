/*
 * Checks the drawing maths on plain numbers. A screen size and a camera half height become a view
 * with a safe area and a scale; that view and an object's world transform become a placement in
 * pixels, which must match the engine's own camera. The last two tests cover how drawn sizes are
 * grouped into raster sizes and how a particle burst ages from emission to its end.
 */
#include "platform/draw/view.h"

#include <gtest/gtest.h>

#include "platform/draw/particles.h"
#include "platform/engine/assets.h"
#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"

namespace {

using engine::Vector2;

TEST(ScreenViewTest, SafeAreaFitsWholeFrom4by3To21by9) {
    struct Case {
        Vector2 screen;
        draw::PixelRect safe;
    };
    // The expected area is the largest centred 16:9 rectangle. On 1024x768 the width decides: 1024
    // * 9 / 16 = 576 high, leaving (768 - 576) / 2 = 96 above and below. On 2520x1080 the height
    // decides: 1080 * 16 / 9 = 1920 wide, leaving 300 at each side.
    const Case cases[] = {
        {{1024, 768}, {0, 96, 1024, 576}},     // 4:3: full width, bands above and below
        {{1280, 720}, {0, 0, 1280, 720}},      // 16:9: exactly the screen
        {{2520, 1080}, {300, 0, 1920, 1080}},  // 21:9: full height, bands to the sides
        {{720, 1280}, {0, 437.5f, 720, 405}},  // portrait: still whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        const draw::ScreenView v = draw::screenView(c.screen, 5);
        EXPECT_NEAR(v.safeArea.x, c.safe.x, 0.01f);
        EXPECT_NEAR(v.safeArea.y, c.safe.y, 0.01f);
        EXPECT_NEAR(v.safeArea.w, c.safe.w, 0.01f);
        EXPECT_NEAR(v.safeArea.h, c.safe.h, 0.01f);
        // The safe area is 2 * orthographicSize tall in world units, whatever the screen.
        EXPECT_NEAR(v.safeArea.h / v.pixelsPerUnit, 10.0f, 1e-3f);
    }
}

TEST(ScreenViewTest, AgreesWithTheEngineCamera) {
    // Pointer routing goes through Camera::screenToWorld; drawing must land on the same spots.
    engine::DirectoryAssets assets("");
    engine::World world(assets);
    auto& cam = world.createObject("camera").addComponent<engine::Camera>();
    cam.orthographicSize = 4;
    cam.gameObject().setLocalPosition({1.5f, -2, -10});
    for (const Vector2 screen : {Vector2{800, 600}, Vector2{1280, 720}, Vector2{2100, 900}}) {
        const draw::ScreenView v = draw::screenView(screen, cam.orthographicSize);
        const Vector2 h = cam.halfExtents(screen);
        EXPECT_NEAR(v.halfExtents.x, h.x, 1e-4f);
        EXPECT_NEAR(v.halfExtents.y, h.y, 1e-4f);
        const engine::Vector3 w{3.25f, 1.5f, 0};
        engine::GameObject& o = world.createObject("probe");
        o.setLocalPosition(w);
        // The camera's x and y are passed by hand, so they must stay equal to the position set
        // above, or the two centres drift apart.
        const draw::Placement p = draw::place(o.worldTransform(), {1, 1}, {1.5f, -2}, v, screen);
        const Vector2 expected = cam.worldToScreen(w, screen);
        EXPECT_NEAR(p.centre.x, expected.x, 0.01f);
        EXPECT_NEAR(p.centre.y, expected.y, 0.01f);
    }
}

TEST(PlaceTest, RotationScaleAndMirror) {
    struct Case {
        const char* name;
        engine::Vector3 scale, euler;
        float width, height, angle;
        bool flip;
    };
    // Sizes are for a 2 by 1 object: a scale of -2 gives 400 px, and a 60 degree turn about y
    // gives 200 * cos 60 = 100. Mirroring in y needs no flag of its own, as it equals mirroring in
    // x plus a half turn.
    const Case cases[] = {
        {"plain", {1, 1, 1}, {0, 0, 0}, 200, 100, 0, false},
        {"a quarter turn is clockwise on screen", {1, 1, 1}, {0, 0, 90}, 200, 100, -90, false},
        {"negative x mirrors", {-1, 1, 1}, {0, 0, 0}, 200, 100, 0, true},
        {"negative y mirrors, upside down", {1, -1, 1}, {0, 0, 0}, 200, 100, 180, true},
        {"both negative is a half turn", {-1, -1, 1}, {0, 0, 0}, 200, 100, 180, false},
        {"mirrored and turned", {-2, 1, 1}, {0, 0, 30}, 400, 100, -30, true},
        {"a turn about y squashes", {1, 1, 1}, {0, 60, 0}, 100, 100, 0, false},
    };
    engine::DirectoryAssets assets("");
    engine::World world(assets);
    engine::GameObject& o = world.createObject("o");
    const draw::ScreenView v = draw::screenView({1000, 1000}, 5);  // 100 px per unit wide side
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        o.setLocalScale(c.scale);
        o.setLocalEulerAngles(c.euler);
        const draw::Placement p = draw::place(o.worldTransform(), {2, 1}, {0, 0}, v, {1000, 1000});
        // On a square screen the width decides: the safe area is 562.5 px high for 10 units, so
        // pixelsPerUnit is 56.25 and this factor 0.5625. A listed width of 200 is checked as
        // 112.5.
        const float ppu = v.pixelsPerUnit / 100;  // the cases are written for 100 px per unit
        EXPECT_NEAR(p.width, c.width * ppu, 0.05f);
        EXPECT_NEAR(p.height, c.height * ppu, 0.05f);
        EXPECT_NEAR(std::remainder(p.angle - c.angle, 360.0f), 0, 0.01f);
        EXPECT_EQ(p.flipX, c.flip);
    }
}

TEST(RasterBucketTest, CoversTheDrawnSizeInFewSteps) {
    int last = 0, distinct = 0;
    for (float px = 1; px <= 2048; px += 0.5f) {
        const int b = draw::rasterBucket(px);
        // The cast drops the fraction, so 100.5 px only demands a bucket of 100 or more.
        EXPECT_GE(b, static_cast<int>(px));
        EXPECT_LE(b, px * 1.13f + 1);
        if (b != last) ++distinct, last = b;
    }
    EXPECT_LT(distinct, 80);  // a pulse from 100 to 120 px touches two or three sizes, not forty
    EXPECT_EQ(draw::rasterBucket(0), 1);
    EXPECT_EQ(draw::rasterBucket(1e9f), 4096);
}

TEST(BurstTest, ParticlesFlyFallAndFade) {
    engine::DirectoryAssets assets("");
    engine::World world(assets);
    auto& ps = world.createObject("p").addComponent<engine::ParticleSystem>();
    ps.count = 50, ps.speed = 2, ps.spread = 0, ps.direction = 0, ps.gravity = -10, ps.lifetime = 1;
    ps.particleSize = 0.4f, ps.sizeEnd = 0.1f;
    ps.startColor = {1, 1, 1, 1}, ps.endColor = {1, 1, 1, 0};
    std::mt19937 rng(1);
    draw::Burst b = draw::Burst::emit(ps, {1, 1}, rng);
    ASSERT_EQ(b.particles.size(), 50u);
    // Thirty steps make half a second. From (1, 1) the slowest particle reaches x = 1 + 1.2 * 0.5
    // = 1.6, and gravity lowers y by about 10 * 0.25 / 2 = 1.25, to below zero.
    for (int i = 0; i < 30; ++i) b.step(1.0f / 60);
    for (const draw::Particle& p : b.particles) {
        EXPECT_GT(p.position.x, 1.5f);  // heading +x at 1.2..2 units/s for half a second
        EXPECT_LT(p.position.y, 0);     // and falling
        EXPECT_LT(b.colorAt(p).a, 0.7f);
        EXPECT_LT(b.sizeAt(p), 0.3f);
    }
    // With the 30 steps before, this makes 61 sixtieths of a second: one step past the lifetime,
    // so rounding in the summed time cannot leave a particle alive.
    for (int i = 0; i < 31; ++i) b.step(1.0f / 60);
    EXPECT_TRUE(b.done());

    ps.count = 1000000;  // an authoring slip is bounded
    EXPECT_LE(draw::Burst::emit(ps, {0, 0}, rng).particles.size(), 2000u);
}

}  // namespace
