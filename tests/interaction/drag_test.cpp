// The drag tool: following the pointer, the strict inside test, the dispatch tables and
// the snap back on release.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/cleaning/cleaning_support.h"
#include "interaction/drag.h"
#include "interaction/drop_table.h"
#include "platform/engine/world.h"
#include "platform/tween/tween.h"

using namespace cleaning_test;

namespace {

constexpr int kRepairScene = 2;
constexpr int kRepairFixture = 2;

// A drop table that only writes down what it was asked.
struct RecordingTable final : engine::Component, game::DropTable {
    std::vector<std::pair<std::string, engine::Vector3>> asked;
    void dropAt(game::Drag& dragged, const engine::Vector3& p) override {
        asked.emplace_back(dragged.gameObject().name(), p);
    }
    std::string_view typeName() const override { return "RecordingTable"; }
};

void bringTheToolIn(HeadlessGame& g) {
    g.stepFrames(1);
    g.tap("leftMask");
    g.stepSeconds(3.1);
}

}  // namespace

TEST(DragTest, InsideIsStrictOnAllFourEdgesAndIgnoresZ) {
    HeadlessGame g(kCleaningScene);
    g.stepFrames(1);
    const game::Drag& drag = g.object("dust").component<game::Drag>();
    const engine::Bounds b = renderer(g, "thing66").bounds();
    const engine::Vector3 c = b.center();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        engine::Vector3 p;
        bool inside;
    };
    const Case cases[] = {
        {{b.min.x, c.y, 0}, false}, {{std::nextafter(b.min.x, inf), c.y, 0}, true},
        {{b.max.x, c.y, 0}, false}, {{std::nextafter(b.max.x, -inf), c.y, 0}, true},
        {{c.x, b.min.y, 0}, false}, {{c.x, std::nextafter(b.min.y, inf), 0}, true},
        {{c.x, b.max.y, 0}, false}, {{c.x, std::nextafter(b.max.y, -inf), 0}, true},
        {{c.x, c.y, 42}, true},     {{b.min.x - 1, c.y, 0}, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(drag.isInside(k.p, "thing66"), k.inside) << k.p.x << ", " << k.p.y << ", " << k.p.z;
    // A spot drawn with alpha 0 keeps its bounds.
    setAlpha(g, "thing66", 0);
    EXPECT_TRUE(drag.isInside(c, "thing66"));
}

TEST(DragTest, RubbingDispatchesEveryCoveredSpotAndStopsTheOthersTweens) {
    HeadlessGame g(kCleaningScene);
    bringTheToolIn(g);
    engine::GameObject& dust = g.object("dust");
    // Lay "thing55" over "thing66": both are under the tool at once.
    const engine::Vector3 spot = g.object("thing66").position();
    g.object("thing55").setPosition(spot);
    for (const char* name : {"thing66", "thing6", "thing44", "thing4"})
        tween::moveTo(g.object(name), {{"x", 0}, {"time", 100}});
    dust.setPosition({dust.position().x, dust.position().y, 0.7f});
    const engine::Vector3 pressedAt = dust.position();

    g.press(pressedAt.x, pressedAt.y);
    EXPECT_EQ(sounds(g, "rubbingSound"), 0);  // not on press
    g.move(spot.x, spot.y);
    EXPECT_NEAR(dust.position().x, spot.x, 1e-3f);
    EXPECT_NEAR(dust.position().z, 0.7f, 1e-5f);
    EXPECT_EQ(sounds(g, "rubbingSound"), 1);
    EXPECT_FLOAT_EQ(alpha(g, "thing66"), 0.97f);
    EXPECT_FLOAT_EQ(alpha(g, "thing55"), 0.97f);
    EXPECT_FLOAT_EQ(alpha(g, "thing44"), 1.0f);
    EXPECT_EQ(tween::count(g.object("thing66")), 1u);
    EXPECT_EQ(tween::count(g.object("thing6")), 1u);
    EXPECT_EQ(tween::count(g.object("thing44")), 0u);
    EXPECT_EQ(tween::count(g.object("thing4")), 0u);

    // Held still: one rub per frame, and the rubbing sound starts again when it ends.
    g.stepSeconds(1);
    // 61 rubs each: 34 fade a spot clean, the other 27 find it clean.
    EXPECT_NEAR(alpha(g, "thing66"), -0.02f, 1e-4f);
    EXPECT_EQ(count(g.logTexts(), "new thing"), 2 * 27);
    EXPECT_GE(sounds(g, "rubbingSound"), 2);
    g.release();
    EXPECT_EQ(dust.position(), (engine::Vector3{pressedAt.x, pressedAt.y, 0}));
    EXPECT_TRUE(g.object("rubbingSound").component<engine::AudioSource>().isPlaying());
    EXPECT_TRUE(g.errors().empty()) << g.errors().front();
}

TEST(DragTest, ObjectsWithoutARowOnlyFollowThePointerAndSnapBack) {
    struct Case {
        int scene;
        const char* name;
    };
    for (const Case c :
         {Case{kCleaningScene, "part5"}, Case{kRepairFixture, "dust"}, Case{kRepairFixture, "cthing7"}}) {
        SCOPED_TRACE(c.name);
        HeadlessGame g = c.scene == kCleaningScene ? HeadlessGame(kCleaningScene)
                                                   : HeadlessGame(HeadlessGame::fixture("cleaning"), c.scene);
        if (c.scene == kCleaningScene) {
            // Made at run time, with no collider: the drag tool sizes one to the renderer.
            engine::GameObject& part = g.world().createObject("part5");
            part.setPosition({-6, -4, 0});
            part.addComponent<engine::SpriteRenderer>().size = {0.8f, 0.6f};
            part.addComponent<game::Drag>();
            const auto& box = part.component<engine::BoxCollider2D>();
            EXPECT_EQ(box.size, (engine::Vector2{0.8f, 0.6f}));
        }
        g.stepFrames(1);
        engine::GameObject& o = g.object(c.name);
        const engine::Vector3 home = o.position();
        g.drag(c.name, 0.5f, 0.5f, 0.3);
        EXPECT_NEAR(o.position().x, 0.5f, 1e-3f);
        EXPECT_NEAR(o.position().y, 0.5f, 1e-3f);
        g.release();
        EXPECT_EQ(o.position(), home);
        EXPECT_NE(o.findComponent<game::Drag>(), nullptr);
        EXPECT_TRUE(g.errors().empty()) << g.errors().front();
    }
}

TEST(DragTest, Part2IsPlacedOnlyWhenItEntersPart6R) {
    HeadlessGame g(kRepairScene);
    g.stepFrames(1);
    engine::GameObject& part = g.object("part2");
    part.setPosition({0, -3.5f, 0});  // where the scene would bring it in
    const engine::Vector3 home = part.position();

    g.dragTo("part2", "part2R", 0.3);
    g.release();
    EXPECT_EQ(part.position(), home);
    EXPECT_EQ(plays(g, "particle66"), 0);

    g.dragTo("part2", "part6R", 0.3);
    EXPECT_EQ(part.localPosition(), (engine::Vector3{-3.042332f, 0.640856f, 0}));
    EXPECT_EQ(plays(g, "particle66"), 1);  // the repair controller's sixth part handler ran
    EXPECT_EQ(sounds(g, "fixSound"), 1);
    EXPECT_EQ(part.findComponent<game::Drag>(), nullptr);
    g.release();
    EXPECT_EQ(part.localPosition(), (engine::Vector3{-3.042332f, 0.640856f, 0}));
    EXPECT_TRUE(g.errors().empty()) << g.errors().front();
}

TEST(DragTest, ActionEventsRunTheirCallbacksInSubscriptionOrderUntilUnsubscribed) {
    HeadlessGame g(HeadlessGame::fixture("cleaning"), kRepairFixture);
    g.stepFrames(1);
    auto& drag = g.object("dust").component<game::Drag>();
    std::vector<std::string> seen;
    drag.subscribeActionDown([&] { seen.push_back("down"); });
    const auto move1 = drag.subscribeActionMove([&] { seen.push_back("move1"); });
    drag.subscribeActionMove([&] { seen.push_back("move2"); });
    drag.subscribeActionUp([&] { seen.push_back("up"); });

    g.press(5, -3);  // on the tool
    g.move(4, -3);   // one drag event per frame
    drag.unsubscribeActionMove(move1);
    g.move(3, -3);
    g.release();
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "move1", "move2", "move2", "up"}));
}

TEST(DragTest, EachDragEventAsksTheFirstActiveDropTableWithTheMovedPosition) {
    HeadlessGame g(HeadlessGame::fixture("cleaning"), kRepairFixture);
    engine::GameObject& inactive = g.world().createObject("inactiveTable");
    inactive.setActive(false);
    auto& skipped = inactive.addComponent<RecordingTable>();
    auto& first = g.world().createObject("table").addComponent<RecordingTable>();
    auto& second = g.world().createObject("laterTable").addComponent<RecordingTable>();
    g.stepFrames(1);

    g.press(5, -3);  // on "dust", at its origin
    g.move(4, -2);
    ASSERT_EQ(first.asked.size(), 1u);  // not on the press
    EXPECT_EQ(first.asked[0].first, "dust");
    EXPECT_NEAR(first.asked[0].second.x, 4, 1e-4f);
    EXPECT_NEAR(first.asked[0].second.y, -2, 1e-4f);
    EXPECT_EQ(first.asked[0].second, g.object("dust").position());  // asked after the move
    g.release();
    EXPECT_EQ(first.asked.size(), 1u);  // nor on the release
    EXPECT_TRUE(skipped.asked.empty());
    EXPECT_TRUE(second.asked.empty());

    // Once the first table's object is inactive, the next one is asked.
    first.gameObject().setActive(false);
    g.press(5, -3);
    g.move(4, -3);
    EXPECT_EQ(first.asked.size(), 1u);
    EXPECT_EQ(second.asked.size(), 1u);
}

TEST(DragTest, GrabbedWhileArrivingItFollowsTheFingerAloneAndAMissLeavesItAtRestInView) {
    // The sponge and the first spare part slide in with a bounce (a 2 s delay, then 1 s); a
    // child may grab them as soon as any of them shows, at any aspect from 4:3 to 21:9.
    struct Arrival {
        int scene;
        const char* object;
        const char* start;  // what brings it in
        const char* fit;    // a script that uses it once it rests
    };
    const Arrival arrivals[] = {
        {kCleaningScene, "dust", "frames 1\ntap leftMask", "drag dust -5.8 2.3 0.3\nframes 2\nrelease"},
        {kRepairScene, "part5", "frames 1\ntap DialogButton", "dragto part5 part5R 0.4\nrelease"},
    };
    for (const Arrival& a : arrivals) {
        for (const auto& [w, h] : {std::pair{1024, 768}, std::pair{1280, 720}, std::pair{2520, 1080}}) {
            for (const int intoSlide : {1, 4, 8, 15, 30, 45}) {
                SCOPED_TRACE(std::string(a.object) + " at " + std::to_string(w) + "x" + std::to_string(h) + ", " +
                             std::to_string(intoSlide) + " frames into the slide");
                HeadlessGame g(a.scene);
                g.world().setScreenSize(w, h);
                g.play(a.start);
                g.stepFrames(120 + intoSlide);
                engine::GameObject& o = g.object(a.object);
                ASSERT_GT(tween::count(o), 0u) << "not arriving any more";
                const engine::Camera& cam = g.world().mainCamera();
                const engine::Vector2 half = cam.halfExtents(g.world().screenSize());
                const engine::Vector3 c = cam.gameObject().position();
                const engine::Bounds box = o.component<engine::Renderer>().bounds();
                // Press on the part of it that shows; nothing to press while it is all off screen.
                const float left = std::max(box.min.x, c.x - half.x), right = std::min(box.max.x, c.x + half.x);
                if (left >= right) continue;
                const float px = (left + right) / 2, py = (box.min.y + box.max.y) / 2;
                g.press(px, py);
                const engine::Vector3 grabbed = o.position();
                g.move(px - 0.3f, py + 0.2f);
                g.stepFrames(10);
                // It follows the finger alone: the move that carried it does not pull it on.
                EXPECT_NEAR(o.position().x, grabbed.x - 0.3f, 1e-3f);
                EXPECT_NEAR(o.position().y, grabbed.y + 0.2f, 1e-3f);
                g.release();
                g.stepFrames(30);
                const engine::Bounds rest = o.component<engine::Renderer>().bounds();
                EXPECT_GE(rest.min.x, c.x - half.x);
                EXPECT_LE(rest.max.x, c.x + half.x);
                EXPECT_GE(rest.min.y, c.y - half.y);
                EXPECT_LE(rest.max.y, c.y + half.y);
                EXPECT_EQ(tween::count(o), 0u);
                g.play(a.fit);
                EXPECT_TRUE(g.errors().empty()) << g.errors().front();
                if (a.scene == kRepairScene) {
                    EXPECT_EQ(o.findComponent<game::Drag>(), nullptr) << "the part could not be fitted";
                } else {
                    EXPECT_LT(alpha(g, "thing66"), 1.0f) << "the sponge did not rub";
                }
            }
        }
    }
}
