// The parental gate before every link out of the game and before quitting from the menu, in
// the shipped scenes: a grown-up's answer lets the step through, anything else skips only it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/session.h"
#include "game/parental_gate.h"
#include "game/scenes.h"
#include "platform/engine/assets.h"
#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/texts.h"
#include "platform/engine/world.h"
#include "platform/toolkit/toolkit.h"
#include "support/headless_game.h"

namespace {

const std::string kStore = "https://play.example.com";
// Opened links are compared with these addresses as whole strings, so a change of host, path or
// package id fails a test.
const std::string kDetails = kStore + "/store/apps/details?id=com.quillomar.tidytruck";

/// One way out of the game: where it starts, the script that opens the gate, what it opens
/// when passed and the log line its handler writes whatever the answer.
struct Exit {
    const char* name;
    int scene;
    // Script lines that bring the scene to the point where the opener can be pressed. The rating
    // row needs a frame before the Circle4 call that opens its dialog and another one after it.
    const char* setUp;
    const char* opener;
    std::string link;  // "" for quitting
    // nullptr skips the log check.
    const char* logLine;
};

// The Quit row is the only one with an empty link, and that alone sends it to the quitRequested()
// check below. PrivacyPolicy takes two taps: the first belongs to the set-up, and the gate is
// expected after the second, on noticeRead.
const Exit kExits[] = {
    {"MoreGames", game::scenes::kMenu, "wait 9", "tap button2", kStore + "/store/apps/developer?id=Quillomar",
     "More Button press"},
    {"RateUs", game::scenes::kMenu, "wait 9", "tap button3", kDetails, "rateUs Button press"},
    {"PrivacyPolicy", game::scenes::kMenu, "wait 9\ntap privacy", "tap noticeRead",
     "https://quillomar.example.com/privacy-policy.html", nullptr},
    {"Quit", game::scenes::kMenu, "wait 9", "back", "", nullptr},
    {"RatingDialog", game::scenes::kRepair, "frames 1\ncall 2nd_Scene Circle4\nframes 1", "tap rateButton", kDetails,
     nullptr},
};

// Matches a whole log line, not a part of one. `line` must not be null, so rows without a log line
// are filtered out before the call.
bool contains(const std::vector<std::string>& lines, const char* line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

// Five exits times four answers make twenty games. Each pair gets a new game, so links,
// preferences and a quit request from one answer cannot show up under the next.
TEST(ParentalGate, EveryWayOutWaitsForAGrownUpAndAnythingElseSkipsOnlyThatStep) {
    for (const Exit& exit : kExits) {
        for (const char* answer : {"pass", "fail", "close", "back"}) {
            SCOPED_TRACE(std::string(exit.name) + ", " + answer);
            HeadlessGame g(exit.scene);
            g.play(exit.setUp);
            g.play(exit.opener);
            g.stepFrames(1);
            nlohmann::json d = g.dump();
            // Nothing may have left the game while the question is still open: no link and no quit
            // request. A failed ASSERT here ends the whole test, so the remaining pairs are not
            // tried.
            ASSERT_TRUE(d["gate"]["open"]);
            EXPECT_TRUE(d["links"].empty());
            EXPECT_FALSE(g.world().quitRequested());
            // The rest of the handler has run already: its log line. The rating waits for the
            // page (the rating dialog's own test has the rest).
            if (exit.logLine) {
                EXPECT_TRUE(contains(g.logTexts(), exit.logLine));
            }
            // Only the rating row plays in the repair scene. Its key must already exist with the
            // value 0, since a missing key would read as null and not equal 0.
            if (exit.scene == game::scenes::kRepair) {
                EXPECT_EQ(d["prefs"]["isRated"], 0);
            }

            // "back" is a script command of its own, while the other answers are arguments of
            // "gate", as in "gate pass".
            g.play(std::string(answer) == "back" ? "back" : std::string("gate ") + answer);
            g.stepFrames(1);
            d = g.dump();
            EXPECT_FALSE(d["gate"]["open"]);
            EXPECT_EQ(g.world().tryFindObject("ParentalGate"), nullptr);
            const bool passed = std::string(answer) == "pass";
            if (exit.link.empty()) {
                // For the Quit row answered with "back", the first back opens the gate and the
                // second one closes it. That second press must not count as a request to quit.
                EXPECT_EQ(g.world().quitRequested(), passed);
            } else {
                // The braces build an array with one element, so a pass must open the link exactly
                // once. Any other answer must leave the list empty.
                const nlohmann::json expected = passed ? nlohmann::json{exit.link} : nlohmann::json::array();
                EXPECT_EQ(d["links"], expected);
            }
            EXPECT_EQ(g.world().sceneIndex(), exit.scene) << "the answer reached the scene under the gate";
            // The streamed front() is evaluated only when the expectation fails, that is when the
            // list has an entry.
            EXPECT_TRUE(g.errors().empty()) << g.errors().front();
        }
    }
}

TEST(ParentalGate, AsksDifferentNumbersEachTimeReproducedBySeed) {
    // Asks twelve times within one game, so the list is one run of that seed's number sequence.
    auto questions = [](std::uint64_t seed) {
        HeadlessGame g(game::scenes::kMenu, seed);
        g.play("wait 9");
        std::vector<std::string> asked;
        for (int i = 0; i < 12; ++i) {
            g.play("tap button2\nframes 1");
            const game::ParentalGate* gate = game::ParentalGate::find(g.world());
            // ASSERT macros need a function that returns void, and this lambda returns the list.
            // It records the failure and returns what it has, and the size check on the caller's
            // side then stops the test.
            if (!gate) {
                ADD_FAILURE() << "no gate";
                return asked;
            }
            const std::string& a = gate->answer();
            EXPECT_EQ(a.size(), 3u);
            // All three pairs are compared, so no digit comes twice in an answer.
            EXPECT_TRUE(a[0] != a[1] && a[1] != a[2] && a[0] != a[2]) << a;
            asked.push_back(gate->question());
            g.play("gate close");
        }
        return asked;
    };
    const std::vector<std::string> first = questions(7);
    ASSERT_EQ(first.size(), 12u);
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // check.
    EXPECT_EQ(first[0].rfind("Tap ", 0), 0u) << first[0];
    // Only neighbours must differ; a question may come back later. The next check still wants at
    // least seven different ones among the twelve.
    for (std::size_t i = 1; i < first.size(); ++i) EXPECT_NE(first[i], first[i - 1]) << i;
    EXPECT_GT(std::set<std::string>(first.begin(), first.end()).size(), 6u);
    // The same seed must repeat the whole list in order, while for another seed one differing
    // question is enough.
    EXPECT_EQ(questions(7), first);
    EXPECT_NE(questions(8), first);
}

// In every shipped language the question names the three numbers as words, in the order they
// are to be tapped, in that language's sentence; the words are ten different ones and no digit
// gives the answer away to a child who knows the keys' shapes.
TEST(ParentalGate, EveryLanguageAsksThreeNumberWordsInOrder) {
    const engine::DirectoryAssets assets(HeadlessGame::shippedAssets());
    // The languages come from the assets, so one added there is tested without a change here.
    for (const std::string& language : engine::Texts::shipped(assets)) {
        SCOPED_TRACE(language);
        const engine::Texts texts = engine::Texts::load(assets, language);
        std::set<std::string> words;
        for (int d = 0; d <= 9; ++d) {
            const std::string w = texts.get("gate.number." + std::to_string(d));
            EXPECT_FALSE(w.empty()) << d;
            EXPECT_EQ(w.find_first_of("0123456789"), std::string::npos) << w;
            words.insert(w);
        }
        // The set merges equal words, so a size of ten means that no two digits share a word.
        EXPECT_EQ(words.size(), 10u);
        const std::string sentence = texts.get("gate.question");
        // A missing {1} or {2} fails these two checks as well, because find then returns npos, the
        // largest value, which is less than nothing.
        EXPECT_LT(sentence.find("{1}"), sentence.find("{2}")) << sentence;
        EXPECT_LT(sentence.find("{2}"), sentence.find("{3}")) << sentence;
        // The digits 1, 2 and 3 are left out of the search because the placeholders contain them.
        EXPECT_EQ(sentence.find_first_of("0456789"), std::string::npos) << sentence;

        app::SessionOptions so;
        so.assetRoot = HeadlessGame::shippedAssets();
        so.prefsFile = ":memory:";
        so.language = language;
        app::Session session(so);
        session.start(game::scenes::kMenu);
        session.step();
        // Each round draws new numbers, so twenty rounds try many words in the sentence. The
        // callback is empty because only the wording matters here.
        for (int i = 0; i < 20; ++i) {
            game::ParentalGate::ask(session.world(), [] {});
            game::ParentalGate* gate = game::ParentalGate::find(session.world());
            ASSERT_NE(gate, nullptr);
            const std::string& q = gate->question();
            EXPECT_EQ(session.world().findObject("ParentalGateQuestion").component<toolkit::TextMesh>().text, q);
            EXPECT_EQ(session.world().findObject("ParentalGateTitle").component<toolkit::TextMesh>().text,
                      texts.get("gate.title"));
            std::vector<std::string> asked;
            // Rebuilds the question from the answer: for 407 the list holds the words for 4, 0 and
            // 7, in tapping order.
            for (const char d : gate->answer()) asked.push_back(texts.get(std::string("gate.number.") + d));
            EXPECT_EQ(q, texts.format("gate.question", asked));
            EXPECT_EQ(q.find_first_of("0123456789"), std::string::npos) << q;
            gate->GateClose();
            session.step();
        }
    }
}

TEST(ParentalGate, AChildTappingAroundGetsNowhere) {
    HeadlessGame g(game::scenes::kMenu);
    g.play("wait 9\ntap button2\nframes 1");
    game::ParentalGate* gate = game::ParentalGate::find(g.world());
    ASSERT_NE(gate, nullptr);
    // Under the gate's shade, beside its panel, the rate button does not react.
    g.play("tap button3\nframes 1");
    // The handler writes this line as soon as it runs, whatever the gate's answer, so its absence
    // shows that the press never reached the button.
    EXPECT_FALSE(contains(g.logTexts(), "rateUs Button press"));
    // The same pointer means that the press beside the panel neither closed the gate nor replaced
    // it with a new question.
    ASSERT_EQ(game::ParentalGate::find(g.world()), gate);
    // The right first digit shows on the gate; a wrong second one closes it.
    const std::string answer = gate->answer();
    g.play(std::string("tap GateKey") + answer[0]);
    EXPECT_EQ(g.object("ParentalGateAnswer").component<toolkit::TextMesh>().text, answer.substr(0, 1) + " _ _");
    EXPECT_EQ(g.dump()["gate"]["entered"], answer.substr(0, 1));
    // Adding one modulo 10 always gives a different digit that still has a key: 4 becomes 5, and 9
    // wraps to 0. The gate must close on this second digit without waiting for a third.
    g.play("tap GateKey" + std::to_string((answer[1] - '0' + 1) % 10) + "\nframes 1");
    EXPECT_EQ(game::ParentalGate::find(g.world()), nullptr);
    EXPECT_TRUE(g.dump()["links"].empty());
}

TEST(ParentalGate, FitsTheSafeAreaOfEachSceneFromFourThirdsToTwentyOneNinths) {
    for (const int scene : {game::scenes::kMenu, game::scenes::kRepair}) {
        for (const auto& [w, h] : {std::pair{1024, 768}, std::pair{1280, 720}, std::pair{2520, 1080}}) {
            SCOPED_TRACE("scene " + std::to_string(scene) + " at " + std::to_string(w) + "x" + std::to_string(h));
            HeadlessGame g(scene);
            // The size is set and a frame run before the gate is asked for, so the gate is laid
            // out for this screen.
            g.world().setScreenSize(w, h);
            g.stepFrames(1);
            game::ParentalGate::ask(g.world(), [] {});
            const engine::Camera& cam = g.world().mainCamera();
            // The visible area reaches `half` to each side of the camera's position. The panel has
            // to stay inside it, while the shade has to reach its left and right edges or go past
            // them.
            const engine::Vector2 half = cam.halfExtents(g.world().screenSize());
            const engine::Vector3 c = cam.gameObject().position();
            const engine::Bounds panel = g.object("ParentalGatePanel").component<engine::Renderer>().bounds();
            EXPECT_GE(panel.min.x, c.x - half.x);
            EXPECT_LE(panel.max.x, c.x + half.x);
            EXPECT_GE(panel.min.y, c.y - half.y);
            EXPECT_LE(panel.max.y, c.y + half.y);
            const engine::Bounds shade = g.object("ParentalGateShade").component<engine::Renderer>().bounds();
            EXPECT_LE(shade.min.x, c.x - half.x);
            EXPECT_GE(shade.max.x, c.x + half.x);
            // Every key lies on the panel and is a large target: a ninth of the safe height or more.
            for (int k = 0; k <= 9; ++k) {
                const engine::Bounds key =
                    g.object("GateKey" + std::to_string(k)).component<engine::Renderer>().bounds();
                EXPECT_GE(key.min.x, panel.min.x);
                EXPECT_LE(key.max.x, panel.max.x);
                EXPECT_GE(key.min.y, panel.min.y);
                // Twice orthographicSize is the visible height. With a size of 4.5 that is 9
                // units, so a key must be at least 1 unit tall.
                EXPECT_GE(key.max.y - key.min.y, 2 * cam.orthographicSize / 9) << k;
            }
        }
    }
}

TEST(ParentalGate, TurnedOffInTheConfigurationLinksOpenAndBackQuitsAtOnce) {
    // The process id keeps test processes running at the same time from sharing one file.
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("tidytruck-gate-off-" + std::to_string(::getpid()) + ".json");
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before the game is built from it.
    std::ofstream(config) << R"({"packageId": "com.quillomar.tidytruck", "parentalGate": false,
        "privacy": {"scheme": "https", "host": "quillomar.example.com"},
        "store": {"scheme": "https", "host": "play.example.com"}})";
    HeadlessGame g(game::scenes::kMenu, config.string());
    std::filesystem::remove(config);
    g.play("wait 9\ntap button3\nframes 1");
    EXPECT_FALSE(g.dump()["gate"]["open"]);
    // One tap gives one link with no answer in the script, and the back press below quits in the
    // same direct way.
    EXPECT_EQ(g.dump()["links"], nlohmann::json{kDetails});
    g.back();
    EXPECT_TRUE(g.world().quitRequested());
}
