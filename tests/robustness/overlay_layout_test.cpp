// Every overlay laid out again at each step of a run of rotations and resizes: its close
// controls and keys lie wholly inside the visible safe area and are at least 48 dp, and a tap
// on the close control at the end still closes it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/script.h"
#include "app/session.h"
#include "game/parental_gate.h"
#include "game/scenes.h"
#include "platform/engine/components.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "support/files.h"
#include "support/headless_game.h"

namespace {

constexpr float kMinDp = 48;

// Phones and tablets held either way, a tiny old phone, a wide phone, a window dragged about.
const std::pair<int, int> kViews[] = {{740, 360},   {360, 740},   {1366, 1024}, {1024, 1366}, {568, 320},
                                      {2520, 1080}, {1080, 2520}, {1024, 768},  {400, 900},   {640, 360}};

struct Overlay {
    const char* name;
    int scene;
    const char* open;  ///< the script that opens it (after the rating dialog, with `rating`)
    bool rating;       ///< the repair scene's rating dialog is opened first
    std::vector<std::string> controls;
    const char* close;     ///< the script that closes it
    const char* whenOpen;  ///< an object that exists only while it is open
};

std::vector<Overlay> overlays() {
    std::vector<std::string> gate = {"GateClose"};
    for (int k = 0; k <= 9; ++k) gate.push_back("GateKey" + std::to_string(k));
    return {
        {"test card",
         game::scenes::kRepair,
         "wait 0.7",
         false,
         {"TestAdCardClose"},
         "tap TestAdCardClose\nframes 1",
         "TestAdCard"},
        {"gate over the menu", game::scenes::kMenu, "frames 1\ncall MainMenu BackKey\nframes 1", false, gate,
         "tap GateClose\nframes 1", "ParentalGate"},
        {"gate over the rating dialog", game::scenes::kRepair, "call RatingMenu Rate\nframes 1", true, gate,
         "tap GateClose\nframes 1", "ParentalGate"},
        {"rating dialog",
         game::scenes::kRepair,
         "frames 1",
         true,
         {"closeRateButton", "rateButton", "star1", "star2", "star3", "star4", "star5"},
         "tap closeRateButton\nframes 1",
         "ratePanel"},
        {"page for grown-ups",
         game::scenes::kMenu,
         "frames 1\ncall about OpenAbout\nframes 1\ngate pass\nframes 1",
         false,
         {"AboutClose"},
         "tap AboutClose\nframes 1",
         "AboutPage"},
        {"privacy notice",
         game::scenes::kMenu,
         "frames 1\ncall MainMenu policy\nwait 0.5",
         false,
         {"noticeRead", "noticePlay"},
         "tap noticePlay\nframes 1",
         nullptr},
    };
}

/// The shipped game with test cards that stay until closed, as in a window.
std::unique_ptr<app::Session> startGame(int scene, const std::string& config) {
    engine::Log::instance().clear();
    engine::Log::instance().setEcho(false);
    app::SessionOptions o;
    o.assetRoot = HeadlessGame::shippedAssets();
    o.prefsFile = ":memory:";
    o.configFile = config;
    o.windowed = true;
    auto s = std::make_unique<app::Session>(o);
    s->start(scene);
    return s;
}

/// A configuration with the gate on and the test cards at once; `ads` is the rest of its ads.
std::string writeConfig(const ScratchFolder& folder, const char* name, const char* ads) {
    const std::string path = (folder.path() / name).string();
    std::ofstream(path) << R"({"packageId": "com.quillomar.tidytruck", "parentalGate": true,
        "privacy": {"scheme": "https", "host": "quillomar.example.com"},
        "store": {"scheme": "https", "host": "play.example.com"},
        "ads": {"cardSeconds": 0, "closeDelaySeconds": 0, )"
                        << ads << "}}";
    return path;
}

void play(app::Session& s, const std::string& script) {
    app::ScriptPlayer player(app::parseScript(script, "test"));
    while (player.beforeFrame(s)) s.step();
}

}  // namespace

TEST(OverlayLayout, CloseControlsAndKeysStayInsideTheSafeAreaAndLargeThroughRotationsAndResizes) {
    const ScratchFolder folder("tt-overlays");
    // The interstitial of the repair scene's start comes at once with its close control, or
    // never (for the dialogs under it).
    const std::string withCard = writeConfig(folder, "card.json", R"("nimbal": {"interstitial": {"seconds": 0}})");
    const std::string noCard = writeConfig(folder, "none.json",
                                           R"("quorrel": {"loads": false}, "vistra": {"supported": false},
        "nimbal": {"interstitial": {"loads": false}, "rewardedVideo": {"loads": false}})");
    for (const Overlay& overlay : overlays()) {
        SCOPED_TRACE(overlay.name);
        auto session = startGame(overlay.scene, overlay.controls[0] == "TestAdCardClose" ? withCard : noCard);
        app::Session& s = *session;
        if (overlay.rating) {
            play(s, "frames 1");
            s.world().findAnyObject("RatingMenu")->setActive(true);
        }
        play(s, overlay.open);
        ASSERT_NE(s.world().topModal(), nullptr);
        const engine::GameObject& modal = s.world().topModal()->gameObject();
        // The overlay itself is on top, not a test card over it.
        ASSERT_TRUE(modal.name() == "TestAdCard" ? overlay.controls[0] == "TestAdCardClose"
                                                 : overlay.controls[0] != "TestAdCardClose")
            << modal.name();
        for (const auto& [w, h] : kViews) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
            // Turned or resized with the overlay up; sideways, the game goes on a moment.
            play(s, "resize " + std::to_string(w) + " " + std::to_string(h) + "\nframes 2");
            const auto safe = s.visibleSafeArea();
            ASSERT_TRUE(safe.has_value());
            for (const std::string& name : overlay.controls) {
                const engine::GameObject* o = s.world().tryFindObject(name);
                ASSERT_NE(o, nullptr) << name << " is not up";
                const auto box = s.touchBox(*o);
                ASSERT_TRUE(box.has_value()) << name;
                constexpr float kSlack = 1e-3f;
                EXPECT_GE(box->x0, safe->x0 - kSlack) << name;
                EXPECT_GE(box->y0, safe->y0 - kSlack) << name;
                EXPECT_LE(box->x1, safe->x1 + kSlack) << name;
                EXPECT_LE(box->y1, safe->y1 + kSlack) << name;
                EXPECT_GE(box->x1 - box->x0, kMinDp - kSlack) << name;
                EXPECT_GE(box->y1 - box->y0, kMinDp - kSlack) << name;
            }
        }
        // The tap lands on the control as it is laid out now and closes the overlay.
        play(s, overlay.close);
        if (overlay.whenOpen) {
            EXPECT_EQ(s.world().tryFindObject(overlay.whenOpen), nullptr);
        } else {
            EXPECT_EQ(s.world().findObject("notice").localScale().x, 0);  // the notice closes by scaling to 0
        }
    }
}

TEST(OverlayLayout, TheCardAndItsShadeFollowAResizeWithoutASceneLoad) {
    // A card opened sideways is turned upright and sideways again on another screen: its
    // panel stays on screen, its shade covers the whole view each time.
    const ScratchFolder folder("tt-overlays");
    auto session = startGame(game::scenes::kRepair,
                             writeConfig(folder, "card.json", R"("nimbal": {"interstitial": {"seconds": 0}})"));
    app::Session& s = *session;
    play(s, "wait 0.7");
    for (const auto& [w, h] : kViews) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        s.resize(w, h);
        const engine::Camera& cam = s.world().mainCamera();
        const engine::Vector2 half = cam.halfExtents(s.world().screenSize());
        const engine::Vector3 c = cam.gameObject().position();
        const engine::Bounds panel = s.world().findObject("TestAdCardPanel").component<engine::Renderer>().bounds();
        EXPECT_GE(panel.min.x, c.x - half.x);
        EXPECT_LE(panel.max.x, c.x + half.x);
        EXPECT_GE(panel.min.y, c.y - half.y);
        EXPECT_LE(panel.max.y, c.y + half.y);
        const engine::Bounds shade = s.world().findObject("TestAdCardShade").component<engine::Renderer>().bounds();
        EXPECT_LE(shade.min.x, c.x - half.x);
        EXPECT_GE(shade.max.x, c.x + half.x);
        EXPECT_LE(shade.min.y, c.y - half.y);
        EXPECT_GE(shade.max.y, c.y + half.y);
    }
}

TEST(OverlayLayout, ThePageForGrownUpsClosesOnATapAtTheEdgeOfItsCloseControlOnSmallScreens) {
    // Opened on a small phone (and on one turned upright, where the game is held, and back) and
    // on a tiny old one, the page closes on a tap just inside a corner of its close control's
    // 48 dp box, where the drawn control (0.95 units, its own box 1.4) is not: the grown box is
    // what takes the press.
    struct View {
        int width, height;
        const char* then;  ///< played once the page is open
    };
    const View views[] = {{740, 360, ""}, {568, 320, ""}, {740, 360, "resize 360 740\nframes 2\nresize 740 360"}};
    const ScratchFolder folder("tt-overlays");
    const std::string config = writeConfig(folder, "none.json", R"("quorrel": {"loads": false})");
    for (const View& v : views) {
        SCOPED_TRACE(std::to_string(v.width) + "x" + std::to_string(v.height) + " " + v.then);
        auto session = startGame(game::scenes::kMenu, config);
        app::Session& s = *session;
        play(s, "resize " + std::to_string(v.width) + " " + std::to_string(v.height) +
                    "\nframes 1\ncall about OpenAbout\nframes 1\ngate pass\nframes 1\n" + v.then + "\nframes 2");
        ASSERT_NE(s.world().tryFindObject("AboutPage"), nullptr);
        const auto box = s.touchBox(s.world().findObject("AboutClose"));
        ASSERT_TRUE(box.has_value());
        // 1 dp inside the 48 dp square about the control's centre (a dp is a pixel here), towards
        // the screen's corner, where a finger reaching for the control lands first.
        const engine::Vector2 corner{(box->x0 + box->x1) / 2 + kMinDp / 2 - 1,
                                     (box->y0 + box->y1) / 2 - kMinDp / 2 + 1};
        s.world().queuePointer({engine::PointerEvent::Kind::Press, corner, 0});
        s.step();
        s.world().queuePointer({engine::PointerEvent::Kind::Release, corner, 0});
        play(s, "frames 2");
        EXPECT_EQ(s.world().tryFindObject("AboutPage"), nullptr);
        EXPECT_EQ(s.world().topModal(), nullptr);
    }
}
