/*
 * Checks which SVG texts are refused before rasterising, and with what reason. One table of cases
 * feeds two of the tests: the first hands each text straight to svgProblem, the last writes the
 * texts to a scratch folder and asks a TextureCache on a software renderer for those that must be
 * refused. Between them, the shipped assets are held to the same limits, so that a limit set too
 * tight shows up as a refused sprite.
 */
#include "platform/picture/svg_limits.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/assets.h"
#include "platform/engine/log.h"
#include "platform/sdl/sdl_front_end.h"
#include "platform/sdl/textures.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

// A given `root` replaces the default attributes entirely, so a case that passes only a width and
// height has no viewBox.
std::string svg(const std::string& body, const std::string& root = R"(width="64" height="64" viewBox="0 0 64 64")") {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" )" + root + ">" + body + "</svg>";
}

std::string repeated(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

/// The pictures that took for ever or leaked, and their neighbours that must still be drawn.
struct Case {
    const char* what;
    std::string svg;
    const char* why;  // part of the reason; "" = drawn
};

// A case's place in this list becomes its file name in the cache test, so the order is free but
// both loops there must walk the same list.
std::vector<Case> cases() {
    std::string longPath = R"(<path fill="none" stroke="#000" d="M0 0)";
    // The comma keeps both appends in the loop body. Each segment adds two numbers, so 450,000 of
    // them and the opening M0 0 give the 900,002 that the reason must quote.
    for (int i = 0; i < 450'000; ++i) longPath += i % 2 ? " L64 " : " L0 ", longPath += std::to_string(i % 64);
    longPath += R"("/>)";
    // The expected counts follow from the texts. A circle of radius 30 is about 188.5 round, and a
    // dash with its gap is 0.000002, hence 9.42e+07 dashes. The 100,000 arcs with their group and
    // the root make 100,002 elements, while 998 rectangles and the root make 999, just within the
    // 1000.
    return {
        // Was still rasterising after 447 s.
        {"a dash a millionth of a unit long",
         svg(R"(<circle cx="32" cy="32" r="30" fill="none" stroke="#000" stroke-dasharray="0.000001 0.000001"/>)"),
         "about 9.42e+07 dashes, more than the 100000"},
        {"the same dash from a style sheet",
         svg(R"(<style>.d { stroke: #000; stroke-dasharray: 0.0001; }</style><circle class="d" cx="32" cy="32" r="30"/>)"),
         "dashes, more than the 100000"},
        {"the same dash in a style attribute",
         svg(R"(<line x1="0" y1="0" x2="64" y2="64" style="stroke:#000;stroke-dasharray:0.00005 0.00005"/>)"),
         "dashes, more than the 100000"},
        {"500 arcs dashed finely",
         svg(repeated(R"(<path d="M0 0 A10 10 0 0 1 20 0" stroke="#000" stroke-dasharray="0.1 0.1"/>)", 500)),
         "dashes, more than the 100000"},
        // Ran 510 s at 455 MB.
        {"100,000 dashed arcs",
         svg(R"(<g stroke="#000" stroke-dasharray=".01">)" + repeated(R"(<path d="M0 0a9 9 0 0 1 9 0"/>)", 100'000) +
             "</g>"),
         "100002 elements, more than the 1000"},
        // Did not finish in 120 s.
        {"one path of 450,000 segments", svg(longPath), "900002 numbers in its outlines, more than the 50000"},
        {"a polygon of 30,000 points", svg("<polygon points=\"" + repeated("1,2 3,4 ", 15'000) + "\"/>"),
         "60000 numbers in its outlines"},
        // SDL_image leaked for these.
        {"a width that is not a number", svg("<rect width=\"1\" height=\"1\"/>", R"(width="nan" height="64")"),
         "its root's width \"nan\" is not a positive size"},
        {"a negative height", svg("<rect width=\"1\" height=\"1\"/>", R"(width="64" height="-64")"),
         "its root's height \"-64\" is not a positive size"},
        {"a width of 0", svg("", R"(width="0" height="64")"), "its root's width \"0\""},
        {"an infinite width", svg("", R"(width="1e999" height="64")"), "its root's width \"1e999\""},
        {"a viewBox of negative width", svg("", R"(width="64" height="64" viewBox="0 0 -64 64")"),
         "its root's viewBox \"0 0 -64 64\""},
        {"a viewBox with NaN", svg("", R"(width="64" height="64" viewBox="0 0 NaN 64")"), "its root's viewBox"},
        // Drawn as before.
        {"the badge's dashes",
         svg(R"(<circle cx="32" cy="32" r="28" fill="none" stroke="#fff" stroke-dasharray="4 14"/>)"), ""},
        {"no size on the root, a viewBox only", svg(R"(<rect width="10" height="10"/>)", R"(viewBox="-5 -5 10 10")"),
         ""},
        {"sizes in other units", svg(R"(<rect width="10" height="10"/>)", R"(width="10mm" height="100%")"), ""},
        {"a dash pattern of zero (no dashes drawn)",
         svg(R"(<line x1="0" y1="0" x2="64" y2="0" stroke="#000" stroke-dasharray="0 0"/>)"), ""},
        {"a thousand shapes", svg(repeated(R"(<rect x="1" y="1" width="2" height="2"/>)", 998)), ""},
    };
}

}  // namespace

TEST(SvgLimits, APictureTooCostlyToRasteriseOrWithARootOfNoSizeIsRefusedWithTheReason) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const std::string why = picture::svgProblem(c.svg);
        // An accepted picture needs its own exact check: searching for an empty text succeeds in
        // any string, so the branch below would pass whatever the reason was.
        if (*c.why == '\0')
            EXPECT_EQ(why, "");
        else
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

TEST(SvgLimits, EveryShippedSpriteIsWithinTheLimits) {
    int checked = 0;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(TT_SOURCE_DIR) / "assets")) {
        if (e.path().extension() != ".svg") continue;
        ++checked;
        EXPECT_EQ(picture::svgProblem(readFile(e.path())), "") << e.path();
    }
    // Without this, a wrong folder or a changed extension would leave the loop with nothing to
    // check and the test would pass.
    EXPECT_GT(checked, 50);
}

// Through the texture cache: a refused sprite draws nothing, costs no rasterisation, leaks
// nothing inside SDL_image and is told once.
TEST(SvgLimits, ARefusedSpriteDrawsNothingAndIsReportedOnce) {
    const ScratchFolder scratch("tt-svg-limits");
    fs::create_directories(scratch.path() / "sprites");
    const std::vector<Case> all = cases();
    // The accepted cases are written too, so that file number and case index stay equal.
    for (std::size_t i = 0; i < all.size(); ++i)
        std::ofstream(scratch.path() / "sprites" / (std::to_string(i) + ".svg")) << all[i].svg;
    // No subsystem is needed: the software renderer draws into a plain surface, without a window.
    SDL_Init(0);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        // The inner block ends the cache's life before the renderer it was built on is destroyed.
        const auto assets = sdl::makeSdlAssets(scratch.path().string());
        sdl::TextureCache cache(renderer, *assets);
        engine::Log::instance().clear();
        engine::Log::instance().setEcho(false);
        for (std::size_t i = 0; i < all.size(); ++i) {
            // An accepted picture would be rasterised and spoil the count of zero expected after
            // the loop.
            if (*all[i].why == '\0') continue;
            SCOPED_TRACE(all[i].what);
            const std::string path = "sprites/" + std::to_string(i) + ".svg";
            const std::size_t logged = engine::Log::instance().entries().size();
            // SDL counts the allocations not yet freed, so an equal number after both requests
            // means that nothing of SDL's was left behind.
            const int allocations = SDL_GetNumAllocations();
            EXPECT_FALSE(cache.svg(path, 256, 256));
            // The second request differs in size, yet the log may grow by one entry only: the
            // report is once per sprite, not once per size.
            EXPECT_FALSE(cache.svg(path, 128, 128));
            EXPECT_EQ(SDL_GetNumAllocations(), allocations);
            const auto& log = engine::Log::instance().entries();
            ASSERT_EQ(log.size(), logged + 1);
            EXPECT_NE(log.back().text.find("[" + path + "] not drawn: "), std::string::npos) << log.back().text;
        }
        EXPECT_EQ(cache.rasterised(), 0u);
        engine::Log::instance().setEcho(true);
    }
    // The renderer goes before the surface it draws into.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    SDL_Quit();
}
