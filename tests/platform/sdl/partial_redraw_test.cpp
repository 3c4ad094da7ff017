#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/script.h"
#include "app/session.h"
#include "platform/engine/front_end.h"
#include "platform/engine/world.h"
#include "platform/sdl/render_commands.h"
#include "platform/sdl/sdl_front_end.h"
#include "support/headless_game.h"

namespace {

using sdl::RenderCommand;
using sdl::ScreenBox;

constexpr int kW = 1280, kH = 720;
constexpr ScreenBox kScreen{0, 0, kW, kH};

/// A copy of texture `serial` to (x, y, w, h): pixel for pixel unless the texture's size
/// `tw` x `th` differs, or it is turned by `angle`.
RenderCommand copy(std::uint64_t serial, float x, float y, float w, float h, int tw, int th, double angle = 0) {
    RenderCommand c;
    c.kind = angle != 0 ? RenderCommand::Kind::CopyEx : RenderCommand::Kind::Copy;
    c.textureSerial = serial;
    c.dst = {x, y, w, h};
    c.angle = angle;
    sdl::measure(c, tw, th, kW, kH);
    return c;
}
RenderCommand exact(std::uint64_t serial, float x, float y, int w, int h) {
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
    const RenderCommand back = exact(1, 0, 0, kW, kH);
    const RenderCommand a = exact(2, 100, 100, 50, 50), aMoved = exact(2, 104, 100, 50, 50);
    const RenderCommand b = exact(3, 120, 120, 50, 50);
    RenderCommand aTinted = a;
    aTinted.colour.a = 128;
    RenderCommand aRemade = a;  // the same address and rectangle, another texture
    aRemade.textureSerial = 9;
    const RenderCommand far = exact(4, 900, 500, 40, 40);
    const struct {
        const char* what;
        std::vector<RenderCommand> before, now;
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
        const std::vector<ScreenBox> boxes = sdl::changedBoxes(c.before, c.now, kScreen);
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
    const RenderCommand back = exact(1, 0, 0, kW, kH);
    const RenderCommand moving = exact(2, 300, 300, 40, 40), moved = exact(2, 306, 300, 40, 40);
    const RenderCommand scaled = copy(3, 330, 280, 100, 100, 64, 64);    // overlaps the moving one
    const RenderCommand turned = copy(4, 420, 280, 60, 60, 60, 60, 30);  // overlaps the scaled one
    const RenderCommand tile = exact(5, 340, 330, 300, 40);              // pixel for pixel: cut freely
    ASSERT_FALSE(scaled.clipSafe);
    ASSERT_FALSE(turned.clipSafe);
    ASSERT_TRUE(tile.clipSafe);
    const std::vector<ScreenBox> boxes =
        sdl::changedBoxes({back, moving, scaled, turned, tile}, {back, moved, scaled, turned, tile}, kScreen);
    ASSERT_EQ(boxes.size(), 1u) << describe(boxes);
    EXPECT_TRUE(boxes[0].contains(moving.bounds.united(moved.bounds)));
    EXPECT_TRUE(boxes[0].contains(scaled.bounds));
    EXPECT_TRUE(boxes[0].contains(turned.bounds));
    EXPECT_FALSE(boxes[0].contains(tile.bounds)) << describe(boxes);
    EXPECT_LT(boxes[0].area(), kScreen.area() / 4);
}

TEST(ChangedBoxesTest, ChangesAllOverTheScreenRedrawItWhole) {
    std::vector<RenderCommand> before, now;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 6; ++j) {
            before.push_back(exact(10 + i * 6 + j, 160.0f * i, 120.0f * j, 150, 110));
            now.push_back(exact(10 + i * 6 + j, 160.0f * i + 2, 120.0f * j, 150, 110));
        }
    EXPECT_EQ(sdl::changedBoxes(before, now, kScreen), std::vector<ScreenBox>{kScreen});
}

/// After every `every`th frame the front end draws, its picture against the same frame drawn
/// whole. The frames between are drawn in part from the last, so a fault that lasts shows later.
struct Held {
    std::int64_t framesHeld = 0, framesDiffering = 0;
    std::uint64_t pixelsRedrawn = 0, pixelsOfFrames = 0;  ///< of the frames drawn in part
    std::string firstDifference;
    sdl::VideoState video;
};

Held playHeldAgainstWholeFrames(HeadlessGame& game, const std::string& script, int w, int h, int every) {
    Held held;
    auto fe = sdl::makeSdlFrontEnd({w, h, false, true, HeadlessGame::shippedAssets()}, game.session().assets());
    EXPECT_TRUE(fe);
    if (!fe) return held;
    game.session().setFrontEnd(fe.get());
    app::ScriptPlayer player(app::parseScript(script, "test"));
    std::vector<std::uint32_t> part, whole;
    int pw = 0, ph = 0, ww = 0, wh = 0;
    std::uint64_t drawn = 0, redrawn = 0;
    int seen = 0;
    while (player.beforeFrame(game.session())) {
        fe->pumpEvents(game.world());
        game.session().step();
        game.session().present();
        if (sdl::videoState(*fe).framesDrawn == drawn) continue;  // nothing had changed
        if (++seen % every != 0) {
            drawn = sdl::videoState(*fe).framesDrawn;
            redrawn = sdl::videoState(*fe).pixelsRedrawn;
            continue;
        }
        EXPECT_TRUE(sdl::readPicture(*fe, part, pw, ph));
        const sdl::VideoState v = sdl::videoState(*fe);
        held.pixelsRedrawn += v.pixelsRedrawn - redrawn;
        held.pixelsOfFrames += std::uint64_t(pw) * std::uint64_t(ph);
        sdl::redrawWhole(*fe, game.world());
        EXPECT_TRUE(sdl::readPicture(*fe, whole, ww, wh));
        drawn = sdl::videoState(*fe).framesDrawn;
        redrawn = sdl::videoState(*fe).pixelsRedrawn;
        ++held.framesHeld;
        if (part == whole) continue;
        if (held.framesDiffering++ > 0) continue;
        std::size_t i = 0;
        while (i < part.size() && i < whole.size() && part[i] == whole[i]) ++i;
        std::ostringstream out;
        out << "frame " << game.world().frame() << ": first at " << (pw ? i % pw : 0) << "," << (pw ? i / pw : 0)
            << std::hex << " 0x" << (i < part.size() ? part[i] : 0) << " for 0x" << (i < whole.size() ? whole[i] : 0);
        held.firstDifference = out.str();
    }
    held.video = sdl::videoState(*fe);
    game.session().setFrontEnd(nullptr);
    return held;
}

std::string withoutScreenshots(const std::string& script) {
    std::istringstream in(script);
    std::string out, line;
    while (std::getline(in, line))
        if (line.rfind("screenshot", 0) != 0) out += line + "\n";
    return out;
}

struct ScreenSize {
    int w, h;
    int every;  ///< hold every how manyth drawn frame
};

class PartialRedrawTest : public testing::TestWithParam<ScreenSize> {};

// The whole shipped playthrough: a frame drawn only where it changed has exactly the pixels of
// the same frame drawn whole. Every frame at 1280x720; every third at the larger shapes, whose
// whole frames cost most of the time. One shape a case, so that they run side by side.
TEST_P(PartialRedrawTest, ThePlaythroughHasTheSamePixelsAsWholeFrames) {
    const std::string script = withoutScreenshots(HeadlessGame::shippedScript("playthrough.txt"));
    ASSERT_FALSE(script.empty());
    HeadlessGame game(0);
    const Held held = playHeldAgainstWholeFrames(game, script, GetParam().w, GetParam().h, GetParam().every);
    EXPECT_EQ(held.framesDiffering, 0) << held.firstDifference;
    EXPECT_GT(held.framesHeld, 3000 / GetParam().every);
    // Most frames were drawn only in part, and most pixels were kept.
    EXPECT_GT(held.video.framesInPart, held.video.framesDrawn / 3);
    EXPECT_LT(held.pixelsRedrawn, held.pixelsOfFrames / 2);
    EXPECT_TRUE(game.errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, PartialRedrawTest,
                         testing::Values(ScreenSize{1280, 720, 1}, ScreenSize{2048, 1536, 3},
                                         ScreenSize{2520, 1080, 3}),
                         [](const testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
