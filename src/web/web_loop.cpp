#include "web_loop.h"

#include <SDL.h>
#include <dirent.h>
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/front_end_factory.h"
#include "platform/engine/errors.h"
#include "platform/engine/front_end.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/time.h"
#include "platform/engine/world.h"
#include "platform/sdl/sdl_front_end.h"
#include "platform/services/config.h"
#include "platform/services/services.h"

namespace web {

namespace {

/// A long stall (a slow first frame, a debugger) does not fast-forward the game.
constexpr double kMaxCatchUpSeconds = 0.25;
/// Rasterising each task of the start may do before it hands the page back: the first frame's
/// pictures come in slices of about this much, under the loading picture.
constexpr double kStartSliceMs = 12;
/// Rasterising a frame of a person's play may do before a picture it holds at another size
/// (a new pixel density) is drawn scaled for now and made at its own size in a later frame.
constexpr double kFrameSliceMs = 8;

// The page's side of the game; each is a no-op on a page that does not define it.
// (JavaScript inside: not for the C++ formatter)
// clang-format off
EM_JS(void, tt_page_persist, (), {
    if (Module.ttPersist) Module.ttPersist();
});
EM_JS(void, tt_page_status, (int scene, double frame, int scriptDone), {
    Module.ttScene = scene;
    Module.ttFrame = frame;
    Module.ttScriptDone = !!scriptDone;
});
// A performance mark of the start: "tt:" and the step (markStart).
EM_JS(void, tt_page_mark, (const char* step), {
    if (self.performance && performance.mark) performance.mark('tt:' + UTF8ToString(step));
});
// Whether the page was touched before the game could hear of it (web/shell.js).
EM_JS(int, tt_page_touched, (), {
    return Module.ttTouched ? 1 : 0;
});
EM_JS(void, tt_page_first_frame, (), {
    Module.ttFirstFrameMs = performance.now();
    if (Module.ttOnFirstFrame) Module.ttOnFirstFrame();
});
EM_JS(void, tt_page_leave, (), {
    if (Module.ttLeave) Module.ttLeave();
});
EM_JS(double, tt_page_device_density, (), {
    return (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1;
});
// SDL reads the density (web/library_page.js) when it opens the window and on each resize of
// the page: a resize event has it size the canvas again at once.
EM_JS(void, tt_page_set_density, (double density, int resize), {
    Module.ttDensity = density;
    if (resize) window.dispatchEvent(new Event('resize'));
});
// clang-format on

/// The names, inodes, sizes and times of the files in `dir`: a new value means a file was
/// written, replaced or removed.
std::string folderStamp(const std::string& dir) {
    std::string stamp;
    DIR* d = opendir(dir.c_str());
    if (!d) return stamp;
    while (dirent* e = readdir(d)) {
        struct stat st {};
        const std::string path = dir + "/" + e->d_name;
        if (e->d_name[0] == '.' || stat(path.c_str(), &st) != 0) continue;
        char line[320];
        std::snprintf(line, sizeof line, "%s:%llu:%lld:%lld.%ld;", e->d_name,
                      static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
                      static_cast<long long>(st.st_mtim.tv_sec), static_cast<long>(st.st_mtim.tv_nsec));
        stamp += line;
    }
    closedir(d);
    return stamp;
}

}  // namespace

void markStart(const char* step) { tt_page_mark(step); }

WebLoop::WebLoop(const app::SessionOptions& options, int scene, std::vector<app::Command> script, std::string shotDir)
    : m_player(std::move(script), std::move(shotDir)) {
    m_scripted = !m_player.done();
    if (options.prefsFile != ":memory:") m_dataDir = std::filesystem::path(options.prefsFile).parent_path().string();
    m_session = std::make_unique<app::Session>(options);
    m_scene = scene;
    markStart("session");
    m_density.emplace(tt_page_device_density(), services::current().config->maxPixelDensity);
    m_adaptDensity = !m_scripted;
    applyDensity(false);
    m_frontEndOptions = {options.width, options.height, false, false, options.assetRoot, true};
}

bool WebLoop::openFrontEnd() {
    m_frontEnd = app::makeFrontEnd(m_frontEndOptions, m_session->assets());
    if (!m_frontEnd) return false;
    m_frontEnd->onBackground = [this] { flush(); };
    // A person's frames spread a new density's rasterising; a script's pictures are the desktop's.
    if (!m_scripted) sdl::setRasterSlice(*m_frontEnd, kFrameSliceMs);
    m_session->openLinksInTheSystem();
    m_session->setFrontEnd(m_frontEnd.get());
    m_dataStamp = folderStamp(m_dataDir);
    emscripten_set_visibilitychange_callback(this, false, &WebLoop::onVisibility);
    return true;
}

WebLoop::~WebLoop() { emscripten_set_visibilitychange_callback(nullptr, false, nullptr); }

void WebLoop::start() {
    // 0 frames a second: the browser's display refresh (requestAnimationFrame) sets the pace,
    // once the start's steps are done; they follow each other as soon as the page has had its
    // turn (emscripten's setImmediate, a posted message), not a display frame apart.
    emscripten_set_main_loop_arg(&WebLoop::frameThunk, this, 0, false);
    emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    // The loop's first call was asked of the display's refresh (half a frame away on average):
    // resuming the loop asks again with posted messages, and the first request is dropped.
    emscripten_pause_main_loop();
    emscripten_resume_main_loop();
}

void WebLoop::startStep() {
    // The start is cut in tasks of the browser's, so that none holds the page for long: the
    // session was made in main; then the scene is loaded, the canvas and its renderer opened,
    // the first frame's pictures made a slice at a time, all under the loading picture; the
    // first game frame is drawn in the task after. The audio device waits for a touch.
    if (m_stage == Stage::Scene) {
        if (!loadScene()) return;
        markStart("scene");
        m_stage = Stage::Canvas;
    } else if (m_stage == Stage::Canvas) {
        if (!openFrontEnd()) {
            std::fprintf(stderr, "tidytruck: cannot open the canvas\n");
            emscripten_cancel_main_loop();
            return;
        }
        markStart("canvas");
        if (m_touched || tt_page_touched()) sdl::openAudio(*m_frontEnd, m_session->world());
        m_stage = Stage::Pictures;
        // SDL's renderer, opened with vsync, put the loop on the display's refresh: the
        // pictures' slices would each wait for a display frame. They follow each other at once.
        emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    } else if (m_frontEnd->paused()) {
        // A hidden page waits for the display frames that come back with it.
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    } else if (sdl::prepareFrame(*m_frontEnd, m_session->world(), kStartSliceMs)) {
        markStart("pictures");
        m_stage = Stage::Running;
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    }
}

bool WebLoop::loadScene() {
    try {
        m_session->start(m_scene);
        return true;
    } catch (const engine::LoadError& e) {
        // As a wrong value of the address: nothing goes on, and the page says why.
        emscripten_cancel_main_loop();
        if (onRefused) onRefused(e.what());
        return false;
    }
}

void WebLoop::touched() {
    m_touched = true;
    if (m_frontEnd) sdl::openAudio(*m_frontEnd, m_session->world());
}

void WebLoop::frame() {
    if (m_stage != Stage::Running) {
        startStep();
        return;
    }
    engine::World& world = m_session->world();
    m_frontEnd->pumpEvents(world);
    const double now = emscripten_get_now() / 1000.0;
    if (m_frontEnd->paused() || m_lastSeconds < 0) {
        m_lastSeconds = now;
        if (m_frontEnd->paused()) {
            m_density->interrupted();
            return;
        }
    }
    m_pending += std::min(now - m_lastSeconds, kMaxCatchUpSeconds);
    m_lastSeconds = now;
    while (m_pending >= engine::kFrameSeconds) {
        m_pending -= engine::kFrameSeconds;
        if (m_scripted) m_player.beforeFrame(*m_session);
        m_session->step();
        if (world.quitRequested()) {
            // The page cannot close itself: it leaves through the history, as back would.
            world.clearQuit();
            flush();
            tt_page_leave();
        }
    }
    m_session->present();
    ++m_presents;
    if (m_adaptDensity && m_density->presented(now * 1000)) applyDensity(true);
    if (!m_firstFramePresented) {
        m_firstFramePresented = true;
        markStart("first-frame");
        tt_page_first_frame();
    }
    tt_page_status(world.sceneIndex(), static_cast<double>(world.frame()), m_scripted && m_player.done());
    persistIfChanged();
}

void WebLoop::applyDensity(bool resize) {
    tt_page_set_density(m_density->value(), resize ? 1 : 0);
    if (resize) {
        char line[96];
        std::snprintf(line, sizeof line, "WEB: [density] %.1f canvas pixels a CSS pixel", m_density->value());
        engine::log::info(line);
    }
}

bool WebLoop::back() {
    engine::World& world = m_session->world();
    world.pressBack();
    if (!world.quitRequested()) return false;
    world.clearQuit();
    flush();
    return true;
}

std::string WebLoop::status() const {
    const engine::World& world = m_session->world();
    const sdl::AudioState audio = m_frontEnd ? sdl::audioState(*m_frontEnd) : sdl::AudioState{};
    char text[320];
    std::snprintf(text, sizeof text,
                  "{\"scene\": %d, \"frame\": %lld, \"paused\": %s, \"upright\": %s, \"scriptDone\": %s, "
                  "\"presents\": %llu, \"density\": %.2f, \"audio\": {\"open\": %s, \"paused\": %s, \"playing\": %d}}",
                  world.sceneIndex(), static_cast<long long>(world.frame()),
                  m_frontEnd && m_frontEnd->paused() ? "true" : "false", world.upright() ? "true" : "false",
                  m_scripted && m_player.done() ? "true" : "false", static_cast<unsigned long long>(m_presents),
                  m_density->value(), audio.open ? "true" : "false", audio.paused ? "true" : "false", audio.playing);
    return text;
}

std::string WebLoop::point(const std::string& name) const {
    engine::GameObject* o = m_session->world().tryFindObject(name);
    if (!o || o->destroyed() || !o->activeInHierarchy()) return "null";
    const engine::Vector2 p = m_session->worldToScreen(m_session->colliderCentre(*o));
    char text[96];
    std::snprintf(text, sizeof text, "{\"x\": %.2f, \"y\": %.2f}", p.x, p.y);
    return text;
}

std::string WebLoop::box(const std::string& name) const {
    engine::GameObject* o = m_session->world().tryFindObject(name);
    if (!o || o->destroyed() || !o->activeInHierarchy()) return "null";
    const auto b = m_session->touchBox(*o);
    const auto safe = m_session->visibleSafeArea();
    if (!b || !safe) return "null";
    const engine::Vector2 view = m_session->world().screenSize();
    char text[256];
    std::snprintf(text, sizeof text,
                  "{\"x0\": %.2f, \"y0\": %.2f, \"x1\": %.2f, \"y1\": %.2f, \"safe\": [%.2f, %.2f, %.2f, %.2f], "
                  "\"view\": [%.0f, %.0f]}",
                  b->x0, b->y0, b->x1, b->y1, safe->x0, safe->y0, safe->x1, safe->y1, view.x, view.y);
    return text;
}

void WebLoop::flush() {
    m_session->flush();
    persistIfChanged();
}

void WebLoop::persistIfChanged() {
    if (m_dataDir.empty()) return;
    std::string stamp = folderStamp(m_dataDir);
    if (stamp == m_dataStamp) return;
    m_dataStamp = std::move(stamp);
    tt_page_persist();
}

EM_BOOL WebLoop::onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    static_cast<WebLoop*>(self)->setHidden(e->hidden);
    return EM_FALSE;
}

void WebLoop::setHidden(bool hidden) {
    // The front end's own lifecycle path, as on a phone: a hidden page ends the drag, pauses
    // the audio and flushes the store at once, since no frame runs while it is hidden.
    SDL_Event e{};
    e.type = hidden ? SDL_APP_DIDENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&e);
    if (m_frontEnd) m_frontEnd->pumpEvents(m_session->world());
}

}  // namespace web
