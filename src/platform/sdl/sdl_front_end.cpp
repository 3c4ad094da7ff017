#include "platform/sdl/sdl_front_end.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numbers>
#include <optional>
#include <random>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/components.h"
#include "platform/engine/files.h"
#include "platform/engine/front_end.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/time.h"
#include "platform/engine/world.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/particles.h"
#include "platform/sdl/picture_writer.h"
#include "platform/sdl/render_commands.h"
#include "platform/sdl/textures.h"
#include "platform/sdl/view.h"
#include "platform/toolkit/toolkit.h"

namespace sdl {

namespace {

using engine::Vector2;

/// Cap height of the game's fonts as a share of the point size: a text mesh's `fontSize`
/// is its cap height in world units.
constexpr float kCapHeight = 0.7f;
/// Bursts catch up at most this many frames at once (after a stall).
constexpr std::int64_t kMaxCatchUp = 30;
/// Game frames (not draws: a fast display draws each frame several times) at one size before
/// a sprite counts as holding still. The slow end of a scale-in would otherwise be
/// rasterised at every pixel size it passes through.
constexpr std::int64_t kSteadyFrames = 6;
/// A sprite drawn larger than this many pixels on a side is not drawn (a mistaken scale):
/// even cut into tiles its geometry is past what the rasteriser's floats can place.
constexpr float kMaxDrawnSide = 1 << 20;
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

/// Not turned (mirroring aside): drawn as an axis-aligned rectangle.
bool upright(const Placement& p) { return std::abs(std::remainder(p.angle, 360.0f)) < 0.01f; }

Uint8 to8(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

/// A copy of all of `t`, tinted `c` (the texture's colour and alpha mod).
RenderCommand copyOf(SDL_Texture* t, const engine::Color& c) {
    RenderCommand cmd;
    cmd.texture = t;
    cmd.textureSerial = TextureCache::serial(t);
    cmd.colour = {to8(c.r), to8(c.g), to8(c.b), to8(c.a)};
    return cmd;
}

enum class Lifecycle { Background, Foreground, LowMemory };

class SdlFrontEnd final : public engine::FrontEnd {
public:
    SdlFrontEnd(const SdlOptions& options, const engine::Assets& assets);
    ~SdlFrontEnd() override;
    bool ok() const { return m_renderer != nullptr; }

    bool pumpEvents(engine::World& world) override;
    void present(engine::World& world, const std::vector<engine::EffectEvent>& effects) override;
    bool screenshot(engine::World& world, const std::string& path) override;
    int finishPictures() override { return m_writer ? m_writer->finish() : 0; }
    const AudioPlayer* audio() const { return m_audio ? &*m_audio : nullptr; }
    const TextureCache* textures() const { return m_textures ? &*m_textures : nullptr; }
    std::uint64_t framesDrawn() const { return m_framesDrawn; }
    std::uint64_t framesUnchanged() const { return m_framesUnchanged; }
    std::uint64_t framesInPart() const { return m_framesInPart; }
    std::uint64_t pixelsRedrawn() const { return m_pixelsRedrawn; }
    std::uint64_t pixelsOfFrames() const { return m_pixelsOfFrames; }
    bool paused() const override { return m_background; }
    /// Draws the frame last drawn again, every pixel of it.
    void redrawWhole(engine::World& world);
    bool readPicture(std::vector<std::uint32_t>& pixels, int& width, int& height);

private:
    struct Item {
        int order, seq;
        const engine::Renderer* renderer;
        const Burst* burst;
    };
    struct LiveBurst {
        const engine::ParticleSystem* source;
        Burst burst;
    };
    struct SizeTrack {
        int w = 0, h = 0;
        std::int64_t since = 0;  ///< the game frame it took this size
        std::uint64_t seen = 0;  ///< the draw it was last seen in
    };

    static int SDLCALL filter(void* self, SDL_Event* e);
    void handle(engine::World& world, const SDL_Event& e, bool& quit);
    void enterBackground(engine::World& world);
    void enterForeground();
    void collectLive(const engine::World& world);
    /// Draws the world: records its commands, then runs them inside what changed since the
    /// picture on screen (all of it when that picture cannot be trusted).
    void draw(engine::World& world);
    void recordScene(engine::World& world, const engine::Camera& camera, const Vector2& screen);
    /// Takes `c` into this frame's list (unless it touches no pixel on screen); `sourceW` x
    /// `sourceH` is what a copy reads.
    void record(RenderCommand c, int sourceW, int sourceH);
    void runCommands(const engine::Color& background, int width, int height);
    /// What was on screen may be gone (a window exposed, resized, restored, a lost render
    /// target): the next draw is drawn again whole.
    void losePicture() { m_forceDraw = m_pictureLost = true; }
    /// A hash of everything a draw depends on: the same value, the same picture.
    std::uint64_t sceneSignature(const engine::World& world) const;
    void drawRenderer(const engine::Renderer& r, const ScreenView& view, const Vector2& camera, const Vector2& screen);
    void drawBurst(const Burst& b, const ScreenView& view, const Vector2& camera, const Vector2& screen);
    /// Puts the game's icon on the window; logs a warning when the icon cannot be drawn.
    void setWindowIcon(const engine::Assets& assets);
    void copy(SDL_Texture* t, const Placement& p, const engine::Color& c, const Vector2& screen);
    void fill(SDL_Color flat, const Placement& p, const engine::Color& c, const Vector2& screen);
    /// A part of a sprite's exact-size rasterisation and where its top left lands on screen.
    struct Tile {
        PixelBox box;
        int x, y;
    };
    /// The parts of a still, upright `w` x `h` sprite whose top left is at (`x`, `y`) that
    /// show on the screen: the whole picture when it is small or wholly on screen, else the
    /// tiles it crosses, so nothing off screen is rasterised.
    void visibleTiles(int w, int h, std::int64_t x, std::int64_t y, const Vector2& screen,
                      std::vector<Tile>& out) const;
    /// Whether the renderer covers the whole screen with fully opaque pixels: what lies below
    /// it is neither drawn nor rasterised.
    /// A sprite that drawRenderer draws pixel for pixel at its exact size: still, upright, not
    /// mirrored, untinted in alpha. Its picture, placement, size and top left on screen.
    struct Still {
        const std::string* sprite;
        Placement at;
        int w, h;
        std::int64_t x, y;
    };
    std::optional<Still> still(const engine::Renderer& r, const ScreenView& view, const Vector2& camera,
                               const Vector2& screen) const;
    /// Tiles under covers drawn after it (item `index`) count as opaque: what shows there is.
    bool hidesBelow(const engine::Renderer& r, std::size_t index, const ScreenView& view, const Vector2& camera,
                    const Vector2& screen);
    /// The sprite file a renderer draws, or nullptr.
    static const std::string* spriteOf(const engine::Renderer& r);
    /// Adds the large rectangles of fully opaque pixels that `r`, item `index`, draws pixel for
    /// pixel (a board over the backdrop) to the covers: what lies wholly under covers is
    /// neither rasterised nor drawn, since its pixels would be covered exactly.
    void addCovers(const engine::Renderer& r, std::size_t index, const ScreenView& view, const Vector2& camera,
                   const Vector2& screen);
    /// Whether every pixel of `box` (screen pixels) lies under covers drawn after the item
    /// at `index` in m_items (under one, or under several together: a board's tiles).
    bool coveredAfter(const SDL_Rect& box, std::size_t index) const;
    bool hidden(const SDL_Rect& box) const { return coveredAfter(box, m_drawing); }
    /// The same for a placement's box, with room for any rotation.
    bool hidden(const Placement& p) const;
    void countQuad(const Placement& p, const Vector2& screen);

    bool m_offscreen;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::optional<TextureCache> m_textures;
    std::optional<AudioPlayer> m_audio;
    std::unique_ptr<PictureWriter> m_writer;  ///< made with the first screenshot

    std::mutex m_lifecycleMutex;  // the filter may run on the system's thread (Android)
    std::vector<Lifecycle> m_lifecycle;
    bool m_background = false;
    bool m_minimised = false;

    int m_windowW = 1, m_windowH = 1;

    std::unordered_set<const engine::Component*> m_live;
    std::vector<LiveBurst> m_bursts;
    std::vector<Item> m_items;
    std::vector<Tile> m_tiles;
    struct Cover {
        std::size_t item;  ///< its index in m_items: it hides only what is drawn before it
        SDL_Rect box;
    };
    std::vector<Cover> m_covers;
    std::size_t m_drawing = 0;  ///< the index in m_items of the item being drawn
    std::unordered_set<const engine::Renderer*> m_tooLargeWarned;
    std::unordered_map<const engine::Renderer*, SizeTrack> m_sizes;
    std::mt19937 m_rng{12345};
    std::int64_t m_lastFrame = -1;
    // What was drawn, for the benchmark's like-for-like bare program: logged at the end.
    std::uint64_t m_framesDrawn = 0, m_quads = 0;
    std::int64_t m_gameFrame = 0;  ///< the world's frame being drawn
    double m_quadPixels = 0;
    std::int64_t m_drawnFrame = -1;
    int m_cameraSceneWarned = INT_MIN;
    std::uint64_t m_lastSignature = 0;
    std::uint64_t m_framesUnchanged = 0;  ///< game frames not drawn: nothing on screen had changed
    bool m_settling = false;              ///< the last draw had a sprite still growing or shrinking
    bool m_forceDraw = false;             ///< the window needs its picture again (shown, resized)

    // Redrawing only what changed. The software renderer draws into the window's surface,
    // which keeps its pixels from one frame to the next; an accelerated renderer's back
    // buffer is not kept after presenting, so there every frame is drawn whole.
    bool m_keepsPicture = false;            ///< software renderer, and partial redraws not turned off
    bool m_pictureLost = true;              ///< the next draw must draw every pixel
    std::vector<RenderCommand> m_commands;  ///< the frame being drawn
    std::vector<RenderCommand> m_shown;     ///< what the picture on screen was drawn from
    SDL_Color m_shownBackground{0, 0, 0, 0};
    int m_shownW = 0, m_shownH = 0;
    int m_outW = 1, m_outH = 1;          ///< the output's size for the frame being drawn
    std::uint64_t m_framesInPart = 0;    ///< draws that redrew only what changed
    std::uint64_t m_pixelsRedrawn = 0;   ///< pixels cleared and drawn again, over all draws
    std::uint64_t m_pixelsOfFrames = 0;  ///< pixels of the screen, over all draws
};

void SdlFrontEnd::setWindowIcon(const engine::Assets& assets) {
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

SdlFrontEnd::SdlFrontEnd(const SdlOptions& o, const engine::Assets& assets) : m_offscreen(o.offscreen) {
    // One input path: the mouse becomes a finger, and fingers never turn into mouse events.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
    // The back key is the game's: it decides per scene what back does.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // SIGINT and SIGTERM are the program's: SDL would turn them into a quit event, which a
    // headless run never reads and a window takes for a close, so a stopped run looked complete.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (m_offscreen) {
        // Plain hints: SDL_VIDEODRIVER / SDL_AUDIODRIVER in the environment still win.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        // Draw into plain memory: no GL driver behind the window surface (it would only be
        // loaded to copy the picture nobody sees, and it keeps allocations to exit).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
#if defined(__GLIBC__)
    // Textures and pictures are large blocks made and freed all the time. glibc would raise
    // its mmap threshold after the first such free and keep later ones in a heap that only
    // shrinks from its top; blocks past 64 KiB mapped on their own go back to the system at once.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
#endif
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        engine::log::error(std::string("VIDEO: [init] ") + SDL_GetError());
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (m_offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        if (!m_offscreen || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            engine::log::error(std::string("VIDEO: [display] cannot open: ") + SDL_GetError());
            return;
        }
    }
    if (!m_offscreen && !showsAWindow()) {
        engine::log::error(std::string("VIDEO: [display] no display: SDL found only its \"") +
                           SDL_GetCurrentVideoDriver() + "\" driver; set DISPLAY or WAYLAND_DISPLAY, or run headless");
        return;
    }
    SDL_SetEventFilter(&SdlFrontEnd::filter, this);

    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (m_offscreen)
        flags |= SDL_WINDOW_HIDDEN;
    else
        flags |= SDL_WINDOW_RESIZABLE | (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    m_window = SDL_CreateWindow("Tidy Truck", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(o.width, 1),
                                std::max(o.height, 1), flags);
    if (!m_window) {
        engine::log::error(std::string("VIDEO: [window] cannot open: ") + SDL_GetError());
        return;
    }
    if (!m_offscreen) setWindowIcon(assets);
    if (!m_offscreen)
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer) {
        engine::log::error(std::string("VIDEO: [renderer] cannot create: ") + SDL_GetError());
        return;
    }
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    SDL_GetWindowSize(m_window, &m_windowW, &m_windowH);
    SDL_RendererInfo info{};
    const char* full = SDL_getenv("TT_FULL_REDRAW");
    m_keepsPicture = SDL_GetRendererInfo(m_renderer, &info) == 0 && info.name && std::string(info.name) == "software" &&
                     !o.fullRedraw && !(full && std::string(full) == "1");

    IMG_Init(IMG_INIT_PNG);
    if (TTF_Init() != 0) engine::log::warning(std::string("FONT: [init] ") + TTF_GetError());
    m_textures.emplace(m_renderer, assets);
    if (TTF_WasInit()) m_textures->openFont();
    m_audio.emplace(assets, true);
}

SdlFrontEnd::~SdlFrontEnd() {
    if (m_framesDrawn > 0) {
        char line[480];
        const TextureCache* t = m_textures ? &*m_textures : nullptr;
        std::snprintf(
            line, sizeof line,
            "VIDEO: [stats] %llu frames drawn, %.1f quads of %.0f pixels on average a frame, %llu SVG "
            "rasterisations, texture cache hit rate %.2f%% of %llu lookups, at most %.1f MiB of textures "
            "(budget %.1f MiB, %llu given up for it), %llu unchanged frames not drawn, %.1f%% of the drawn frames' "
            "pixels redrawn (%llu frames drawn only where they changed)",
            static_cast<unsigned long long>(m_framesDrawn), double(m_quads) / double(m_framesDrawn),
            m_quads ? m_quadPixels / double(m_quads) : 0.0, static_cast<unsigned long long>(t ? t->rasterised() : 0),
            t && t->lookups() ? 100.0 * double(t->hits()) / double(t->lookups()) : 100.0,
            static_cast<unsigned long long>(t ? t->lookups() : 0), t ? double(t->peakBytes()) / (1024 * 1024) : 0.0,
            t ? double(t->byteBudget()) / (1024 * 1024) : 0.0, static_cast<unsigned long long>(t ? t->evicted() : 0),
            static_cast<unsigned long long>(m_framesUnchanged),
            m_pixelsOfFrames ? 100.0 * double(m_pixelsRedrawn) / double(m_pixelsOfFrames) : 100.0,
            static_cast<unsigned long long>(m_framesInPart));
        engine::log::info(line);
    }
    if (m_writer) m_writer->finish();
    m_writer.reset();
    m_audio.reset();
    m_textures.reset();
    if (TTF_WasInit()) TTF_Quit();
    IMG_Quit();
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_SetEventFilter(nullptr, nullptr);
    SDL_Quit();
}

// --- events --------------------------------------------------------------------------------

int SDLCALL SdlFrontEnd::filter(void* self, SDL_Event* e) {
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
    auto* fe = static_cast<SdlFrontEnd*>(self);
    std::lock_guard lock(fe->m_lifecycleMutex);
    fe->m_lifecycle.push_back(*l);
    return 0;
}

bool SdlFrontEnd::pumpEvents(engine::World& world) {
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
        if (l == Lifecycle::LowMemory && m_textures) m_textures->clear();
    }
    SDL_GetWindowSize(m_window, &m_windowW, &m_windowH);
    world.setScreenSize(m_windowW, m_windowH);
    return !quit;
}

void SdlFrontEnd::handle(engine::World& world, const SDL_Event& e, bool& quit) {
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
                losePicture();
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
            losePicture();
            if (m_textures) m_textures->clear();
            break;
        default: break;
    }
}

void SdlFrontEnd::enterBackground(engine::World& world) {
    if (m_background) return;
    m_background = true;
    // The finger-ups may never come: end every touch here, where it is.
    world.queueReleaseOfAllPointers();
    if (m_audio) m_audio->pause();
    if (onBackground) onBackground();
}

void SdlFrontEnd::enterForeground() {
    if (!m_background) return;
    m_background = false;
    losePicture();
    if (m_audio) m_audio->resume();
    if (onForeground) onForeground();
}

// --- a frame -------------------------------------------------------------------------------

void SdlFrontEnd::collectLive(const engine::World& world) {
    m_live.clear();
    world.forEachObject([&](engine::GameObject& o) {
        if (o.destroyed()) return;
        for (const auto& c : o.components())
            if (!c->removed()) m_live.insert(c.get());
    });
}

void SdlFrontEnd::present(engine::World& world, const std::vector<engine::EffectEvent>& effects) {
    // Android: no drawing between going to the background and coming back.
    if (!m_renderer || m_background) return;
    collectLive(world);

    // Bursts live in simulated time: advance them by the frames run since the last present.
    const std::int64_t frames =
        m_lastFrame < 0 ? 0 : std::clamp<std::int64_t>(world.frame() - m_lastFrame, 0, kMaxCatchUp);
    m_lastFrame = world.frame();
    std::erase_if(m_bursts, [&](const LiveBurst& b) { return !m_live.contains(b.source); });
    for (LiveBurst& b : m_bursts)
        for (std::int64_t i = 0; i < frames; ++i) b.burst.step(static_cast<float>(engine::kFrameSeconds));
    std::erase_if(m_bursts, [](const LiveBurst& b) { return b.burst.done(); });

    for (const engine::EffectEvent& e : effects) {
        // A source freed in the frame (a scene load) has nothing left to play.
        if (!m_live.contains(e.source)) continue;
        if (e.kind == engine::EffectEvent::Kind::Particles) {
            if (const auto* ps = dynamic_cast<const engine::ParticleSystem*>(e.source)) {
                const engine::Vector3 p = ps->gameObject().position();
                Burst burst = Burst::emit(*ps, {p.x, p.y}, m_rng);
                // Asked for in a step that was not drawn (the browser's display frame, a window
                // catching up): it starts as old as it is, as if every step had been drawn.
                const std::int64_t age = std::clamp<std::int64_t>(world.frame() - e.frame, 0, kMaxCatchUp);
                for (std::int64_t i = 0; i < age; ++i) burst.step(static_cast<float>(engine::kFrameSeconds));
                if (!burst.done()) m_bursts.push_back({ps, std::move(burst)});
            }
        } else if (const auto* a = dynamic_cast<const engine::AudioSource*>(e.source)) {
            if (m_audio) m_audio->play(*a);
        }
    }
    if (m_audio) m_audio->update(m_live);

    // Nothing on screen moved since the last draw: the picture there is still right, and
    // drawing and presenting it again would only spend the battery. A sprite still settling
    // to its exact size, or a burst, is a change.
    const std::uint64_t signature = sceneSignature(world);
    const bool unchanged =
        m_framesDrawn > 0 && signature == m_lastSignature && m_bursts.empty() && !m_settling && !m_forceDraw;
    if (unchanged) {
        ++m_framesUnchanged;
    } else {
        m_lastSignature = signature;
        m_forceDraw = false;
        draw(world);
        // Presenting runs what SDL batched; offscreen nothing does until a texture is freed
        // or a picture read, and every frame's commands would pile up until then.
        if (!m_offscreen)
            SDL_RenderPresent(m_renderer);
        else
            SDL_RenderFlush(m_renderer);
    }
    // Idle textures are counted in game frames too: a fast display drawing each frame several
    // times would otherwise let a pulsing sprite's sizes go between two of its beats.
    if (m_drawnFrame != world.frame()) m_textures->endFrame();
    m_drawnFrame = world.frame();
    if (m_framesDrawn % 60 == 0)
        std::erase_if(m_sizes, [&](const auto& kv) { return kv.second.seen + 2 < m_framesDrawn; });
}

std::uint64_t SdlFrontEnd::sceneSignature(const engine::World& world) const {
    // FNV-1a over everything a draw reads.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    auto mixString = [&](const std::string& text) {
        const std::size_t n = text.size();
        mix(&n, sizeof n);
        mix(text.data(), n);
    };
    int ow = 1, oh = 1;
    SDL_GetRendererOutputSize(m_renderer, &ow, &oh);
    mix(&ow, sizeof ow);
    mix(&oh, sizeof oh);
    const engine::Color bg = world.background();
    mix(&bg, sizeof bg);
    // The frame after the last burst ends is a change too.
    const std::size_t bursts = m_bursts.size();
    mix(&bursts, sizeof bursts);
    if (const engine::Camera* camera = world.tryMainCamera()) {
        const engine::Vector3 c = camera->gameObject().position();
        mix(&c, sizeof c);
        mix(&camera->orthographicSize, sizeof camera->orthographicSize);
    }
    world.forEachObject([&](engine::GameObject& o) {
        if (o.destroyed() || !o.activeInHierarchy()) return;
        for (const auto& comp : o.components()) {
            if (comp->removed()) continue;
            const auto* r = dynamic_cast<const engine::Renderer*>(comp.get());
            if (!r) continue;
            const void* self = r;
            mix(&self, sizeof self);
            mix(&r->sortingOrder, sizeof r->sortingOrder);
            mix(&r->color, sizeof r->color);
            mix(&r->size, sizeof r->size);
            const engine::Affine t = o.worldTransform();
            mix(&t, sizeof t);
            if (const auto* text = dynamic_cast<const toolkit::TextMesh*>(r)) {
                mixString(text->text);
                mix(&text->fontSize, sizeof text->fontSize);
            } else if (const std::string* sprite = spriteOf(*r)) {
                mixString(*sprite);
            }
        }
    });
    return h;
}

void SdlFrontEnd::draw(engine::World& world) {
    ++m_framesDrawn;
    m_settling = false;
    m_gameFrame = world.frame();
    int ow = 1, oh = 1;
    SDL_GetRendererOutputSize(m_renderer, &ow, &oh);
    m_outW = ow, m_outH = oh;
    m_commands.clear();
    if (const engine::Camera* camera = world.tryMainCamera()) {
        recordScene(world, *camera, {static_cast<float>(ow), static_cast<float>(oh)});
    } else {
        if (m_cameraSceneWarned != world.sceneIndex())
            engine::log::warning("VIDEO: [camera] the scene has no active camera: only its background is drawn");
        m_cameraSceneWarned = world.sceneIndex();
    }
    runCommands(world.background(), ow, oh);
}

void SdlFrontEnd::runCommands(const engine::Color& bg, int width, int height) {
    const SDL_Color background{to8(bg.r), to8(bg.g), to8(bg.b), 255};
    const ScreenBox screen{0, 0, width, height};
    const bool whole = !m_keepsPicture || m_pictureLost || width != m_shownW || height != m_shownH ||
                       background.r != m_shownBackground.r || background.g != m_shownBackground.g ||
                       background.b != m_shownBackground.b || background.a != m_shownBackground.a;
    const std::vector<ScreenBox> boxes =
        whole ? std::vector<ScreenBox>{screen} : changedBoxes(m_shown, m_commands, screen);
    m_pixelsOfFrames += static_cast<std::uint64_t>(screen.area());
    SDL_SetRenderDrawColor(m_renderer, background.r, background.g, background.b, 255);
    if (boxes.size() == 1 && boxes[0] == screen) {
        SDL_RenderClear(m_renderer);
        for (const RenderCommand& c : m_commands) runCommand(m_renderer, c);
        m_pixelsRedrawn += static_cast<std::uint64_t>(screen.area());
    } else {
        // Each box is cleared and drawn again by every command that reaches into it, clipped
        // to it; the rest of the picture is the last frame's. SDL_RenderClear would ignore the
        // clip, so the box is filled without blending instead: the same pixels.
        ++m_framesInPart;
        for (const ScreenBox& box : boxes) {
            const SDL_Rect clip{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
            SDL_RenderSetClipRect(m_renderer, &clip);
            SDL_SetRenderDrawColor(m_renderer, background.r, background.g, background.b, 255);
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(m_renderer, &clip);
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
            for (const RenderCommand& c : m_commands)
                if (c.bounds.meets(box)) runCommand(m_renderer, c);
            m_pixelsRedrawn += static_cast<std::uint64_t>(box.area());
        }
        if (!boxes.empty()) SDL_RenderSetClipRect(m_renderer, nullptr);
    }
    m_pictureLost = false;
    m_shown.swap(m_commands);
    m_shownBackground = background;
    m_shownW = width, m_shownH = height;
}

void SdlFrontEnd::record(RenderCommand c, int sourceW, int sourceH) {
    measure(c, sourceW, sourceH, m_outW, m_outH);
    if (!c.bounds.empty()) m_commands.push_back(std::move(c));
}

void SdlFrontEnd::redrawWhole(engine::World& world) {
    if (!m_renderer || m_background) return;
    collectLive(world);
    m_pictureLost = true;
    draw(world);
    if (m_offscreen) SDL_RenderFlush(m_renderer);
}

bool SdlFrontEnd::readPicture(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    if (!m_renderer || SDL_GetRendererOutputSize(m_renderer, &width, &height) != 0) return false;
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) == 0;
}

void SdlFrontEnd::recordScene(engine::World& world, const engine::Camera& camera, const Vector2& screen) {
    m_textures->setScreen(m_outW, m_outH);
    const ScreenView view = screenView(screen, camera.orthographicSize);
    const engine::Vector3 c = camera.gameObject().position();
    const Vector2 centre{c.x, c.y};

    m_items.clear();
    int seq = 0;
    world.forEachObject([&](engine::GameObject& o) {
        if (o.destroyed() || !o.activeInHierarchy()) return;
        for (const auto& comp : o.components())
            if (!comp->removed())
                if (const auto* r = dynamic_cast<const engine::Renderer*>(comp.get()))
                    m_items.push_back({r->sortingOrder, seq++, r, nullptr});
    });
    // Bursts draw above the sprites of their own sorting order, in the order they began.
    for (const LiveBurst& b : m_bursts) m_items.push_back({b.burst.style.sortingOrder, seq++, nullptr, &b.burst});
    std::stable_sort(m_items.begin(), m_items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });

    // Whatever lies under an opaque layer that fills the screen is never seen, nor what lies
    // under the opaque parts of large sprites: looked for from the top down.
    std::size_t first = 0;
    m_covers.clear();
    for (std::size_t i = m_items.size(); i-- > 0;) {
        const engine::Renderer* r = m_items[i].renderer;
        if (r && hidesBelow(*r, i, view, centre, screen)) {
            first = i;
            break;
        }
        if (r && i > 0) addCovers(*r, i, view, centre, screen);
    }
    for (std::size_t i = first; i < m_items.size(); ++i) {
        m_drawing = i;
        const Item& it = m_items[i];
        if (it.renderer)
            drawRenderer(*it.renderer, view, centre, screen);
        else
            drawBurst(*it.burst, view, centre, screen);
    }
}

void SdlFrontEnd::countQuad(const Placement& p, const Vector2& screen) {
    // The pixels the renderer touches: the part of the box on screen.
    const float x0 = std::max(p.centre.x - p.width / 2, 0.0f), x1 = std::min(p.centre.x + p.width / 2, screen.x);
    const float y0 = std::max(p.centre.y - p.height / 2, 0.0f), y1 = std::min(p.centre.y + p.height / 2, screen.y);
    ++m_quads;
    if (x1 > x0 && y1 > y0) m_quadPixels += double(x1 - x0) * double(y1 - y0);
}

void SdlFrontEnd::copy(SDL_Texture* t, const Placement& p, const engine::Color& c, const Vector2& screen) {
    if (!t || p.width < 0.5f || p.height < 0.5f) return;
    // Off screen (with room for any rotation): skip it.
    const float reach = (p.width + p.height) * 0.5f;
    if (p.centre.x + reach < 0 || p.centre.y + reach < 0 || p.centre.x - reach > screen.x ||
        p.centre.y - reach > screen.y)
        return;
    RenderCommand cmd = copyOf(t, c);
    countQuad(p, screen);
    SDL_FRect dst{p.centre.x - p.width / 2, p.centre.y - p.height / 2, p.width, p.height};
    if (p.pixelExact) dst.x = std::round(dst.x), dst.y = std::round(dst.y);
    const bool turned = p.flipX || !upright(p);
    const bool large = double(p.width) * double(p.height) > double(screen.x) * double(screen.y);
    if (turned && large) {
        // The software renderer turns a sprite through temporary pictures of its whole drawn
        // size; a large one goes as two textured triangles, which it fills on screen only.
        const float a = p.angle * std::numbers::pi_v<float> / 180, cs = std::cos(a), sn = std::sin(a);
        // The tint goes in the corners' colours rather than the texture's colour mod.
        cmd.colour = {255, 255, 255, 255};
        const SDL_Color tint{to8(c.r), to8(c.g), to8(c.b), to8(c.a)};
        const float hx = p.width / 2, hy = p.height / 2;
        const float corners[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
        std::vector<SDL_Vertex> poly, next;
        for (int i = 0; i < 4; ++i) {
            const float u = (i == 1 || i == 2) ? 1.0f : 0.0f, w = i >= 2 ? 1.0f : 0.0f;
            poly.push_back({{p.centre.x + corners[i][0] * cs - corners[i][1] * sn,
                             p.centre.y + corners[i][0] * sn + corners[i][1] * cs},
                            tint,
                            {p.flipX ? 1 - u : u, w}});
        }
        // Cut to the screen (and a pixel more) first: the renderer fills triangles in ints.
        const float edges[4] = {-1, -1, screen.x + 1, screen.y + 1};
        for (int e = 0; e < 4 && !poly.empty(); ++e) {
            auto inside = [&](const SDL_Vertex& q) {
                return e == 0   ? q.position.x >= edges[0]
                       : e == 1 ? q.position.y >= edges[1]
                       : e == 2 ? q.position.x <= edges[2]
                                : q.position.y <= edges[3];
            };
            auto cross = [&](const SDL_Vertex& a2, const SDL_Vertex& b2) {
                const float da = (e % 2 == 0 ? a2.position.x : a2.position.y) - edges[e];
                const float db = (e % 2 == 0 ? b2.position.x : b2.position.y) - edges[e];
                const float k = da / (da - db);
                return SDL_Vertex{{a2.position.x + (b2.position.x - a2.position.x) * k,
                                   a2.position.y + (b2.position.y - a2.position.y) * k},
                                  tint,
                                  {a2.tex_coord.x + (b2.tex_coord.x - a2.tex_coord.x) * k,
                                   a2.tex_coord.y + (b2.tex_coord.y - a2.tex_coord.y) * k}};
            };
            next.clear();
            for (std::size_t i = 0; i < poly.size(); ++i) {
                const SDL_Vertex& a2 = poly[i];
                const SDL_Vertex& b2 = poly[(i + 1) % poly.size()];
                if (inside(a2)) next.push_back(a2);
                if (inside(a2) != inside(b2)) next.push_back(cross(a2, b2));
            }
            poly.swap(next);
        }
        if (poly.size() < 3) return;
        for (int i = 1; i + 1 < static_cast<int>(poly.size()); ++i)
            cmd.indices.insert(cmd.indices.end(), {0, i, i + 1});
        cmd.kind = RenderCommand::Kind::Geometry;
        cmd.vertices = std::move(poly);
        record(std::move(cmd), 0, 0);
        return;
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    if (turned) {
        // The software renderer rotates through a temporary surface: only when it must.
        cmd.kind = RenderCommand::Kind::CopyEx;
        cmd.dst = dst;
        cmd.angle = p.angle;
        cmd.flip = p.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
        record(std::move(cmd), tw, th);
        return;
    }
    const bool inside = dst.x >= 0 && dst.y >= 0 && dst.x + dst.w <= screen.x && dst.y + dst.h <= screen.y;
    if (inside || (tw == static_cast<int>(dst.w) && th == static_cast<int>(dst.h)) || !large) {
        cmd.dst = dst;
        record(std::move(cmd), tw, th);
        return;
    }
    // Scaled and crossing the screen's edge, the software renderer would first scale the whole
    // texture into a temporary picture of the drawn size: draw only what shows.
    const float x0 = std::max(dst.x, 0.0f), y0 = std::max(dst.y, 0.0f);
    const float x1 = std::min(dst.x + dst.w, screen.x), y1 = std::min(dst.y + dst.h, screen.y);
    const float kx = tw / dst.w, ky = th / dst.h;
    SDL_Rect src{static_cast<int>(std::floor((x0 - dst.x) * kx)), static_cast<int>(std::floor((y0 - dst.y) * ky)), 0,
                 0};
    src.w = std::min(tw - src.x, static_cast<int>(std::ceil((x1 - dst.x) * kx)) - src.x);
    src.h = std::min(th - src.y, static_cast<int>(std::ceil((y1 - dst.y) * ky)) - src.y);
    if (src.w < 1 || src.h < 1) return;
    cmd.part = true;
    cmd.src = src;
    cmd.dst = SDL_FRect{dst.x + src.x / kx, dst.y + src.y / ky, src.w / kx, src.h / ky};
    record(std::move(cmd), src.w, src.h);
}

void SdlFrontEnd::fill(SDL_Color flat, const Placement& p, const engine::Color& c, const Vector2& screen) {
    countQuad(p, screen);
    RenderCommand cmd;
    cmd.kind = RenderCommand::Kind::Fill;
    cmd.colour = {to8(flat.r / 255.0f * c.r), to8(flat.g / 255.0f * c.g), to8(flat.b / 255.0f * c.b),
                  to8(flat.a / 255.0f * c.a)};
    // Only what shows: the renderer keeps its rectangles in ints.
    const float x0 = std::max(p.centre.x - p.width / 2, -1.0f), y0 = std::max(p.centre.y - p.height / 2, -1.0f);
    const float x1 = std::min(p.centre.x + p.width / 2, screen.x + 1),
                y1 = std::min(p.centre.y + p.height / 2, screen.y + 1);
    if (x1 <= x0 || y1 <= y0) return;
    cmd.dst = SDL_FRect{x0, y0, x1 - x0, y1 - y0};
    // Blending a fully opaque colour leaves exactly that colour: without blending the software
    // renderer fills whole rows at once instead of mixing every pixel (a backdrop covering the
    // screen cost as much as all the sprites over it).
    cmd.blend = cmd.colour.a != 255;
    record(std::move(cmd), 0, 0);
}

const std::string* SdlFrontEnd::spriteOf(const engine::Renderer& r) {
    const std::string* sprite = nullptr;
    if (const auto* s = dynamic_cast<const engine::SpriteRenderer*>(&r))
        sprite = &s->sprite;
    else if (const auto* im = dynamic_cast<const engine::UiImage*>(&r))
        sprite = im->enabled ? &im->sprite : nullptr;
    else if (const auto* ts = dynamic_cast<const toolkit::Sprite*>(&r))
        sprite = &ts->currentSprite();
    return sprite && !sprite->empty() ? sprite : nullptr;
}

void SdlFrontEnd::visibleTiles(int w, int h, std::int64_t x, std::int64_t y, const Vector2& screen,
                               std::vector<Tile>& out) const {
    out.clear();
    const auto sw = static_cast<std::int64_t>(screen.x), sh = static_cast<std::int64_t>(screen.y);
    const bool inside = x >= 0 && y >= 0 && x + w <= sw && y + h <= sh;
    // Tiles of a quarter of the screen each way, laid from the picture's centre: a layer
    // centred on the camera is cut exactly at the screen's edges.
    const int tw = std::max(64, static_cast<int>(sw / 4)), th = std::max(64, static_cast<int>(sh / 4));
    if (inside || std::int64_t(w) * h <= std::int64_t(tw) * th * 4) {
        out.push_back({PixelBox{0, 0, w, h}, static_cast<int>(x), static_cast<int>(y)});
        return;
    }
    // The picture's pixels that show, [vx0, vx1) x [vy0, vy1).
    const std::int64_t vx0 = std::max<std::int64_t>(0, -x), vx1 = std::min<std::int64_t>(w, sw - x);
    const std::int64_t vy0 = std::max<std::int64_t>(0, -y), vy1 = std::min<std::int64_t>(h, sh - y);
    if (vx1 <= vx0 || vy1 <= vy0) return;
    const std::int64_t cx = w / 2, cy = h / 2;
    auto floorDiv = [](std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    for (std::int64_t ky = floorDiv(vy0 - cy, th); ky <= floorDiv(vy1 - 1 - cy, th); ++ky)
        for (std::int64_t kx = floorDiv(vx0 - cx, tw); kx <= floorDiv(vx1 - 1 - cx, tw); ++kx) {
            const std::int64_t bx0 = std::max<std::int64_t>(0, cx + kx * tw),
                               bx1 = std::min<std::int64_t>(w, cx + (kx + 1) * tw);
            const std::int64_t by0 = std::max<std::int64_t>(0, cy + ky * th),
                               by1 = std::min<std::int64_t>(h, cy + (ky + 1) * th);
            out.push_back({PixelBox{static_cast<int>(bx0), static_cast<int>(by0), static_cast<int>(bx1 - bx0),
                                    static_cast<int>(by1 - by0)},
                           static_cast<int>(x + bx0), static_cast<int>(y + by0)});
        }
}

std::optional<SdlFrontEnd::Still> SdlFrontEnd::still(const engine::Renderer& r, const ScreenView& view,
                                                     const Vector2& camera, const Vector2& screen) const {
    if (to8(r.color.a) != 255) return std::nullopt;
    const std::string* sprite = spriteOf(r);
    if (!sprite) return std::nullopt;
    const Placement p = place(r.gameObject().worldTransform(), r.size, camera, view, screen);
    if (!upright(p) || p.flipX || !(p.width < kMaxDrawnSide && p.height < kMaxDrawnSide)) return std::nullopt;
    if (!std::isfinite(p.centre.x) || !std::isfinite(p.centre.y)) return std::nullopt;
    // A sprite seen for the first time is taken to hold still, as in drawRenderer.
    const int w = static_cast<int>(std::lround(p.width)), h = static_cast<int>(std::lround(p.height));
    const auto track = m_sizes.find(&r);
    if (track != m_sizes.end() &&
        (track->second.w != w || track->second.h != h || m_gameFrame - track->second.since < kSteadyFrames))
        return std::nullopt;
    return Still{sprite,
                 p,
                 w,
                 h,
                 std::lround(p.centre.x - static_cast<float>(w) / 2),
                 std::lround(p.centre.y - static_cast<float>(h) / 2)};
}

void SdlFrontEnd::addCovers(const engine::Renderer& r, std::size_t index, const ScreenView& view, const Vector2& camera,
                            const Vector2& screen) {
    // Only large covers are worth looking up: they hide the backdrop's tiles and layers.
    const std::int64_t large = static_cast<std::int64_t>(screen.x) * static_cast<std::int64_t>(screen.y) / 16;
    const std::optional<Still> s = still(r, view, camera, screen);
    if (!s) return;
    const Placement& p = s->at;
    if (p.centre.x + p.width / 2 < 0 || p.centre.y + p.height / 2 < 0 || p.centre.x - p.width / 2 > screen.x ||
        p.centre.y - p.height / 2 > screen.y)
        return;
    if (std::int64_t(s->w) * s->h < large || m_textures->flatColour(*s->sprite)) return;
    visibleTiles(s->w, s->h, s->x, s->y, screen, m_tiles);
    if (m_tiles.size() == 1 && m_tiles[0].box == PixelBox{0, 0, s->w, s->h} &&
        std::int64_t(s->w) * s->h > m_textures->pixelBudget())
        return;  // drawn scaled
    for (const Tile& tile : m_tiles) {
        // A tile under covers above is not drawn: it covers nothing either.
        if (coveredAfter(SDL_Rect{tile.x, tile.y, tile.box.w, tile.box.h}, index)) continue;
        PixelBox core;
        if (!m_textures->svgPart(*s->sprite, s->w, s->h, tile.box, nullptr, &core) || core.w < 1 || core.h < 1)
            continue;
        m_covers.push_back({index, SDL_Rect{tile.x + core.x, tile.y + core.y, core.w, core.h}});
    }
}

bool SdlFrontEnd::coveredAfter(const SDL_Rect& box, std::size_t index) const {
    // What is left of the box once each cover is taken out of it, in rectangles.
    constexpr std::size_t kMostPieces = 32;
    SDL_Rect pieces[kMostPieces], next[kMostPieces];
    std::size_t count = 0;
    if (box.w > 0 && box.h > 0) pieces[count++] = box;
    for (const Cover& c : m_covers) {
        if (count == 0) break;
        if (c.item <= index) continue;
        std::size_t n = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const SDL_Rect& r = pieces[k];
            SDL_Rect in;
            if (!SDL_IntersectRect(&r, &c.box, &in)) {
                if (n == kMostPieces) return false;
                next[n++] = r;
                continue;
            }
            // The parts of r above, below, left and right of the cover.
            const SDL_Rect parts[4] = {{r.x, r.y, r.w, in.y - r.y},
                                       {r.x, in.y + in.h, r.w, r.y + r.h - (in.y + in.h)},
                                       {r.x, in.y, in.x - r.x, in.h},
                                       {in.x + in.w, in.y, r.x + r.w - (in.x + in.w), in.h}};
            for (const SDL_Rect& part : parts) {
                if (part.w <= 0 || part.h <= 0) continue;
                if (n == kMostPieces) return false;  // too scattered to be worth it: drawn
                next[n++] = part;
            }
        }
        std::copy(next, next + n, pieces);
        count = n;
    }
    return count == 0;
}

bool SdlFrontEnd::hidden(const Placement& p) const {
    if (m_covers.empty()) return false;
    const float rx = upright(p) ? p.width / 2 : (p.width + p.height) * 0.5f;
    const float ry = upright(p) ? p.height / 2 : rx;
    // One pixel more each way: the renderer places a box at the integer parts of its corners.
    const float x0 = std::floor(p.centre.x - rx) - 1, y0 = std::floor(p.centre.y - ry) - 1;
    const float x1 = std::ceil(p.centre.x + rx) + 1, y1 = std::ceil(p.centre.y + ry) + 1;
    if (!(x0 > -1e6f && y0 > -1e6f && x1 < 1e6f && y1 < 1e6f)) return false;
    return hidden(
        SDL_Rect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)});
}

bool SdlFrontEnd::hidesBelow(const engine::Renderer& r, std::size_t index, const ScreenView& view,
                             const Vector2& camera, const Vector2& screen) {
    // Only a sprite drawn pixel for pixel: a scaled one may leave a soft edge inside the screen.
    const std::optional<Still> s = still(r, view, camera, screen);
    if (!s) return false;
    const float left = s->at.centre.x - s->at.width / 2, top = s->at.centre.y - s->at.height / 2;
    if (left > 0 || top > 0 || left + s->at.width < screen.x || top + s->at.height < screen.y) return false;
    if (const std::optional<SDL_Color> flat = m_textures->flatColour(*s->sprite)) return flat->a == 255;
    if (s->x > 0 || s->y > 0 || s->x + s->w < screen.x || s->y + s->h < screen.y) return false;
    visibleTiles(s->w, s->h, s->x, s->y, screen, m_tiles);
    for (const Tile& tile : m_tiles) {
        if (coveredAfter(SDL_Rect{tile.x, tile.y, tile.box.w, tile.box.h}, index)) continue;
        bool opaque = false;
        if (!m_textures->svgPart(*s->sprite, s->w, s->h, tile.box, &opaque) || !opaque) return false;
    }
    return !m_tiles.empty();
}

void SdlFrontEnd::drawRenderer(const engine::Renderer& r, const ScreenView& view, const Vector2& camera,
                               const Vector2& screen) {
    if (r.color.a <= 0) return;
    const engine::Affine t = r.gameObject().worldTransform();
    if (const auto* text = dynamic_cast<const toolkit::TextMesh*>(&r)) {
        if (text->text.empty() || text->fontSize <= 0) return;
        // The object's scale sizes the text; rasterise at a bucketed point size and scale to fit.
        Placement p = place(t, {1, 1}, camera, view, screen);
        const float unitW = p.width, unitH = p.height;
        const float wanted = text->fontSize * unitH / kCapHeight;
        if (!std::isfinite(wanted)) return;
        const int points = rasterBucket(wanted, 512);
        SDL_Texture* tex = m_textures->text(text->text, points);
        if (!tex) return;
        int tw = 0, th = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        const float k = wanted / static_cast<float>(points);
        p.height = static_cast<float>(th) * k;
        p.width = static_cast<float>(tw) * k * (unitH > 0 ? unitW / unitH : 1);
        if (!(p.width < kMaxDrawnSide && p.height < kMaxDrawnSide)) return;
        // The renderer places a scaled copy at the integer parts of its rectangle and, for a
        // blended texture, stretches it into a temporary picture of that size on every draw.
        // Text that holds its size and lies wholly on screen is stretched once the same way
        // and drawn pixel for pixel: the same pixels, without the per-draw picture.
        const SDL_FRect box{p.centre.x - p.width / 2, p.centre.y - p.height / 2, p.width, p.height};
        const int dw = static_cast<int>(box.w), dh = static_cast<int>(box.h);
        if (upright(p) && !p.flipX && box.x >= 0 && box.y >= 0 && box.x + box.w <= screen.x &&
            box.y + box.h <= screen.y && (dw != tw || dh != th) && dw > 0 && dh > 0) {
            SizeTrack& track = m_sizes.try_emplace(&r, SizeTrack{dw, dh, m_gameFrame - kSteadyFrames, 0}).first->second;
            if (track.w != dw || track.h != dh) track = {dw, dh, m_gameFrame, 0};
            track.seen = m_framesDrawn;
            if (m_gameFrame - track.since >= kSteadyFrames)
                if (SDL_Texture* fitted = m_textures->text(text->text, points, dw, dh)) {
                    countQuad(p, screen);
                    RenderCommand cmd = copyOf(fitted, r.color);
                    cmd.dst = SDL_FRect{static_cast<float>(static_cast<int>(box.x)),
                                        static_cast<float>(static_cast<int>(box.y)), static_cast<float>(dw),
                                        static_cast<float>(dh)};
                    record(std::move(cmd), dw, dh);
                    return;
                }
        }
        copy(tex, p, r.color, screen);
        return;
    }
    const std::string* sprite = spriteOf(r);
    if (!sprite) return;
    Placement p = place(t, r.size, camera, view, screen);
    if (!(p.width >= 0.5f && p.height >= 0.5f) || !std::isfinite(p.centre.x) || !std::isfinite(p.centre.y)) return;
    // Culled before anything is rasterised for it (with room for any rotation).
    const float reach = (p.width + p.height) * 0.5f;
    if (p.centre.x + reach < 0 || p.centre.y + reach < 0 || p.centre.x - reach > screen.x ||
        p.centre.y - reach > screen.y)
        return;
    if (!(p.width < kMaxDrawnSide && p.height < kMaxDrawnSide)) {
        if (m_tooLargeWarned.insert(&r).second)
            engine::log::warning("VIDEO: [" + *sprite + "] drawn " + std::to_string(std::lround(p.width)) + "x" +
                                 std::to_string(std::lround(p.height)) + " px: too large to draw");
        return;
    }
    // Under covers it is neither probed nor drawn, but its size is still followed.
    const bool covered = hidden(p);
    // One flat colour (the shade behind a dialog) is a filled rectangle: no texture to make
    // or hold, however much of the screen it covers.
    if (upright(p) && !covered)
        if (const std::optional<SDL_Color> flat = m_textures->flatColour(*sprite)) {
            fill(*flat, p, r.color, screen);
            return;
        }
    // A sprite that holds its size is rasterised at exactly that size and drawn pixel for
    // pixel (the software renderer's fast path); one that is growing or shrinking uses a
    // size step until it holds still again, so it is not rasterised anew every frame.
    const int w = std::max(1, static_cast<int>(std::lround(p.width)));
    const int h = std::max(1, static_cast<int>(std::lround(p.height)));
    // A sprite seen for the first time is taken to hold still: most do.
    SizeTrack& track = m_sizes.try_emplace(&r, SizeTrack{w, h, m_gameFrame - kSteadyFrames, 0}).first->second;
    if (track.w != w || track.h != h) track = {w, h, m_gameFrame, 0};
    track.seen = m_framesDrawn;
    if (m_gameFrame - track.since >= kSteadyFrames && upright(p) && !p.flipX) {
        // Pixel for pixel, and of a large sprite only the tiles that show.
        const std::int64_t x = std::lround(p.centre.x - static_cast<float>(w) / 2);
        const std::int64_t y = std::lround(p.centre.y - static_cast<float>(h) / 2);
        visibleTiles(w, h, x, y, screen, m_tiles);
        if (m_tiles.size() == 1 && m_tiles[0].box == PixelBox{0, 0, w, h} &&
            std::int64_t(w) * h > m_textures->pixelBudget()) {
            m_tiles.clear();  // wholly on screen yet over the budget: drawn scaled below
        } else {
            // Counted as drawn: the pixels of the tiles that are not under a cover.
            bool any = false;
            for (const Tile& tile : m_tiles) {
                const SDL_Rect dst{tile.x, tile.y, tile.box.w, tile.box.h};
                if (hidden(dst)) continue;
                if (SDL_Texture* tex = m_textures->svgPart(*sprite, w, h, tile.box)) {
                    RenderCommand cmd = copyOf(tex, r.color);
                    cmd.dst = SDL_FRect{static_cast<float>(dst.x), static_cast<float>(dst.y), static_cast<float>(dst.w),
                                        static_cast<float>(dst.h)};
                    record(std::move(cmd), dst.w, dst.h);
                    const int x0 = std::max(dst.x, 0), x1 = std::min<int>(dst.x + dst.w, static_cast<int>(screen.x));
                    const int y0 = std::max(dst.y, 0), y1 = std::min<int>(dst.y + dst.h, static_cast<int>(screen.y));
                    if (x1 > x0 && y1 > y0) m_quadPixels += double(x1 - x0) * double(y1 - y0);
                    any = true;
                }
            }
            if (any) ++m_quads;
            return;
        }
    }
    const bool steady = m_gameFrame - track.since >= kSteadyFrames;
    if (!steady) m_settling = true;
    if (covered) return;
    int rw = steady ? w : rasterBucket(p.width), rh = steady ? h : rasterBucket(p.height);
    m_textures->fitPixelBudget(rw, rh);
    p.pixelExact = rw == w && rh == h;
    if (p.pixelExact) p.width = static_cast<float>(w), p.height = static_cast<float>(h);
    copy(m_textures->svg(*sprite, rw, rh), p, r.color, screen);
}

void SdlFrontEnd::drawBurst(const Burst& b, const ScreenView& view, const Vector2& camera, const Vector2& screen) {
    SDL_Texture* tex = m_textures->shape(b.style.shape);
    const bool turns = b.style.shape == "star" || b.style.shape == "square";
    // Stars (the bursts of a fitted part or a seated cap) carry a rim of the art's outline
    // ink: the colour shows on a dark ground, the rim on a light one or on one of the
    // star's own colour.
    const bool rimmed = b.style.shape == "star";
    constexpr engine::Color kInk{0x4a / 255.0f, 0x2d / 255.0f, 0x5c / 255.0f, 1};
    constexpr float kRim = 1.4f;
    for (const Particle& p : b.particles) {
        const float side = std::max(b.sizeAt(p), 0.0f) * view.pixelsPerUnit;
        Placement at;
        at.centre = {screen.x / 2 + (p.position.x - camera.x) * view.pixelsPerUnit,
                     screen.y / 2 - (p.position.y - camera.y) * view.pixelsPerUnit};
        at.angle = turns ? -p.angle : 0;
        const engine::Color colour = b.colorAt(p);
        at.width = at.height = side * (rimmed ? kRim : 1);  // the rim, if any, is the larger
        if (hidden(at)) continue;
        if (rimmed) {
            copy(tex, at, {kInk.r, kInk.g, kInk.b, colour.a}, screen);
        }
        at.width = at.height = side;
        copy(tex, at, colour, screen);
    }
}

bool SdlFrontEnd::screenshot(engine::World& world, const std::string& path) {
    if (!m_renderer) return false;
    // Offscreen, what present drew is still there; a window's back buffer is not kept.
    if (!m_offscreen || m_drawnFrame != world.frame()) {
        if (m_background) {
            engine::log::warning("VIDEO: [" + path + "] no screenshot while in the background");
            return false;
        }
        collectLive(world);
        draw(world);
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    // Encoding is most of a recorded frame: it goes to other cores while the game goes on.
    if (!m_writer) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        m_writer = std::make_unique<PictureWriter>(0);  // no threads in the browser build
#else
        m_writer = std::make_unique<PictureWriter>(
            static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 4u) - 1));
#endif
    }
    std::vector<std::uint32_t> pixels = m_writer->buffer(w, h);
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0) {
        engine::log::error("VIDEO: [" + path + "] cannot write the screenshot: " + SDL_GetError());
        return false;
    }
    if (!m_writer->write(path, w, h, std::move(pixels))) {
        engine::log::error("VIDEO: [" + path + "] cannot write the screenshot: cannot open the file");
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<engine::FrontEnd> makeSdlFrontEnd(const SdlOptions& options, const engine::Assets& assets) {
    auto fe = std::make_unique<SdlFrontEnd>(options, assets);
    if (!fe->ok()) return nullptr;
    return fe;
}

AudioState audioState(const engine::FrontEnd& frontEnd) {
    const auto* sdl = dynamic_cast<const SdlFrontEnd*>(&frontEnd);
    const AudioPlayer* audio = sdl ? sdl->audio() : nullptr;
    if (!audio || !audio->open()) return {};
    return {true, audio->paused(), audio->playing(), audio->musicPlaying(), audio->pending()};
}

VideoState videoState(const engine::FrontEnd& frontEnd) {
    const auto* sdl = dynamic_cast<const SdlFrontEnd*>(&frontEnd);
    const TextureCache* t = sdl ? sdl->textures() : nullptr;
    if (!t) return {};
    return {t->rasterised(),     t->bytes(),           t->peakBytes(),
            t->byteBudget(),     t->pixelBudget(),     t->lookups(),
            t->hits(),           sdl->framesDrawn(),   sdl->framesUnchanged(),
            sdl->framesInPart(), sdl->pixelsRedrawn(), sdl->pixelsOfFrames()};
}

void redrawWhole(engine::FrontEnd& frontEnd, engine::World& world) {
    if (auto* sdl = dynamic_cast<SdlFrontEnd*>(&frontEnd)) sdl->redrawWhole(world);
}

bool readPicture(engine::FrontEnd& frontEnd, std::vector<std::uint32_t>& pixels, int& width, int& height) {
    auto* sdl = dynamic_cast<SdlFrontEnd*>(&frontEnd);
    return sdl && sdl->readPicture(pixels, width, height);
}

}  // namespace sdl
