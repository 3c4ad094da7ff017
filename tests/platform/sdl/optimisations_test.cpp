// Each of the drawing's optimisations leaves every pixel as it is: the shipped playthrough's
// pictures with switches off are file for file those with every switch on. `make test` plays
// the menu and the cleaning scene's first stage with all of them off at once (but tiles, turned
// triangles and nearest turns, which change pixels by design: TurnedTrianglesTest holds those
// within a tolerance); `make soak` (TT_SOAK=1) plays the whole playthrough with each one off alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/session.h"
#include "platform/draw/optimisations.h"
#include "platform/engine/front_end.h"
#include "platform/sdl/sdl_front_end.h"
#include "support/files.h"
#include "support/headless_game.h"

namespace {

namespace fs = std::filesystem;

bool soaking() {
    const char* soak = std::getenv("TT_SOAK");
    return soak && std::string(soak) == "1";
}

/// The pictures `script` records with `optimisations`, in the order of their names.
std::vector<std::string> recorded(const std::string& script, const draw::Optimisations& optimisations,
                                  std::string& errors) {
    ScratchFolder folder("tt-optimisations");
    HeadlessGame game(0);
    sdl::SdlOptions o{1280, 720, false, true, HeadlessGame::shippedAssets()};
    o.optimisations = optimisations;
    auto fe = sdl::makeSdlFrontEnd(o, game.session().assets());
    if (!fe) return {};
    EXPECT_EQ(game.record(*fe, script, folder.path().string()), 0);
    for (const std::string& e : game.errors()) errors += e + "\n";
    std::vector<fs::path> names;
    for (const auto& f : fs::directory_iterator(folder.path())) names.push_back(f.path());
    std::sort(names.begin(), names.end());
    std::vector<std::string> pictures;
    for (const fs::path& p : names) pictures.push_back(p.filename().string() + ":" + readFile(p));
    return pictures;
}

struct Switched {
    const char* off;  ///< as TT_DRAW_OFF names them
    bool wholePlaythrough;
};

class OptimisationsTest : public testing::TestWithParam<Switched> {};

TEST_P(OptimisationsTest, SwitchedOffTheyDrawTheSamePictures) {
    std::string script = HeadlessGame::shippedScript("playthrough.txt");
    ASSERT_FALSE(script.empty());
    if (!GetParam().wholePlaythrough) script = script.substr(0, script.find("# The panel leaves"));
    std::string why;
    const std::optional<draw::Optimisations> off = draw::Optimisations::withOff(GetParam().off, why);
    ASSERT_TRUE(off) << why;
    std::string errors;
    const std::vector<std::string> on = recorded(script, {}, errors);
    const std::vector<std::string> without = recorded(script, *off, errors);
    EXPECT_EQ(errors, "");
    ASSERT_GE(on.size(), GetParam().wholePlaythrough ? 23u : 9u);
    ASSERT_EQ(without.size(), on.size());
    for (std::size_t i = 0; i < on.size(); ++i)
        EXPECT_TRUE(on[i] == without[i]) << on[i].substr(0, on[i].find(':')) << " differs";
}

std::vector<Switched> switches() {
    if (!soaking())
        return {
            {"covers,hidden-layers,whole-or-tiles,covered-first,reused-blocks,left-scenes,"
             "partial-redraw,unchanged-frames,saved-frames-only",
             false}};
    return {{"covers", true},         {"hidden-layers", true},    {"whole-or-tiles", true},
            {"covered-first", true},  {"reused-blocks", true},    {"left-scenes", true},
            {"partial-redraw", true}, {"unchanged-frames", true}, {"saved-frames-only", true}};
}

INSTANTIATE_TEST_SUITE_P(Off, OptimisationsTest, testing::ValuesIn(switches()),
                         [](const testing::TestParamInfo<Switched>& info) {
                             std::string name = info.param.off;
                             for (char& c : name)
                                 if (c == ',' || c == '-') c = '_';
                             return info.param.wholePlaythrough ? name : "all_but_tiles";
                         });

TEST(OptimisationsTest, NamesAreReadAndAWrongOneIsRefusedWithTheList) {
    std::string why;
    const std::optional<draw::Optimisations> some = draw::Optimisations::withOff(" covers, tiles ", why);
    ASSERT_TRUE(some) << why;
    EXPECT_FALSE(some->covers);
    EXPECT_FALSE(some->tiles);
    EXPECT_TRUE(some->hiddenLayers && some->partialRedraw && some->unchangedFrames && some->savedFramesOnly);
    const std::optional<draw::Optimisations> all = draw::Optimisations::withOff("all", why);
    ASSERT_TRUE(all);
    EXPECT_FALSE(all->covers || all->hiddenLayers || all->tiles || all->wholeOrTiles || all->coveredFirst ||
                 all->turnedTriangles || all->nearestTurns || all->reusedBlocks || all->leftScenes ||
                 all->partialRedraw || all->unchangedFrames || all->savedFramesOnly);
    EXPECT_FALSE(draw::Optimisations::withOff("covers,cover", why));
    EXPECT_NE(why.find("\"cover\""), std::string::npos) << why;
    EXPECT_NE(why.find("saved-frames-only"), std::string::npos) << why;
    EXPECT_NE(why.find("nearest-turns"), std::string::npos) << why;
}

}  // namespace
