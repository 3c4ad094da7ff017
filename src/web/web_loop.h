#pragma once

#include <emscripten/html5.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/front_end_factory.h"
#include "app/pixel_density.h"
#include "app/script.h"
#include "app/session.h"

namespace engine {
class FrontEnd;
}

namespace web {

/// The game in the page: a session, the SDL front end on the page's canvas and an optional
/// script, stepped from the browser's display refresh (emscripten's main-loop callback) in
/// the same fixed 1/60 s steps as the desktop window. A hidden page is the app in the
/// background; settings written by the game are handed to the page to keep in IndexedDB.
class WebLoop {
public:
    /// Throws engine::LoadError when the assets cannot be used.
    WebLoop(const app::SessionOptions& options, int scene, std::vector<app::Command> script, std::string shotDir);
    ~WebLoop();
    WebLoop(const WebLoop&) = delete;
    WebLoop& operator=(const WebLoop&) = delete;

    /// The start's scene cannot be loaded (its reason): the loop has stopped, and whoever made
    /// it lets it go and says why.
    std::function<void(const std::string&)> onRefused;
    /// Hands the loop to the browser and returns; the scene, the canvas, the audio and the
    /// first frame's pictures come in the tasks after (see Stage).
    void start();
    /// The page was touched (a finger, a click, a key): the audio device opens, since the
    /// browser lets sound start only after one.
    void touched();
    /// The game's back key; true when the game asked to quit (the menu's back).
    bool back();
    std::string dump() const { return m_session->dump(); }
    /// {"scene", "frame", "paused", "upright", "scriptDone", "presents", "density", "audio":
    /// {"open", "paused", "playing"}} as JSON; "upright" while the view is taller than wide and
    /// the game held.
    std::string status() const;
    /// The screen point (CSS pixels) where a touch reaches the active object `name`, as
    /// {"x", "y"}; "null" when there is none.
    std::string point(const std::string& name) const;
    /// Where the active object `name` takes a touch (its collider at its effective size) and
    /// the visible safe area, in CSS pixels, as {"x0", "y0", "x1", "y1", "safe": [x0, y0, x1,
    /// y1], "view": [width, height]}; "null" when there is no such object or collider.
    std::string box(const std::string& name) const;
    /// Makes the settings lasting: the store's file and the page's copy in IndexedDB.
    void flush();

private:
    static void frameThunk(void* self) { static_cast<WebLoop*>(self)->frame(); }
    static EM_BOOL onVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);
    void frame();
    /// One step of the start (see Stage), each in a task of its own.
    void startStep();
    /// Loads the start's scene; false (on the page, as a wrong address) when it cannot be.
    bool loadScene();
    /// The canvas, its renderer and the audio; false (logged) when they cannot be opened.
    bool openFrontEnd();
    void setHidden(bool hidden);
    /// Tells the page to copy the settings folder to IndexedDB when a file in it changed.
    void persistIfChanged();
    /// Draws at m_density's value from the next frame on (SDL sizes the canvas again).
    void applyDensity(bool resize);

    /// The start's steps, in order; Running once the first frame's pictures are all made.
    enum class Stage { Scene, Canvas, Pictures, Running };
    Stage m_stage = Stage::Scene;
    int m_scene = 0;         ///< the scene the start loads
    bool m_touched = false;  ///< the page had a touch: audio is allowed
    std::unique_ptr<app::Session> m_session;
    std::unique_ptr<engine::FrontEnd> m_frontEnd;  ///< null until the first display frame
    app::FrontEndOptions m_frontEndOptions;
    app::ScriptPlayer m_player;
    bool m_scripted;
    std::string m_dataDir;      ///< "" when the settings are kept in memory only
    std::string m_dataStamp;    ///< what the folder's files looked like when last handed over
    double m_lastSeconds = -1;  ///< when the last frame ran, in the page's clock
    double m_pending = 0;       ///< simulated time not yet stepped, seconds
    bool m_firstFramePresented = false;
    /// Canvas pixels per CSS pixel: capped by the configuration and, unless a script plays
    /// (its pictures keep one size), lowered while frames come late.
    std::optional<app::PixelDensity> m_density;
    bool m_adaptDensity = true;
    std::uint64_t m_presents = 0;  ///< frames presented (the page's own frame rate)
};

/// A performance mark of the start ("tt:" and `step`), for DevTools and web/test/start-bench.js.
void markStart(const char* step);

}  // namespace web
