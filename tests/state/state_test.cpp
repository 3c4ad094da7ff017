/*
 * Checks what outlives a scene load, using whole headless games rather than single classes. One
 * test counts analytics initialisations across menu visits and again in a second game; the others
 * follow the music objects by name and by address. Frames are stepped after each load, and only
 * then is the world or the dump looked at.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "game/scenes.h"
#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "state/bg_sound_controller.h"
#include "state/game_manager.h"
#include "support/headless_game.h"

namespace {

int countNamed(engine::World& w, std::string_view name) {
    int n = 0;
    // Skips destroyed objects, so one the world still lists after its destruction adds nothing.
    w.forEachObject([&](engine::GameObject& o) { n += o.name() == name && !o.destroyed(); });
    return n;
}

}  // namespace

TEST(GameManagerTest, TheRecordOutlivesSceneLoadsAndEachNewRunStartsAFreshOne) {
    // The record's one consulted field: whether the menu has initialised analytics yet.
    auto initialisations = [](HeadlessGame& g) {
        // Kept in a local so that begin() and end() belong to one array; each dump() parses a new
        // value.
        const nlohmann::json events = g.dump()["analytics"];
        // Compares whole objects, so an entry with any key besides "event" would not be counted.
        return std::count(events.begin(), events.end(), nlohmann::json{{"event", "initialize"}});
    };
    {
        HeadlessGame run(game::scenes::kMenu);
        run.stepFrames(2);
        run.world().loadScene(game::scenes::kRepair);
        run.stepFrames(2);
        run.world().loadScene(game::scenes::kMenu);
        run.stepFrames(2);
        EXPECT_EQ(initialisations(run), 1);
        EXPECT_TRUE(game::GameManager::Instance().GA_isInitialized);
    }
    HeadlessGame next(game::scenes::kMenu);  // a new Session: a new run of the app
    next.stepFrames(2);
    EXPECT_EQ(initialisations(next), 1);
}

TEST(BgSoundControllerTest, OneMusicObjectSurvivesRepeatedLoads) {
    HeadlessGame g(game::scenes::kRepair);
    g.stepFrames(1);
    engine::GameObject* kept = g.world().findAnyObject("music");
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->keepAlive());
    EXPECT_EQ(game::BgSoundController::Instance(), kept->findComponent<game::BgSoundController>());
    for (int scene : {0, 2, 1, 2, 0}) {
        g.world().loadScene(scene);
        g.stepFrames(2);
        EXPECT_EQ(countNamed(g.world(), "music"), 1) << scene;
        // A count of one would also hold if a load swapped the object for a new one; the address
        // ties it to the first.
        EXPECT_EQ(g.world().findAnyObject("music"), kept) << scene;
    }
    // The kept copy played once; the later copies were gone before they could start.
    EXPECT_EQ(kept->component<engine::AudioSource>().plays(), 1);
}

TEST(BgSoundControllerTest, OfTwoMusicObjectsInASceneTheFirstToWakeStays) {
    HeadlessGame g(HeadlessGame::fixture("music"), 0);
    g.stepFrames(1);
    EXPECT_EQ(countNamed(g.world(), "musicA"), 1);
    EXPECT_EQ(countNamed(g.world(), "musicB"), 0);
    EXPECT_EQ(game::BgSoundController::Instance()->gameObject().name(), "musicA");
    // Loading the scene again keeps the first musicA and drops both newcomers.
    g.world().loadScene(0);
    g.stepFrames(2);
    EXPECT_EQ(countNamed(g.world(), "musicA"), 1);
    EXPECT_EQ(countNamed(g.world(), "musicB"), 0);
    // The log is cleared when the game is built, so this covers both loads.
    EXPECT_TRUE(g.errors().empty());
}
