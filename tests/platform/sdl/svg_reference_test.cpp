// Every shipped SVG as the front end draws it, against a reference renderer (rsvg-convert,
// from Debian's librsvg2-bin): the rasteriser silently drops or misdraws some features
// (radial gradients came out as their last colour), so a picture that reads right in an
// editor can be wrong in the game. A picture passes when the two agree pixel by pixel
// within a small tolerance of colour and coverage, allowing each pixel to match one of its
// neighbours (the two renderers anti-alias edges a little differently).

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/sdl/textures.h"
#include "support/files.h"
#include "support/headless_game.h"

namespace fs = std::filesystem;

namespace {

/// Premultiplied colour and coverage of one pixel, 0..1 each.
struct Pixel {
    float r, g, b, a;
};

struct Picture {
    int w = 0, h = 0;
    std::vector<Pixel> px;
    const Pixel& at(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }
};

/// `s` as premultiplied pixels; frees `s`.
Picture toPicture(SDL_Surface* s) {
    Picture p;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return p;
    p.w = argb->w;
    p.h = argb->h;
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            const Uint32 v = row[x];
            const float a = (v >> 24 & 0xff) / 255.0f;
            p.px.push_back({(v >> 16 & 0xff) / 255.0f * a, (v >> 8 & 0xff) / 255.0f * a, (v & 0xff) / 255.0f * a, a});
        }
    }
    SDL_FreeSurface(argb);
    return p;
}

/// How far apart two pixels are: the larger of the coverage difference and the difference
/// of any premultiplied colour channel (so a colour counts as much as it covers).
float distance(const Pixel& p, const Pixel& q) {
    return std::max({std::abs(p.a - q.a), std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
}

/// Per pixel of `a`: the distance to the closest pixel of `b` within one pixel of it.
float nearest(const Picture& a, const Picture& b, int x, int y) {
    float best = 2;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int qx = x + dx, qy = y + dy;
            if (qx < 0 || qy < 0 || qx >= b.w || qy >= b.h) continue;
            best = std::min(best, distance(a.at(x, y), b.at(qx, qy)));
        }
    return best;
}

// A pixel further than this from all its neighbours in the other picture differs (about
// 50 of 255 in coverage or in one colour channel).
constexpr float kPixelTolerance = 0.2f;
// Share of a picture's pixels that may differ: stray pixels where thin strokes or dashes
// end a little differently, never a shape, gradient or stroke that is missing.
constexpr double kDifferingShare = 0.005;

struct Comparison {
    double share = 0;  ///< of the pixels, the share that differs
    float worst = 0;
};

/// One pixel of `p` over a light checkerboard, as ARGB, so that coverage shows.
Uint32 onBoard(const Pixel& p, int x, int y) {
    const float board = ((x / 8 + y / 8) % 2) ? 0.85f : 1.0f;
    auto channel = [&](float c) { return static_cast<Uint32>(std::lround((c + board * (1 - p.a)) * 255)); };
    return 0xff000000u | channel(p.r) << 16 | channel(p.g) << 8 | channel(p.b);
}

/// Compares the two pictures and writes them side by side to `sheet`: the game's, the
/// reference's, and where they differ (red).
Comparison compare(const Picture& game, const Picture& reference, const fs::path& sheet) {
    Comparison c;
    std::size_t differing = 0;
    const int w = std::min(game.w, reference.w), h = std::min(game.h, reference.h);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w * 3, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float d = std::max(nearest(game, reference, x, y), nearest(reference, game, x, y));
            c.worst = std::max(c.worst, d);
            const bool differs = d > kPixelTolerance;
            if (differs) ++differing;
            if (out) {
                auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
                row[x] = onBoard(game.at(x, y), x, y);
                row[w + x] = onBoard(reference.at(x, y), x, y);
                const auto grey = static_cast<Uint32>(255 - 127 * reference.at(x, y).a);
                row[2 * w + x] = differs ? 0xffff0000u : 0xff000000u | grey << 16 | grey << 8 | grey;
            }
        }
    if (out) {
        IMG_SavePNG(out, sheet.string().c_str());
        SDL_FreeSurface(out);
    }
    c.share = static_cast<double>(differing) / (static_cast<double>(w) * h);
    return c;
}

std::string quoted(const fs::path& p) {
    // Built in place: GCC 12's -Wrestrict misreads "'" + string once inlined in a Release build.
    std::string s = p.string();
    s.insert(s.begin(), '\'');
    s.push_back('\'');
    return s;
}

/// What is wrong with the picture at `file` as the game draws it, one line per size at which
/// it differs from the reference; empty when it passes. `label` names it in the lines and in
/// the side-by-side sheets written to `scratch`.
std::vector<std::string> differences(const fs::path& file, const std::string& label, const fs::path& scratch) {
    std::vector<std::string> faults;
    const std::string bytes = readFile(file);
    SDL_Surface* own = sdl::rasteriseSvg(bytes, 0, 0);
    if (!own) return {label + ": the loader cannot read it: " + IMG_GetError()};
    const double aspect = static_cast<double>(own->w) / own->h;
    SDL_FreeSurface(own);
    // Small as a phone draws a button and large as a tablet does: thin strokes and small
    // shapes fail at one, gradients and big fills at both. The shorter side is `side`.
    for (const int side : {48, 160}) {
        const int fitW = aspect >= 1 ? static_cast<int>(std::lround(side * aspect)) : side;
        const int fitH = aspect >= 1 ? side : static_cast<int>(std::lround(side / aspect));
        const fs::path base =
            scratch / (std::to_string(side) + "-" + std::regex_replace(label, std::regex("[/.]"), "-"));
        SDL_Surface* drawn = sdl::rasteriseSvg(bytes, fitW, fitH);
        if (!drawn) return {label + ": the loader cannot rasterise it: " + IMG_GetError()};
        const Picture game = toPicture(drawn);

        // Both fit the picture by the same factor (the smaller of the two sides' scales).
        const fs::path png = base.string() + "-reference.png";
        const std::string command = "rsvg-convert --keep-aspect-ratio -w " + std::to_string(fitW) + " -h " +
                                    std::to_string(fitH) + " -o " + quoted(png) + " " + quoted(file);
        if (std::system(command.c_str()) != 0) return {label + ": failed: " + command};
        SDL_Surface* ref = IMG_Load(png.string().c_str());
        if (!ref) return {label + ": cannot read " + png.string() + ": " + IMG_GetError()};
        const Picture reference = toPicture(ref);
        // They may round the canvas's fitted side differently, by a pixel that the picture
        // covers only in part: that pixel is left out.
        if (std::abs(reference.w - game.w) > 1 || std::abs(reference.h - game.h) > 1)
            return {label + ": the reference is " + std::to_string(reference.w) + "x" + std::to_string(reference.h) +
                    ", the game's " + std::to_string(game.w) + "x" + std::to_string(game.h)};

        const Comparison c = compare(game, reference, base.string() + ".png");
        if (c.share > kDifferingShare)
            faults.push_back(label + " at " + std::to_string(game.w) + "x" + std::to_string(game.h) + ": " +
                             std::to_string(c.share * 100) + "% of the pixels differ (worst by " +
                             std::to_string(c.worst) +
                             "); the game's, the reference's and where they differ: " + base.string() + ".png");
    }
    return faults;
}

class SvgReferenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(std::system("command -v rsvg-convert >/dev/null 2>&1"), 0)
            << "rsvg-convert is missing: scripts/install-deps installs librsvg2-bin";
        fs::create_directories(scratch);
    }
    const fs::path scratch = fs::path(TT_BINARY_DIR) / "svg-reference";
};

TEST_F(SvgReferenceTest, EveryShippedSvgDrawsAsTheReferenceRendererDrawsIt) {
    const fs::path sprites = fs::path(HeadlessGame::shippedAssets()) / "sprites";
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(sprites))
        if (e.is_regular_file() && e.path().extension() == ".svg") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 10u);
    std::string report;
    for (const fs::path& file : files)
        for (const std::string& line : differences(file, fs::relative(file, sprites).string(), scratch))
            report += line + "\n";
    EXPECT_EQ(report, "");
}

// The check itself: gradient positions written as bare numbers are pixels to the loader and
// fractions of the shape to the reference, so the loader fills such a shape with the last
// colour; written as percentages, both agree.
TEST_F(SvgReferenceTest, TellsAMisdrawnPictureFromAGoodOne) {
    const fs::path dir = fs::path(HeadlessGame::fixture("sdl")) / "sprites" / "reference";
    const struct {
        const char* file;
        bool passes;
    } cases[] = {
        {"gradient_percent.svg", true},
        {"gradient_bare.svg", false},
        {"linear_bare.svg", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto faults = differences(dir / c.file, std::string("fixture-") + c.file, scratch);
        if (c.passes) {
            EXPECT_TRUE(faults.empty()) << faults.front();
        } else {
            EXPECT_EQ(faults.size(), 2u);  // at both sizes
        }
    }
}

}  // namespace
