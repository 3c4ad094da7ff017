#include "platform/sdl/window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <string>

#include "platform/engine/assets.h"
#include "platform/engine/files.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/sdl/block_reuse.h"
#include "platform/sdl/sdl_front_end.h"
#include "platform/sdl/textures.h"

namespace sdl {

namespace {

/// The window's icon, and the side it is rasterised at (the system scales it from there).
constexpr const char* kIconSprite = "sprites/common/icon.svg";
constexpr int kIconSide = 128;

/// Whether SDL's video driver puts a window in front of someone. With no display SDL falls back
/// to its offscreen driver: an invisible game that runs for ever on software GL. That driver
/// (or the dummy one) is only right when SDL_VIDEODRIVER asked for it, as tests do.
bool showsAWindow() {
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver != "offscreen" && driver != "dummy") return true;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return asked && std::string(asked).find(driver) != std::string::npos;
}

void setHints(bool offscreen) {
    // One input path: the mouse becomes a finger, and fingers never turn into mouse events.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
    // The back key is the game's: it decides per scene what back does.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // SIGINT and SIGTERM are the program's: SDL would turn them into a quit event, which a
    // headless run never reads and a window takes for a close, so a stopped run looked complete.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (offscreen) {
        // Plain hints: SDL_VIDEODRIVER / SDL_AUDIODRIVER in the environment still win.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        // Draw into plain memory: no GL driver behind the window surface (it would only be
        // loaded to copy the picture nobody sees, and it keeps allocations to exit).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
}

}  // namespace

Window::Window(const SdlOptions& o, const engine::Assets& assets, WindowHost& host)
    : m_host(host), m_offscreen(o.offscreen) {
    setHints(m_offscreen);
#if defined(__GLIBC__)
    // Textures and pictures are large blocks made and freed all the time. glibc would raise
    // its mmap threshold after the first such free and keep later ones in a heap that only
    // shrinks from its top; blocks past 64 KiB mapped on their own go back to the system at once.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
#endif
    // The renderer's temporary pictures, freed as soon as they are drawn, come back as the
    // next ones rather than as fresh pages from the system (block_reuse.h).
    installBlockReuse();
    if (!open(o, assets)) return;
    IMG_Init(IMG_INIT_PNG);
    if (TTF_Init() != 0) engine::log::warning(std::string("FONT: [init] ") + TTF_GetError());
}

bool Window::open(const SdlOptions& o, const engine::Assets& assets) {
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        engine::log::error(std::string("VIDEO: [init] ") + SDL_GetError());
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (m_offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        if (!m_offscreen || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            engine::log::error(std::string("VIDEO: [display] cannot open: ") + SDL_GetError());
            return false;
        }
    }
    if (!m_offscreen && !showsAWindow()) {
        engine::log::error(std::string("VIDEO: [display] no display: SDL found only its \"") +
                           SDL_GetCurrentVideoDriver() + "\" driver; set DISPLAY or WAYLAND_DISPLAY, or run headless");
        return false;
    }
    SDL_SetEventFilter(&Window::filter, this);

    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (m_offscreen)
        flags |= SDL_WINDOW_HIDDEN;
    else
        flags |= SDL_WINDOW_RESIZABLE | (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
#ifdef __EMSCRIPTEN__
    // The page draws through WebGL: a window made for it from the start is not made a second
    // time by the renderer (SDL recreates a window that lacks the flag), which the start waited for.
    flags |= SDL_WINDOW_OPENGL;
#endif
    m_window = SDL_CreateWindow("Tidy Truck", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(o.width, 1),
                                std::max(o.height, 1), flags);
    if (!m_window) {
        engine::log::error(std::string("VIDEO: [window] cannot open: ") + SDL_GetError());
        return false;
    }
#ifndef __EMSCRIPTEN__
    // (A page has no title bar: the browser shows the page's own icon, and rasterising this
    // one would only delay the first frame.)
    if (!m_offscreen) setIcon(assets);
#else
    (void)assets;
#endif
    if (!m_offscreen)
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer) {
        engine::log::error(std::string("VIDEO: [renderer] cannot create: ") + SDL_GetError());
        return false;
    }
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    SDL_GetWindowSize(m_window, &m_windowW, &m_windowH);
    SDL_RendererInfo info{};
    m_software = SDL_GetRendererInfo(m_renderer, &info) == 0 && info.name && std::string(info.name) == "software";
    return true;
}

Window::~Window() {
    if (TTF_WasInit()) TTF_Quit();
    IMG_Quit();
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_SetEventFilter(nullptr, nullptr);
    SDL_Quit();
    releaseReusedBlocks();
}

void Window::setIcon(const engine::Assets& assets) {
    // The title bar and the task bar show the game's own icon, drawn from its art.
    std::string why;
    const auto bytes = assets.read(kIconSprite, engine::FileKind::Sprite, why);
    SDL_Surface* icon = bytes ? rasteriseSvg(*bytes, kIconSide, kIconSide) : nullptr;
    if (!icon) {
        engine::log::warning(std::string("VIDEO: [") + kIconSprite +
                             "] no window icon: " + (bytes ? std::string("cannot rasterise") : why));
        return;
    }
    SDL_SetWindowIcon(m_window, icon);
    SDL_FreeSurface(icon);
}

// --- events --------------------------------------------------------------------------------

int SDLCALL Window::filter(void* self, SDL_Event* e) {
    // Lifecycle events must be seen at once (iOS, Android): note them here, act on them in
    // pumpEvents on the game's thread, before SDL blocks for the pause.
    std::optional<Lifecycle> l;
    switch (e->type) {
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
        case SDL_APP_TERMINATING: l = Lifecycle::Background; break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND: l = Lifecycle::Foreground; break;
        case SDL_APP_LOWMEMORY: l = Lifecycle::LowMemory; break;
        default: return 1;
    }
    auto* window = static_cast<Window*>(self);
    std::lock_guard lock(window->m_lifecycleMutex);
    window->m_lifecycle.push_back(*l);
    return 0;
}

bool Window::pumpEvents(engine::World& world) {
    if (!m_window) return false;
    SDL_GetWindowSize(m_window, &m_windowW, &m_windowH);
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(world, e, quit);
    std::vector<Lifecycle> pending;
    {
        std::lock_guard lock(m_lifecycleMutex);
        pending.swap(m_lifecycle);
    }
    for (Lifecycle l : pending) {
        if (l == Lifecycle::Background) enterBackground(world);
        if (l == Lifecycle::Foreground) enterForeground();
        if (l == Lifecycle::LowMemory) m_host.texturesLost();
    }
    SDL_GetWindowSize(m_window, &m_windowW, &m_windowH);
    world.setScreenSize(m_windowW, m_windowH);
    return !quit;
}

void Window::handle(engine::World& world, const SDL_Event& e, bool& quit) {
    using K = engine::PointerEvent::Kind;
    switch (e.type) {
        case SDL_QUIT: quit = true; break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Each finger is a pointer of its own; the engine routes them. Away, nothing lands.
            if (m_background && e.type == SDL_FINGERDOWN) break;
            const K kind = e.type == SDL_FINGERDOWN ? K::Press : e.type == SDL_FINGERUP ? K::Release : K::Move;
            world.queuePointer({kind, {e.tfinger.x * m_windowW, e.tfinger.y * m_windowH}, e.tfinger.fingerId});
            break;
        }
        case SDL_KEYDOWN:
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_AC_BACK || e.key.keysym.sym == SDLK_ESCAPE))
                world.pressBack();
            break;
        case SDL_WINDOWEVENT:
            // The system may have lost what was on screen: draw it again at the next frame.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
                m_host.pictureLost();
            // A desktop has no app lifecycle: a minimised window is the background.
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !m_background) {
                m_minimised = true;
                enterBackground(world);
            } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                       m_minimised) {
                m_minimised = false;
                enterForeground();
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            m_host.pictureLost();
            m_host.texturesLost();
            break;
        default: break;
    }
}

void Window::resize(int width, int height) {
    if (!m_window) return;
    SDL_SetWindowSize(m_window, std::max(width, 1), std::max(height, 1));
    SDL_GetWindowSize(m_window, &m_windowW, &m_windowH);
    m_host.pictureLost();
}

void Window::enterBackground(engine::World& world) {
    if (m_background) return;
    m_background = true;
    // The finger-ups may never come: end every touch here, where it is.
    world.queueReleaseOfAllPointers();
    m_host.enteredBackground();
}

void Window::enterForeground() {
    if (!m_background) return;
    m_background = false;
    m_host.enteredForeground();
}

}  // namespace sdl
