#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/session.h"
#include "platform/draw/view.h"
#include "platform/engine/components.h"
#include "platform/engine/front_end.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/sdl_front_end.h"
#include "platform/toolkit/toolkit.h"
#include "support/files.h"
#include "support/headless_game.h"

namespace {

struct Rgb {
    int r, g, b;
};

/// A PNG read back into memory.
class Picture {
public:
    explicit Picture(const std::string& path) {
        if (SDL_Surface* s = IMG_Load(path.c_str())) {
            m_s = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(s);
        }
    }
    ~Picture() {
        if (m_s) SDL_FreeSurface(m_s);
    }
    bool ok() const { return m_s != nullptr; }
    int width() const { return m_s->w; }
    int height() const { return m_s->h; }
    Rgb at(float x, float y) const {
        const int ix = std::clamp(static_cast<int>(x), 0, m_s->w - 1),
                  iy = std::clamp(static_cast<int>(y), 0, m_s->h - 1);
        const Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(m_s->pixels) + iy * m_s->pitch)[ix];
        return {static_cast<int>(p >> 16 & 0xff), static_cast<int>(p >> 8 & 0xff), static_cast<int>(p & 0xff)};
    }

private:
    SDL_Surface* m_s = nullptr;
};

testing::AssertionResult near(Rgb got, Rgb want, int tolerance = 40) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << "), want (" << want.r
                                       << "," << want.g << "," << want.b << ")";
}

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0}, kWhite{255, 255, 255};
constexpr Rgb kBackground{51, 102, 153};  // the fixture scene's background colour

/// The fixture scene in the real game, with an offscreen SDL front end of `w` x `h`.
struct Rig {
    HeadlessGame game{HeadlessGame::fixture("sdl"), 0};
    std::unique_ptr<engine::FrontEnd> fe;
    int w, h;
    std::vector<std::string> shots;

    Rig(int width, int height, draw::Optimisations optimisations = {}, bool audioLater = false) : w(width), h(height) {
        sdl::SdlOptions o{w, h, false, true, HeadlessGame::fixture("sdl")};
        o.optimisations = optimisations;
        o.audioLater = audioLater;
        fe = sdl::makeSdlFrontEnd(o, game.session().assets());
        if (fe) game.session().setFrontEnd(fe.get());
    }
    ~Rig() {
        game.session().setFrontEnd(nullptr);
        // Pictures of a failed test stay for a look.
        if (!testing::Test::HasFailure())
            for (const std::string& p : shots) std::filesystem::remove(p);
    }
    engine::World& world() { return game.world(); }
    /// One frame as the runner does it: events, a step, drawing.
    void frame() {
        fe->pumpEvents(world());
        game.session().step();
        game.session().present();
    }
    std::string shot(const std::string& name) {
        const std::string path =
            (std::filesystem::temp_directory_path() / ("tt_sdl_" + std::to_string(::getpid()) + "_" + name + ".png"))
                .string();
        EXPECT_TRUE(fe->screenshot(world(), path));
        EXPECT_EQ(fe->finishPictures(), 0);
        shots.push_back(path);
        return path;
    }
    /// Where a world point lands in the picture.
    engine::Vector2 pixel(float x, float y) const {
        const draw::ScreenView v = draw::screenView({float(w), float(h)}, 5);
        return {w / 2.0f + x * v.pixelsPerUnit, h / 2.0f - y * v.pixelsPerUnit};
    }
    void push(Uint32 type, float x, float y, SDL_FingerID finger) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x, e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    int plays() { return game.object("speaker").component<engine::AudioSource>().plays(); }
    std::vector<std::uint32_t> picture() {
        std::vector<std::uint32_t> pixels;
        int pw = 0, ph = 0;
        EXPECT_TRUE(sdl::readPicture(*fe, pixels, pw, ph));
        return pixels;
    }
};

/// Every frame's list run, so that framesRun tells which frames were drawn.
draw::Optimisations everyFrameRun() {
    draw::Optimisations o;
    o.savedFramesOnly = false;
    return o;
}

TEST(SdlFrontEndTest, ScreenshotsShowTheWholeSafeAreaFrom4by3To21by9) {
    const struct { int w, h; } sizes[] = {{640, 480}, {640, 360}, {840, 360}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
        Rig rig(size.w, size.h);
        ASSERT_TRUE(rig.fe);
        rig.frame();
        const Picture pic(rig.shot("safe"));
        ASSERT_TRUE(pic.ok());
        ASSERT_EQ(pic.width(), size.w);
        ASSERT_EQ(pic.height(), size.h);
        const draw::PixelRect s = draw::screenView({float(size.w), float(size.h)}, 5).safeArea;
        const float in = 3, right = s.x + s.w - 1 - in, bottom = s.y + s.h - 1 - in;
        EXPECT_TRUE(near(pic.at(s.x + in, s.y + in), kRed));
        EXPECT_TRUE(near(pic.at(right, s.y + in), kGreen));
        EXPECT_TRUE(near(pic.at(s.x + in, bottom), kBlue));
        EXPECT_TRUE(near(pic.at(right, bottom), kYellow));
        // Outside the safe area the scene's background shows.
        if (s.x > 4) {
            EXPECT_TRUE(near(pic.at(s.x - 4, size.h / 2.0f), kBackground, 4));
        }
        if (s.y > 4) {
            EXPECT_TRUE(near(pic.at(size.w / 2.0f, s.y - 4), kBackground, 4));
        }
    }
}

TEST(SdlFrontEndTest, DrawsBySortingOrderThenSceneOrderWithTransformAndTint) {
    Rig rig(1280, 720);
    ASSERT_TRUE(rig.fe);
    rig.frame();
    const Picture pic(rig.shot("drawing"));
    ASSERT_TRUE(pic.ok());
    const struct {
        const char* what;
        float x, y;
        Rgb want;
    } spots[] = {
        {"same order: the later object is on top", 3, 0, kBlue},
        {"mirrored: the right half shows on the left", -3.5f, 2.5f, kBlue},
        {"mirrored: the left half shows on the right", -2.5f, 2.5f, kRed},
        {"a quarter turn anticlockwise: the right half goes up", 3, 3, kBlue},
        {"a quarter turn anticlockwise: the left half goes down", 3, 2, kRed},
        {"half alpha black over white", -3, 0, {128, 128, 128}},
        {"an inactive object draws nothing", -6, -2.5f, kWhite},
        {"a disabled image draws nothing", 6, -2.5f, kWhite},
        {"a tinted sprite", 0, -3, {128, 128, 128}},
        {"a toolkit sprite shows its current frame", 5.5f, 2.5f, kRed},
        {"a toolkit sprite shows its current frame", 6.5f, 2.5f, kBlue},
    };
    for (const auto& s : spots) {
        const engine::Vector2 p = rig.pixel(s.x, s.y);
        EXPECT_TRUE(near(pic.at(p.x, p.y), s.want)) << s.what;
    }
    // The text mesh leaves dark pixels around its position.
    int dark = 0;
    const engine::Vector2 c = rig.pixel(0, -1);
    for (int y = -20; y <= 20; ++y)
        for (int x = -60; x <= 60; ++x) {
            const Rgb px = pic.at(c.x + x, c.y + y);
            dark += px.r + px.g + px.b < 150;
        }
    EXPECT_GT(dark, 100);
}

TEST(SdlFrontEndTest, AGrowingSpriteIsRasterisedInStepsHoweverOftenEachFrameIsDrawn) {
    // A display faster than the game draws every game frame several times: a sprite that
    // grows a pixel a frame still moves, and must not be rasterised at every size it passes.
    Rig rig(1280, 720);
    ASSERT_TRUE(rig.fe);
    engine::GameObject& grower = rig.game.object("mirrored");
    for (int f = 0; f < 60; ++f) {
        grower.setLocalScale({-(1 + f * 0.008f), 1 + f * 0.008f, 1});
        rig.fe->pumpEvents(rig.world());
        rig.game.session().step();
        for (int draw = 0; draw < 4; ++draw) rig.game.session().present();
    }
    // Once it holds still it is drawn from a texture of exactly its size again.
    for (int f = 0; f < 10; ++f) rig.frame();
    engine::Log::instance().clear();
    rig.game.session().setFrontEnd(nullptr);
    rig.fe.reset();
    const auto& log = engine::Log::instance().entries();
    const auto stats = std::find_if(
        log.begin(), log.end(), [](const engine::LogEntry& e) { return e.text.find("[stats]") != std::string::npos; });
    ASSERT_NE(stats, log.end());
    const auto at = stats->text.find(" SVG rasterisations");
    ASSERT_NE(at, std::string::npos) << stats->text;
    const int rasterised = std::stoi(stats->text.substr(stats->text.rfind(' ', at - 1) + 1));
    // The fixture's sprites, a few size steps of the grower and its final size: not its 40-odd
    // pixel sizes.
    EXPECT_LT(rasterised, 20) << stats->text;
}

TEST(SdlFrontEndTest, NothingOffScreenOrUnderAnOpaqueLayerIsRasterised) {
    {
        // Everything far off to the side: not rasterised, not even probed for a flat colour.
        Rig rig(1280, 720);
        ASSERT_TRUE(rig.fe);
        rig.world().forEachObject([](engine::GameObject& o) {
            if (o.name() != "camera") o.setLocalPosition(o.localPosition() + engine::Vector3{60, 0, 0});
        });
        for (int f = 0; f < 3; ++f) rig.frame();
        EXPECT_EQ(sdl::videoState(*rig.fe).rasterised, 0u);
    }
    {
        // The frame fills a 16:9 screen with opaque pixels: on top, it hides everything else.
        Rig rig(1280, 720);
        ASSERT_TRUE(rig.fe);
        rig.game.object("frame").component<engine::SpriteRenderer>().sortingOrder = 100;
        for (int f = 0; f < 3; ++f) rig.frame();
        EXPECT_EQ(sdl::videoState(*rig.fe).rasterised, 2u);  // its flat-colour probe and its picture
        const Picture pic(rig.shot("hidden"));
        ASSERT_TRUE(pic.ok());
        const engine::Vector2 red = rig.pixel(3, 0);
        EXPECT_TRUE(near(pic.at(red.x, red.y), kWhite));
    }
}

TEST(SdlFrontEndTest, WhatLiesWhollyUnderAnOpaqueSpriteIsDrawnAsIfItWereNotThere) {
    // The frame, opaque, over the turned and the two-frame sprites: they are not rasterised,
    // and the picture is the one without them, pixel for pixel.
    struct Case {
        const char* name;
        engine::Vector2 size;
        engine::Vector3 at;
    };
    const Case cases[] = {
        {"one_cover", {8.888889f, 5}, {4.5f, 2.5f, 0}},
        // Larger than the screen and crossing its right edge: drawn in tiles, and both lie
        // across the line between two tiles, under neither alone.
        {"tiles_together", {26.666667f, 15}, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [&c](bool without, std::uint64_t& rasterised) {
            Rig rig(1280, 720);
            EXPECT_TRUE(rig.fe);
            if (!rig.fe) return std::string();
            auto& frame = rig.game.object("frame");
            frame.component<engine::SpriteRenderer>().sortingOrder = 100;
            frame.component<engine::SpriteRenderer>().size = c.size;
            frame.setLocalPosition(c.at);
            // The only other sprite of that picture: rasterised, it would count either way.
            rig.game.object("mirrored").setActive(false);
            if (without)
                for (const char* o : {"turned", "framed"}) rig.game.object(o).setActive(false);
            for (int f = 0; f < 3; ++f) rig.frame();
            rasterised = sdl::videoState(*rig.fe).rasterised;
            const std::string path = rig.shot(std::string(c.name) + (without ? "_absent" : "_covered"));
            rig.shots.clear();  // compared below, then removed
            return path;
        };
        std::uint64_t covered = 0, absent = 0;
        const std::string a = run(false, covered), b = run(true, absent);
        EXPECT_EQ(covered, absent);
        EXPECT_FALSE(readFile(a).empty());
        EXPECT_TRUE(readFile(a) == readFile(b)) << a << " and " << b << " differ";
        if (!testing::Test::HasFailure()) {
            std::filesystem::remove(a);
            std::filesystem::remove(b);
        }
    }
}

TEST(SdlFrontEndTest, AHugeSpriteIsDrawnFromWhatShowsWithinTheBudgets) {
    // Scaled 100 times, each of these would be gigabytes at its drawn size.
    const struct {
        const char* object;
        engine::Vector3 position, scale;
        Rgb centre;  ///< what the screen's centre shows
    } cases[] = {
        {"frame", {0, 0, 0}, {100, 100, 1}, kWhite},      // upright: drawn from tiles
        {"turned", {0, 60, 0}, {100, 100, 1}, kRed},      // a quarter turn: its left half below
        {"mirrored", {-60, 0, 0}, {-100, 100, 1}, kRed},  // mirrored: its left half on the right
        {"mirrored", {60, 0, 0}, {-100, 100, 1}, kBlue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        Rig rig(1280, 720);
        ASSERT_TRUE(rig.fe);
        engine::GameObject& o = rig.game.object(c.object);
        o.setLocalScale(c.scale);
        o.setLocalPosition(c.position);
        o.component<engine::SpriteRenderer>().sortingOrder = 100;
        for (int f = 0; f < 10; ++f) rig.frame();  // growing, then still
        const Picture pic(rig.shot("huge"));
        ASSERT_TRUE(pic.ok());
        EXPECT_TRUE(near(pic.at(640, 360), c.centre));
        const sdl::VideoState v = sdl::videoState(*rig.fe);
        EXPECT_LE(v.pixelBudget, 1280 * 720);
        EXPECT_LE(v.peakTextureBytes, v.byteBudget + 4 * v.pixelBudget);
    }
}

TEST(SdlFrontEndTest, EachFingerReachesTheEngineAsAPointerOfItsOwn) {
    Rig rig(800, 600);
    ASSERT_TRUE(rig.fe);
    engine::World& w = rig.world();
    rig.push(SDL_FINGERDOWN, 0.5f, 0.5f, 1);
    rig.frame();
    EXPECT_TRUE(w.pointerHeld(1));
    EXPECT_EQ(w.pointerScreen(1), (engine::Vector2{400, 300}));
    EXPECT_EQ(w.screenSize(), (engine::Vector2{800, 600}));

    // A second finger lands, moves and lifts on its own; the first stays where it went.
    rig.push(SDL_FINGERDOWN, 0.1f, 0.1f, 2);
    rig.push(SDL_FINGERMOTION, 0.2f, 0.2f, 2);
    rig.push(SDL_FINGERMOTION, 0.25f, 0.75f, 1);
    rig.frame();
    EXPECT_TRUE(w.pointerHeld(2));
    EXPECT_EQ(w.pointerScreen(2), (engine::Vector2{160, 120}));
    EXPECT_EQ(w.pointerScreen(1), (engine::Vector2{200, 450}));
    rig.push(SDL_FINGERUP, 0.2f, 0.2f, 2);
    rig.frame();
    EXPECT_FALSE(w.pointerHeld(2));
    EXPECT_TRUE(w.pointerHeld(1));

    // A tap on the button with a third finger while the first still rests calls its method.
    const engine::Vector2 b = rig.game.session().worldToScreen({0, -3});
    rig.push(SDL_FINGERDOWN, b.x / 800, b.y / 600, 3);
    rig.frame();
    rig.push(SDL_FINGERUP, b.x / 800, b.y / 600, 3);
    rig.frame();
    EXPECT_EQ(rig.plays(), 1);
    rig.push(SDL_FINGERUP, 0.25f, 0.75f, 1);
    rig.frame();
    EXPECT_FALSE(w.pointerHeld());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(rig.fe->pumpEvents(w));
}

TEST(SdlFrontEndTest, BackKeyPlaysTheBindingAndItsSoundAndBurstComeOut) {
    Rig rig(640, 360);
    ASSERT_TRUE(rig.fe);
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    // Held, the device cannot finish the short clip before it is counted.
    sdl::holdAudio(*rig.fe, true);
    rig.frame();
    EXPECT_EQ(rig.plays(), 2);
    // The fixture's clip plays on the dummy audio driver.
    EXPECT_GE(sdl::audioState(*rig.fe).playing, 1);
    sdl::holdAudio(*rig.fe, false);
    EXPECT_TRUE(engine::Log::instance().entries().empty() ||
                std::none_of(engine::Log::instance().entries().begin(), engine::Log::instance().entries().end(),
                             [](const engine::LogEntry& e) { return e.level != engine::LogLevel::Info; }));

    // The burst (magenta squares from the speaker at y = 2) is drawn and spreads with the frames.
    auto magentaAround = [&](const Picture& pic, float radius) {
        int n = 0;
        const engine::Vector2 c = rig.pixel(0, 2);
        for (float y = -radius; y <= radius; y += 1)
            for (float x = -radius; x <= radius; x += 1) {
                const Rgb p = pic.at(c.x + x, c.y + y);
                n += p.r > 200 && p.g < 60 && p.b > 200;
            }
        return n;
    };
    const Picture first(rig.shot("burst0"));
    EXPECT_GT(magentaAround(first, 8), 20);
    for (int i = 0; i < 20; ++i) rig.frame();
    const Picture later(rig.shot("burst1"));
    EXPECT_LT(magentaAround(later, 8), magentaAround(first, 8));
    EXPECT_GT(magentaAround(later, 60), 40);
    for (int i = 0; i < 60; ++i) rig.frame();
    EXPECT_EQ(magentaAround(Picture(rig.shot("burst2")), 100), 0);
}

// The browser draws once a display frame and may run two steps in it; a window catching up
// runs several. A burst asked for in a step that was not drawn is drawn as old as it is, and a
// script's picture taken after steps that were not drawn shows them: the same pixels as when
// every step is drawn.
TEST(SdlFrontEndTest, ABurstFromAStepThatWasNotDrawnIsDrawnAsOldAsItIs) {
    constexpr int kW = 320, kH = 180;
    enum class Drawn { EveryStep, LastStep, NoStep };
    auto record = [](Drawn drawn) {
        std::vector<Rgb> pixels;
        Rig rig(kW, kH);
        EXPECT_TRUE(rig.fe);
        if (!rig.fe) return pixels;
        rig.frame();
        rig.world().pressBack();  // the fixture's back binding plays the speaker's burst
        for (int i = 0; i < 6; ++i) {
            rig.fe->pumpEvents(rig.world());
            rig.game.session().step();
            if (drawn == Drawn::EveryStep || (drawn == Drawn::LastStep && i == 5)) rig.game.session().present();
        }
        // As a script takes it: through the session.
        const std::string path =
            (std::filesystem::temp_directory_path() /
             ("tt_sdl_" + std::to_string(::getpid()) + "_drawn" + std::to_string(static_cast<int>(drawn)) + ".png"))
                .string();
        EXPECT_TRUE(rig.game.session().screenshot(path));
        rig.game.session().finishPictures();
        rig.shots.push_back(path);
        const Picture pic(path);
        EXPECT_TRUE(pic.ok());
        if (!pic.ok()) return pixels;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) pixels.push_back(pic.at(x, y));
        return pixels;
    };
    const std::vector<Rgb> every = record(Drawn::EveryStep);
    ASSERT_EQ(every.size(), static_cast<std::size_t>(kW * kH));
    int magenta = 0;
    for (const Rgb& p : every) magenta += p.r > 200 && p.g < 60 && p.b > 200;
    EXPECT_GT(magenta, 20);  // the burst is in the picture
    for (Drawn drawn : {Drawn::LastStep, Drawn::NoStep}) {
        const std::vector<Rgb> other = record(drawn);
        ASSERT_EQ(other.size(), every.size());
        for (std::size_t i = 0; i < every.size(); ++i) {
            const Rgb p = every[i], q = other[i];
            ASSERT_TRUE(p.r == q.r && p.g == q.g && p.b == q.b)
                << "drawn " << static_cast<int>(drawn) << " at " << i % kW << "," << i / kW;
        }
    }
}

TEST(SdlFrontEndTest, GoingToTheBackgroundEndsTheDragPausesAndResumes) {
    Rig rig(640, 360);
    ASSERT_TRUE(rig.fe);
    int background = 0, foreground = 0;
    rig.fe->onBackground = [&] { ++background; };
    rig.fe->onForeground = [&] { ++foreground; };
    rig.world().pressBack();  // a sound to pause
    rig.push(SDL_FINGERDOWN, 0.5f, 0.5f, 1);
    rig.push(SDL_FINGERDOWN, 0.9f, 0.9f, 4);
    rig.frame();
    ASSERT_TRUE(rig.world().pointerHeld(1));
    ASSERT_TRUE(rig.world().pointerHeld(4));

    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_PushEvent(&e);
    e.type = SDL_APP_DIDENTERBACKGROUND;
    SDL_PushEvent(&e);
    rig.fe->pumpEvents(rig.world());
    EXPECT_EQ(background, 1);
    EXPECT_TRUE(rig.fe->paused());
    EXPECT_TRUE(sdl::audioState(*rig.fe).paused);
    // Fingers while away are ignored; every touch ends as a release in the next frame.
    rig.push(SDL_FINGERDOWN, 0.1f, 0.1f, 2);
    rig.fe->pumpEvents(rig.world());
    rig.game.session().step();
    EXPECT_FALSE(rig.world().pointerHeld());

    e.type = SDL_APP_WILLENTERFOREGROUND;
    SDL_PushEvent(&e);
    e.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&e);
    rig.fe->pumpEvents(rig.world());
    EXPECT_EQ(foreground, 1);
    EXPECT_FALSE(rig.fe->paused());
    EXPECT_FALSE(sdl::audioState(*rig.fe).paused);
}

TEST(SdlFrontEndTest, UprightTheTurnPictureMovesInPlaceOfTheGameAndTheSoundsWaitUntilTurnedBack) {
    // The shipped menu, whose music plays from its first frame, and the shipped turn picture.
    HeadlessGame game(0);
    auto fe = sdl::makeSdlFrontEnd({840, 360, false, true, HeadlessGame::shippedAssets()}, game.session().assets());
    ASSERT_TRUE(fe);
    app::Session& session = game.session();
    session.setFrontEnd(fe.get());
    std::vector<std::string> shots;
    auto frame = [&] {
        fe->pumpEvents(game.world());
        session.step();
        session.present();
    };
    auto shot = [&](const std::string& name) {
        const std::string path =
            (std::filesystem::temp_directory_path() / ("tt_sdl_" + std::to_string(::getpid()) + "_" + name + ".png"))
                .string();
        EXPECT_TRUE(session.screenshot(path));
        EXPECT_EQ(fe->finishPictures(), 0);
        shots.push_back(path);
        return path;
    };
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_FALSE(sdl::audioState(*fe).paused);
    const Picture before(shot("sideways_before"));
    session.resize(360, 840);
    frame();
    EXPECT_TRUE(game.world().upright());
    EXPECT_TRUE(sdl::audioState(*fe).paused);
    const std::int64_t held = game.world().frame();
    const Picture first(shot("upright_first"));
    ASSERT_TRUE(first.ok());
    ASSERT_EQ(first.width(), 360);
    ASSERT_EQ(first.height(), 840);
    // Sky above, grass below, and the phone with the truck in the middle.
    EXPECT_TRUE(near(first.at(10, 10), {0x9f, 0xdc, 0xff}, 4));
    EXPECT_TRUE(near(first.at(10, 830), {0x8f, 0xdc, 0x6a}, 4));
    EXPECT_FALSE(near(first.at(180, 470), {0x9f, 0xdc, 0xff}, 30));
    // A finger while upright reaches nothing; the phone turns while the game stands still.
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger = {SDL_FINGERDOWN, 0, 7, 3, 0.5f, 0.5f, 0, 0, 1, 0};
    SDL_PushEvent(&e);
    for (int i = 0; i < 50; ++i) frame();
    EXPECT_FALSE(game.world().pointerHeld());
    EXPECT_EQ(game.world().frame(), held);
    const Picture turning(shot("upright_turning"));
    int moved = 0;
    for (int y = 200; y < 800; y += 40)
        for (int x = 20; x < 360; x += 40) moved += near(turning.at(x, y), first.at(x, y), 10) ? 0 : 1;
    EXPECT_GT(moved, 10) << "the phone has not turned";
    // Back from the background while still upright: the sounds still wait.
    e = SDL_Event{};
    e.type = SDL_APP_DIDENTERBACKGROUND;
    SDL_PushEvent(&e);
    frame();
    e.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&e);
    frame();
    EXPECT_TRUE(sdl::audioState(*fe).paused);
    // Turned sideways: the game's own picture and its sounds come back, and it goes on.
    e = SDL_Event{};
    e.type = SDL_FINGERUP;
    e.tfinger = {SDL_FINGERUP, 0, 7, 3, 0.5f, 0.5f, 0, 0, 0, 0};
    SDL_PushEvent(&e);
    session.resize(840, 360);
    frame();
    EXPECT_FALSE(sdl::audioState(*fe).paused);
    EXPECT_EQ(game.world().frame(), held + 1);
    const Picture back(shot("sideways_again"));
    int same = 0;
    for (int y = 20; y < 360; y += 40)
        for (int x = 20; x < 840; x += 40) same += near(back.at(x, y), before.at(x, y), 10) ? 1 : 0;
    EXPECT_GT(same, 9 * 21 * 8 / 10) << "the game's picture did not come back";
    session.setFrontEnd(nullptr);
    if (!testing::Test::HasFailure())
        for (const std::string& p : shots) std::filesystem::remove(p);
}

TEST(SdlFrontEndTest, ScreenshotThatCannotBeWrittenFailsWithALogLine) {
    Rig rig(320, 180);
    ASSERT_TRUE(rig.fe);
    rig.frame();
    engine::Log::instance().clear();
    EXPECT_FALSE(rig.fe->screenshot(rig.world(), "/nonexistent-dir/x.png"));
    ASSERT_FALSE(engine::Log::instance().entries().empty());
    EXPECT_EQ(engine::Log::instance().entries().back().level, engine::LogLevel::Error);
}

TEST(SdlFrontEndTest, RecordedPicturesHaveTheScreensPixelsAndAFullDiskIsReported) {
    // The reference is read from the renderer as the frame left it: every frame is run.
    draw::Optimisations everyFrame;
    everyFrame.savedFramesOnly = false;
    Rig rig(320, 180, everyFrame);
    ASSERT_TRUE(rig.fe);
    rig.frame();
    // What SDL_image writes from the same screen is the reference for the faster encoder.
    SDL_Renderer* renderer = SDL_GetRenderer(SDL_GetWindowFromID(1));
    ASSERT_TRUE(renderer);
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 320, 180, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, screen->pixels, screen->pitch), 0);
    const std::string reference =
        (std::filesystem::temp_directory_path() / ("tt_sdl_" + std::to_string(::getpid()) + "_reference.png")).string();
    ASSERT_EQ(IMG_SavePNG(screen, reference.c_str()), 0);
    SDL_FreeSurface(screen);
    rig.shots.push_back(reference);
    std::vector<std::string> recorded;
    for (int i = 0; i < 6; ++i) recorded.push_back(rig.shot("recorded" + std::to_string(i)));
    const Picture want(reference);
    ASSERT_TRUE(want.ok());
    for (const std::string& path : recorded) {
        const Picture got(path);
        ASSERT_TRUE(got.ok()) << path;
        ASSERT_EQ(got.width(), 320);
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 320; ++x) {
                const Rgb a = got.at(x, y), b = want.at(x, y);
                ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << path << " at " << x << "," << y;
            }
    }

    // A disk that fills up: the picture is refused when the run waits for its pictures, with a
    // log line, and nothing cut short is left behind.
    const std::string full =
        (std::filesystem::temp_directory_path() / ("tt_sdl_" + std::to_string(::getpid()) + "_full.png")).string();
    engine::Log::instance().clear();
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_TRUE(rig.fe->screenshot(rig.world(), full));
    const int failed = rig.fe->finishPictures();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(failed, 1);
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        EXPECT_EQ(entry.path().filename().string().find(std::filesystem::path(full).stem().string()), std::string::npos)
            << entry.path();
    ASSERT_FALSE(engine::Log::instance().entries().empty());
    EXPECT_NE(engine::Log::instance().entries().back().text.find("cannot write the screenshot"), std::string::npos);
    EXPECT_EQ(rig.fe->finishPictures(), 0);  // told once
}

TEST(SdlFrontEndTest, AFrameInWhichNothingMovedIsNotDrawnAgain) {
    Rig rig(640, 360);
    ASSERT_TRUE(rig.fe);
    for (int f = 0; f < 10; ++f) rig.frame();  // the fixture holds still
    sdl::VideoState v = sdl::videoState(*rig.fe);
    EXPECT_LE(v.framesDrawn, 2u);
    EXPECT_GE(v.framesUnchanged, 8u);
    // Anything that moves, changes colour or frame, or a burst, is drawn.
    const struct {
        const char* what;
        std::function<void(Rig&)> change;
    } changes[] = {
        {"a move",
         [](Rig& r) {
             r.game.object("red").setLocalPosition({-5.5f, 3.5f, 0});
         }},
        {"a tint", [](Rig& r) { r.game.object("faded").component<engine::SpriteRenderer>().color.a = 0.8f; }},
        {"a toolkit frame", [](Rig& r) { r.game.object("framed").component<toolkit::Sprite>().setFrame("plain"); }},
        {"an object hidden", [](Rig& r) { r.game.object("turned").setActive(false); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        const auto before = sdl::videoState(*rig.fe).framesDrawn;
        c.change(rig);
        rig.frame();
        EXPECT_EQ(sdl::videoState(*rig.fe).framesDrawn, before + 1);
        rig.frame();
        EXPECT_EQ(sdl::videoState(*rig.fe).framesDrawn, before + 1);
    }
    // The picture of a frame that was not drawn is still the right one.
    const engine::Vector2 red = rig.pixel(-5.5f, 3.5f);
    const Picture pic(rig.shot("unchanged"));
    ASSERT_TRUE(pic.ok());
    EXPECT_TRUE(near(pic.at(red.x, red.y), kRed));
    // A burst is drawn on every frame while it lives.
    const auto before = sdl::videoState(*rig.fe).framesDrawn;
    rig.world().pressBack();  // the fixture's back binding plays the speaker's burst
    for (int f = 0; f < 5; ++f) rig.frame();
    EXPECT_GE(sdl::videoState(*rig.fe).framesDrawn, before + 4);
}

// The browser's start: the first frame's pictures are made a slice at a time (here one
// picture a slice), nothing drawn meanwhile; that frame then costs no rasterising and has the
// pixels of a frame drawn at once.
TEST(SdlFrontEndTest, AFramePreparedInSlicesIsDrawnWithoutRasterisingAndWithTheSamePixels) {
    Rig prepared(640, 360, everyFrameRun()), plain(640, 360, everyFrameRun());
    ASSERT_TRUE(prepared.fe && plain.fe);
    int slices = 1;
    std::uint64_t made = 0;
    for (; !sdl::prepareFrame(*prepared.fe, prepared.world(), 0) && slices < 100; ++slices) {
        const std::uint64_t now = sdl::videoState(*prepared.fe).rasterised;
        EXPECT_LE(now - made, 1u) << "slice " << slices;
        made = now;
    }
    EXPECT_GE(slices, 4);  // the fixture's sprites, probes and text
    EXPECT_LT(slices, 100);
    EXPECT_EQ(sdl::videoState(*prepared.fe).framesRun, 0u);
    const std::uint64_t rasterised = sdl::videoState(*prepared.fe).rasterised;
    prepared.game.session().present();
    plain.game.session().present();
    EXPECT_EQ(sdl::videoState(*prepared.fe).rasterised, rasterised);
    EXPECT_EQ(sdl::videoState(*prepared.fe).framesRun, 1u);
    EXPECT_EQ(prepared.picture(), plain.picture());
}

// A person's frames in the browser: each draw may rasterise for a slice of time. A frame
// with a picture not made yet is not drawn (the screen keeps the last frame, never one with a
// sprite missing); a sprite with a new size is drawn scaled from its old picture until its
// own is made. Either way the frames come to the pixels of frames drawn at once.
TEST(SdlFrontEndTest, UnderARasterSliceNoFrameLacksASpriteAndResizedOnesStandInUntilMade) {
    Rig sliced(640, 360, everyFrameRun()), plain(640, 360, everyFrameRun());
    ASSERT_TRUE(sliced.fe && plain.fe);
    sdl::setRasterSlice(*sliced.fe, 1e-6);  // one picture a draw
    int held = 0;
    for (int f = 0; f < 100 && sdl::videoState(*sliced.fe).framesRun == 0; ++f, ++held) {
        const std::uint64_t before = sdl::videoState(*sliced.fe).rasterised;
        sliced.frame();
        plain.frame();
        EXPECT_LE(sdl::videoState(*sliced.fe).rasterised - before, 1u);
    }
    EXPECT_GE(held, 4);
    EXPECT_EQ(sliced.picture(), plain.picture());

    // Grown for good: each frame is drawn (stand-ins), and drawn again until it is exact.
    for (Rig* r : {&sliced, &plain})
        for (const char* name : {"mirrored", "turned", "red", "faded"}) {
            engine::GameObject& o = r->game.object(name);
            const engine::Vector3 scale = o.localScale();
            o.setLocalScale({scale.x * 1.3f, scale.y * 1.3f, 1});
        }
    for (int f = 0; f < 60; ++f) {
        const sdl::VideoState before = sdl::videoState(*sliced.fe);
        sliced.frame();
        plain.frame();
        const sdl::VideoState after = sdl::videoState(*sliced.fe);
        if (after.framesUnchanged > before.framesUnchanged) break;  // all made: it holds still
        EXPECT_EQ(after.framesRun, before.framesRun + 1) << "frame " << f;
    }
    EXPECT_GT(sdl::videoState(*sliced.fe).framesUnchanged, 0u);
    EXPECT_EQ(sliced.picture(), plain.picture());
}

TEST(SdlFrontEndTest, AHeadlessFrameIsDrawnWhenItIsPresentedNotQueuedForLater) {
    // Offscreen nothing presents the picture, and SDL batches drawing until something makes
    // it flush: left alone it kept every frame's commands (and ran them all at once when the
    // first texture was freed), megabytes over a long recording with few pictures.
    draw::Optimisations everyFrame;
    everyFrame.savedFramesOnly = false;
    Rig rig(640, 360, everyFrame);
    ASSERT_TRUE(rig.fe);
    auto moving = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            rig.game.object("red").setLocalPosition({-5.5f + 0.01f * static_cast<float>(f % 50), 3.5f, 0});
            rig.frame();
        }
    };
    moving(20);
    const auto drawn = sdl::videoState(*rig.fe).framesDrawn;
    const int held = SDL_GetNumAllocations();
    moving(300);
    EXPECT_GE(sdl::videoState(*rig.fe).framesDrawn, drawn + 290);
    EXPECT_GE(sdl::videoState(*rig.fe).framesRun, drawn + 290);
    EXPECT_LE(SDL_GetNumAllocations(), held + 16);
}

TEST(SdlFrontEndTest, AHeadlessRecordingRunsOnlyTheFramesItSaves) {
    Rig rig(640, 360);
    ASSERT_TRUE(rig.fe);
    rig.frame();
    const sdl::VideoState before = sdl::videoState(*rig.fe);
    for (int f = 0; f < 30; ++f) {
        rig.game.object("red").setLocalPosition({-5.5f + 0.05f * static_cast<float>(f), 3.5f, 0});
        rig.frame();
    }
    const sdl::VideoState moved = sdl::videoState(*rig.fe);
    EXPECT_EQ(moved.framesDrawn, before.framesDrawn + 30);  // each frame's list is made...
    EXPECT_EQ(moved.framesRun, before.framesRun);           // ...and none is run
    // The picture saved is the last frame's, run once.
    const engine::Vector2 red = rig.pixel(-5.5f + 0.05f * 29, 3.5f);
    const Picture pic(rig.shot("saved"));
    ASSERT_TRUE(pic.ok());
    EXPECT_TRUE(near(pic.at(red.x, red.y), kRed));
    EXPECT_EQ(sdl::videoState(*rig.fe).framesRun, before.framesRun + 1);
    EXPECT_EQ(sdl::videoState(*rig.fe).framesDrawn, moved.framesDrawn);
}

}  // namespace

namespace {

TEST(SdlFrontEndTest, MusicLoopsOnItsOwnVoiceUntilItsSourceStops) {
    Rig rig(320, 180);
    ASSERT_TRUE(rig.fe);
    auto& music = rig.game.object("music").component<engine::AudioSource>();
    music.play();
    rig.frame();
    ASSERT_TRUE(sdl::audioState(*rig.fe).open);
    EXPECT_TRUE(sdl::audioState(*rig.fe).music);
    // Effects do not take the music's voice, however many there are.
    for (int i = 0; i < 40; ++i) rig.world().pressBack();
    sdl::holdAudio(*rig.fe, true);  // the short effect cannot end before it is counted
    rig.frame();
    EXPECT_TRUE(sdl::audioState(*rig.fe).music);
    EXPECT_EQ(sdl::audioState(*rig.fe).playing, 2);  // one source restarts its own voice
    sdl::holdAudio(*rig.fe, false);
    // The device plays on by itself: the short effect ends, the half-second tune goes round.
    for (int waited = 0; waited < 3000 && sdl::audioState(*rig.fe).playing > 1; waited += 10) SDL_Delay(10);
    SDL_Delay(600);
    rig.frame();
    EXPECT_EQ(sdl::audioState(*rig.fe).playing, 1);
    EXPECT_TRUE(sdl::audioState(*rig.fe).music);
    music.stop();
    rig.frame();
    EXPECT_FALSE(sdl::audioState(*rig.fe).music);
}

// The browser opens the audio device at the page's first touch: the music that is playing
// then starts, and a paused (background) front end opens it paused.
TEST(SdlFrontEndTest, AudioOpenedLaterStartsTheMusicThatIsPlaying) {
    for (const bool away : {false, true}) {
        SCOPED_TRACE(away ? "in the background" : "in front");
        Rig rig(320, 180, {}, true);
        ASSERT_TRUE(rig.fe);
        rig.game.object("music").component<engine::AudioSource>().play();
        rig.frame();
        EXPECT_FALSE(sdl::audioState(*rig.fe).open);
        rig.world().pressBack();  // an effect while closed: nothing to play it on, nothing fails
        rig.frame();
        if (away) {
            SDL_Event e{};
            e.type = SDL_APP_DIDENTERBACKGROUND;
            SDL_PushEvent(&e);
            rig.fe->pumpEvents(rig.world());
            ASSERT_TRUE(rig.fe->paused());
        }
        sdl::openAudio(*rig.fe, rig.world());
        const sdl::AudioState opened = sdl::audioState(*rig.fe);
        ASSERT_TRUE(opened.open);
        EXPECT_EQ(opened.paused, away);
        EXPECT_TRUE(opened.music);
        EXPECT_EQ(opened.playing, 1);
        sdl::openAudio(*rig.fe, rig.world());  // again: the same device, the music not started twice
        EXPECT_EQ(sdl::audioState(*rig.fe).playing, 1);
    }
}

TEST(SdlFrontEndTest, ALongClipIsMadeOffTheFrameAndTheOlderMusicComesBackWhenItStops) {
    Rig rig(320, 180);
    ASSERT_TRUE(rig.fe);
    auto& kept = rig.game.object("music").component<engine::AudioSource>();
    auto& scene = rig.game.object("sceneMusic").component<engine::AudioSource>();
    kept.play();
    rig.frame();
    ASSERT_TRUE(sdl::audioState(*rig.fe).music);
    // Sixty voice-seconds take far longer to make than a frame: the frame does not wait.
    scene.play();
    rig.frame();
    EXPECT_EQ(sdl::audioState(*rig.fe).pending, 1);
    for (int waited = 0; waited < 20000 && sdl::audioState(*rig.fe).pending > 0; waited += 10) {
        SDL_Delay(10);
        rig.frame();
    }
    EXPECT_EQ(sdl::audioState(*rig.fe).pending, 0);
    EXPECT_TRUE(sdl::audioState(*rig.fe).music);
    // The newer music goes (its scene ends): the older one sounds again, and then stops too.
    scene.stop();
    rig.frame();
    EXPECT_TRUE(sdl::audioState(*rig.fe).music);
    kept.stop();
    rig.frame();
    EXPECT_FALSE(sdl::audioState(*rig.fe).music);
}

TEST(SdlFrontEndTest, ANewSceneLetsTheLastScenesPicturesGoBeforeItsOwn) {
    // Each of the two scenes draws about 5 MiB of pictures at sizes of its own (the frame and
    // the two-colour square, made large), under the 7 MiB budget alone and over it together.
    // Held as drawn lately, the first scene's stay beside the second's up to twice the budget;
    // once the front end has seen the new scene they are the first to go.
    const auto peakOverTwoScenes = [](bool leftScenes) {
        draw::Optimisations o;
        o.leftScenes = leftScenes;
        Rig rig(1280, 720, o);
        if (!rig.fe) return std::int64_t{-1};
        const auto enlarge = [&](float frame, float square) {
            rig.game.object("frame").setLocalScale({frame, frame, 1});
            rig.game.object("mirrored").setLocalScale({-square, square, 1});
            rig.game.object("mirrored").setLocalPosition({0, 0, 0});
        };
        enlarge(1, 5);
        for (int f = 0; f < 20; ++f) rig.frame();
        rig.world().loadSceneNow(0);
        enlarge(0.9f, 4.5f);
        for (int f = 0; f < 20; ++f) rig.frame();
        const sdl::VideoState v = sdl::videoState(*rig.fe);
        EXPECT_EQ(v.byteBudget, 2 * 1280 * 720 * 4);
        return v.peakTextureBytes;
    };
    const std::int64_t kept = peakOverTwoScenes(false), letGo = peakOverTwoScenes(true);
    ASSERT_GT(kept, 0);
    EXPECT_GT(kept, 9 << 20);  // both scenes' pictures at once
    EXPECT_LT(letGo, kept - (1 << 20)) << "the first scene's pictures stayed beside the second's";
}

TEST(SdlFrontEndTest, EffectsOfObjectsFreedInTheFrameAreDropped) {
    // A button that plays a sound and loads a scene in the same frame: by the time the frame
    // is drawn its sources are gone. Nothing may touch them (ASan builds check this).
    Rig rig(320, 180);
    ASSERT_TRUE(rig.fe);
    rig.world().pressBack();
    rig.world().loadScene(0);
    rig.frame();
    EXPECT_EQ(rig.plays(), 0);  // the reloaded scene's speaker
    EXPECT_EQ(sdl::audioState(*rig.fe).playing, 0);
}

}  // namespace
