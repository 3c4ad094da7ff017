/*
 * Plays the repair scene's rating dialog and checks when the isRated flag is stored, when the
 * store page opens and when the dialog comes back. The scene's Circle4 message is the rating check
 * throughout: it opens the dialog as long as isRated is 0. Rating then leads through the parental
 * gate, if that is on, to the store page, and the flag becomes 1 only once the page has opened.
 * One group of tests starts with the dialog open, one builds its own games to vary the answer, the
 * link opener or the configuration, and one runs whole sessions over a shared preferences file.
 */
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/session.h"
#include "game/parental_gate.h"
#include "game/scenes.h"
#include "platform/engine/world.h"
#include "platform/services/links.h"
#include "platform/services/services.h"
#include "platform/services/store.h"
#include "repair_fixture.h"

namespace {

// Each test starts with the dialog open and nothing rated, on the game `g` of the base fixture.
class RateMenuTest : public RepairTest {
protected:
    void SetUp() override {
        // The scene needs its first frame before Circle4 is sent to it.
        g.stepFrames(1);
        g.call("2nd_Scene", "Circle4");
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs against
        // a closed dialog.
        ASSERT_TRUE(g.object("RatingMenu").activeSelf());
        g.stepFrames(1);  // its controls start before they take presses
    }
    // Index 0 is star1. A star counts as lit when the image of its "On" object is enabled.
    std::vector<bool> lit() {
        std::vector<bool> out;
        for (int k = 1; k <= 5; ++k)
            out.push_back(g.object("star" + std::to_string(k) + "On").component<engine::UiImage>().enabled);
        return out;
    }
};

}  // namespace

TEST_F(RateMenuTest, StarsLightUpToTheChosenCount) {
    g.tap("star5");  // the authored binding
    EXPECT_EQ(lit(), (std::vector<bool>{true, true, true, true, true}));
    // Going from five stars to three must also switch off the fourth and fifth, so a choice sets
    // the whole row and does not just add to it.
    g.call("RatingMenu", "SelectStars", 3);
    EXPECT_EQ(lit(), (std::vector<bool>{true, true, true, false, false}));
    g.call("RatingMenu", "SelectStars", 0);
    EXPECT_EQ(lit(), (std::vector<bool>(5, false)));
    // Two stars are lit first so that -1 has something to clear; after the 0 above, the row was
    // already dark.
    g.call("RatingMenu", "SelectStars", 2);
    g.call("RatingMenu", "SelectStars", -1);
    EXPECT_EQ(lit(), (std::vector<bool>(5, false)));
    EXPECT_TRUE(g.errors().empty());
    EXPECT_FALSE(g.dump()["prefs"].contains("stars"));

    // Past the last star: every star is lit, then the missing one's lookup aborts the call.
    g.call("RatingMenu", "SelectStars", 6);
    EXPECT_EQ(lit(), (std::vector<bool>(5, true)));
    // The list was empty just before, so this single entry comes from the call with 6.
    ASSERT_EQ(g.errors().size(), 1u);
    EXPECT_NE(g.errors()[0].find("RateMenu"), std::string::npos) << g.errors()[0];
}

TEST_F(RateMenuTest, RateTwiceStoresTheFlagAndOpensTheStorePageTwice) {
    // A grown-up answers the parental gate each time.
    g.play("tap rateButton\ngate pass");
    // The dialog is still up after the first pass and the flag is already 1, yet a second tap must
    // ask the gate and open the page again.
    g.play("tap rateButton\ngate pass");
    const auto d = g.dump();
    EXPECT_EQ(d["prefs"]["isRated"], 1);
    const std::string page = "https://play.example.com/store/apps/details?id=com.quillomar.tidytruck";
    EXPECT_EQ(d["links"], (nlohmann::json{page, page}));
    EXPECT_TRUE(g.object("RatingMenu").activeSelf());  // the player closes it

    g.tap("closeRateButton");
    EXPECT_FALSE(g.object("RatingMenu").activeSelf());
    // With the flag at 1 the rating check leaves the dialog closed.
    g.call("2nd_Scene", "Circle4");
    EXPECT_FALSE(g.object("RatingMenu").activeSelf());
}

TEST_F(RateMenuTest, ClosingWithoutRatingOpensThePromptAgainNextTime) {
    g.tap("closeRateButton");
    EXPECT_FALSE(g.object("RatingMenu").activeSelf());
    // The key exists with the value 0, so a closed prompt is stored as not rated and the next
    // check opens it again.
    EXPECT_EQ(g.dump()["prefs"]["isRated"], 0);
    g.call("2nd_Scene", "Circle4");
    EXPECT_TRUE(g.object("RatingMenu").activeSelf());
}

TEST_F(RateMenuTest, TheOpenDialogTakesEveryPressAndBackClosesIt) {
    // The water button lies under the dialog's panel; with the dialog up no press reaches it,
    // nor the scene's back button.
    button("part1").enabled = true;
    // The button was enabled just above, so a silent waterSound can only be due to the dialog
    // taking the press.
    g.tap("part1");
    g.tap("backButton");
    g.stepFrames(1);
    EXPECT_EQ(g.object("waterSound").component<engine::AudioSource>().plays(), 0);
    EXPECT_EQ(g.world().sceneIndex(), 2);
    // The back key closes the dialog, as its close control does, and leaves nothing else.
    g.back();
    g.stepFrames(1);
    EXPECT_FALSE(g.object("RatingMenu").activeSelf());
    EXPECT_EQ(g.world().sceneIndex(), 2);
    EXPECT_EQ(g.dump()["prefs"]["isRated"], 0);
    // The same tap now plays the sound, which proves that the tap was aimed right and that the
    // dialog was what held it back.
    g.tap("part1");
    EXPECT_EQ(g.object("waterSound").component<engine::AudioSource>().plays(), 1);
    EXPECT_TRUE(g.errors().empty());
}

// --- the flag and the parental gate ---------------------------------------------------------

namespace {

const std::string kStorePage = "https://play.example.com/store/apps/details?id=com.quillomar.tidytruck";

/// A system that takes no address: the page never opens.
struct RefusingLinks final : services::LinkOpener {
    // Reports failure and records nothing, so the dumped list of links stays empty.
    bool open(const std::string&) override { return false; }
};

}  // namespace

// A pass leaves the dialog up whether or not the page opens, while a wrong answer, a close or back
// takes the dialog away too. The last row passes the gate with a refused page: the flag must stay
// 0.
TEST(RatingPastTheGate, TheFlagIsStoredOnlyWhenAGrownUpPassesAndThePageOpens) {
    struct Case {
        const char* answer;
        bool pageOpens;
        int stored;
        bool dialogStays;
    } const cases[] = {
        {"gate pass", true, 1, true}, {"gate fail", true, 0, false}, {"gate close", true, 0, false},
        {"back", true, 0, false},     {"gate pass", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + (c.pageOpens ? "" : ", the page does not open"));
        HeadlessGame g(game::scenes::kRepair);
        RefusingLinks refusing;
        // The opener is shared state outside the game, and `refusing` lives only for this round,
        // so the old pointer has to be put back. Use only EXPECT between the swap and the restore:
        // an ASSERT would return early and leave a dangling pointer behind.
        services::LinkOpener* recorded = services::current().links;
        if (!c.pageOpens) services::current().links = &refusing;
        g.play("frames 1\ncall 2nd_Scene Circle4\nframes 1\ntap rateButton\nframes 1\n");
        EXPECT_EQ(g.dump()["prefs"]["isRated"], 0) << "stored before the gate was answered";
        g.play(std::string(c.answer) + "\nframes 1\n");
        services::current().links = recorded;
        const nlohmann::json d = g.dump();
        EXPECT_FALSE(d["gate"]["open"]);
        EXPECT_EQ(d["prefs"]["isRated"], c.stored);
        // The flag and the link go together: in this table stored is 1 exactly where the page
        // opened.
        EXPECT_EQ(d["links"], c.stored ? nlohmann::json{kStorePage} : nlohmann::json::array());
        EXPECT_EQ(g.object("RatingMenu").activeSelf(), c.dialogStays);
        EXPECT_EQ(g.world().sceneIndex(), game::scenes::kRepair);
        EXPECT_TRUE(g.errors().empty()) << g.errors().front();
        // Not rated: the prompt comes back at the next rating check.
        g.tap("closeRateButton");
        // Where the dialog stayed up, the tap before this closes it, so an active dialog
        // afterwards can only come from this new check.
        g.call("2nd_Scene", "Circle4");
        EXPECT_EQ(g.object("RatingMenu").activeSelf(), c.stored == 0);
    }
}

TEST(RatingPastTheGate, WithTheGateOffRateStoresTheFlagAndOpensThePageAtOnce) {
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("tidytruck-rate-gate-off-" + std::to_string(::getpid()) + ".json");
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // when the game reads it.
    std::ofstream(config) << R"({"packageId": "com.quillomar.tidytruck", "parentalGate": false,
        "privacy": {"scheme": "https", "host": "quillomar.example.com"},
        "store": {"scheme": "https", "host": "play.example.com"}})";
    HeadlessGame g(game::scenes::kRepair, config.string());
    std::filesystem::remove(config);
    g.play("frames 1\ncall 2nd_Scene Circle4\nframes 1\ntap rateButton\nframes 1\n");
    // The script holds no gate answer, so the flag and the link must both come from the tap alone.
    const nlohmann::json d = g.dump();
    EXPECT_FALSE(d["gate"]["open"]);
    EXPECT_EQ(d["prefs"]["isRated"], 1);
    EXPECT_EQ(d["links"], nlohmann::json{kStorePage});
    EXPECT_TRUE(g.object("RatingMenu").activeSelf());
}

// --- the flag across runs of the app ---------------------------------------------------------

namespace {

class RatingAcrossRuns : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("tidytruck-rating-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left behind by a run that broke off could hold a stored flag and would change
        // the first check.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        engine::Log::instance().setEcho(false);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    /// One run of the app on the repair scene with the store in the test's folder; it plays
    /// to the rating check and reports whether the prompt opened.
    bool runToRatingCheck(bool rate) {
        app::SessionOptions o;
        o.assetRoot = HeadlessGame::shippedAssets();
        o.prefsFile = prefsFile();
        // The session ends with this function, so the next run can learn of the rating only from
        // the preferences file.
        app::Session s(o);
        s.start(game::scenes::kRepair);
        s.step();
        engine::World& w = s.world();
        w.sendMessage(w.findObject("2nd_Scene"), "Circle4");
        engine::GameObject* menu = w.findAnyObject("RatingMenu");
        const bool opened = menu && menu->activeSelf();
        if (rate && opened) {
            w.sendMessage(*menu, "Rate");
            // A grown-up answers the parental gate.
            game::ParentalGate* gate = game::ParentalGate::find(w);
            EXPECT_NE(gate, nullptr);
            // The loop runs over a copy of the answer because the last key completes it and may
            // end the gate while the digits are still being read. Each character becomes its
            // number, '7' giving 7.
            if (gate)
                for (char d : std::string(gate->answer())) gate->GateKey(d - '0');
        }
        // This was noted before any rating, so a run that rates still reports true.
        return opened;
    }
    std::string prefsFile() const { return (m_dir / "prefs.json").string(); }

    std::filesystem::path m_dir;
};

}  // namespace

TEST_F(RatingAcrossRuns, TheFlagSurvivesARestart) {
    EXPECT_TRUE(runToRatingCheck(false));  // the key is created as 0
    EXPECT_TRUE(runToRatingCheck(true));   // still not rated: opens, then the player rates
    // Two runs without a prompt show that checking the flag does not reset it.
    EXPECT_FALSE(runToRatingCheck(false));
    EXPECT_FALSE(runToRatingCheck(false));
}

TEST_F(RatingAcrossRuns, ACorruptStoreOpensThePromptInsteadOfCrashing) {
    std::ofstream(prefsFile()) << "{\"version\": 1, \"values\": {\"isRated\": 1";  // cut short
    // Emptied so that a warning found below must come from this run.
    engine::Log::instance().clear();
    // The cut-off text does say isRated is 1, but without its closing braces it cannot be parsed,
    // and the player counts as not rated.
    EXPECT_TRUE(runToRatingCheck(false));
    bool warned = false;
    for (const auto& e : engine::Log::instance().entries()) warned |= e.level == engine::LogLevel::Warning;
    EXPECT_TRUE(warned);
}
