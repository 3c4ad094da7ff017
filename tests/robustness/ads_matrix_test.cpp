// Every behaviour of the local ad networks at every moment the game shows an ad: the scene
// flow goes on, nothing waits for a network, and no network callback reaches a scene that
// has gone.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "app/script.h"
#include "app/session.h"
#include "game/scenes.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "support/headless_game.h"

namespace {

/// One way the networks behave, as the configuration's "ads" object.
struct Behaviour {
    const char* name;
    const char* ads;
};

constexpr Behaviour kBehaviours[] = {
    // Everything loads at once; each full-screen card stays up a second.
    {"Ready", R"({"cardSeconds": 1, "quorrel": {"seconds": 0},
        "nimbal": {"banner": {"seconds": 0}, "interstitial": {"seconds": 0}, "rewardedVideo": {"seconds": 0}},
        "vistra": {"readySeconds": 0, "showResult": "finished"}})"},
    // Nothing to show: every load fails with "No fill", the video network is never ready and
    // a rewarded show fails.
    {"NoFill", R"({"quorrel": {"loads": false}, "nimbal": {"banner": {"loads": false},
        "interstitial": {"loads": false}, "rewardedVideo": {"loads": false, "failMessage": "No fill"}},
        "vistra": {"readySeconds": 1000000, "showResult": "failed"}})"},
    // The networks cannot be reached: loads fail with an error and the video network
    // reports itself unsupported.
    {"LoadError", R"({"quorrel": {"loads": false, "failMessage": "Network error"},
        "nimbal": {"banner": {"loads": false, "failMessage": "Network error"},
          "interstitial": {"loads": false, "failMessage": "Network error"},
          "rewardedVideo": {"loads": false, "failMessage": "Network error"}},
        "vistra": {"supported": false}})"},
    // Loads complete long after the moment they were wanted for, still within the scene.
    {"LateCallback", R"({"cardSeconds": 1, "quorrel": {"seconds": 20},
        "nimbal": {"banner": {"seconds": 20}, "interstitial": {"seconds": 20}, "rewardedVideo": {"seconds": 20}},
        "vistra": {"readySeconds": 20, "showResult": "skipped"}})"},
    // Loads and cards end a few seconds on, after the scene that asked has been left.
    {"CallbackAfterSceneChange", R"({"cardSeconds": 3, "quorrel": {"seconds": 0.5},
        "nimbal": {"banner": {"seconds": 0.5}, "interstitial": {"seconds": 0.5}, "rewardedVideo": {"seconds": 3}},
        "vistra": {"readySeconds": 0, "showResult": "finished"}})"},
    // Nothing ever completes: no load ends, the video network is never ready.
    {"NeverCallsBack", R"({"quorrel": {"seconds": 1000000},
        "nimbal": {"banner": {"seconds": 1000000}, "interstitial": {"seconds": 1000000},
          "rewardedVideo": {"seconds": 1000000}},
        "vistra": {"readySeconds": 1000000}})"},
};

/// `script` split before its first line that is `line`.
std::pair<std::string, std::string> splitBefore(const std::string& script, const std::string& line) {
    const std::size_t at = script.find("\n" + line + "\n");
    if (at == std::string::npos) {
        ADD_FAILURE() << "the script has no line \"" << line << "\"";
        return {script, ""};
    }
    return {script.substr(0, at + 1), script.substr(at + 1)};
}

std::size_t logSize() { return engine::Log::instance().entries().size(); }

/// Log lines from entry `from` on that contain `text`.
int linesWith(std::size_t from, const std::string& text) {
    const auto& entries = engine::Log::instance().entries();
    int n = 0;
    for (std::size_t i = from; i < entries.size(); ++i) n += entries[i].text.find(text) != std::string::npos;
    return n;
}

/// From the menu, as a run of the app starts, into the repair scene.
void menuThenRepair(HeadlessGame& g) {
    g.stepSeconds(1);
    g.world().loadScene(2);
    g.stepFrames(1);
    ASSERT_EQ(g.world().sceneIndex(), 2);
}

// --- the moments ----------------------------------------------------------------------------

/// Menu start shows a Quorrel interstitial; the play button still leads into the cleaning scene.
void menuStart(HeadlessGame& g) {
    g.play("wait 9\ntap button1\nframes 1");
    ASSERT_EQ(g.world().sceneIndex(), 1) << "the play button did not lead on";
}

/// The cleaning scene's center stage button shows a Vistra video first; the caps still come
/// in and the scene plays through to the repair scene.
void cleaningCenterButton(HeadlessGame& g) {
    g.play("wait 9\ntap button1\nframes 1");
    ASSERT_EQ(g.world().sceneIndex(), 1);
    const auto [leftStage, rest] = splitBefore(HeadlessGame::shippedScript("cleaning.txt"), "tap centerMask");
    g.play(leftStage);
    const auto before = g.dump()["ads"].size();
    g.play("tap centerMask\nwait 1.2");
    const auto ads = g.dump()["ads"];
    ASSERT_GT(ads.size(), before);
    EXPECT_EQ(ads[before].get<std::string>().rfind("Vistra.isReady(defaultVideo)", 0), 0u) << ads[before];
    EXPECT_TRUE(g.object("cthing7").activeInHierarchy()) << "the caps did not come in";
    g.play(rest.substr(rest.find('\n') + 1));
    ASSERT_EQ(g.world().sceneIndex(), 2) << "the cleaning scene did not reach the repair scene";
}

/// The repair scene starts with a Nimbal interstitial (or the Vistra fallback); its play still
/// reaches the rating dialog.
void repairStart(HeadlessGame& g) {
    menuThenRepair(g);
    g.play(HeadlessGame::shippedScript("repair.txt"));
    const auto d = g.dump();
    EXPECT_EQ(d["prefs"]["isRated"], 1) << "the rating dialog was not reached";
    EXPECT_FALSE(g.object("RatingMenu").activeSelf());
}

/// The repair scene's back button shows an interstitial, then the menu loads and leads on.
void repairBack(HeadlessGame& g) {
    menuThenRepair(g);
    // Past the card a Ready interstitial puts up at the start; a card swallows presses.
    g.play("wait 3.5\ntap backButton\nframes 1");
    ASSERT_EQ(g.world().sceneIndex(), 0) << "back did not load the menu";
    const std::size_t mark = logSize();
    g.play("wait 9\ntap button1\nframes 1");
    ASSERT_EQ(g.world().sceneIndex(), 1) << "the menu after back did not lead on";
    EXPECT_EQ(linesWith(mark, "HandleRewardBasedVideo"), 0);
}

/// A rewarded video asked for in the repair scene, which is left at once with the back key:
/// the video's events that come later never reach the scene's component.
void rewardedThenLeave(HeadlessGame& g) {
    menuThenRepair(g);
    g.play("wait 1.5\ncall RewardedVideo ShowRewardBasedVideo\nframes 1");
    // With a card up, back closes it and does nothing else; the next back leaves.
    if (g.world().tryFindObject("TestAdCard")) {
        g.play("back\nframes 1");
        ASSERT_EQ(g.world().sceneIndex(), 2) << "back reached the scene under the card";
        ASSERT_EQ(g.world().tryFindObject("TestAdCard"), nullptr) << "back did not close the card";
    }
    g.play("back\nframes 1");
    ASSERT_EQ(g.world().sceneIndex(), 0);
    const std::size_t left = logSize();
    g.play("wait 9\ntap button1\nframes 1");
    ASSERT_EQ(g.world().sceneIndex(), 1) << "the menu after back did not lead on";
    EXPECT_EQ(linesWith(left, "HandleRewardBasedVideo"), 0) << "an event reached the component of a scene that is gone";
}

struct Moment {
    const char* name;
    void (*run)(HeadlessGame&);
};

void PrintTo(const Moment& m, std::ostream* os) { *os << m.name; }
void PrintTo(const Behaviour& b, std::ostream* os) { *os << b.name; }

constexpr Moment kMoments[] = {
    {"MenuStart", menuStart},   {"CleaningCenterButton", cleaningCenterButton}, {"RepairStart", repairStart},
    {"RepairBack", repairBack}, {"RewardedVideoThenLeave", rewardedThenLeave},
};

class AdsFailureMatrix : public ::testing::TestWithParam<std::tuple<Moment, Behaviour>> {
protected:
    void SetUp() override {
        m_config = std::filesystem::temp_directory_path() /
                   ("tidytruck-ads-matrix-" + std::to_string(::getpid()) + "-" + behaviour().name + ".json");
        std::ofstream(m_config) << R"({"packageId": "com.quillomar.tidytruck",
            "privacy": {"scheme": "https", "host": "quillomar.example.com"},
            "store": {"scheme": "https", "host": "play.example.com"}, "ads": )"
                                << behaviour().ads << "}";
    }
    void TearDown() override { std::filesystem::remove(m_config); }
    const Moment& moment() const { return std::get<0>(GetParam()); }
    const Behaviour& behaviour() const { return std::get<1>(GetParam()); }
    std::filesystem::path m_config;
};

TEST_P(AdsFailureMatrix, TheSceneFlowGoesOnAndNoCallbackOutlivesItsScene) {
    HeadlessGame g(game::scenes::kMenu, m_config.string());
    moment().run(g);
    if (HasFatalFailure()) return;
    // Long enough for every finite load, card and readiness of the behaviours to come due.
    g.stepSeconds(25);
    EXPECT_EQ(g.world().tryFindObject("TestAdCard"), nullptr) << "a full-screen card never closed";
    // A failed rewarded show is the one error line the game writes on purpose.
    for (const std::string& e : g.errors()) EXPECT_EQ(e, "Video failed to show");
}

std::string caseName(const ::testing::TestParamInfo<AdsFailureMatrix::ParamType>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(EveryMomentEveryBehaviour, AdsFailureMatrix,
                         ::testing::Combine(::testing::ValuesIn(kMoments), ::testing::ValuesIn(kBehaviours)), caseName);

}  // namespace

TEST(AdsNeverTest, ALoadTooLongToCountNeverCompletesInsteadOfAtOnce) {
    // 1e30 s (and 1e300, which a float holds as infinity) mean "never", as 1e6 s does.
    const auto config =
        std::filesystem::temp_directory_path() / ("tidytruck-ads-never-" + std::to_string(::getpid()) + ".json");
    std::ofstream(config) << R"({"packageId": "com.quillomar.tidytruck",
        "privacy": {"scheme": "https", "host": "quillomar.example.com"},
        "store": {"scheme": "https", "host": "play.example.com"},
        "ads": {"nimbal": {"interstitial": {"seconds": 1e30}, "rewardedVideo": {"seconds": 1e300}},
                "vistra": {"readySeconds": 1e30}}})";
    {
        HeadlessGame g(game::scenes::kMenu, config.string());
        menuThenRepair(g);
        g.stepSeconds(60);
        g.back();
        const auto ads = g.dump()["ads"];
        int loadedAnswers = 0, notLoadedAnswers = 0;
        for (const auto& c : ads) {
            loadedAnswers += c == "Nimbal.interstitial.isLoaded() -> true";
            notLoadedAnswers += c == "Nimbal.interstitial.isLoaded() -> false";
        }
        EXPECT_EQ(loadedAnswers, 0);
        EXPECT_EQ(notLoadedAnswers, 2);  // the repair start and its back
        EXPECT_EQ(linesWith(0, "HandleRewardBasedVideoLoaded"), 0);
        EXPECT_EQ(g.world().sceneIndex(), 0);
    }
    std::filesystem::remove(config);
}

TEST(AnalyticsFailureTest, AnEventsFileThatCannotBeWrittenWarnsOnceAndTheGamePlaysOn) {
    // The events file beside the store is a directory: every append fails, as on a full or
    // read-only disk (root writes anywhere, so permissions would prove nothing).
    const auto dir = std::filesystem::temp_directory_path() / ("tidytruck-analytics-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "analytics.jsonl");
    {
        engine::Log::instance().clear();
        engine::Log::instance().setEcho(false);
        app::SessionOptions o;
        o.assetRoot = HeadlessGame::shippedAssets();
        o.prefsFile = (dir / "prefs.json").string();
        app::Session s(o);
        s.start(game::scenes::kMenu);
        auto play = [&](const std::string& script) {
            app::ScriptPlayer player(app::parseScript(script, "test"));
            while (player.beforeFrame(s)) s.step();
        };
        play("wait 9\ntap button1\nframes 1");
        EXPECT_EQ(s.world().sceneIndex(), 1) << "the play button did not lead on";
        s.world().loadScene(2);  // the repair scene reports its completion event
        play("frames 2\nwait 3\ntap backButton\nframes 1");
        EXPECT_EQ(s.world().sceneIndex(), 0);
        const auto d = nlohmann::json::parse(s.dump());
        EXPECT_EQ(d["analytics"].size(), 4u) << d["analytics"];  // kept in memory all the same
        int warnings = 0;
        for (const auto& e : engine::Log::instance().entries()) {
            EXPECT_NE(e.level, engine::LogLevel::Error) << e.text;
            warnings += e.text.find("cannot append the event") != std::string::npos;
        }
        EXPECT_EQ(warnings, 1);
    }
    std::filesystem::remove_all(dir);
}
