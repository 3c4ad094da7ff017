#include "platform/sdl/textures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <numbers>
#include <thread>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/engine/assets.h"
#include "platform/engine/log.h"
#include "platform/engine/stop.h"
#include "platform/picture/svg_limits.h"
#include "platform/picture/svg_root.h"
#include "platform/sdl/block_reuse.h"
#include "platform/sdl/browser_raster.h"

namespace sdl {

namespace {

/// Frames a texture may go unused before it is freed: a sprite that pulses through a few
/// sizes keeps them all, one that grew for good lets its old sizes go.
constexpr std::uint64_t kIdleFrames = 300;

/// A large rectangle of fully opaque pixels in the top left `width` x `height` of a 32-bit
/// surface with alpha in its top byte: the opaque run through the centre row grown up and
/// down while its rows stay opaque, or the run through the centre column grown sideways,
/// whichever is larger. Empty when the centre pixel is not opaque. What lies under such a
/// rectangle of a sprite drawn pixel for pixel never shows.
PixelBox opaqueCore(const SDL_Surface* s, int width, int height) {
    auto alpha = [s](int x, int y) {
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x] >> 24;
    };
    const int cx = width / 2, cy = height / 2;
    if (width < 1 || height < 1 || alpha(cx, cy) != 255) return {};
    auto rowOpaque = [&](int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            if (alpha(x, y) != 255) return false;
        return true;
    };
    auto columnOpaque = [&](int x, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            if (alpha(x, y) != 255) return false;
        return true;
    };
    int x0 = cx, x1 = cx + 1;
    while (x0 > 0 && alpha(x0 - 1, cy) == 255) --x0;
    while (x1 < width && alpha(x1, cy) == 255) ++x1;
    int y0 = cy, y1 = cy + 1;
    while (y0 > 0 && rowOpaque(y0 - 1, x0, x1)) --y0;
    while (y1 < height && rowOpaque(y1, x0, x1)) ++y1;
    PixelBox across{x0, y0, x1 - x0, y1 - y0};
    int v0 = cy, v1 = cy + 1;
    while (v0 > 0 && alpha(cx, v0 - 1) == 255) --v0;
    while (v1 < height && alpha(cx, v1) == 255) ++v1;
    int u0 = cx, u1 = cx + 1;
    while (u0 > 0 && columnOpaque(u0 - 1, v0, v1)) --u0;
    while (u1 < width && columnOpaque(u1, v0, v1)) ++u1;
    const PixelBox down{u0, v0, u1 - u0, v1 - v0};
    return std::int64_t(down.w) * down.h > std::int64_t(across.w) * across.h ? down : across;
}

}  // namespace

SDL_Surface* loadSvg(const std::string& svg, int width, int height) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    // The loader does not close its source: without this every rasterisation leaks one.
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
    if (rw) SDL_RWclose(rw);
    return s;
}

namespace {

#if !defined(__EMSCRIPTEN__)
/// One thread for the whole process that rasterises while the frame waits for it, so that a
/// stop signal is answered within a frame however long a picture takes: the frame goes on
/// without the picture, and the thread, left to finish it, frees it. One thread, made once:
/// SDL keeps its error text per thread and never frees it for threads it did not make.
class Rasteriser {
public:
    static Rasteriser& instance() {
        static Rasteriser* r = new Rasteriser;  // never destroyed: its thread may be busy at exit
        return *r;
    }
    SDL_Surface* rasterise(const std::string& svg, int width, int height) {
        auto job = std::make_shared<Job>();
        job->svg = svg, job->width = width, job->height = height;
        std::unique_lock lock(m_mutex);
        // One job waits at a time: a second caller (another thread) waits for its turn.
        m_changed.wait(lock, [&] { return m_job == nullptr; });
        m_job = job;
        m_changed.notify_all();
        while (!m_changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return job->finished; }))
            if (engine::stopRequested()) {
                job->abandoned = true;
                return nullptr;
            }
        if (!job->surface) SDL_SetError("%s", job->error.c_str());
        return job->surface;
    }

private:
    struct Job {
        std::string svg, error;
        int width = 0, height = 0;
        SDL_Surface* surface = nullptr;
        bool finished = false, abandoned = false;
    };
    Rasteriser() {
        std::thread([this] { work(); }).detach();
        // The thread's own error text is made once, here, not in the middle of someone's count.
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_ready; });
    }
    void work() {
        SDL_ClearError();
        std::unique_lock lock(m_mutex);
        m_ready = true;
        m_changed.notify_all();
        for (;;) {
            m_changed.wait(lock, [&] { return m_job != nullptr; });
            std::shared_ptr<Job> job = std::move(m_job);
            m_job = nullptr;
            m_changed.notify_all();
            lock.unlock();
            SDL_Surface* s = nullptr;
            {
#if defined(__SANITIZE_ADDRESS__)
                // SDL_image keeps a 16-byte image of every SVG it cannot parse, a known leak the
                // tests allow for; LeakSanitizer's switch is per thread, so the callers' cannot
                // reach here. SDL's own allocation count still sees every allocation it makes.
                __lsan::ScopedDisabler libraryLeaks;
#endif
                s = loadSvg(job->svg, job->width, job->height);
            }
            const std::string error = s ? "" : SDL_GetError();
            lock.lock();
            if (job->abandoned) {
                SDL_FreeSurface(s);
                continue;
            }
            job->surface = s, job->error = error, job->finished = true;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::shared_ptr<Job> m_job;
    bool m_ready = false;
};
#endif

/// Every texture has one byte order, so that the renderer draws them all alike. On the desktop
/// ARGB: blending the rasteriser's ABGR onto the renderer's ARGB target takes the software
/// renderer's slow path. In the browser ABGR, the rasteriser's own: the pictures, the large
/// ones, need no pass over their pixels, and WebGL's renderer would compile a second program
/// at the first frame for textures of the other order.
#if defined(__EMSCRIPTEN__)
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ABGR8888;
#else
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;
#endif

}  // namespace

SDL_Surface* rasteriseSvg(const std::string& bytes, int width, int height) {
    if (engine::stopRequested()) return nullptr;
#if defined(__EMSCRIPTEN__)
    // No threads, and no signals to answer. The page's canvas fills the reader's shapes
    // several times faster than its own rasteriser; the loader where the page cannot.
    if (SDL_Surface* s = rasteriseInBrowser(bytes, width, height)) return s;
    return loadSvg(bytes, width, height);
#else
    return Rasteriser::instance().rasterise(bytes, width, height);
#endif
}

TextureCache::TextureCache(SDL_Renderer* renderer, const engine::Assets& assets)
    : m_renderer(renderer), m_assets(assets) {
#if !defined(__EMSCRIPTEN__)
    Rasteriser::instance();  // its thread and what SDL keeps for it exist before any picture
#endif
}

SDL_Surface* TextureCache::fitted(SDL_Surface* s, int width, int height) {
    // The rasteriser keeps the SVG's aspect. Scaling on every draw takes the software
    // renderer's slow path: stretch once here instead, to exactly the size drawn.
    if (s->w == width && s->h == height) return s;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kTextureFormat);
    if (out) {
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        SDL_BlitScaled(s, nullptr, out, nullptr);
    }
    SDL_FreeSurface(s);
    return out;
}

namespace {

/// Gives `t` the next serial (TextureCache::serial): counted for the whole process.
SDL_Texture* named(SDL_Texture* t) {
    static std::uintptr_t next = 0;
    if (t) SDL_SetTextureUserData(t, reinterpret_cast<void*>(++next));
    return t;
}

}  // namespace

SDL_Texture* TextureCache::toTexture(SDL_Surface* s, int width, int height, bool* opaque, PixelBox* core) {
    if (opaque) *opaque = false;
    if (core) *core = {};
    if (!s) return nullptr;
    if (width <= 0 || width > s->w) width = s->w;
    if (height <= 0 || height > s->h) height = s->h;
    // Red and blue are swapped where they lie rather than into a second full-size copy (a
    // full-screen layer is megabytes, and the texture is one more copy while it is made); `s` is
    // freed straight after, and its stale format with it.
    const Uint32 format = s->format->format;
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_ABGR8888) {
        SDL_Texture* t = SDL_CreateTextureFromSurface(m_renderer, s);
        SDL_FreeSurface(s);
        if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return named(t);
    }
    const bool swap = format != kTextureFormat;
    Uint32 alphaAll = 0xff000000u;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < width; ++x) {
            const Uint32 p = row[x];
            alphaAll &= p;
            if (swap) row[x] = (p & 0xff00ff00u) | (p >> 16 & 0xffu) | (p & 0xffu) << 16;
        }
    }
    if (opaque) *opaque = (alphaAll & 0xff000000u) == 0xff000000u;
    if (core)
        *core = (alphaAll & 0xff000000u) == 0xff000000u ? PixelBox{0, 0, width, height} : opaqueCore(s, width, height);
    SDL_Texture* t = SDL_CreateTexture(m_renderer, kTextureFormat, SDL_TEXTUREACCESS_STATIC, width, height);
    if (t && SDL_UpdateTexture(t, nullptr, s->pixels, s->pitch) != 0) {
        SDL_DestroyTexture(t);
        t = nullptr;
    }
    SDL_FreeSurface(s);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return named(t);
}

std::uint64_t TextureCache::serial(SDL_Texture* texture) {
    return texture ? reinterpret_cast<std::uintptr_t>(SDL_GetTextureUserData(texture)) : 0;
}

TextureCache::~TextureCache() {
    clear();
    if (m_font) TTF_CloseFont(m_font);
}

const std::string* TextureCache::source(const std::string& path) {
    auto it = m_sources.find(path);
    if (it == m_sources.end()) {
        std::string why;
        auto bytes = m_assets.read(path, engine::FileKind::Sprite, why);
        if (!bytes)
            engine::log::warning("VIDEO: [" + path + "] cannot read the sprite (" + why + ")");
        else if (bytes->empty())
            engine::log::warning("VIDEO: [" + path + "] cannot read the sprite (the file is empty)");
        // Refused before the rasteriser sees it: work past the limits would hold up the frame
        // (and a stop signal) for minutes, and a root of no size leaks inside SDL_image.
        else if (const std::string why = picture::svgProblem(*bytes); !why.empty()) {
            engine::log::warning("VIDEO: [" + path + "] not drawn: " + why);
            bytes.reset();
        }
        it = m_sources.emplace(path, bytes.value_or("")).first;
    }
    return it->second.empty() ? nullptr : &it->second;
}

SDL_Surface* TextureCache::rasterise(const std::string& path, int width, int height, const PixelBox* part) {
    const std::string* bytes = source(path);
    if (!bytes) return nullptr;
    std::optional<std::string> narrowed;
    if (part) {
        const picture::SvgPart fraction{double(part->x) / width, double(part->y) / height, double(part->w) / width,
                                        double(part->h) / height};
        narrowed = picture::narrowSvg(*bytes, fraction, part->w, part->h);
        const bool whole = part->x == 0 && part->y == 0 && part->w == width && part->h == height;
        if (narrowed) {
            bytes = &*narrowed;
            width = part->w, height = part->h;
        } else if (!whole) {
            if (m_uncut.insert(path).second)
                engine::log::warning("VIDEO: [" + path + "] cannot be cut into tiles: its root has no readable extent");
            return nullptr;
        }
    }
    SDL_Surface* s = rasteriseSvg(*bytes, width, height);
    ++m_rasterised;
    if (!s && engine::stopRequested()) return nullptr;  // given up for a stop: nothing wrong with it
    if (!s) {
        engine::log::warning("VIDEO: [" + path + "] cannot rasterise: " + IMG_GetError());
        m_sources[path].clear();  // do not try again at every size
    }
    return s;
}

void TextureCache::setScreen(int width, int height) {
    const std::int64_t pixels =
        std::max<std::int64_t>(std::int64_t(std::max(width, 1)) * std::max(height, 1), 256 * 256);
    m_pixelBudget = pixels;
    m_byteBudget = kBudgetScreens * pixels * 4;
}

void TextureCache::fitPixelBudget(int& width, int& height) const {
    width = std::max(width, 1), height = std::max(height, 1);
    const double pixels = double(width) * double(height);
    if (pixels <= double(m_pixelBudget)) return;
    const double k = std::sqrt(double(m_pixelBudget) / pixels);
    width = std::max(1, static_cast<int>(std::floor(width * k)));
    height = std::max(1, static_cast<int>(std::floor(height * k)));
    while (std::int64_t(width) * height > m_pixelBudget) width > height ? --width : --height;
}

void TextureCache::release(Entry& e) {
    if (e.texture) SDL_DestroyTexture(e.texture);
    m_bytes -= e.bytes;
    e.texture = nullptr;
    e.bytes = 0;
}

void TextureCache::admit(Entry& fresh) {
    m_bytes += fresh.bytes;
    m_peakBytes = std::max(m_peakBytes, m_bytes);
    giveUpUntil(m_byteBudget);
}

void TextureCache::makeRoom(std::int64_t bytes) {
    giveUpUntil(m_byteBudget - bytes);
    // Making a texture is when the process is at its largest (the rasteriser's picture beside
    // the texture): the renderer's kept temporary blocks go back to the system first.
    releaseReusedBlocks();
}

void TextureCache::giveUpUntil(std::int64_t limit) {
    // Least recently used first. What the last few game frames drew is still needed (an
    // overlay that comes and goes with every press of back was given up and made again each
    // time it came back): it goes only while the cache holds over twice its budget, unless a
    // scene drew it that has since been left. Never what this game frame has drawn: it would
    // only be made again in the frame's next draw.
    const auto giveUpOlder = [this](std::uint64_t before, std::int64_t until) {
        while (m_bytes > until) {
            // Ranked by when last drawn, but a spare texture (superseded by its sprite's other
            // form at its size, or under covers) not drawn in this frame goes before any other.
            std::pair<bool, std::uint64_t> oldest{true, before};
            auto svg = m_svgs.end();
            auto text = m_texts.end();
            for (auto it = m_svgs.begin(); it != m_svgs.end(); ++it) {
                const Entry& e = it->second;
                const std::pair<bool, std::uint64_t> rank{!(e.spare && e.lastUsed < m_frame), e.lastUsed};
                if (e.texture && rank < oldest) oldest = rank, svg = it;
            }
            for (auto it = m_texts.begin(); it != m_texts.end(); ++it)
                if (const std::pair<bool, std::uint64_t> rank{true, it->second.lastUsed};
                    it->second.texture && rank < oldest)
                    oldest = rank, text = it, svg = m_svgs.end();
            if (svg != m_svgs.end()) {
                release(svg->second);
                m_svgs.erase(svg);
            } else if (text != m_texts.end()) {
                release(text->second);
                m_texts.erase(text);
            } else {
                break;
            }
            ++m_evicted;
        }
    };
    giveUpOlder(std::max(m_frame > kKeepFrames ? m_frame - kKeepFrames : 0, m_sceneStart), limit);
    giveUpOlder(m_frame, limit + m_byteBudget);
}

std::int64_t TextureCache::textureBytes(SDL_Texture* t) {
    int w = 0, h = 0;
    if (!t || SDL_QueryTexture(t, nullptr, nullptr, &w, &h) != 0) return 0;
    return std::int64_t(w) * h * 4;
}

SDL_Texture* TextureCache::svg(const std::string& path, int width, int height) {
    return svgEntry(path, width, height, PixelBox{0, 0, width, height}, nullptr);
}

SDL_Texture* TextureCache::svgPart(const std::string& path, int width, int height, const PixelBox& part, bool* opaque,
                                   PixelBox* core) {
    return svgEntry(path, width, height, part, opaque, core);
}

SDL_Texture* TextureCache::svgEntry(const std::string& path, int width, int height, const PixelBox& part, bool* opaque,
                                    PixelBox* core) {
    if (opaque) *opaque = false;
    if (core) *core = {};
    if (width < 1 || height < 1 || part.w < 1 || part.h < 1 || part.x < 0 || part.y < 0 || part.x > width - part.w ||
        part.y > height - part.h)
        return nullptr;
    ++m_lookups;
    const SvgKey key{path, width, height, part};
    if (auto it = m_svgs.find(key); it != m_svgs.end()) {
        ++m_hits;
        it->second.lastUsed = m_frame;
        it->second.spare = false;
        if (opaque) *opaque = it->second.opaque;
        if (core) *core = it->second.core;
        return it->second.texture;
    }
    if (std::int64_t(part.w) * part.h > m_pixelBudget) {
        if (m_overBudgetWarned != path)
            engine::log::warning("VIDEO: [" + path + "] " + std::to_string(part.w) + "x" + std::to_string(part.h) +
                                 " px is over the budget of one rasterisation: not drawn at that size");
        m_overBudgetWarned = path;
        return nullptr;
    }
    if (pastDeadline()) {
        if (SDL_Texture* stand =
                m_standIns && part == PixelBox{0, 0, width, height} ? otherSize(path, width, height) : nullptr) {
            ++m_stoodIn;
            return stand;
        }
        ++m_waiting;
        return nullptr;
    }
    if (m_sliced) ++m_madeInSlice;
    Entry e{nullptr, m_frame, 0, false, {}};
    if (m_wholeOrTiles) supersede(path, width, height, part);
    // Room is made before the picture is: what is given up for it is freed before the new
    // texture and the rasteriser's surface exist, not after.
    makeRoom(std::int64_t(part.w) * part.h * 4);
    // Even a whole picture goes through its narrowed root: stretched to exactly the size
    // asked, it needs no second, scaled copy, and it matches its own tiles pixel for pixel.
    if (SDL_Surface* s = rasterise(path, width, height, &part)) {
        // The rasteriser rounds its size up in floats (2400 x 0.72 comes out as 1729): a
        // picture a pixel larger than asked is cut, not squashed, so that it matches its tiles.
        if (s->w >= part.w && s->h >= part.h && s->w - part.w <= 1 && s->h - part.h <= 1)
            e.texture = toTexture(s, part.w, part.h, &e.opaque, &e.core);
        else
            e.texture = toTexture(fitted(s, part.w, part.h), 0, 0, &e.opaque, &e.core);
    }
    e.bytes = textureBytes(e.texture);
    Entry& stored = m_svgs.emplace(key, e).first->second;
    admit(stored);
    if (opaque) *opaque = stored.opaque;
    if (core) *core = stored.core;
    return stored.texture;
}

void TextureCache::supersede(const std::string& path, int width, int height, const PixelBox& part) {
    constexpr int kLeast = std::numeric_limits<int>::min();
    const bool whole = part == PixelBox{0, 0, width, height};
    for (auto it = m_svgs.lower_bound(SvgKey{path, width, height, PixelBox{kLeast, kLeast, kLeast, kLeast}});
         it != m_svgs.end() && std::get<0>(it->first) == path && std::get<1>(it->first) == width &&
         std::get<2>(it->first) == height;
         ++it)
        if ((std::get<3>(it->first) == PixelBox{0, 0, width, height}) != whole) it->second.spare = true;
}

void TextureCache::covered(const std::string& path, int width, int height, const PixelBox& part) {
    if (auto it = m_svgs.find(SvgKey{path, width, height, part}); it != m_svgs.end() && it->second.lastUsed < m_frame)
        it->second.spare = true;
}

std::optional<SDL_Color> TextureCache::flatColour(const std::string& path) {
    auto it = m_flat.find(path);
    if (it == m_flat.end()) {
        if (pastDeadline()) {
            ++m_waiting;  // undecided: asked again next time
            return std::nullopt;
        }
        if (m_sliced) ++m_madeInSlice;
        // Small enough to cost next to nothing, large enough that any shape in the picture
        // shows as pixels of another colour or coverage.
        constexpr int kProbeSide = 32;
        std::optional<Uint32> colour;
        if (SDL_Surface* s = rasterise(path, kProbeSide, kProbeSide)) {
            if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0)) {
                const Uint32 first = *static_cast<const Uint32*>(argb->pixels);
                bool same = true;
                for (int y = 0; same && y < argb->h; ++y) {
                    const auto* row =
                        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
                    same = std::all_of(row, row + argb->w, [&](Uint32 p) { return p == first; });
                }
                if (same) colour = first;
                SDL_FreeSurface(argb);
            }
            SDL_FreeSurface(s);
        }
        it = m_flat.emplace(path, colour).first;
    }
    if (!it->second) return std::nullopt;
    const Uint32 p = *it->second;
    return SDL_Color{static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p),
                     static_cast<Uint8>(p >> 24)};
}

void TextureCache::setDeadline(std::uint64_t performanceCounter, bool standIns) {
    m_deadline = performanceCounter;
    m_sliced = true;
    m_standIns = standIns;
    m_madeInSlice = m_waiting = m_stoodIn = 0;
}

bool TextureCache::pastDeadline() const {
    return m_sliced && m_madeInSlice > 0 && SDL_GetPerformanceCounter() >= m_deadline;
}

SDL_Texture* TextureCache::otherSize(const std::string& path, int width, int height) {
    constexpr int kLeast = std::numeric_limits<int>::min();
    Entry* best = nullptr;
    std::int64_t bestGap = 0;
    for (auto it = m_svgs.lower_bound(SvgKey{path, kLeast, kLeast, PixelBox{kLeast, kLeast, kLeast, kLeast}});
         it != m_svgs.end() && std::get<0>(it->first) == path; ++it) {
        const auto& [p, w, h, part] = it->first;
        if (!it->second.texture || part != PixelBox{0, 0, w, h}) continue;
        const std::int64_t gap = std::abs(std::int64_t(w) * h - std::int64_t(width) * height);
        if (!best || gap < bestGap) best = &it->second, bestGap = gap;
    }
    if (!best) return nullptr;
    best->lastUsed = m_frame;
    return best->texture;
}

void TextureCache::endFrame() {
    ++m_frame;
    if (m_frame % 60 != 0) return;
    auto sweep = [this](auto& map) {
        for (auto it = map.begin(); it != map.end();) {
            if (m_frame - it->second.lastUsed > kIdleFrames) {
                release(it->second);
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    };
    sweep(m_svgs);
    sweep(m_texts);
}

void TextureCache::clear() {
    for (auto& [k, e] : m_svgs) release(e);
    for (auto& [k, e] : m_texts) release(e);
    for (auto& [k, t] : m_shapes)
        if (t) SDL_DestroyTexture(t);
    m_svgs.clear();
    m_texts.clear();
    m_shapes.clear();
}

}  // namespace sdl
