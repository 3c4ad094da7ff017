#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "ads/exhibit_ads.h"
#include "game/scenes.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "state/game_manager.h"
#include "support/headless_game.h"

namespace {

int countOf(const nlohmann::json& list, const std::string& entry) {
    return static_cast<int>(std::count(list.begin(), list.end(), entry));
}

// The shipped input script plays menu -> cleaning -> repair -> menu the way a child does.
TEST(Playthrough, PlaysTheWholeGameWithoutAnErrorAndEndsBackAtTheMenu) {
    const std::string script = HeadlessGame::shippedScript("playthrough.txt");
    ASSERT_FALSE(script.empty());
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);)
        EXPECT_NE(line.rfind("call ", 0), 0u) << "the playthrough only taps and drags: " << line;

    HeadlessGame g(game::scenes::kMenu);
    engine::GameObject* music = g.world().findAnyObject("music");
    ASSERT_NE(music, nullptr);
    g.play(script);

    EXPECT_EQ(g.errors(), std::vector<std::string>{});
    EXPECT_EQ(g.world().sceneIndex(), 0);
    const nlohmann::json d = g.dump();

    // Analytics: one initialisation, a start per menu entry and the repair scene's completion.
    const nlohmann::json init = {{"event", "initialize"}};
    const nlohmann::json start = {{"event", "progression"}, {"status", "start"}, {"name", "game"}};
    const nlohmann::json done = {{"event", "progression"}, {"status", "complete"}, {"name", "game"}, {"score", 1}};
    EXPECT_EQ(d["analytics"], nlohmann::json::array({init, start, done, start}));

    // The ads at their moments: the menu's interstitial on both entries, the video before the
    // centre stage, the repair scene's interstitial on entry and on leaving (by then its
    // Nimbal ad is used up and the video stands in); the networks were initialised once.
    const nlohmann::json& ads = d["ads"];
    EXPECT_EQ(countOf(ads, "Quorrel.showInterstitial()"), 2) << ads.dump();
    EXPECT_EQ(countOf(ads, "Quorrel.cacheInterstitial()"), 1) << ads.dump();
    EXPECT_EQ(countOf(ads, "Nimbal.interstitial.show()"), 1) << ads.dump();
    EXPECT_EQ(countOf(ads, "Vistra.show(defaultVideo)"), 2) << ads.dump();

    // One music object across the four loads: the menu's first.
    int musics = 0;
    g.world().forEachObject([&](engine::GameObject& o) { musics += o.name() == "music"; });
    EXPECT_EQ(musics, 1);
    EXPECT_EQ(g.world().findAnyObject("music"), music);

    // The child closed the rating prompt: nothing rated, no store page opened.
    EXPECT_EQ(d["prefs"]["isRated"], 0);
    EXPECT_TRUE(d["links"].empty());
}

}  // namespace
