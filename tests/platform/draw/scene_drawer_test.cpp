// The scene drawer without a window: a small world drawn into a draw list against stand-in
// textures, which say what was asked of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "platform/draw/scene_drawer.h"
#include "platform/draw/turn_picture.h"
#include "platform/engine/assets.h"
#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "platform/toolkit/toolkit.h"

namespace {

using draw::DrawCommand;
using Kind = draw::DrawCommand::Kind;

// A camera of size 5 shows 10 units of height, so 720 / 10 gives the 72 pixels. The view is then
// about 17.8 units wide, reaching 8.9 units either side of the middle.
constexpr int kW = 1280, kH = 720;  // 72 pixels a world unit under a camera of size 5

/// Hands out a texture per (file, size, part), numbered in order; "flat*" files are one colour
/// and "opaque*" files are opaque in every pixel. Remembers which files were rasterised.
class StandInTextures final : public draw::TextureSource {
public:
    // Filled by svgPart, and so by svg too. Flat colours, text and shapes leave no entry here.
    std::set<std::string> asked;
    std::map<std::uint64_t, std::string> fileOf;  ///< by serial: what each texture is of
    std::set<std::string> coveredFiles;           ///< left out under covers

    draw::TextureRef svg(const std::string& path, int width, int height) override {
        // The whole picture counts as a part starting at 0,0, so it gets the same serial as an
        // svgPart call for that size and corner.
        return svgPart(path, width, height, {0, 0, width, height}, nullptr, nullptr);
    }
    draw::TextureRef svgPart(const std::string& path, int width, int height, const draw::PixelBox& part, bool* opaque,
                             draw::PixelBox* core) override {
        asked.insert(path);
        const bool solid = path.starts_with("opaque");
        // Both out-parameters are optional, since svg passes null for them.
        if (opaque) *opaque = solid;
        // The opaque core is given in the part's own pixels, starting at 0,0 wherever the part
        // lies in the picture. A file that is not opaque gets an empty box.
        if (core) *core = solid ? draw::PixelBox{0, 0, part.w, part.h} : draw::PixelBox{};
        // The full size is in the key, so the same file asked for at another size gets another
        // serial. The turn picture test counts on this.
        const draw::TextureRef t = made(path + "@" + std::to_string(width) + "x" + std::to_string(height) + "/" +
                                            std::to_string(part.x) + "," + std::to_string(part.y),
                                        part.w, part.h);
        fileOf[t.serial] = path;
        return t;
    }
    void covered(const std::string& path, int, int, const draw::PixelBox&) override { coveredFiles.insert(path); }
    // A file answered here can be drawn as a plain fill without a texture, which is why the tests
    // find "flat.svg" as "fill" and not among the asked files.
    std::optional<draw::Colour> flatColour(const std::string& path) override {
        if (path.starts_with("flat")) return draw::Colour{10, 20, 30, 255};
        return std::nullopt;
    }
    draw::TextureRef text(const std::string& text, int pointSize) override {
        // Text measures half the point size per character: two characters at size 40 come out 40
        // wide and 40 high.
        const draw::TextureRef t =
            made("text:" + text + std::to_string(pointSize), pointSize * static_cast<int>(text.size()) / 2, pointSize);
        fileOf[t.serial] = "text:" + text;
        return t;
    }
    draw::TextureRef text(const std::string& text, int pointSize, int width, int height) override {
        const draw::TextureRef t =
            made("text:" + text + std::to_string(pointSize) + "/" + std::to_string(width), width, height);
        fileOf[t.serial] = "text:" + text;
        return t;
    }
    // Shapes get a serial but no entry in fileOf, so DrawnWorld::files would throw on a command
    // that draws one.
    draw::TextureRef shape(const std::string& name) override { return made("shape:" + name, 64, 64); }
    void setScreen(int, int) override {}
    std::int64_t pixelBudget() const override { return std::int64_t(kW) * kH; }
    void fitPixelBudget(int&, int&) const override {}

private:
    draw::TextureRef made(const std::string& key, int w, int h) {
        // The size is read before the insertion, so the first key gets 1 and the next new one 2. A
        // key seen before keeps its serial, because try_emplace leaves an existing entry alone.
        const std::uint64_t serial = m_serials.try_emplace(key, m_serials.size() + 1).first->second;
        // The handle is only the serial cast to a pointer. It is never null, as serials start at
        // 1, and it must not be dereferenced.
        return {reinterpret_cast<void*>(static_cast<std::uintptr_t>(serial)), serial, w, h};
    }
    std::map<std::string, std::uint64_t> m_serials;
};

struct DrawnWorld {
    // Declared before the world, which is constructed from it.
    engine::DirectoryAssets assets{"."};
    engine::World world{assets};
    StandInTextures textures;
    draw::SceneDrawer drawer;
    // Raised before each build, so every list gets a new draw number, starting at 1.
    std::uint64_t draws = 0;

    DrawnWorld() { world.createObject("camera").addComponent<engine::Camera>(); }

    // The object takes the file's name, and the returned renderer lets a test change colour or
    // rotation afterwards.
    engine::SpriteRenderer& sprite(const std::string& file, engine::Vector3 at, engine::Vector2 size, int order = 0) {
        engine::GameObject& o = world.createObject(file);
        o.setPosition(at);
        auto& r = o.addComponent<engine::SpriteRenderer>();
        r.sprite = file;
        r.size = size;
        r.sortingOrder = order;
        r.color = {1, 1, 1, 1};
        return r;
    }
    /// What each command of `list` draws: its file, or "fill".
    std::vector<std::string> files(const draw::DrawList& list) {
        std::vector<std::string> out;
        // A fill has no texture to look up. For the other kinds, at() throws on a serial that was
        // never recorded, so an unknown texture fails the test.
        for (const DrawCommand& c : list.commands)
            out.push_back(c.kind == Kind::Fill ? "fill" : textures.fileOf.at(c.textureSerial));
        return out;
    }
    draw::DrawList list() {
        draw::DrawList out;
        out.width = kW, out.height = kH;
        drawer.build(world, {}, textures, ++draws, out);
        return out;
    }
};

TEST(SceneDrawerTest, EachKindOfRendererIsDrawnInOrderAndWhatCannotShowIsLeftOut) {
    DrawnWorld w;
    // Sprites are added out of sorting order on purpose: a drawer that kept the order of creation
    // would fail the comparison below.
    w.sprite("top.svg", {0, 0, 0}, {2, 1}, 5);
    w.sprite("below.svg", {1, 1, 0}, {2, 1}, 1);
    w.sprite("far.svg", {40, 0, 0}, {1, 1}, 2);  // off screen
    w.sprite("flat.svg", {-3, 0, 0}, {1, 1}, 3);
    w.sprite("turned.svg", {3, 0, 0}, {1, 1}, 4).gameObject().setLocalEulerAngles({0, 0, 30});
    auto& hidden = w.sprite("clear.svg", {0, -2, 0}, {1, 1}, 6);
    hidden.color.a = 0;
    engine::GameObject& label = w.world.createObject("label");
    auto& text = label.addComponent<toolkit::TextMesh>();
    text.text = "hi";
    text.color = {1, 1, 1, 1};
    text.sortingOrder = 7;
    engine::GameObject& off = w.world.createObject("off");
    auto& image = off.addComponent<engine::UiImage>();
    image.sprite = "image.svg";
    image.enabled = false;

    const draw::DrawList list = w.list();
    // In sorting order; the one off screen, the clear one and the disabled image are not drawn.
    ASSERT_EQ(w.files(list), (std::vector<std::string>{"below.svg", "fill", "turned.svg", "top.svg", "text:hi"}));
    EXPECT_EQ(list.commands[0].kind, Kind::Copy);
    // The centre is at 640 + 72 = 712 and half the width is 72, so the left edge falls on 640.
    EXPECT_EQ(list.commands[0].dst.x, 640);  // two units wide, centred one unit right of the middle
    EXPECT_EQ(list.commands[0].dst.w, 144);
    EXPECT_EQ(list.commands[1].colour, (draw::Colour{10, 20, 30, 255}));
    // Turned: a copy turned about its centre, sampling the nearest texel...
    EXPECT_EQ(list.commands[2].kind, Kind::CopyEx);
    // World angles run anticlockwise with y up, while screen y runs down, so a turn of 30 becomes
    // -30.
    EXPECT_EQ(list.commands[2].angle, -30);
    EXPECT_TRUE(list.commands[2].nearest);
    EXPECT_EQ(list.commands[2].dst.w, 72);
    // ...or, with that switch off, two triangles of the whole texture, their top edge at the turn.
    draw::Optimisations triangles;
    triangles.nearestTurns = false;
    w.drawer.setOptimisations(triangles);
    const draw::DrawList turnedList = w.list();
    ASSERT_EQ(turnedList.commands.size(), list.commands.size());
    const DrawCommand& turned = turnedList.commands[2];
    EXPECT_EQ(turned.kind, Kind::Geometry);
    ASSERT_EQ(turned.vertices.size(), 4u);
    // The two triangles share the diagonal from corner 0 to corner 2.
    EXPECT_EQ(turned.indices, (std::vector<int>{0, 1, 2, 0, 2, 3}));
    const draw::Vertex &v0 = turned.vertices[0], &v1 = turned.vertices[1];
    // Only the size of the angle is compared, as its sign depends on the direction of the y axis.
    EXPECT_NEAR(std::abs(std::atan2(v1.y - v0.y, v1.x - v0.x)) * 180 / 3.14159265, 30, 0.01);
    EXPECT_NEAR(std::hypot(v1.x - v0.x, v1.y - v0.y), 72, 0.01);
    EXPECT_EQ(v0.u, 0);
    EXPECT_EQ(v1.u, 1);
    EXPECT_EQ(list.commands[4].kind, Kind::Copy);
    for (const DrawCommand& c : list.commands) EXPECT_FALSE(c.bounds.empty());
    // Nothing was rasterised for what could not show.
    EXPECT_EQ(w.textures.asked, (std::set<std::string>{"below.svg", "top.svg", "turned.svg"}));
}

TEST(SceneDrawerTest, WhatLiesUnderAnOpaqueLayerIsNeitherRasterisedNorDrawn) {
    DrawnWorld w;
    w.sprite("under.svg", {0, 0, 0}, {2, 2}, 0);
    // 20 units make 1440 pixels, 80 beyond the screen on either side, and 10 units are exactly its
    // height.
    w.sprite("opaque-backdrop.svg", {0, 0, 0}, {20, 10}, 1);  // fills the screen
    w.sprite("board.svg", {-4, 0, 0}, {2, 2}, 2);
    // The cover spans x from -6 to -2 and the board -5 to -3, so no edge of the board shows.
    w.sprite("opaque-cover.svg", {-4, 0, 0}, {4, 4}, 3);  // over the board, whole
    const draw::DrawList list = w.list();
    EXPECT_EQ(w.textures.asked.count("under.svg"), 0u);
    EXPECT_EQ(w.textures.asked.count("board.svg"), 0u);
    EXPECT_EQ(w.textures.coveredFiles, std::set<std::string>{"board.svg"}) << "the cache is told what is covered";
    // The backdrop, wider than the screen, in the tiles that show; then the cover.
    const std::vector<std::string> files = w.files(list);
    ASSERT_GE(files.size(), 3u);
    EXPECT_EQ(files.back(), "opaque-cover.svg");
    // Every command but the last must be a backdrop tile.
    EXPECT_EQ(std::count(files.begin(), files.end(), "opaque-backdrop.svg"), std::ptrdiff_t(files.size() - 1));
    draw::ScreenBox all;
    // Leaves out the last command, the cover, so the tiles alone have to fill the screen. The
    // exact match also needs their bounds to be clipped to it.
    for (std::size_t i = 0; i + 1 < list.commands.size(); ++i) all = all.united(list.commands[i].bounds);
    EXPECT_EQ(all, (draw::ScreenBox{0, 0, kW, kH}));
}

TEST(SceneDrawerTest, TheSignatureFollowsWhatIsDrawnAndALargeTurnedSpriteIsCutToTheScreen) {
    DrawnWorld w;
    auto& big = w.sprite("big.svg", {0, 0, 0}, {30, 30});
    const std::uint64_t before = w.drawer.signature(w.world, 0, kW, kH);
    // Asking twice without a change must give the same value, or an unchanged scene would look new
    // each time.
    EXPECT_EQ(w.drawer.signature(w.world, 0, kW, kH), before);
    EXPECT_NE(w.drawer.signature(w.world, 1, kW, kH), before) << "a burst more";
    EXPECT_NE(w.drawer.signature(w.world, 0, kW, kH + 1), before) << "another screen";
    big.gameObject().setLocalEulerAngles({0, 0, 10});
    EXPECT_NE(w.drawer.signature(w.world, 0, kW, kH), before) << "turned";

    const draw::DrawList list = w.list();
    ASSERT_EQ(list.commands.size(), 1u);
    const DrawCommand& c = list.commands[0];
    // Unlike the 72 pixel sprite in the first test, this 2160 pixel one becomes geometry even with
    // the default switches.
    EXPECT_EQ(c.kind, Kind::Geometry);
    // Cutting can add or remove corners, so no exact number is expected.
    ASSERT_GE(c.vertices.size(), 3u);
    for (const draw::Vertex& v : c.vertices) {
        EXPECT_GE(v.x, -1);
        EXPECT_LE(v.x, kW + 1);
        EXPECT_GE(v.y, -1);
        EXPECT_LE(v.y, kH + 1);
    }
    // Each side is 15 units from the centre and a screen corner only about 10.2, so the turned
    // sprite still covers the whole screen.
    EXPECT_EQ(c.bounds, (draw::ScreenBox{0, 0, kW, kH}));
}

}  // namespace

TEST(TurnPicture, ThePhoneTurnsFromUprightToSidewaysWhollyOnScreenFromOnePictureOfIt) {
    // All four screens are upright, from narrow phones to a tablet shape.
    for (const auto& [w, h] :
         {std::pair{360, 740}, std::pair{1024, 1366}, std::pair{1080, 2520}, std::pair{500, 800}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        StandInTextures textures;
        draw::DrawList list;
        list.width = w, list.height = h;
        std::set<std::uint64_t> phones;
        // Both start beyond any expected angle, so the first tick replaces them.
        double least = 360, most = -360;
        for (std::int64_t tick = 0; tick < draw::kTurnCycleFrames; ++tick) {
            draw::buildTurnPicture(tick, textures, list);
            ASSERT_FALSE(list.commands.empty());
            // The phone has to be the last command, on top of whatever else the picture holds.
            const DrawCommand& phone = list.commands.back();
            ASSERT_EQ(textures.fileOf[phone.textureSerial], draw::kTurnPhoneSprite);
            phones.insert(phone.textureSerial);
            least = std::min(least, phone.angle), most = std::max(most, phone.angle);
            // The turned phone's corners, all on screen.
            const double cx = phone.dst.x + phone.dst.w / 2.0, cy = phone.dst.y + phone.dst.h / 2.0;
            const double a = phone.angle * std::numbers::pi / 180;
            for (const double sx : {-0.5, 0.5})
                for (const double sy : {-0.5, 0.5}) {
                    // Rotates each corner's offset about the centre. At 90 degrees the cosine is 0
                    // and the sine 1, so the phone's height lies along x and its width along y.
                    const double x = cx + sx * phone.dst.w * std::cos(a) - sy * phone.dst.h * std::sin(a);
                    const double y = cy + sx * phone.dst.w * std::sin(a) + sy * phone.dst.h * std::cos(a);
                    EXPECT_TRUE(x >= 0 && x <= w && y >= 0 && y <= h) << "tick " << tick << ": " << x << ", " << y;
                }
        }
        EXPECT_EQ(most, 90);  // upright, as the child holds it
        EXPECT_EQ(least, 0);  // sideways, as it should be held
        // One serial over the whole cycle means one raster size, with only the angle and place of
        // the copy changing.
        EXPECT_EQ(phones.size(), 1u) << "rasterised at more than one size";
    }
}
