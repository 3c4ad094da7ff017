#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/script.h"
#include "app/session.h"
#include "platform/engine/front_end.h"
#include "platform/engine/world.h"
#include "platform/sdl/sdl_front_end.h"
#include "support/headless_game.h"

namespace {

/// After every `every`th frame the front end draws, its picture against the same frame drawn
/// whole. The frames between are drawn in part from the last, so a fault that lasts shows later.
struct Held {
    std::int64_t framesHeld = 0, framesDiffering = 0;
    std::uint64_t pixelsRedrawn = 0, pixelsOfFrames = 0;  ///< of the frames drawn in part
    std::string firstDifference;
    sdl::VideoState video;
};

Held playHeldAgainstWholeFrames(HeadlessGame& game, const std::string& script, int w, int h, int every) {
    Held held;
    sdl::SdlOptions o{w, h, false, true, HeadlessGame::shippedAssets()};
    o.optimisations.savedFramesOnly = false;  // every frame drawn in turn, each from the last
    auto fe = sdl::makeSdlFrontEnd(o, game.session().assets());
    EXPECT_TRUE(fe);
    if (!fe) return held;
    game.session().setFrontEnd(fe.get());
    app::ScriptPlayer player(app::parseScript(script, "test"));
    std::vector<std::uint32_t> part, whole;
    int pw = 0, ph = 0, ww = 0, wh = 0;
    std::uint64_t drawn = 0, redrawn = 0;
    int seen = 0;
    while (player.beforeFrame(game.session())) {
        fe->pumpEvents(game.world());
        game.session().step();
        game.session().present();
        if (sdl::videoState(*fe).framesDrawn == drawn) continue;  // nothing had changed
        if (++seen % every != 0) {
            drawn = sdl::videoState(*fe).framesDrawn;
            redrawn = sdl::videoState(*fe).pixelsRedrawn;
            continue;
        }
        EXPECT_TRUE(sdl::readPicture(*fe, part, pw, ph));
        const sdl::VideoState v = sdl::videoState(*fe);
        held.pixelsRedrawn += v.pixelsRedrawn - redrawn;
        held.pixelsOfFrames += std::uint64_t(pw) * std::uint64_t(ph);
        sdl::redrawWhole(*fe, game.world());
        EXPECT_TRUE(sdl::readPicture(*fe, whole, ww, wh));
        drawn = sdl::videoState(*fe).framesDrawn;
        redrawn = sdl::videoState(*fe).pixelsRedrawn;
        ++held.framesHeld;
        if (part == whole) continue;
        if (held.framesDiffering++ > 0) continue;
        std::size_t i = 0;
        while (i < part.size() && i < whole.size() && part[i] == whole[i]) ++i;
        std::ostringstream out;
        out << "frame " << game.world().frame() << ": first at " << (pw ? i % pw : 0) << "," << (pw ? i / pw : 0)
            << std::hex << " 0x" << (i < part.size() ? part[i] : 0) << " for 0x" << (i < whole.size() ? whole[i] : 0);
        held.firstDifference = out.str();
    }
    held.video = sdl::videoState(*fe);
    game.session().setFrontEnd(nullptr);
    return held;
}

std::string withoutScreenshots(const std::string& script) {
    std::istringstream in(script);
    std::string out, line;
    while (std::getline(in, line))
        if (line.rfind("screenshot", 0) != 0) out += line + "\n";
    return out;
}

struct ScreenSize {
    int w, h;
    int every;  ///< hold every how manyth drawn frame
};

class PartialRedrawTest : public testing::TestWithParam<ScreenSize> {};

// The whole shipped playthrough: a frame drawn only where it changed has exactly the pixels of
// the same frame drawn whole. Every frame at 1280x720; every third at the larger shapes, whose
// whole frames cost most of the time: those run in `make soak` (TT_SOAK=1). One shape a case,
// so that they run side by side.
TEST_P(PartialRedrawTest, ThePlaythroughHasTheSamePixelsAsWholeFrames) {
    const std::string script = withoutScreenshots(HeadlessGame::shippedScript("playthrough.txt"));
    ASSERT_FALSE(script.empty());
    HeadlessGame game(0);
    const Held held = playHeldAgainstWholeFrames(game, script, GetParam().w, GetParam().h, GetParam().every);
    EXPECT_EQ(held.framesDiffering, 0) << held.firstDifference;
    EXPECT_GT(held.framesHeld, 3000 / GetParam().every);
    // Most frames were drawn only in part, and most pixels were kept.
    EXPECT_GT(held.video.framesInPart, held.video.framesDrawn / 3);
    EXPECT_LT(held.pixelsRedrawn, held.pixelsOfFrames / 2);
    EXPECT_TRUE(game.errors().empty());
}

std::vector<ScreenSize> sizes() {
    const char* soak = std::getenv("TT_SOAK");
    if (soak && std::string(soak) == "1") return {{1280, 720, 1}, {2048, 1536, 3}, {2520, 1080, 3}};
    return {{1280, 720, 1}};
}

INSTANTIATE_TEST_SUITE_P(Sizes, PartialRedrawTest, testing::ValuesIn(sizes()),
                         [](const testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
