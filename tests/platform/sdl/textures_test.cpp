#include "platform/sdl/textures.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/engine/assets.h"
#include "platform/engine/log.h"
#include "platform/picture/svg_root.h"
#include "platform/sdl/sdl_front_end.h"
#include "support/files.h"
#include "support/headless_game.h"

namespace {

/// A software renderer over a plain surface: no window or video driver needed.
struct SoftwareTarget {
    // SDL_Quit frees what SDL keeps per thread (the error text of a failed load).
    int init = SDL_Init(0);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ~SoftwareTarget() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        SDL_Quit();
    }
};

/// SDL_ttf open for a test's texts, closed again at its end (after its caches are gone).
struct TtfSession {
    int init = TTF_Init();
    ~TtfSession() { TTF_Quit(); }
};

TEST(SdlAssetsTest, ReadsThroughRWopsAndStaysInsideTheRoot) {
    const auto assets = sdl::makeSdlAssets(HeadlessGame::fixture("sdl") + "/");
    std::string why;
    const auto text = assets->read("sounds/pop.txt", engine::FileKind::Sound, why);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("sweep from=300"), std::string::npos);
    EXPECT_TRUE(assets->exists("scenes/build.json"));
    for (const char* bad : {"sounds/none.txt", "../sdl/sounds/pop.txt", "/etc/hostname", "sounds//pop.txt", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(assets->read(bad, engine::FileKind::Sound, why));
        EXPECT_FALSE(assets->exists(bad));
    }
}

// SDL reports a folder's size as INT64_MAX, and the reader reserved that (std::bad_alloc); a
// sprite linked to /dev/zero was read without end. What is not a regular file within its
// kind's limit is named and never read.
TEST(SdlAssetsTest, AFolderADeviceAFifoOrAnOversizedFileIsNamedAndNotRead) {
    namespace fs = std::filesystem;
    const ScratchFolder scratch("tt-rwassets");
    const fs::path& root = scratch.path();
    fs::create_directory(root / "folder.svg");
    fs::create_symlink("/dev/zero", root / "zero.svg");
    ASSERT_EQ(::mkfifo((root / "fifo.svg").c_str(), 0644), 0);
    std::ofstream(root / "big.svg") << std::string(engine::maxFileBytes(engine::FileKind::Sprite) + 1, ' ');
    const auto assets = sdl::makeSdlAssets(root.string());
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"folder.svg", "a folder, not a file"},
        {"zero.svg", "a device, not a file"},
        {"fifo.svg", "a FIFO, not a file"},
        {"big.svg", "larger than 4 MiB, the limit for a sprite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_FALSE(assets->read(c.name, engine::FileKind::Sprite, why));
        EXPECT_EQ(why, c.why);
    }
    EXPECT_EQ(assets->problem("folder.svg"), "a folder, not a file");
    EXPECT_EQ(assets->problem("fifo.svg"), "a FIFO, not a file");
}

TEST(TextureCacheTest, RasterisesExactlyTheSizeAskedAndLeaksNothingAcrossResizes) {
    SoftwareTarget target;
    ASSERT_TRUE(target.renderer);
    const auto assets = sdl::makeSdlAssets(HeadlessGame::fixture("sdl"));
    sdl::TextureCache cache(target.renderer, *assets);

    SDL_Texture* t = cache.svg("sprites/halves.svg", 90, 30);  // not the SVG's own 1:1 aspect
    ASSERT_TRUE(t);
    int w = 0, h = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 90);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(cache.svg("sprites/halves.svg", 90, 30), t);  // cached
    EXPECT_EQ(cache.rasterised(), 1u);

    // A window being resized through many sizes: each size is rasterised once, and once the
    // textures are let go every allocation is back (the SVG loader does not close its source).
    const int before = SDL_GetNumAllocations();
    for (int side = 20; side < 220; ++side) ASSERT_TRUE(cache.svg("sprites/square.svg", side, side));
    EXPECT_EQ(cache.rasterised(), 201u);
    cache.clear();
    EXPECT_LE(SDL_GetNumAllocations(), before + 2);
}

TEST(TextureCacheTest, ABrokenSvgDrawsNothingAndIsReportedOnce) {
    SoftwareTarget target;
    const auto assets = sdl::makeSdlAssets(HeadlessGame::fixture("sdl"));
    sdl::TextureCache cache(target.renderer, *assets);
    engine::Log::instance().clear();
    engine::Log::instance().setEcho(false);
    {
        // SDL_image 2.6.3 keeps the parser's 16-byte image of every SVG it cannot parse; the
        // cache tries a broken file once, so the loss is bounded: one allocation per file.
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler knownLibraryLeak;
#endif
        const int before = SDL_GetNumAllocations();
        EXPECT_FALSE(cache.svg("sprites/broken.svg", 64, 64));
        EXPECT_FALSE(cache.svg("sprites/broken.svg", 128, 128));
        EXPECT_LE(SDL_GetNumAllocations(), before + 1);
    }
    EXPECT_FALSE(cache.svg("sprites/missing.svg", 64, 64));
    const auto& log = engine::Log::instance().entries();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].text.find("[sprites/broken.svg] cannot rasterise"), std::string::npos) << log[0].text;
    EXPECT_NE(log[1].text.find("[sprites/missing.svg] cannot read"), std::string::npos) << log[1].text;
}

TEST(TextureCacheTest, OnlyAPictureOfOneColourIsFlat) {
    SoftwareTarget target;
    const auto assets = sdl::makeSdlAssets(HeadlessGame::fixture("sdl"));
    sdl::TextureCache cache(target.renderer, *assets);
    engine::Log::instance().setEcho(false);
    const struct {
        const char* path;
        std::optional<Uint32> argb;
    } cases[] = {
        {"sprites/square.svg", 0xffffffffu},      {"sprites/halves.svg", std::nullopt},  // two colours
        {"sprites/safe_frame.svg", std::nullopt},  // small corners on a white field
        {"sprites/broken.svg", std::nullopt},     {"sprites/missing.svg", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler knownLibraryLeak;  // the broken file, as above
#endif
        const std::optional<SDL_Color> got = cache.flatColour(c.path);
        ASSERT_EQ(got.has_value(), c.argb.has_value());
        if (got) {
            EXPECT_EQ(Uint32(got->a) << 24 | Uint32(got->r) << 16 | Uint32(got->g) << 8 | got->b, *c.argb);
        }
    }
    // Decided once per file, and no texture is kept for it.
    const auto probes = cache.rasterised();
    EXPECT_TRUE(cache.flatColour("sprites/square.svg"));
    EXPECT_EQ(cache.rasterised(), probes);
    EXPECT_EQ(cache.size(), 0u);
}

TEST(SvgRootTest, NarrowsTheViewBoxToAPartOrSaysItCannot) {
    const struct {
        const char* svg;
        const char* want;  ///< the root after narrowing to the right half, 50 x 40 px; nullptr: cannot
    } cases[] = {
        {R"(<?xml version="1.0"?><svg xmlns="x" width="200" height="100" viewBox="10 20 200 100"><rect/></svg>)",
         R"(<?xml version="1.0"?><svg xmlns="x" width="50" height="40" viewBox="110 20 100 100" )"
         R"(preserveAspectRatio="none"><rect/></svg>)"},
        // No viewBox: the user units are the pixels of the width and height.
        {"<svg width='80px' height='40'><g/></svg>",
         R"(<svg width="50" height="40" viewBox="40 0 40 40" preserveAspectRatio="none"><g/></svg>)"},
        {R"(<svg viewBox="0,0,4,2" preserveAspectRatio="xMinYMin"/>)",
         R"(<svg width="50" height="40" viewBox="2 0 2 2" preserveAspectRatio="none"/>)"},
        {R"(<svg width="80mm" height="40mm"><g/></svg>)", nullptr},  // extent in other units
        {R"(<svg viewBox="0 0 0 10"><g/></svg>)", nullptr},
        {R"(<svgx width="8" height="8"/>)", nullptr},
        {R"(<svg width="8" height="8)", nullptr},  // cut short
        {"not a picture", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.svg);
        const auto got = picture::narrowSvg(c.svg, {0.5, 0, 0.5, 1}, 50, 40);
        ASSERT_EQ(got.has_value(), c.want != nullptr);
        if (got) {
            EXPECT_EQ(*got, c.want);
        }
    }
}

/// The pixels of `target` in `box`.
std::vector<Uint32> pixelsIn(const SoftwareTarget& target, const SDL_Rect& box) {
    std::vector<Uint32> out;
    for (int y = box.y; y < box.y + box.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(target.surface->pixels) +
                                                          y * target.surface->pitch);
        out.insert(out.end(), row + box.x, row + box.x + box.w);
    }
    return out;
}

TEST(TextureCacheTest, TilesOfAPictureHaveExactlyItsPixels) {
    SoftwareTarget target;
    const auto assets = sdl::makeSdlAssets(HeadlessGame::fixture("sdl"));
    sdl::TextureCache cache(target.renderer, *assets);
    // Sizes the rasteriser rounds up in floats (2400 x 0.72 = 1729), odd tile edges, a
    // stretched aspect: cut into tiles and laid side by side, the picture is the same.
    const struct {
        const char* path;
        int w, h, tw, th;
    } cases[] = {
        {"sprites/safe_frame.svg", 230, 130, 64, 48},
        {"sprites/halves.svg", 201, 97, 50, 31},
        {"sprites/safe_frame.svg", 173, 101, 173, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        SDL_RenderClear(target.renderer);
        SDL_Texture* whole = cache.svg(c.path, c.w, c.h);
        ASSERT_TRUE(whole);
        SDL_SetTextureBlendMode(whole, SDL_BLENDMODE_NONE);
        const SDL_Rect box{0, 0, c.w, c.h};
        SDL_RenderCopy(target.renderer, whole, nullptr, &box);
        SDL_RenderPresent(target.renderer);
        const std::vector<Uint32> want = pixelsIn(target, box);
        SDL_SetRenderDrawColor(target.renderer, 1, 2, 3, 255);
        SDL_RenderClear(target.renderer);
        for (int y = 0; y < c.h; y += c.th)
            for (int x = 0; x < c.w; x += c.tw) {
                const sdl::PixelBox part{x, y, std::min(c.tw, c.w - x), std::min(c.th, c.h - y)};
                SDL_Texture* t = cache.svgPart(c.path, c.w, c.h, part);
                ASSERT_TRUE(t);
                SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
                const SDL_Rect at{x, y, part.w, part.h};
                SDL_RenderCopy(target.renderer, t, nullptr, &at);
            }
        SDL_RenderPresent(target.renderer);
        EXPECT_EQ(pixelsIn(target, box), want);
    }
    // A part outside the picture, or empty, is nothing.
    EXPECT_FALSE(cache.svgPart("sprites/halves.svg", 100, 100, {90, 0, 20, 20}));
    EXPECT_FALSE(cache.svgPart("sprites/halves.svg", 100, 100, {0, 0, 0, 20}));
}

// Past a deadline the cache still makes one picture (so that slices always get somewhere),
// then makes nothing: a whole picture it holds at another size stands in, as does none for a
// stretched text; parts, new files, texts and undecided flat-colour probes wait, and nothing
// of that is remembered once the deadline is lifted.
TEST(TextureCacheTest, PastItsDeadlineOnePictureIsMadeAndTheRestStandInOrWait) {
    SoftwareTarget target;
    const auto assets = sdl::makeSdlAssets(HeadlessGame::fixture("sdl"));
    const TtfSession ttf;
    ASSERT_EQ(ttf.init, 0);
    sdl::TextureCache cache(target.renderer, *assets);
    ASSERT_TRUE(cache.openFont());
    SDL_Texture* held = cache.svg("sprites/halves.svg", 40, 40);
    ASSERT_TRUE(held);
    ASSERT_TRUE(cache.text("Tidy", 20));

    for (const bool standIns : {false, true}) {
        SCOPED_TRACE(standIns ? "with stand-ins" : "without");
        cache.setDeadline(0, standIns);                                   // long past
        ASSERT_TRUE(cache.svg("sprites/square.svg", 30 + standIns, 30));  // the one picture made
        EXPECT_EQ(cache.svg("sprites/halves.svg", 64, 64), standIns ? held : nullptr);
        EXPECT_FALSE(cache.svgPart("sprites/halves.svg", 64, 64, {0, 0, 32, 64}));
        EXPECT_FALSE(cache.svg("sprites/safe_frame.svg", 64, 36));  // nothing to stand in
        EXPECT_FALSE(cache.text("Tidy", 20, 90, 30));
        EXPECT_FALSE(cache.text("Truck", 20));
        EXPECT_FALSE(cache.flatColour("sprites/square.svg"));
        EXPECT_TRUE(cache.svg("sprites/halves.svg", 40, 40));  // what is made is handed out as ever
        EXPECT_EQ(cache.stoodIn(), standIns ? 2u : 0u);
        EXPECT_EQ(cache.waiting(), standIns ? 4u : 6u);
    }
    cache.clearDeadline();
    SDL_Texture* exact = cache.svg("sprites/halves.svg", 64, 64);
    ASSERT_TRUE(exact);
    EXPECT_NE(exact, held);
    EXPECT_TRUE(cache.svgPart("sprites/halves.svg", 64, 64, {0, 0, 32, 64}));
    EXPECT_TRUE(cache.text("Tidy", 20, 90, 30));
    EXPECT_TRUE(cache.flatColour("sprites/square.svg"));  // decided now, and flat
    // A deadline still ahead makes everything.
    cache.setDeadline(SDL_GetPerformanceCounter() + 60 * SDL_GetPerformanceFrequency(), true);
    EXPECT_TRUE(cache.svg("sprites/safe_frame.svg", 64, 36));
    EXPECT_TRUE(cache.svg("sprites/square.svg", 50, 50));
    EXPECT_EQ(cache.waiting() + cache.stoodIn(), 0u);
}

TEST(TextureCacheTest, TextStretchedOnceHasThePixelsOfTheRendererScalingItOnEveryDraw) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");  // as the front end draws
    SoftwareTarget target;
    const auto assets = sdl::makeSdlAssets(HeadlessGame::fixture("sdl"));
    const TtfSession ttf;
    ASSERT_EQ(ttf.init, 0);
    sdl::TextureCache cache(target.renderer, *assets);
    ASSERT_TRUE(cache.openFont());
    // Grown and shrunk, tinted and translucent, at fractional places and sizes (the
    // renderer keeps the whole part of each): blended over a background that is not flat.
    const struct {
        const char* text;
        int points;
        SDL_FRect at;
        SDL_Color tint;
    } cases[] = {
        {"Tidy!", 24, {3.4f, 5.8f, 97.6f, 40.3f}, {255, 255, 255, 255}},
        {"Oh no\nbroken", 32, {10.9f, 20.2f, 70.7f, 51.5f}, {250, 180, 40, 200}},
        {"ok", 40, {0.0f, 100.5f, 230.2f, 120.9f}, {30, 60, 90, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto draw = [&](SDL_Texture* t, bool fitted) {
            SDL_SetRenderDrawColor(target.renderer, 40, 90, 160, 255);
            SDL_RenderClear(target.renderer);
            SDL_SetRenderDrawColor(target.renderer, 200, 30, 70, 120);
            const SDL_Rect band{0, 30, 256, 60};
            SDL_RenderFillRect(target.renderer, &band);
            SDL_SetTextureColorMod(t, c.tint.r, c.tint.g, c.tint.b);
            SDL_SetTextureAlphaMod(t, c.tint.a);
            const SDL_Rect whole{static_cast<int>(c.at.x), static_cast<int>(c.at.y), static_cast<int>(c.at.w),
                                 static_cast<int>(c.at.h)};
            if (fitted)
                SDL_RenderCopy(target.renderer, t, nullptr, &whole);
            else
                SDL_RenderCopyF(target.renderer, t, nullptr, &c.at);
            SDL_RenderPresent(target.renderer);
            return pixelsIn(target, {0, 0, 256, 256});
        };
        SDL_Texture* raster = cache.text(c.text, c.points);
        ASSERT_TRUE(raster);
        int w = 0, h = 0;
        SDL_QueryTexture(raster, nullptr, nullptr, &w, &h);
        ASSERT_NE(w, static_cast<int>(c.at.w));  // the renderer does scale it
        const std::vector<Uint32> want = draw(raster, false);
        SDL_Texture* fitted = cache.text(c.text, c.points, static_cast<int>(c.at.w), static_cast<int>(c.at.h));
        ASSERT_TRUE(fitted);
        EXPECT_EQ(draw(fitted, true), want);
        EXPECT_EQ(cache.text(c.text, c.points, static_cast<int>(c.at.w), static_cast<int>(c.at.h)), fitted);
    }
}

TEST(TextureCacheTest, KeepsToItsBudgetsGivingUpTheLeastRecentlyUsedFirst) {
    SoftwareTarget target;
    const auto assets = sdl::makeSdlAssets(HeadlessGame::fixture("sdl"));
    sdl::TextureCache cache(target.renderer, *assets);
    engine::Log::instance().clear();
    engine::Log::instance().setEcho(false);
    cache.setScreen(256, 256);  // one rasterisation at most 65,536 px; two screens of bytes
    ASSERT_EQ(cache.byteBudget(), 2 * 256 * 256 * 4);
    const auto side = [](int i) { return 120 + i; };  // about 64 KiB each: eight fit
    // What the last few frames drew counts as still needed up to twice the budget (see the
    // next test): sixteen fit.
    const auto pastTheNeededFrames = [&] {
        for (std::uint64_t f = 0; f <= sdl::TextureCache::kKeepFrames; ++f) cache.endFrame();
    };
    // One new size a frame, then the first is used again: it is now the most recent.
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(cache.svg("sprites/halves.svg", side(i), side(i)));
        cache.endFrame();
    }
    ASSERT_TRUE(cache.svg("sprites/halves.svg", side(0), side(0)));
    cache.endFrame();
    for (int i = 16; i < 18; ++i) {
        ASSERT_TRUE(cache.svg("sprites/halves.svg", side(i), side(i)));
        cache.endFrame();
    }
    EXPECT_LE(cache.bytes(), 2 * cache.byteBudget());
    // Room is made before a texture is: while older ones can go, the cache is never over.
    EXPECT_LE(cache.peakBytes(), 2 * cache.byteBudget());
    EXPECT_GT(cache.evicted(), 0u);
    const auto before = cache.rasterised();
    ASSERT_TRUE(cache.svg("sprites/halves.svg", side(0), side(0)));  // kept
    EXPECT_EQ(cache.rasterised(), before);
    ASSERT_TRUE(cache.svg("sprites/halves.svg", side(1), side(1)));  // the oldest: given up
    EXPECT_EQ(cache.rasterised(), before + 1);
    // Once they are no longer needed, the cache comes back within its budget.
    pastTheNeededFrames();
    ASSERT_TRUE(cache.svg("sprites/halves.svg", side(0), side(0)));
    ASSERT_TRUE(cache.svg("sprites/halves.svg", side(40), side(40)));
    EXPECT_LE(cache.bytes(), cache.byteBudget());

    // What one frame draws stays for that frame, whatever the budget says.
    pastTheNeededFrames();
    const auto peakBefore = cache.peakBytes();
    std::vector<SDL_Texture*> frame;
    for (int i = 0; i < 12; ++i) frame.push_back(cache.svg("sprites/safe_frame.svg", side(i), side(i)));
    EXPECT_GT(cache.bytes(), cache.byteBudget());
    const auto made = cache.rasterised();
    for (int i = 0; i < 12; ++i) EXPECT_EQ(cache.svg("sprites/safe_frame.svg", side(i), side(i)), frame[i]);
    EXPECT_EQ(cache.rasterised(), made);
    EXPECT_EQ(cache.peakBytes(), std::max(peakBefore, cache.bytes()));
    EXPECT_GT(cache.hits(), 0u);

    // No rasterisation larger than the pixel budget, however it is asked for.
    engine::Log::instance().clear();
    EXPECT_FALSE(cache.svg("sprites/halves.svg", 300, 300));
    EXPECT_FALSE(cache.svgPart("sprites/halves.svg", 5000, 5000, {0, 0, 257, 256}));
    EXPECT_EQ(cache.rasterised(), made);
    ASSERT_EQ(engine::Log::instance().entries().size(), 1u);  // once per file
    EXPECT_NE(engine::Log::instance().entries()[0].text.find("over the budget"), std::string::npos);
    int w = 4000, h = 1000;
    cache.fitPixelBudget(w, h);
    EXPECT_LE(w * h, cache.pixelBudget());
    EXPECT_NEAR(double(w) / h, 4.0, 0.05);
}

}  // namespace

// A board slid in over the backdrop in tiles and, once all on screen, was made whole: both
// were kept as drawn lately, its pixels twice (3 of the 7 MiB budget in the cleaning scene).
TEST(TextureCacheTest, ASpritesWholePictureAndItsTilesReplaceEachOtherOverTheBudget) {
    SoftwareTarget target;
    const auto assets = sdl::makeSdlAssets(HeadlessGame::fixture("sdl"));
    engine::Log::instance().setEcho(false);
    const auto held = [&](bool replace) {
        sdl::TextureCache cache(target.renderer, *assets);
        cache.setScreen(256, 256);  // a budget of 512 KiB
        cache.setWholeOrTiles(replace);
        // Drawn every frame: three others of about 57 KiB.
        const auto others = [&] {
            for (int i = 0; i < 3; ++i) EXPECT_TRUE(cache.svg("sprites/safe_frame.svg", 120 + i, 120));
        };
        const auto tiles = [&] {
            for (int k = 0; k < 4; ++k)
                EXPECT_TRUE(cache.svgPart("sprites/halves.svg", 240, 240, {k % 2 * 120, k / 2 * 120, 120, 120}));
        };
        others();
        tiles();  // sliding in: its tiles, 225 KiB
        cache.endFrame();
        others();
        EXPECT_TRUE(cache.svg("sprites/halves.svg", 240, 240));  // at rest: whole
        const std::int64_t atRest = cache.bytes();
        cache.endFrame();
        others();
        tiles();  // sliding off again
        return std::pair{atRest, cache.bytes()};
    };
    // With the switch, over the budget the other form goes first: the cache keeps to it.
    constexpr std::int64_t kBudget = 2 * 256 * 256 * 4;
    const auto [atRest, slidingOff] = held(true);
    EXPECT_LE(atRest, kBudget) << "tiles kept beside the whole";
    EXPECT_LE(slidingOff, kBudget) << "the whole kept beside the tiles";
    // Without, both forms count as drawn lately and stay, up to twice the budget.
    const auto [both, bothAgain] = held(false);
    EXPECT_GT(both, kBudget);
    EXPECT_GT(bothAgain, kBudget);
}

// The truck under a board was kept as drawn lately while the board's whole picture was made.
TEST(TextureCacheTest, WhatLiesUnderCoversIsTheFirstToGoOverTheBudgetUntilDrawnAgain) {
    SoftwareTarget target;
    const auto assets = sdl::makeSdlAssets(HeadlessGame::fixture("sdl"));
    engine::Log::instance().setEcho(false);
    sdl::TextureCache cache(target.renderer, *assets);
    cache.setScreen(256, 256);  // a budget of 512 KiB
    const auto draw = [&](int side) { ASSERT_TRUE(cache.svg("sprites/halves.svg", side, side)); };
    for (int s = 0; s < 8; ++s) draw(100 + s);  // about 45 KiB each
    draw(200);                                  // "the truck", 156 KiB
    cache.endFrame();
    // Next frame the truck lies under covers; a new picture needs room.
    cache.covered("sprites/halves.svg", 200, 200, {0, 0, 200, 200});
    for (int s = 0; s < 8; ++s) draw(100 + s);
    const std::uint64_t made = cache.rasterised();
    draw(210);
    EXPECT_LE(cache.bytes(), cache.byteBudget()) << "the covered truck went for it";
    draw(200);
    EXPECT_EQ(cache.rasterised(), made + 2);
    // Drawn again, it counts as drawn lately once more.
    cache.endFrame();
    for (int s = 0; s < 8; ++s) draw(100 + s);
    draw(211);
    draw(200);
    EXPECT_EQ(cache.rasterised(), made + 3);
}

// Pressing back every frame opened and closed the parental gate: its panel, keys and close
// control at two sizes, drawn every few frames, were given up for the menu's bubbles each
// time they were off screen and rasterised again when they came back (778 rasterisations in
// 600 frames instead of 68). What the last second drew is still needed: it goes only past
// twice the budget.
TEST(TextureCacheTest, WhatTheLastFramesDrewStaysUntilTheCacheHoldsTwiceItsBudget) {
    SoftwareTarget target;
    const auto assets = sdl::makeSdlAssets(HeadlessGame::fixture("sdl"));
    sdl::TextureCache cache(target.renderer, *assets);
    engine::Log::instance().setEcho(false);
    cache.setScreen(256, 256);
    // Each about 64 KiB: a "menu" of four drawn every frame, a "gate" of three drawn every
    // other frame, and one new size of a "bubble" every frame: over the budget of eight.
    const auto draw = [&](int side) { ASSERT_TRUE(cache.svg("sprites/halves.svg", side, side)); };
    std::uint64_t warm = 0;
    for (int frame = 0; frame < 40; ++frame) {
        if (frame == 10) warm = cache.rasterised();
        for (int m = 0; m < 4; ++m) draw(120 + m);
        if (frame % 2 == 0)
            for (int g = 0; g < 3; ++g) draw(124 + g);
        draw(130 + frame % 64);
        cache.endFrame();
    }
    // After the first frames, only the new bubble of each frame is made.
    EXPECT_EQ(cache.rasterised() - warm, 30u);
    EXPECT_GT(cache.peakBytes(), cache.byteBudget());
    EXPECT_LE(cache.peakBytes(), 2 * cache.byteBudget() + 256 * 256 * 4);
    // A new size every frame for long: what the last frames drew stays, the older goes.
    for (int frame = 0; frame < 200; ++frame) {
        draw(140 + frame % 100);
        cache.endFrame();
    }
    EXPECT_LE(cache.bytes(), 2 * cache.byteBudget());

    // A new scene: what the last one drew (a frame ago) goes first, and the cache keeps to its
    // budget (it held the old scene's pictures beside the new one's, up to twice the budget).
    // A picture the new scene draws again at its size is still there.
    for (int frame = 0; frame < 4; ++frame) {
        for (int s = 0; s < 16; ++s) draw(100 + s);  // about 45 KiB each
        cache.endFrame();
    }
    ASSERT_GT(cache.bytes(), cache.byteBudget());
    cache.sceneLoaded();
    const std::uint64_t made = cache.rasterised();
    draw(100);
    for (int s = 0; s < 6; ++s) draw(60 + s);
    EXPECT_LE(cache.bytes(), cache.byteBudget());
    EXPECT_EQ(cache.rasterised(), made + 6);
    cache.endFrame();
    draw(100);
    EXPECT_EQ(cache.rasterised(), made + 6) << "drawn in the new scene: kept like the rest of it";
}
