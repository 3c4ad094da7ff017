#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/draw/changed_region.h"
#include "platform/draw/draw_list.h"

namespace {

using draw::DrawCommand;
using draw::ScreenBox;

constexpr int kW = 1280, kH = 720;
constexpr ScreenBox kScreen{0, 0, kW, kH};

/// A copy of texture `serial` to (x, y, w, h): pixel for pixel unless the texture's size
/// `tw` x `th` differs, or it is turned by `angle`.
DrawCommand copy(std::uint64_t serial, float x, float y, float w, float h, int tw, int th, double angle = 0) {
    DrawCommand c;
    c.kind = angle != 0 ? DrawCommand::Kind::CopyEx : DrawCommand::Kind::Copy;
    c.textureSerial = serial;
    c.dst = {x, y, w, h};
    c.angle = angle;
    draw::measure(c, tw, th, kW, kH);
    return c;
}
DrawCommand exact(std::uint64_t serial, float x, float y, int w, int h) {
    return copy(serial, x, y, float(w), float(h), w, h);
}

bool covered(const std::vector<ScreenBox>& boxes, const ScreenBox& b) {
    for (const ScreenBox& box : boxes)
        if (box.contains(b)) return true;
    return false;
}

std::string describe(const std::vector<ScreenBox>& boxes) {
    std::ostringstream out;
    for (const ScreenBox& b : boxes) out << "[" << b.x0 << "," << b.y0 << " - " << b.x1 << "," << b.y1 << "] ";
    return out.str();
}

TEST(ChangedBoxesTest, WhatMovedChangedOrWasReorderedIsRedrawnAndNothingElse) {
    const DrawCommand back = exact(1, 0, 0, kW, kH);
    const DrawCommand a = exact(2, 100, 100, 50, 50), aMoved = exact(2, 104, 100, 50, 50);
    const DrawCommand b = exact(3, 120, 120, 50, 50);
    DrawCommand aTinted = a;
    aTinted.colour.a = 128;
    DrawCommand aRemade = a;  // the same address and rectangle, another texture
    aRemade.textureSerial = 9;
    const DrawCommand far = exact(4, 900, 500, 40, 40);
    const struct {
        const char* what;
        std::vector<DrawCommand> before, now;
        std::vector<ScreenBox> mustCover;  ///< empty: nothing is redrawn
    } cases[] = {
        {"the same frame", {back, a, b}, {back, a, b}, {}},
        {"a sprite moved", {back, a, far}, {back, aMoved, far}, {a.bounds, aMoved.bounds}},
        {"a tint", {back, a}, {back, aTinted}, {a.bounds}},
        {"a texture made again", {back, a}, {back, aRemade}, {a.bounds}},
        {"two sprites swapped in order", {back, a, b}, {back, b, a}, {a.bounds.clipped(b.bounds)}},
        {"a sprite gone", {back, a, far}, {back, far}, {a.bounds}},
        {"a sprite come", {back, far}, {back, far, b}, {b.bounds}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<ScreenBox> boxes = draw::changedBoxes(c.before, c.now, kScreen);
        if (c.mustCover.empty()) {
            EXPECT_TRUE(boxes.empty()) << describe(boxes);
        }
        for (const ScreenBox& m : c.mustCover) EXPECT_TRUE(covered(boxes, m)) << describe(boxes);
        // Nowhere near what changed, nothing is redrawn.
        for (const ScreenBox& box : boxes) EXPECT_FALSE(box.meets(far.bounds)) << describe(boxes);
    }
}

TEST(ChangedBoxesTest, ABoxThatReachesAScaledOrTurnedCopyTakesAllOfIt) {
    // The software renderer takes a scaled copy's source pixels from where a clip cuts it, so
    // such a copy is drawn whole or not at all; and what it then reaches is drawn whole too.
    const DrawCommand back = exact(1, 0, 0, kW, kH);
    const DrawCommand moving = exact(2, 300, 300, 40, 40), moved = exact(2, 306, 300, 40, 40);
    const DrawCommand scaled = copy(3, 330, 280, 100, 100, 64, 64);    // overlaps the moving one
    const DrawCommand turned = copy(4, 420, 280, 60, 60, 60, 60, 30);  // overlaps the scaled one
    const DrawCommand tile = exact(5, 340, 330, 300, 40);              // pixel for pixel: cut freely
    ASSERT_FALSE(scaled.clipSafe);
    ASSERT_FALSE(turned.clipSafe);
    ASSERT_TRUE(tile.clipSafe);
    const std::vector<ScreenBox> boxes =
        draw::changedBoxes({back, moving, scaled, turned, tile}, {back, moved, scaled, turned, tile}, kScreen);
    ASSERT_EQ(boxes.size(), 1u) << describe(boxes);
    EXPECT_TRUE(boxes[0].contains(moving.bounds.united(moved.bounds)));
    EXPECT_TRUE(boxes[0].contains(scaled.bounds));
    EXPECT_TRUE(boxes[0].contains(turned.bounds));
    EXPECT_FALSE(boxes[0].contains(tile.bounds)) << describe(boxes);
    EXPECT_LT(boxes[0].area(), kScreen.area() / 4);
}

TEST(ChangedBoxesTest, ChangesAllOverTheScreenRedrawItWhole) {
    std::vector<DrawCommand> before, now;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 6; ++j) {
            before.push_back(exact(10 + i * 6 + j, 160.0f * i, 120.0f * j, 150, 110));
            now.push_back(exact(10 + i * 6 + j, 160.0f * i + 2, 120.0f * j, 150, 110));
        }
    EXPECT_EQ(draw::changedBoxes(before, now, kScreen), std::vector<ScreenBox>{kScreen});
}

}  // namespace
