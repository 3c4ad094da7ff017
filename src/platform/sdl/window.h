#pragma once

#include <SDL_events.h>

#include <mutex>
#include <vector>

#include "platform/engine/math.h"

struct SDL_Renderer;
struct SDL_Window;

namespace engine {
class Assets;
class World;
}  // namespace engine

namespace sdl {

struct SdlOptions;

/// What the window tells the front end it serves.
class WindowHost {
public:
    /// What was on screen may be gone: the next frame is drawn again, whole.
    virtual void pictureLost() = 0;
    /// The renderer lost its textures, or memory is low: every texture must go.
    virtual void texturesLost() = 0;
    /// The app went to the background (a minimised window on a desktop): sound pauses.
    virtual void enteredBackground() = 0;
    /// The app came back: the picture is drawn again, sound goes on.
    virtual void enteredForeground() = 0;

protected:
    ~WindowHost() = default;
};

/// SDL itself, the window (or the offscreen surface) and its renderer, the events of the
/// window and of input, and the app's lifecycle (background, foreground, low memory).
class Window {
public:
    /// Starts SDL and opens the window and its renderer; `ok()` tells whether it could (the
    /// reason is logged). One at a time: SDL is process-wide.
    Window(const SdlOptions& options, const engine::Assets& assets, WindowHost& host);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool ok() const { return m_renderer != nullptr; }
    SDL_Renderer* renderer() const { return m_renderer; }
    /// No display: nothing is presented, and the picture drawn stays until the next draw.
    bool offscreen() const { return m_offscreen; }
    /// The renderer is SDL's software one, whose picture stays between frames.
    bool software() const { return m_software; }
    /// In the background: nothing is drawn and input is ignored.
    bool background() const { return m_background; }
    /// Takes the pending events: input into the world, window and lifecycle events to the
    /// host. False once the window was asked to close.
    bool pumpEvents(engine::World& world);
    /// Asks for a window (or offscreen picture) of `width` x `height`; what it got is the
    /// world's screen size at the next pumpEvents.
    void resize(int width, int height);

private:
    enum class Lifecycle { Background, Foreground, LowMemory };

    bool open(const SdlOptions& options, const engine::Assets& assets);
    static int SDLCALL filter(void* self, SDL_Event* e);
    void handle(engine::World& world, const SDL_Event& e, bool& quit);
    void enterBackground(engine::World& world);
    void enterForeground();
    /// Puts the game's icon on the window; logs a warning when the icon cannot be drawn.
    void setIcon(const engine::Assets& assets);

    WindowHost& m_host;
    bool m_offscreen;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    bool m_software = false;

    std::mutex m_lifecycleMutex;  // the filter may run on the system's thread (Android)
    std::vector<Lifecycle> m_lifecycle;
    bool m_background = false;
    bool m_minimised = false;

    int m_windowW = 1, m_windowH = 1;
};

}  // namespace sdl
