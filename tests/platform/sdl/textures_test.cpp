#include "platform/sdl/textures.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/engine/assets.h"
#include "platform/engine/log.h"
#include "platform/sdl/sdl_front_end.h"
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

TEST(SdlAssetsTest, ReadsThroughRWopsAndStaysInsideTheRoot) {
    const auto assets = sdl::makeSdlAssets(HeadlessGame::fixture("sdl") + "/");
    const auto text = assets->read("sounds/pop.txt");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("sweep from=300"), std::string::npos);
    EXPECT_TRUE(assets->exists("scenes/build.json"));
    for (const char* bad : {"sounds/none.txt", "../sdl/sounds/pop.txt", "/etc/hostname", "sounds//pop.txt", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(assets->read(bad));
        EXPECT_FALSE(assets->exists(bad));
    }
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

}  // namespace
