/*
 * Starts whole sessions of the game with ads configured per test and checks what a player would
 * meet: which ad calls are made, whether an open card holds back taps and the back key, when it
 * closes and how it fills the view. The first test uses the shared headless harness; the others
 * build an AdsRun, which writes a configuration, starts a session in a given scene and is then
 * driven by short scripts. Taps on DialogButton act as the probe: it stays enabled while a card
 * swallows them and turns disabled once one gets through.
 */
#include <filesystem>
#include <fstream>

#include "ads/exhibit_ads.h"
#include "app/script.h"
#include "app/session.h"
#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "platform/toolkit/toolkit.h"
#include "support/headless_game.h"

namespace {

using Lines = std::vector<std::string>;

/// A run of the shipped game with the ads configured by `ads` (the "ads" object's JSON).
class AdsRun {
public:
    // The configuration path depends only on the test's name, so two runs in one test share a
    // file. The loops below let one AdsRun go out of scope before building the next, and that must
    // stay so.
    AdsRun(const std::string& ads, bool windowed, int scene) {
        engine::Log::instance().clear();
        engine::Log::instance().setEcho(false);
        m_config =
            std::filesystem::temp_directory_path() /
            ("tidytruck-ads-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".json");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the session is given its path. `ads` is pasted in unchanged and must
        // be a complete JSON value.
        std::ofstream(m_config) << R"({"packageId": "com.quillomar.tidytruck",
            "privacy": {"scheme": "https", "host": "quillomar.example.com"},
            "store": {"scheme": "https", "host": "play.example.com"}, "ads": )"
                                << ads << "}";
        app::SessionOptions o;
        o.assetRoot = HeadlessGame::shippedAssets();
        o.prefsFile = ":memory:";
        o.configFile = m_config.string();
        o.windowed = windowed;
        m_session = std::make_unique<app::Session>(o);
        m_session->start(scene);
    }
    ~AdsRun() { std::filesystem::remove(m_config); }

    // Each call parses its script afresh but continues the same session, so successive calls add
    // up in game time. The loop ends without a step once the player has nothing left to do.
    void play(const std::string& script) {
        app::ScriptPlayer player(app::parseScript(script, "test"));
        while (player.beforeFrame(*m_session)) m_session->step();
    }
    engine::World& world() { return m_session->world(); }
    // Null when no card is up. The tests look it up again after each play() because a card may
    // have closed meanwhile.
    engine::GameObject* card() { return world().tryFindObject("TestAdCard"); }
    bool dialogButtonEnabled() { return world().findAnyObject("DialogButton")->component<toolkit::Button>().enabled; }

private:
    std::filesystem::path m_config;
    std::unique_ptr<app::Session> m_session;
};

}  // namespace

TEST(AdsInScenesTest, MenuThenRepairInitialisesOnceAndTheRepairStartShowsTheInterstitial) {
    HeadlessGame g(0);
    g.stepSeconds(1);
    g.world().loadScene(2);
    g.stepFrames(2);
    const auto ads = g.dump()["ads"];
    int inits = 0;
    // `rfind(prefix, 0) == 0` is a starts-with test, added as 0 or 1, so the arguments of the call
    // don't matter.
    for (const auto& c : ads) inits += c.get<std::string>().rfind("Vistra.initialize(", 0) == 0;
    EXPECT_EQ(inits, 1);
    const auto& facade = game::ExhibitAds::Instance();
    EXPECT_EQ(facade.intsNimbalBanner, "tidytruck-banner-repair");
    EXPECT_EQ(facade.intsNimbalIntstl, "tidytruck-interstitial-repair");
    // The interstitial made in the menu, with the menu's identifier, is the one shown.
    bool createdWithMenuId = false;
    for (const auto& c : ads) createdWithMenuId |= c == "Nimbal.createInterstitial(tidytruck-interstitial-main)";
    EXPECT_TRUE(createdWithMenuId);
    EXPECT_EQ(ads.back(), "Nimbal.interstitial.show()");
    // The banner strip stays at the top of the screen in every scene.
    engine::GameObject* banner = g.world().tryFindObject("TestAdBanner");
    ASSERT_NE(banner, nullptr);
    EXPECT_NEAR(banner->position().y, 5 - 0.45f, 1e-4);
    EXPECT_EQ(g.world().tryFindObject("TestAdCard"), nullptr);  // a headless card closes at once
    EXPECT_TRUE(g.errors().empty());
}

TEST(AdsInScenesTest, AFullScreenCardSwallowsInputUntilItClosesItself) {
    // The five-second load leaves the interstitial unready when the repair scene starts, which is
    // what brings up the fallback card.
    AdsRun run(R"({"cardSeconds": 2, "nimbal": {"interstitial": {"seconds": 5}}})", false, 2);
    run.play("frames 1");
    ASSERT_NE(run.card(), nullptr);  // the Vistra stand-in for the interstitial
    run.play("wait 1\ntap DialogButton");
    EXPECT_TRUE(run.dialogButtonEnabled());
    // The waits add up to about 2.1 seconds, just past the two seconds a card lasts here; at the
    // first tap only about one had gone.
    run.play("wait 1.1");
    EXPECT_EQ(run.card(), nullptr);
    run.play("tap DialogButton");
    EXPECT_FALSE(run.dialogButtonEnabled());
}

TEST(AdsInScenesTest, InAWindowTheCardWaitsForItsCloseControl) {
    AdsRun run(R"({"closeDelaySeconds": 1.5, "nimbal": {"interstitial": {"seconds": 5}}})", true, 2);
    run.play("frames 1");
    ASSERT_NE(run.card(), nullptr);
    EXPECT_EQ(run.world().tryFindObject("TestAdCardClose"), nullptr);
    // 1.6 seconds is just past the configured delay of 1.5, so the close control must exist now
    // though it was absent after the first frame.
    run.play("wait 1.6");
    ASSERT_NE(run.world().tryFindObject("TestAdCardClose"), nullptr);
    run.play("wait 5\ntap DialogButton");
    EXPECT_TRUE(run.dialogButtonEnabled());  // still up, still swallowing
    run.play("tap TestAdCardClose\nframes 1");
    EXPECT_EQ(run.card(), nullptr);
    run.play("tap DialogButton");
    EXPECT_FALSE(run.dialogButtonEnabled());
}

TEST(AdsInScenesTest, TheBackKeyClosesACardAndReachesNothingUnderIt) {
    // In the menu back would leave the game, in the repair scene it would leave the scene.
    for (const int scene : {0, 2}) {
        // Zero load times let a card appear in the first frame. With three seconds on its timer, a
        // card that is gone a frame after the key was closed by the key.
        AdsRun run(R"({"cardSeconds": 3, "quorrel": {"seconds": 0}, "nimbal": {"interstitial": {"seconds": 0}}})",
                   false, scene);
        run.play("frames 1");
        ASSERT_NE(run.card(), nullptr) << "scene " << scene;
        run.play("back\nframes 1");
        EXPECT_EQ(run.card(), nullptr) << "scene " << scene;
        EXPECT_EQ(run.world().sceneIndex(), scene);
        EXPECT_FALSE(run.world().quitRequested()) << "scene " << scene;
    }
}

TEST(AdsInScenesTest, ACardKeptAcrossASceneLoadIsLaidOutForTheNewSceneCamera) {
    // Back in the repair scene shows an interstitial and loads the menu, whose camera is
    // smaller and off centre; the card must fill the menu's view, not the repair scene's.
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{2520, 1080}}) {
        AdsRun run(R"({"cardSeconds": 3, "nimbal": {"interstitial": {"seconds": 0}}})", false, 2);
        // The sizes have aspect ratios of about 1.78, 1.33 and 2.33, so the layout is tried on
        // views limited by height as well as by width.
        run.world().setScreenSize(w, h);
        // Lets the card from the start of the scene run out its three seconds; otherwise it would
        // swallow the tap on backButton.
        run.play("wait 3.5");
        ASSERT_EQ(run.card(), nullptr);
        run.play("tap backButton\nframes 1");
        ASSERT_EQ(run.world().sceneIndex(), 0);
        ASSERT_NE(run.card(), nullptr);
        const engine::Camera& cam = run.world().mainCamera();
        const engine::Vector2 half = cam.halfExtents(run.world().screenSize());
        const engine::Vector3 c = cam.gameObject().position();
        const engine::Bounds panel = run.world().findObject("TestAdCardPanel").component<engine::Renderer>().bounds();
        EXPECT_NEAR(panel.center().x, c.x, 1e-4) << w << "x" << h;
        EXPECT_NEAR(panel.center().y, c.y, 1e-4) << w << "x" << h;
        // The panel has to lie inside the camera's view, while the shade below has to reach its
        // edges or beyond, hence the reversed comparisons.
        EXPECT_GE(panel.min.x, c.x - half.x) << w << "x" << h;
        EXPECT_LE(panel.max.x, c.x + half.x) << w << "x" << h;
        EXPECT_GE(panel.min.y, c.y - half.y) << w << "x" << h;
        EXPECT_LE(panel.max.y, c.y + half.y) << w << "x" << h;
        const engine::Bounds shade = run.world().findObject("TestAdCardShade").component<engine::Renderer>().bounds();
        EXPECT_LE(shade.min.x, c.x - half.x);
        EXPECT_GE(shade.max.x, c.x + half.x);
        EXPECT_LE(shade.min.y, c.y - half.y);
        EXPECT_GE(shade.max.y, c.y + half.y);
    }
}
