/*
 * Plays the menu scene headlessly and checks its timed opening, its notice, its buttons and what
 * it reports on entry. Most tests share a fixture whose clock helper moves the game forward to a
 * given second, after which positions, scales, tints and button flags are read from the live
 * objects. Links, analytics and ad calls are read from a dump of the game's state instead. Due
 * times are checked a little before and a little after, so the tests do not depend on the exact
 * frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ads/exhibit_ads.h"
#include "app/session.h"
#include "game/scenes.h"
#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "platform/services/config.h"
#include "platform/services/links.h"
#include "platform/toolkit/toolkit.h"
#include "state/game_manager.h"
#include "support/headless_game.h"

namespace {

using engine::Vector3;

// The shipped menu. Times are seconds after the start routine, which runs in frame 0.
struct MenuTest : ::testing::Test {
    // Scene index 0 is the menu. The fixture is built anew for each test, so each one starts
    // before frame 0 has run.
    HeadlessGame g{0};

    /// Runs frames until the state after frame round(s * 60) is there.
    void at(double s) {
        // Frame 0 counts as a frame, hence the + 1: at(1) on a fresh game runs 61 frames, 0 to 60.
        // Times within a test must not go backwards, as the step count would turn negative; asking
        // for the same time twice runs nothing.
        const long long frame = std::llround(s * 60);
        g.stepFrames(frame + 1 - g.world().frame());
    }
    Vector3 pos(const char* name) { return g.object(name).position(); }
    /// Tint alpha and button flag of one of the four menu controls.
    float alpha(const char* name) {
        engine::GameObject& o = g.object(name);
        // The controls do not all draw with the same component: a toolkit sprite is preferred, and
        // a control without one must have a sprite renderer.
        if (auto* s = o.findComponent<toolkit::Sprite>()) return s->color.a;
        return o.component<engine::SpriteRenderer>().color.a;
    }
    bool enabled(const char* name) { return g.object(name).component<toolkit::Button>().enabled; }
    int count(const char* list, const std::string& entry) {
        const nlohmann::json d = g.dump();
        return static_cast<int>(std::count(d[list].begin(), d[list].end(), entry));
    }
};

constexpr const char* kControls[] = {"button1", "button2", "button3", "privacy"};

// One control's flight: the x and y it lands on, and its start and end in seconds. There is no z
// because a flight leaves it unchanged.
struct Flight {
    const char* object;
    float x, y;
    double starts, ends;
};
// Each flight starts at the second the one before it ends, and the whole sequence is over at 8 s.
// Tests that need the controls in place therefore wait until 9.
constexpr Flight kFlights[] = {
    {"button1", -0.3328894f, -0.3685124f, 4, 5},
    {"button2", 1.070726f, -1.159994f, 5, 6},
    {"privacy", 2.6f, -2, 6, 7},
    {"button3", 3.79f, -2.62f, 7, 8},
};
constexpr double kSlack = 2.0 / 60;  // two frames either side of a due time

TEST_F(MenuTest, TitleSpinsThreeTurnsByThreeSecondsAndShrinksByFour) {
    at(1 - kSlack);
    EXPECT_EQ(g.object("name").localEulerAngles().z, 0);
    EXPECT_EQ(g.object("name").localScale().x, 1);
    // Two frames before the spin is due to end the angle must still be short of 1080, which is
    // three turns of 360. The angle is read unwrapped, so full turns stay visible.
    at(3 - kSlack);
    EXPECT_LT(g.object("name").localEulerAngles().z, 1080);
    at(3 + kSlack);
    EXPECT_FLOAT_EQ(g.object("name").localEulerAngles().z, 1080);
    // The shrink has not finished when the spin ends: two frames past 3 s the scale is still above
    // its final 0.7.
    EXPECT_GT(g.object("name").localScale().x, 0.7f);
    at(4 + kSlack);
    const Vector3 s = g.object("name").localScale();
    EXPECT_FLOAT_EQ(s.x, 0.7f);
    EXPECT_FLOAT_EQ(s.y, 0.7f);
    EXPECT_FLOAT_EQ(s.z, 1);
}

TEST_F(MenuTest, ButtonsFlyInOneAfterAnotherOnceTheSpinEnds) {
    // One flight starts when the one before ends, so the checks are run in time order.
    enum Kind { Waiting, Flying, Arrived };
    struct Check {
        double at;
        const Flight* flight;
        Kind kind;
    };
    std::vector<Check> checks;
    for (const Flight& f : kFlights) {
        checks.push_back({f.starts - kSlack, &f, Waiting});
        checks.push_back({f.ends - kSlack, &f, Flying});
        checks.push_back({f.ends + kSlack, &f, Arrived});
    }
    // The checks were added flight by flight, but the clock only runs forward. For example, the
    // "button1" arrival at 5 s plus slack has to come after the "button2" waiting check at 5 s
    // minus slack.
    std::stable_sort(checks.begin(), checks.end(), [](const Check& a, const Check& b) { return a.at < b.at; });
    // Start positions are taken before any frame runs, in the order of kFlights.
    std::vector<Vector3> home;
    for (const Flight& f : kFlights) home.push_back(pos(f.object));

    for (const Check& c : checks) {
        at(c.at);
        const Flight& f = *c.flight;
        // The flight's offset in kFlights is also its index in `home`, so the pointers in the
        // checks must point into that array and not at copies.
        const Vector3 start = home[&f - kFlights];
        const Vector3 p = pos(f.object);
        SCOPED_TRACE(std::string(f.object) + " at " + std::to_string(c.at));
        switch (c.kind) {
            case Waiting: EXPECT_EQ(p, start); break;
            // Two frames before its end the control must not be on its target yet, which catches a
            // flight that is too short.
            case Flying: EXPECT_NE(p, (Vector3{f.x, f.y, start.z})); break;
            case Arrived:
                EXPECT_FLOAT_EQ(p.x, f.x);
                EXPECT_FLOAT_EQ(p.y, f.y);
                EXPECT_EQ(p.z, start.z);
                break;
        }
    }
    EXPECT_TRUE(g.errors().empty());
}

TEST_F(MenuTest, EyesShowForPointFourSecondsThenHideForOnePointFour) {
    const auto eyes = [&] { return g.object("eyes").localScale(); };
    const Vector3 shown{1, 1, 1}, hidden{0, 0, 0};
    at(0.4 - kSlack);
    EXPECT_EQ(eyes(), shown) << "the first phase keeps the authored scale";
    // One cycle is 0.4 s shown plus 1.4 s hidden, 1.8 s in all. Cycle 1 starts at 1.8, so the eyes
    // hide at 2.2 and return at 3.6. Six cycles also show that rounding to frames does not add up
    // to more than the slack.
    for (int cycle = 0; cycle < 6; ++cycle) {
        const double t0 = 1.8 * cycle;
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        at(t0 + 0.4 + kSlack);
        EXPECT_EQ(eyes(), hidden);
        at(t0 + 1.8 - kSlack);
        EXPECT_EQ(eyes(), hidden);
        at(t0 + 1.8 + kSlack);
        EXPECT_EQ(eyes(), shown);
        at(t0 + 2.2 - kSlack);
        EXPECT_EQ(eyes(), shown);
    }
}

TEST_F(MenuTest, PolicyDuringTheFlightsHidesTheControlsAtOnceAndTheyStillArrive) {
    // At 5.5 s the controls are in every state: "button1" has landed, "button2" is in the air, and
    // "privacy" and "button3" have yet to start.
    at(5.5);
    g.call("MainMenu", "policy");
    EXPECT_EQ(g.object("notice").localScale(), (Vector3{1, 1, 0}));
    for (const char* c : kControls) {
        EXPECT_EQ(alpha(c), 0) << c;
        EXPECT_FALSE(enabled(c)) << c;
    }
    // Past the end of the last flight: hiding must not stop the movement, and landing must not
    // bring a control back into view.
    at(8.5);
    for (const Flight& f : kFlights) {
        EXPECT_FLOAT_EQ(pos(f.object).x, f.x) << f.object;
        EXPECT_FLOAT_EQ(pos(f.object).y, f.y) << f.object;
        EXPECT_EQ(alpha(f.object), 0) << f.object;
        EXPECT_FALSE(enabled(f.object)) << f.object;
    }
}

TEST_F(MenuTest, PlayGameWithoutPolicyPutsTheMenuStateWhereverTheControlsStand) {
    at(1);
    // Switched off by hand, so that finding the buttons enabled below can only be the work of
    // PlayGame.
    for (const char* c : kControls) g.object(c).component<toolkit::Button>().enabled = false;
    const Vector3 waiting = pos("button3");
    g.call("MainMenu", "PlayGame");
    EXPECT_EQ(g.object("notice").localScale(), (Vector3{0, 0, 0}));
    for (const char* c : kControls) {
        EXPECT_EQ(alpha(c), 1) << c;
        EXPECT_TRUE(enabled(c)) << c;
    }
    // "button3" does not fly until 7 s, so at 1 s it has to stay where it was waiting.
    EXPECT_EQ(pos("button3"), waiting);
    EXPECT_EQ(g.world().sceneIndex(), 0) << "PlayGame loads no scene";
}

TEST_F(MenuTest, TwoPolicyCallsLeaveTheSameStateAsOne) {
    at(9);
    g.call("MainMenu", "policy");
    const nlohmann::json once = g.dump()["objects"];
    g.call("MainMenu", "policy");
    nlohmann::json twice = g.dump()["objects"];
    // Only the state policy sets is compared: the decorations keep moving between the dumps.
    for (const char* name : {"notice", "button1", "button2", "button3", "privacy"}) {
        // Returns a copy of the named entry. As the copy is not const, a key the object lacks
        // reads as null on both sides, so objects without a tint or a button need no special case.
        auto find = [&](const nlohmann::json& list) {
            for (const auto& o : list)
                if (o["name"] == name) return o;
            return nlohmann::json();
        };
        for (const char* key : {"localScale", "tint", "button"})
            EXPECT_EQ(find(once)[key], find(twice)[key]) << name << "." << key;
    }
}

TEST_F(MenuTest, ThePrivacyButtonOpensTheNoticeAndItsControlsCloseIt) {
    at(9);
    g.tap("privacy");
    EXPECT_EQ(g.object("notice").localScale(), (Vector3{1, 1, 0}));
    for (const char* c : kControls) EXPECT_FALSE(enabled(c)) << c;
    g.tap("button1");  // under the open notice: nothing starts
    g.stepFrames(2);
    // The notice is modal: a press outside it, on the lower edge of "button3", reaches nothing.
    const engine::Vector2 outside{3.79f, -3.0f};
    // The same point is tested again once the notice is closed and then hits "button3", which
    // proves that the notice was what blocked it.
    EXPECT_EQ(g.world().hitTest(outside), nullptr);
    EXPECT_EQ(g.world().sceneIndex(), 0);
    g.tap("noticePlay");
    EXPECT_EQ(g.object("notice").localScale(), (Vector3{0, 0, 0}));
    EXPECT_EQ(g.world().hitTest(outside), &g.object("button3"));
    for (const char* c : kControls) {
        EXPECT_EQ(alpha(c), 1) << c;
        EXPECT_TRUE(enabled(c)) << c;
    }
    // The back key closes an open notice, and only with the notice closed leaves the game.
    g.tap("privacy");
    g.back();
    g.stepFrames(1);
    // The first back press is used up by the notice: it closes, the controls come back and no quit
    // is requested.
    EXPECT_EQ(g.object("notice").localScale(), (Vector3{0, 0, 0}));
    EXPECT_TRUE(enabled("privacy"));
    EXPECT_FALSE(g.world().quitRequested());
    // With nothing open, back asks the parental gate; only a grown-up's answer quits.
    g.back();
    g.stepFrames(1);
    EXPECT_FALSE(g.world().quitRequested());
    EXPECT_TRUE(g.dump()["gate"]["open"]);
    g.play("gate pass");
    EXPECT_TRUE(g.world().quitRequested());
    EXPECT_TRUE(g.errors().empty());
}

TEST_F(MenuTest, ThePlayButtonLeadsIntoTheCleaningScene) {
    // The closed notice's controls sit on top of the play button; at scale 0 they must not
    // catch its press.
    at(9);
    g.tap("button1");
    g.stepFrames(1);
    EXPECT_EQ(g.world().sceneIndex(), 1);
}

TEST_F(MenuTest, TheThreeLinksOpenTheirAddresses) {
    // The expected addresses are built from the same configuration the game ships with, so a
    // change of host or package id needs no change here.
    const services::GameConfig c = services::loadGameConfig(g.session().assets());
    const std::string store = c.store.scheme + "://" + c.store.host;
    at(9);
    // Each link waits for a grown-up at the parental gate.
    g.play("tap button2\ngate pass");
    g.play("tap button3\ngate pass");
    // "noticeRead" belongs to the notice, which has to be opened before it can be tapped.
    g.tap("privacy");
    g.play("tap noticeRead\ngate pass");
    const nlohmann::json d = g.dump();
    const std::vector<std::string> expected = {
        store + "/store/apps/developer?id=Quillomar",
        store + "/store/apps/details?id=" + services::percentEncode(c.packageId),
        c.privacy.scheme + "://" + c.privacy.host + "/privacy-policy.html",
    };
    // Comparing the whole list checks the order of the taps and also that no other link was
    // opened.
    EXPECT_EQ(d["links"].get<std::vector<std::string>>(), expected);
    const std::vector<std::string> log = g.logTexts();
    const auto more = std::find(log.begin(), log.end(), "More Button press");
    const auto rate = std::find(log.begin(), log.end(), "rateUs Button press");
    EXPECT_NE(more, log.end());
    EXPECT_NE(rate, log.end());
    // Both iterators point into the same log, so this says that the "button2" line came before the
    // "button3" line.
    EXPECT_LT(more, rate);
    EXPECT_EQ(g.object("notice").localScale(), (Vector3{1, 1, 0})) << "Go leaves the notice open";
}

TEST(MenuEntries, EveryEntryReportsTheStartAndAsksForAnInterstitialButInitialisesAnalyticsOnce) {
    HeadlessGame g(game::scenes::kMenu);
    g.stepFrames(2);
    // Loads the menu again within the same running game, which makes a second entry without a new
    // start of the program.
    g.world().loadScene(0);
    g.stepFrames(3);
    const nlohmann::json d = g.dump();
    const nlohmann::json init = {{"event", "initialize"}};
    const nlohmann::json start = {{"event", "progression"}, {"status", "start"}, {"name", "game"}};
    // An exact match on the whole list: one initialisation, then one start event for each of the
    // two entries.
    EXPECT_EQ(d["analytics"], nlohmann::json::array({init, start, start}));
    // Only this call is counted, so other ad calls may appear in the list between the two.
    EXPECT_EQ(std::count(d["ads"].begin(), d["ads"].end(), "Quorrel.showInterstitial()"), 2) << d["ads"].dump();
    EXPECT_TRUE(game::GameManager::Instance().GA_isInitialized);
    EXPECT_TRUE(g.errors().empty());
}

}  // namespace
