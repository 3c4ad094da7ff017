#include "game/repair/repair_fixture.h"
#include "game/scenes.h"
#include "platform/engine/world.h"
#include "state/bg_sound_controller.h"

namespace {

int countNamed(engine::World& w, std::string_view name) {
    int n = 0;
    w.forEachObject([&](engine::GameObject& o) { n += o.name() == name && !o.destroyed(); });
    return n;
}

}  // namespace

TEST(GameManagerTest, ANewRecordHasItsInitialValuesAndOutlivesSceneLoads) {
    FreshRun fresh;
    HeadlessGame g(game::scenes::kRepair);
    game::GameManager& first = game::GameManager::Instance();
    EXPECT_EQ(first.i_TruckColorNo, 3);
    for (int v : {first.i_TruckNo, first.i_SelectedCar, first.i_SelectedColor, first.i_SelectedTyre}) EXPECT_EQ(v, 1);
    for (int v : {first.i_SelectedSticker, first.i_SelectedAddon, first.i_SelectedLight, first.i_SelectedSmiley,
                  first.i_SelectedBg})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(first.v_LastPosition, (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(first.v_CurrentPosition, (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(first.s_DialogObjectName, "");
    EXPECT_EQ(first.HandObject, nullptr);
    for (bool b : {first.b_FirstTimeGame, first.b_IsFirstTime, first.b_ratingDialogShown, first.b_DirstCompleted,
                   first.b_AllTyreDone, first.b_ExitDialogEnable, first.b_BtnEnabled, first.GA_isInitialized,
                   first.isCarrotEnabled})
        EXPECT_FALSE(b);
    first.GA_isInitialized = true;
    g.world().loadScene(0);
    g.stepFrames(2);
    EXPECT_EQ(&game::GameManager::Instance(), &first);
    EXPECT_TRUE(game::GameManager::instance().GA_isInitialized);
}

TEST(BgSoundControllerTest, OneMusicObjectSurvivesRepeatedLoads) {
    FreshRun fresh;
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
        EXPECT_EQ(g.world().findAnyObject("music"), kept) << scene;
    }
    // The kept copy played once; the later copies were gone before they could start.
    EXPECT_EQ(kept->component<engine::AudioSource>().plays(), 1);
}

TEST(BgSoundControllerTest, OfTwoMusicObjectsInASceneTheFirstToWakeStays) {
    FreshRun fresh;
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
    EXPECT_TRUE(g.errors().empty());
}
