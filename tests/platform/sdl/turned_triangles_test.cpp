// The switches that change how turned sprites are sampled are held against the drawing
// before them, on the shipped playthrough's pictures, within a tolerance: few pixels differ
// visibly, and none of them far from a turned sprite's edge would pass the share below.
// Turned sprites as nearest turned copies (`nearest-turns`) are held against triangles, and
// triangles (`turned-triangles`) against the smooth turned copies before them. `make test`
// plays the first at 16:9; `make soak` (TT_SOAK=1) the first at 4:3 and 21:9 and the second at
// all three. A picture out of tolerance leaves both files and a map of the differences for a
// look.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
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

/// A pixel differs visibly when a channel moves by more than this.
constexpr int kVisible = 48;
/// The tolerance, per picture: the share of its pixels that differ visibly...
constexpr double kMostVisibleShare = 0.02;
/// ...and the mean difference of a channel over all its pixels.
constexpr double kMostMeanDifference = 1.5;

struct Shape {
    int w, h;
    const char* name;
};

/// One switch held against the drawing before it: the pictures with `before` switched off
/// (TT_DRAW_OFF names) against those with `after` switched off.
struct Change {
    const char* name;
    const char* before;
    const char* after;
};

struct Case {
    Change change;
    Shape shape;
};

/// The playthrough recorded into `dir` at `shape` with the switches named in `off` off.
void record(const Shape& shape, const char* off, const fs::path& dir) {
    HeadlessGame game(0);
    sdl::SdlOptions o{shape.w, shape.h, false, true, HeadlessGame::shippedAssets()};
    std::string why;
    const std::optional<draw::Optimisations> chosen = draw::Optimisations::withOff(off, why);
    ASSERT_TRUE(chosen) << why;
    o.optimisations = *chosen;
    auto fe = sdl::makeSdlFrontEnd(o, game.session().assets());
    ASSERT_TRUE(fe);
    EXPECT_EQ(game.record(*fe, HeadlessGame::shippedScript("playthrough.txt"), dir.string()), 0);
    EXPECT_TRUE(game.errors().empty()) << game.errors().front();
}

SDL_Surface* load(const fs::path& path) {
    SDL_Surface* s = IMG_Load(path.string().c_str());
    if (!s) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return argb;
}

Uint32 at(const SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
}

struct Difference {
    double visibleShare = 0, meanDifference = 0;
};

/// How `a` and `b` differ; where they differ visibly goes red in `map` (the rest greyed).
Difference compare(const SDL_Surface* a, const SDL_Surface* b, SDL_Surface* map) {
    std::int64_t visible = 0, sum = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const Uint32 p = at(a, x, y), q = at(b, x, y);
            int most = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff));
                sum += d;
                most = std::max(most, d);
            }
            if (most > kVisible) ++visible;
            const Uint32 grey = (((p >> 16 & 0xff) + (p >> 8 & 0xff) + (p & 0xff)) / 6) & 0xff;
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(map->pixels) + y * map->pitch)[x] =
                most > kVisible ? 0xffff0000u : 0xff000000u | grey << 16 | grey << 8 | grey;
        }
    const double pixels = double(a->w) * a->h;
    return {double(visible) / pixels, double(sum) / (3 * pixels)};
}

class TurnedTrianglesTest : public testing::TestWithParam<Case> {};

TEST_P(TurnedTrianglesTest, ThePlaythroughLooksAsItDidBeforeTheSwitch) {
    const Shape& shape = GetParam().shape;
    const Change& change = GetParam().change;
    const std::string caseName = std::string(change.name) + "-" + shape.name;
    const fs::path kept = fs::path(TT_BINARY_DIR) / "turned-triangles" / caseName;
    ScratchFolder folder("tt-triangles");
    const fs::path before = folder.path() / "before", now = folder.path() / "after";
    fs::create_directories(before);
    fs::create_directories(now);
    record(shape, change.before, before);
    record(shape, change.after, now);
    int pictures = 0, differing = 0;
    double worstShare = 0, worstMean = 0;
    for (const auto& f : fs::directory_iterator(before)) {
        SDL_Surface* a = load(f.path());
        SDL_Surface* b = load(now / f.path().filename());
        ASSERT_TRUE(a && b) << f.path().filename();
        ASSERT_EQ(a->w, b->w);
        ASSERT_EQ(a->h, b->h);
        SDL_Surface* map = SDL_CreateRGBSurfaceWithFormat(0, a->w, a->h, 32, SDL_PIXELFORMAT_ARGB8888);
        const Difference d = compare(a, b, map);
        ++pictures;
        if (d.meanDifference > 0) ++differing;
        worstShare = std::max(worstShare, d.visibleShare);
        worstMean = std::max(worstMean, d.meanDifference);
        const bool within = d.visibleShare <= kMostVisibleShare && d.meanDifference <= kMostMeanDifference;
        EXPECT_TRUE(within) << f.path().filename() << ": " << 100 * d.visibleShare << "% of the pixels differ visibly, "
                            << d.meanDifference << " a channel on average; see " << kept;
        if (!within) {
            fs::create_directories(kept);
            const std::string stem = f.path().stem().string();
            fs::copy_file(f.path(), kept / (stem + "-before.png"), fs::copy_options::overwrite_existing);
            fs::copy_file(now / f.path().filename(), kept / (stem + "-after.png"),
                          fs::copy_options::overwrite_existing);
            IMG_SavePNG(map, (kept / (stem + "-differences.png")).string().c_str());
        }
        SDL_FreeSurface(map);
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
    }
    EXPECT_EQ(pictures, 23);
    // The switch does change something: the playthrough has turned sprites on screen.
    EXPECT_GT(differing, 0);
    std::cout << "[ pictures ] " << caseName << ": " << differing << " of " << pictures << " pictures differ; at most "
              << 100 * worstShare << "% of a picture's pixels visibly, " << worstMean << " a channel on average\n";
}

constexpr Change kNearest{"nearest_turns", "nearest-turns", ""};
constexpr Change kTriangles{"turned_triangles", "nearest-turns,turned-triangles", "nearest-turns"};
constexpr Shape k4x3{1024, 768, "4x3"}, k16x9{1280, 720, "16x9"}, k21x9{2520, 1080, "21x9"};

std::vector<Case> cases() {
    const char* soak = std::getenv("TT_SOAK");
    if (soak && std::string(soak) == "1")
        return {{kNearest, k4x3},   {kNearest, k16x9},   {kNearest, k21x9},
                {kTriangles, k4x3}, {kTriangles, k16x9}, {kTriangles, k21x9}};
    return {{kNearest, k16x9}};
}

INSTANTIATE_TEST_SUITE_P(Shapes, TurnedTrianglesTest, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.change.name) + "_" + info.param.shape.name;
                         });

}  // namespace
