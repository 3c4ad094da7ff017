// tidytruck in a browser: the same session and SDL front end as the desktop window, driven by
// the browser's display refresh instead of a loop of our own.
//
// The page (web/shell.js) mounts the settings folder from IndexedDB before main runs, tells
// the game when the page is hidden or shown and when the back gesture arrives, and reads the
// game's state through the exported functions below. Query parameters of the page address:
//   script=NAME  play assets/scripts/NAME.txt as the first input (the browser test plays the
//                playthrough this way); its screenshots go to /shots in memory
//   scene=N      start at this build index
//   seed=N       the seed of the random numbers
//   prefs=memory keep the settings for this visit only
// A wrong value (as the desktop's flags are checked) is shown on the page and nothing starts.
//   lang=CODE    the language shown (de, pt-BR ...); otherwise the browser's languages
//                (navigator.languages), or English when a script plays

#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/front_end_factory.h"
#include "app/script.h"
#include "app/session.h"
#include "platform/engine/assets.h"
#include "platform/engine/errors.h"
#include "platform/engine/files.h"
#include "platform/engine/front_end.h"
#include "platform/engine/log.h"
#include "platform/engine/text.h"
#include "platform/engine/texts.h"
#include "platform/engine/time.h"
#include "platform/engine/world.h"
#include "platform/sdl/browser_raster.h"
#include "web_loop.h"

namespace {

constexpr const char* kAssets = "/assets";
constexpr const char* kData = "/data";  // the folder the page keeps in IndexedDB
constexpr const char* kShots = "/shots";

// The value of a query parameter of the page's address, or 0 when it has none.
// (JavaScript inside: not for the C++ formatter)
// clang-format off
EM_JS(char*, tt_query_parameter, (const char* name), {
    const value = new URLSearchParams(self.location.search).get(UTF8ToString(name));
    if (value === null) return 0;
    const bytes = lengthBytesUTF8(value) + 1;
    const text = _malloc(bytes);
    stringToUTF8(value, text, bytes);
    return text;
});

// The page shows why the game does not start (web/shell.js), in place of its title.
EM_JS(void, tt_refuse_start, (const char* message), {
    if (Module.ttRefuseStart) Module.ttRefuseStart(UTF8ToString(message));
});

// The browser's preferred languages, most wanted first, one a line.
EM_JS(char*, tt_browser_languages, (), {
    const list = self.navigator.languages && self.navigator.languages.length ? self.navigator.languages
                                                                             : [self.navigator.language || ""];
    const value = list.join("\n");
    const bytes = lengthBytesUTF8(value) + 1;
    const text = _malloc(bytes);
    stringToUTF8(value, text, bytes);
    return text;
});

// The page says which language it shows (screen readers, the browser's translate offer).
EM_JS(void, tt_set_page_language, (const char* code), {
    self.document.documentElement.lang = UTF8ToString(code);
});
// clang-format on

/// The value of the query parameter `name`, or nothing when the address has none.
std::optional<std::string> queryParameter(const char* name) {
    char* text = tt_query_parameter(name);
    if (!text) return std::nullopt;
    std::string value(text);
    std::free(text);
    return value;
}

// A script is named, not given as a path: letters, digits and dashes only.
bool plainName(const std::string& s) {
    return !s.empty() && s.size() <= 64 &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

/// Nothing starts: the reason goes to the console and onto the page.
int refuse(const std::string& why) {
    const std::string text = engine::printable(why);
    std::fprintf(stderr, "tidytruck: %s\n", text.c_str());
    tt_refuse_start(text.c_str());
    return 1;
}

/// The address's values, checked as the desktop's flags are: a wrong one is named with what
/// is wrong with it, and nothing starts.
struct QueryValues {
    bool memoryPrefs = false;
    std::uint64_t seed = 0;
    bool seeded = false;
    int scene = 0;
    std::string script;  ///< a plain name, or "" for none
};

std::string readQueryValues(QueryValues& q) {
    if (const auto prefs = queryParameter("prefs")) {
        if (*prefs != "memory") return "prefs: expected \"memory\", got " + engine::quoted(*prefs);
        q.memoryPrefs = true;
    }
    if (const auto seed = queryParameter("seed")) {
        const std::string why = app::wholeNumberProblem(*seed, 0, std::numeric_limits<std::uint64_t>::max(), q.seed);
        if (!why.empty()) return "seed: " + why;
        q.seeded = true;
    }
    if (const auto scene = queryParameter("scene")) {
        std::uint64_t n = 0;
        const std::string why = app::wholeNumberProblem(*scene, 0, 1000, n);
        if (!why.empty()) return "scene: " + why;
        q.scene = static_cast<int>(n);
    }
    if (const auto script = queryParameter("script")) {
        if (!plainName(*script))
            return "script: expected a plain name (letters, digits, - and _), got " + engine::quoted(*script);
        q.script = *script;
    }
    return "";
}

std::unique_ptr<web::WebLoop> g_loop;

}  // namespace

extern "C" {

/// The back gesture (browser history going back): what the game's back key does in this
/// scene. Returns 1 when the game asked to quit, so the page leaves instead.
EMSCRIPTEN_KEEPALIVE int tt_web_back() { return g_loop && g_loop->back() ? 1 : 0; }

/// The page's first touch (and each after it): the audio device opens.
EMSCRIPTEN_KEEPALIVE void tt_web_touched() {
    if (g_loop) g_loop->touched();
}

/// The state dump as JSON, as the desktop runner writes it.
EMSCRIPTEN_KEEPALIVE const char* tt_web_dump() {
    static std::string text;
    text = g_loop ? g_loop->dump() : std::string("{}");
    return text.c_str();
}

/// What the front end is doing, as JSON: scene, frame, paused, audio.
EMSCRIPTEN_KEEPALIVE const char* tt_web_status() {
    static std::string text;
    text = g_loop ? g_loop->status() : std::string("{}");
    return text.c_str();
}

/// Where the object named `name` takes a touch, in the page's CSS pixels, as JSON {"x","y"};
/// "null" when there is no such active object.
EMSCRIPTEN_KEEPALIVE const char* tt_web_point(const char* name) {
    static std::string text;
    text = g_loop ? g_loop->point(name) : std::string("null");
    return text.c_str();
}

/// Where the object named `name` takes a touch and the visible safe area, in CSS pixels, as
/// JSON {"x0","y0","x1","y1","safe","view"}; "null" when there is no such active object.
EMSCRIPTEN_KEEPALIVE const char* tt_web_box(const char* name) {
    static std::string text;
    text = g_loop ? g_loop->box(name) : std::string("null");
    return text.c_str();
}

/// For the browser test: the sprite at `path` (under the assets) `width` pixels wide, filled by
/// the page's canvas against SDL_image's loader, pixels apart by more than `tolerance` in a
/// channel (sdl::compareWithLoader); "null" if unreadable.
EMSCRIPTEN_KEEPALIVE const char* tt_web_compare_rasterisers(const char* path, int width, int tolerance) {
    static std::string text;
    std::string why;
    const std::optional<std::string> svg =
        engine::readRegularFile(std::string(kAssets) + "/" + path, engine::FileKind::Sprite, why);
    text = svg ? sdl::compareWithLoader(*svg, width, tolerance) : std::string("null");
    return text.c_str();
}

/// The page is about to go away (reload, closed tab): make the settings lasting now.
EMSCRIPTEN_KEEPALIVE void tt_web_flush() {
    if (g_loop) g_loop->flush();
}
}

int main() {
    web::markStart("main");
    engine::Log::instance().setEcho(false);
    QueryValues q;
    if (const std::string why = readQueryValues(q); !why.empty()) return refuse("in the address, " + why);
    app::SessionOptions so;
    so.assetRoot = kAssets;
    if (q.memoryPrefs) {
        so.prefsFile = ":memory:";
    } else {
        mkdir(kData, 0755);
        so.prefsFile = std::string(kData) + "/prefs.json";
    }
    if (q.seeded) so.seed = q.seed;
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    so.width = std::max(64, static_cast<int>(cssW));
    so.height = std::max(64, static_cast<int>(cssH));

    std::vector<app::Command> script;
    if (!q.script.empty()) {
        const std::string path = std::string(kAssets) + "/scripts/" + q.script + ".txt";
        std::string why;
        const auto text = engine::readRegularFile(path, engine::FileKind::Script, why);
        if (!text) return refuse("in the address, cannot read the script " + q.script + " (" + why + ")");
        try {
            script = app::parseScript(*text, path);
        } catch (const engine::LoadError& e) {
            return refuse(e.what());
        }
        mkdir(kShots, 0755);
    }

    // A person plays: test advertisements wait for their close control. A script taps
    // through them as the headless runner's scripts do.
    so.windowed = script.empty();

    // Which language: the address's, else the browser's; a scripted run (the browser test)
    // shows English unless asked, as the desktop's headless runs do.
    {
        const engine::DirectoryAssets assets(kAssets);
        std::vector<std::string> languages{"en"};
        try {
            languages = engine::Texts::shipped(assets);
            so.shippedLanguages = languages;  // read once: the session's texts take the same list
        } catch (const engine::LoadError& e) {
            std::fprintf(stderr, "tidytruck: %s\n", e.what());
        }
        std::vector<std::string> preferred;
        if (const auto asked = queryParameter("lang")) {
            // As the desktop's --lang: a code that matches no shipped language starts nothing.
            if (engine::Texts::match(*asked, languages).empty())
                return refuse("in the address, lang: no shipped language matches " + engine::quoted(*asked));
            preferred.push_back(*asked);
        } else if (script.empty()) {
            char* list = tt_browser_languages();
            const std::string text = list ? list : "";
            std::free(list);
            for (std::size_t start = 0; start <= text.size();) {
                const std::size_t end = std::min(text.find('\n', start), text.size());
                if (end > start) preferred.push_back(text.substr(start, end - start));
                start = end + 1;
            }
        }
        so.language = engine::Texts::choose(preferred, languages);
        tt_set_page_language(so.language.c_str());
    }

    try {
        g_loop = std::make_unique<web::WebLoop>(so, q.scene, std::move(script), kShots);
    } catch (const engine::LoadError& e) {
        return refuse(e.what());
    }
    // The scene loads in the loop's first task: if it cannot, the loop is let go in a task of
    // its own (not inside its own call), and only then is the reason on the page.
    g_loop->onRefused = [](const std::string& why) {
        static std::string reason;
        reason = why;
        emscripten_async_call(
            [](void*) {
                g_loop.reset();
                refuse(reason);
            },
            nullptr, 0);
    };
    g_loop->start();  // returns to the browser; frames come from its display refresh
    return 0;
}
