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

struct FreshFacade {
    FreshFacade() { game::ExhibitAds::resetForTests(); }
    ~FreshFacade() { game::ExhibitAds::resetForTests(); }
};

/// A run of the shipped game with the ads configured by `ads` (the "ads" object's JSON).
class AdsRun {
public:
    AdsRun(const std::string& ads, bool windowed, int scene) {
        engine::Log::instance().clear();
        engine::Log::instance().setEcho(false);
        m_config =
            std::filesystem::temp_directory_path() /
            ("tidytruck-ads-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".json");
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

    void play(const std::string& script) {
        app::ScriptPlayer player(app::parseScript(script, "test"));
        while (player.beforeFrame(*m_session)) m_session->step();
    }
    engine::World& world() { return m_session->world(); }
    engine::GameObject* card() { return world().tryFindObject("TestAdCard"); }
    bool dialogButtonEnabled() { return world().findAnyObject("DialogButton")->component<toolkit::Button>().enabled; }

private:
    FreshFacade m_fresh;
    std::filesystem::path m_config;
    std::unique_ptr<app::Session> m_session;
};

}  // namespace

TEST(AdsInScenesTest, MenuThenRepairInitialisesOnceAndTheRepairStartShowsTheInterstitial) {
    FreshFacade fresh;
    HeadlessGame g(0);
    g.stepSeconds(1);
    g.world().loadScene(2);
    g.stepFrames(2);
    const auto ads = g.dump()["ads"];
    int inits = 0;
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
    AdsRun run(R"({"cardSeconds": 2, "nimbal": {"interstitial": {"seconds": 5}}})", false, 2);
    run.play("frames 1");
    ASSERT_NE(run.card(), nullptr);  // the Vistra stand-in for the interstitial
    run.play("wait 1\ntap DialogButton");
    EXPECT_TRUE(run.dialogButtonEnabled());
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
    run.play("wait 1.6");
    ASSERT_NE(run.world().tryFindObject("TestAdCardClose"), nullptr);
    run.play("wait 5\ntap DialogButton");
    EXPECT_TRUE(run.dialogButtonEnabled());  // still up, still swallowing
    run.play("tap TestAdCardClose\nframes 1");
    EXPECT_EQ(run.card(), nullptr);
    run.play("tap DialogButton");
    EXPECT_FALSE(run.dialogButtonEnabled());
}
