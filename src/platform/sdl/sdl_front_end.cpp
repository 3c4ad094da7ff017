#include "platform/sdl/sdl_front_end.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/draw/bursts.h"
#include "platform/draw/draw_list.h"
#include "platform/draw/scene_drawer.h"
#include "platform/draw/turn_picture.h"
#include "platform/engine/components.h"
#include "platform/engine/front_end.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "platform/picture/picture_writer.h"
#include "platform/sdl/audio_dispatch.h"
#include "platform/sdl/block_reuse.h"
#include "platform/sdl/drawn_textures.h"
#include "platform/sdl/executor.h"
#include "platform/sdl/textures.h"
#include "platform/sdl/window.h"

namespace sdl {

namespace {

/// The SDL front end: the window (and its events and lifecycle), the scene drawer that turns
/// each frame into a draw list, the executor that runs the list on SDL's renderer, the
/// texture cache both use, the audio dispatch and the screenshots.
class SdlFrontEnd final : public engine::FrontEnd, private WindowHost {
public:
    SdlFrontEnd(const SdlOptions& options, const engine::Assets& assets);
    ~SdlFrontEnd() override;
    bool ok() const { return m_window.ok(); }

    bool pumpEvents(engine::World& world) override { return m_window.pumpEvents(world); }
    void present(engine::World& world, const std::vector<engine::EffectEvent>& effects) override;
    bool screenshot(engine::World& world, const std::string& path) override;
    int finishPictures() override { return m_writer ? m_writer->finish() : 0; }
    bool paused() const override { return m_window.background(); }
    void presentUpright(engine::World& world, std::int64_t tick) override;
    void resize(int width, int height) override { m_window.resize(width, height); }

    /// Opens the audio device, if the options left it for later and it is not open yet.
    void openAudio(const engine::World& world);
    /// Makes the pictures the world's next frame draws, for at most about `ms` of rasterising;
    /// true when they are all made. Nothing is drawn.
    bool prepare(engine::World& world, double ms);
    void setRasterSlice(double ms) { m_sliceMs = ms; }

    const AudioPlayer* audio() const { return m_audio ? &m_audio->player() : nullptr; }
    void holdAudio(bool held) {
        if (m_audio) m_audio->player().hold(held);
    }
    VideoState video() const;
    /// Draws the frame last drawn again, every pixel of it.
    void redrawWhole(engine::World& world);
    bool readPicture(std::vector<std::uint32_t>& pixels, int& width, int& height);

private:
    void pictureLost() override {
        m_forceDraw = true;
        if (m_executor) m_executor->losePicture();
    }
    void texturesLost() override {
        if (m_textures) m_textures->clear();
        // A list not yet run points at textures that are gone: it is made again.
        if (m_pending) m_drawnFrame = -1;
        m_pending = false;
        m_forceDraw = true;
    }
    void enteredBackground() override {
        if (m_audio) m_audio->pause();
        if (onBackground) onBackground();
    }
    void enteredForeground() override {
        pictureLost();
        // Still upright, the sounds wait for the view to turn.
        if (m_audio && !m_uprightShown) m_audio->resume();
        if (onForeground) onForeground();
    }

    void collectLive(const engine::World& world);
    /// Draws the world: the scene drawer makes its list, the executor runs it inside what
    /// changed since the picture on screen (all of it when that picture cannot be trusted);
    /// with saved frames only, the list waits until its picture is read.
    /// False when the list waits for pictures still to be made (with a raster slice only):
    /// nothing was drawn.
    bool draw(engine::World& world);
    /// Runs the list that waits, if any.
    void runPending();
    /// Draws the turn-the-phone picture `tick` frames into its animation (draw/turn_picture.h).
    void drawTurnPicture(std::int64_t tick);
    /// Tells the texture cache when the world has loaded a scene since the last list.
    void followScene(const engine::World& world);
    void logStats() const;
    /// SDL's performance counter `ms` from now.
    static std::uint64_t counterIn(double ms);

    const engine::Assets& m_assets;
    Window m_window;
    std::optional<TextureCache> m_textures;
    std::optional<DrawnTextures> m_drawn;
    std::optional<SdlExecutor> m_executor;
    std::optional<AudioDispatch> m_audio;
    std::unique_ptr<picture::PictureWriter> m_writer;  ///< made with the first screenshot

    draw::SceneDrawer m_drawer;
    draw::BurstSet m_bursts;
    draw::DrawList m_list;
    std::unordered_set<const engine::Component*> m_live;
    std::uint64_t m_framesDrawn = 0;
    std::uint64_t m_framesUnchanged = 0;  ///< game frames not drawn: nothing on screen had changed
    std::int64_t m_drawnFrame = -1;       ///< the world's frame drawn last
    std::uint64_t m_scenesSeen = 0;       ///< the world's scenes loaded as of the last list
    std::uint64_t m_lastSignature = 0;
    bool m_forceDraw = false;  ///< the window needs its picture again (shown, resized)
    draw::Optimisations m_optimisations;
    bool m_savedFramesOnly = false;  ///< offscreen, lists run only when a picture is read
    bool m_pending = false;          ///< m_list is made and not run yet
    bool m_uprightShown = false;     ///< the turn picture is up: the audio is held for it
    std::int64_t m_uprightTick = 0;
    double m_sliceMs = 0;  ///< rasterising a draw may take before resized pictures wait (0: no limit)
};

SdlFrontEnd::SdlFrontEnd(const SdlOptions& o, const engine::Assets& assets)
    : m_assets(assets), m_window(o, assets, *this) {
    if (!m_window.ok()) return;
    m_optimisations = o.optimisations.both(draw::Optimisations::fromEnvironment());
    if (o.fullRedraw) m_optimisations.partialRedraw = false;
    // A GPU filters a turned texture for free: nearest sampling there would only roughen its
    // edges. Only the software renderer gains by a nearest turned copy.
    if (!m_window.software()) m_optimisations.nearestTurns = false;
    m_drawer.setOptimisations(m_optimisations);
    setBlockReuse(m_optimisations.reusedBlocks);
    m_savedFramesOnly = m_window.offscreen() && m_optimisations.savedFramesOnly;
    m_executor.emplace(m_window.renderer(), m_window.software() && m_optimisations.partialRedraw);
    m_textures.emplace(m_window.renderer(), assets);
    m_textures->setWholeOrTiles(m_optimisations.wholeOrTiles);
    m_drawn.emplace(*m_textures);
    if (TTF_WasInit()) m_textures->openFont();
    if (!o.audioLater) m_audio.emplace(assets);
}

SdlFrontEnd::~SdlFrontEnd() {
    if (m_framesDrawn > 0) logStats();
    if (m_writer) m_writer->finish();
    m_writer.reset();
    m_audio.reset();
    m_drawn.reset();
    m_textures.reset();
}

void SdlFrontEnd::logStats() const {
    char line[640];
    const TextureCache* t = m_textures ? &*m_textures : nullptr;
    const SdlExecutor* x = m_executor ? &*m_executor : nullptr;
    const std::uint64_t redrawn = x ? x->pixelsRedrawn() : 0, ofFrames = x ? x->pixelsOfFrames() : 0;
    auto perFrame = [&](draw::SceneDrawer::Way w) { return double(m_drawer.quadsDrawn(w)) / double(m_framesDrawn); };
    auto perQuad = [&](draw::SceneDrawer::Way w) {
        return m_drawer.quadsDrawn(w) ? m_drawer.pixelsDrawn(w) / double(m_drawer.quadsDrawn(w)) : 0.0;
    };
    std::snprintf(
        line, sizeof line,
        "VIDEO: [stats] %llu frames drawn, %.1f quads (%.1f turned) of %.0f pixels on average a frame (the turned "
        "of %.0f; %.1f upright scaled, of %.0f; %.1f others tinted, of %.0f), %llu SVG "
        "rasterisations, texture cache hit rate %.2f%% of %llu lookups, at most %.1f MiB of textures "
        "(budget %.1f MiB, %llu given up for it), %llu unchanged frames not drawn, %.1f%% of the drawn frames' "
        "pixels redrawn (%llu frames drawn only where they changed, %llu run in all)",
        static_cast<unsigned long long>(m_framesDrawn), double(m_drawer.quads()) / double(m_framesDrawn),
        double(m_drawer.turnedQuads()) / double(m_framesDrawn),
        m_drawer.quads() ? m_drawer.quadPixels() / double(m_drawer.quads()) : 0.0,
        perQuad(draw::SceneDrawer::Way::Turned), perFrame(draw::SceneDrawer::Way::Scaled),
        perQuad(draw::SceneDrawer::Way::Scaled), perFrame(draw::SceneDrawer::Way::Tinted),
        perQuad(draw::SceneDrawer::Way::Tinted), static_cast<unsigned long long>(t ? t->rasterised() : 0),
        t && t->lookups() ? 100.0 * double(t->hits()) / double(t->lookups()) : 100.0,
        static_cast<unsigned long long>(t ? t->lookups() : 0), t ? double(t->peakBytes()) / (1024 * 1024) : 0.0,
        t ? double(t->byteBudget()) / (1024 * 1024) : 0.0, static_cast<unsigned long long>(t ? t->evicted() : 0),
        static_cast<unsigned long long>(m_framesUnchanged),
        ofFrames ? 100.0 * double(redrawn) / double(ofFrames) : 100.0,
        static_cast<unsigned long long>(x ? x->framesInPart() : 0),
        static_cast<unsigned long long>(x ? x->framesRun() : 0));
    engine::log::info(line);
}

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
    if (!ok() || m_window.background()) return;
    if (m_uprightShown) {
        // Turned sideways again: the game's picture comes back whole, and its sounds go on.
        m_uprightShown = false;
        pictureLost();
        if (m_audio) m_audio->resume();
    }
    collectLive(world);
    followScene(world);
    m_bursts.advance(world.frame(), m_live);
    for (const engine::EffectEvent& e : effects)
        if (e.kind == engine::EffectEvent::Kind::Particles && m_live.contains(e.source))
            if (const auto* ps = dynamic_cast<const engine::ParticleSystem*>(e.source))
                m_bursts.emit(*ps, e.frame, world.frame());
    if (m_audio) m_audio->dispatch(effects, m_live);

    // Nothing on screen moved since the last draw: the picture there is still right, and
    // drawing and presenting it again would only spend the battery. A sprite still settling
    // to its exact size, or a burst, is a change.
    int ow = 1, oh = 1;
    SDL_GetRendererOutputSize(m_window.renderer(), &ow, &oh);
    const std::uint64_t signature = m_drawer.signature(world, m_bursts.size(), ow, oh);
    const bool unchanged = m_optimisations.unchangedFrames && m_framesDrawn > 0 && signature == m_lastSignature &&
                           m_bursts.empty() && !m_drawer.settling() && !m_forceDraw;
    if (unchanged) {
        ++m_framesUnchanged;
    } else {
        m_lastSignature = signature;
        m_forceDraw = false;
        if (draw(world) && !m_window.offscreen()) SDL_RenderPresent(m_window.renderer());
    }
    // Idle textures are counted in game frames too: a fast display drawing each frame several
    // times would otherwise let a pulsing sprite's sizes go between two of its beats.
    if (m_drawnFrame != world.frame()) m_textures->endFrame();
    m_drawnFrame = world.frame();
    if (m_framesDrawn % 60 == 0) m_drawer.forgetUnseen(m_framesDrawn);
}

void SdlFrontEnd::presentUpright(engine::World&, std::int64_t tick) {
    if (!ok() || m_window.background()) return;
    if (!m_uprightShown) {
        // Held as in the background: the music and the sounds stop where they are.
        m_uprightShown = true;
        if (m_audio) m_audio->pause();
    }
    m_uprightTick = tick;
    drawTurnPicture(tick);
    if (!m_window.offscreen())
        SDL_RenderPresent(m_window.renderer());
    else
        SDL_RenderFlush(m_window.renderer());
    // The game's picture is gone from the screen: its next frame is drawn whole. Its textures
    // stay (no game frame ends while it is held), so turning back costs no rasterising.
    pictureLost();
    m_drawnFrame = -1;
}

void SdlFrontEnd::drawTurnPicture(std::int64_t tick) {
    SDL_GetRendererOutputSize(m_window.renderer(), &m_list.width, &m_list.height);
    draw::buildTurnPicture(tick, *m_drawn, m_list);
    // A game list still waiting to be run is of a picture no longer on its way to the screen.
    m_pending = false;
    m_executor->run(m_list);
}

void SdlFrontEnd::followScene(const engine::World& world) {
    if (world.scenesLoaded() == m_scenesSeen) return;
    // The first scene has nothing before it to let go of.
    if (m_scenesSeen > 0 && m_optimisations.leftScenes) m_textures->sceneLoaded();
    m_scenesSeen = world.scenesLoaded();
}

void SdlFrontEnd::openAudio(const engine::World& world) {
    if (!ok() || m_audio) return;
    m_audio.emplace(m_assets);
    // The music that is playing, as it would be had the device been open all along (its
    // sound effects are over or past hearing by now).
    collectLive(world);
    for (const engine::Component* c : m_live)
        if (const auto* a = dynamic_cast<const engine::AudioSource*>(c); a && a->loop && a->isPlaying())
            m_audio->player().play(*a);
    if (m_window.background() || m_uprightShown) m_audio->pause();
}

std::uint64_t SdlFrontEnd::counterIn(double ms) {
    return SDL_GetPerformanceCounter() + static_cast<std::uint64_t>(ms / 1000 * double(SDL_GetPerformanceFrequency()));
}

bool SdlFrontEnd::prepare(engine::World& world, double ms) {
    if (!ok() || m_window.background()) return false;
    SDL_GetRendererOutputSize(m_window.renderer(), &m_list.width, &m_list.height);
    followScene(world);
    m_textures->setDeadline(counterIn(ms), false);
    m_drawer.build(world, m_bursts.bursts(), *m_drawn, m_framesDrawn, m_list);
    m_textures->clearDeadline();
    // The list was only for its pictures: the next present builds its own.
    m_list.commands.clear();
    m_pending = false;
    return m_textures->waiting() == 0;
}

bool SdlFrontEnd::draw(engine::World& world) {
    ++m_framesDrawn;
    SDL_GetRendererOutputSize(m_window.renderer(), &m_list.width, &m_list.height);
    if (m_sliceMs > 0) m_textures->setDeadline(counterIn(m_sliceMs), true);
    m_drawer.build(world, m_bursts.bursts(), *m_drawn, m_framesDrawn, m_list);
    if (m_sliceMs > 0) {
        m_textures->clearDeadline();
        // Pictures drawn at another size meanwhile: the next frame draws again, with more of
        // them made at their own.
        if (m_textures->stoodIn() > 0 || m_textures->waiting() > 0) m_forceDraw = true;
        // A picture with nothing to stand in for it is still to come: the screen keeps the
        // frame it shows (as after a slow frame) rather than one with a sprite missing, and
        // the next frame makes more of them.
        if (m_textures->waiting() > 0) {
            m_pending = false;
            return false;
        }
    }
    m_pending = true;
    if (!m_savedFramesOnly) runPending();
    return true;
}

void SdlFrontEnd::runPending() {
    if (!m_pending) return;
    m_pending = false;
    m_executor->run(m_list);
    // Presenting runs what SDL batched; offscreen nothing does until a texture is freed or a
    // picture read, and every frame's commands would pile up until then.
    if (m_window.offscreen()) SDL_RenderFlush(m_window.renderer());
}

void SdlFrontEnd::redrawWhole(engine::World& world) {
    if (!ok() || m_window.background()) return;
    collectLive(world);
    m_executor->losePicture();
    draw(world);
    runPending();
}

bool SdlFrontEnd::readPicture(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    SDL_Renderer* renderer = m_window.renderer();
    if (!renderer || SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return false;
    runPending();
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) == 0;
}

bool SdlFrontEnd::screenshot(engine::World& world, const std::string& path) {
    SDL_Renderer* renderer = m_window.renderer();
    if (!renderer) return false;
    // Offscreen, what present drew is still there; a window's back buffer is not kept.
    const bool redraw = world.upright() ? !m_uprightShown || !m_window.offscreen()
                                        : !m_window.offscreen() || m_drawnFrame != world.frame();
    if (redraw && m_window.background()) {
        engine::log::warning("VIDEO: [" + path + "] no screenshot while in the background");
        return false;
    }
    if (redraw && world.upright()) {
        drawTurnPicture(m_uprightTick);
    } else if (redraw) {
        collectLive(world);
        draw(world);
    }
    runPending();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    // Encoding is most of a recorded frame: it goes to other cores while the game goes on.
    if (!m_writer) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        m_writer = std::make_unique<picture::PictureWriter>(0);  // no threads in the browser build
#else
        m_writer = std::make_unique<picture::PictureWriter>(
            static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 4u) - 1));
#endif
    }
    std::vector<std::uint32_t> pixels = m_writer->buffer(w, h);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0) {
        engine::log::error("VIDEO: [" + path + "] cannot write the screenshot: " + SDL_GetError());
        return false;
    }
    if (!m_writer->write(path, w, h, std::move(pixels))) {
        engine::log::error("VIDEO: [" + path + "] cannot write the screenshot: cannot open the file");
        return false;
    }
    return true;
}

VideoState SdlFrontEnd::video() const {
    if (!m_textures) return {};
    const TextureCache& t = *m_textures;
    return {t.rasterised(),
            t.bytes(),
            t.peakBytes(),
            t.byteBudget(),
            t.pixelBudget(),
            t.lookups(),
            t.hits(),
            m_framesDrawn,
            m_executor->framesRun(),
            m_framesUnchanged,
            m_executor->framesInPart(),
            m_executor->pixelsRedrawn(),
            m_executor->pixelsOfFrames()};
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

void openAudio(engine::FrontEnd& frontEnd, const engine::World& world) {
    if (auto* sdl = dynamic_cast<SdlFrontEnd*>(&frontEnd)) sdl->openAudio(world);
}

bool prepareFrame(engine::FrontEnd& frontEnd, engine::World& world, double ms) {
    auto* sdl = dynamic_cast<SdlFrontEnd*>(&frontEnd);
    return !sdl || sdl->prepare(world, ms);
}

void setRasterSlice(engine::FrontEnd& frontEnd, double ms) {
    if (auto* sdl = dynamic_cast<SdlFrontEnd*>(&frontEnd)) sdl->setRasterSlice(ms);
}

void holdAudio(engine::FrontEnd& frontEnd, bool held) {
    if (auto* sdl = dynamic_cast<SdlFrontEnd*>(&frontEnd)) sdl->holdAudio(held);
}

VideoState videoState(const engine::FrontEnd& frontEnd) {
    const auto* sdl = dynamic_cast<const SdlFrontEnd*>(&frontEnd);
    return sdl ? sdl->video() : VideoState{};
}

void redrawWhole(engine::FrontEnd& frontEnd, engine::World& world) {
    if (auto* sdl = dynamic_cast<SdlFrontEnd*>(&frontEnd)) sdl->redrawWhole(world);
}

bool readPicture(engine::FrontEnd& frontEnd, std::vector<std::uint32_t>& pixels, int& width, int& height) {
    auto* sdl = dynamic_cast<SdlFrontEnd*>(&frontEnd);
    return sdl && sdl->readPicture(pixels, width, height);
}

}  // namespace sdl
