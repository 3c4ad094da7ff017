// The texture cache's text (in the game's font) and particle shapes.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/assets.h"
#include "platform/engine/files.h"
#include "platform/engine/log.h"
#include "platform/sdl/textures.h"

namespace sdl {

namespace {

constexpr int kShapeSide = 64;

/// Where the font is found when the asset root has none: the game's own from the system's
/// fonts package (fonts-quicksand), else Debian's fonts-dejavu-core.
constexpr const char* kFallbackFonts[] = {
    "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

/// Coverage 0..1 of a particle shape at (x, y) in -1..1.
float coverage(const std::string& shape, float x, float y) {
    const float r = std::sqrt(x * x + y * y);
    const float edge = 2.0f / kShapeSide;  // one pixel of soft edge
    auto inside = [&](float d) { return std::clamp(0.5f - d / edge, 0.0f, 1.0f); };
    if (shape == "square") return inside(std::max(std::abs(x), std::abs(y)) - 0.9f);
    if (shape == "bubble") {
        const float ring = inside(std::abs(r - 0.82f) - 0.12f);
        const float shine = inside(std::hypot(x + 0.35f, y + 0.35f) - 0.18f);
        return std::max(ring, shine) + 0.25f * inside(r - 0.82f) * (1 - ring);
    }
    if (shape == "star") {
        // Five points: the radius swings between inner and outer with the angle.
        const float a = std::atan2(y, x) + std::numbers::pi_v<float> / 2;
        const float k = std::abs(std::fmod(a * 5 / (2 * std::numbers::pi_v<float>)+10.0f, 1.0f) - 0.5f) * 2;
        const float limit = 0.42f + 0.53f * k;
        return inside(r - limit);
    }
    return inside(r - 0.92f);
}

}  // namespace

bool TextureCache::openFont() {
    if (m_font) return true;
    std::string why;
    if (auto bytes = m_assets.read("fonts/game.ttf", engine::FileKind::Font, why)) {
        m_fontBytes = std::move(*bytes);
    } else {
        if (why != "no such file") engine::log::warning("FONT: [fonts/game.ttf] cannot read the font (" + why + ")");
        for (const char* path : kFallbackFonts)
            if (auto system = engine::readRegularFile(path, engine::FileKind::Font, why)) {
                m_fontBytes = std::move(*system);
                engine::log::info(std::string("FONT: [fonts/game.ttf] not in the assets, using ") + path);
                break;
            }
    }
    if (m_fontBytes.empty()) {
        engine::log::warning("FONT: [fonts/game.ttf] no font found: text is not drawn");
        return false;
    }
    m_font = TTF_OpenFontRW(SDL_RWFromConstMem(m_fontBytes.data(), static_cast<int>(m_fontBytes.size())), 1, 32);
    if (!m_font) {
        engine::log::warning(std::string("FONT: [fonts/game.ttf] cannot open: ") + TTF_GetError());
        return false;
    }
    TTF_SetFontWrappedAlign(m_font, TTF_WRAPPED_ALIGN_CENTER);
#if defined(__EMSCRIPTEN__)
    // The font's hinting program, run for every glyph at every size, was a third of the
    // browser's text; its grid-fitting shows only at small sizes on screens of density 1.
    TTF_SetFontHinting(m_font, TTF_HINTING_NONE);
#endif
    return true;
}

SDL_Surface* TextureCache::renderText(const std::string& text, int pointSize) {
    TTF_SetFontSize(m_font, pointSize);
    // Measured first: a long text at a large size would be a picture of any size.
    std::int64_t widest = 0, lines = 0;
    for (std::size_t start = 0; start <= text.size(); ++lines) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        int w = 0, h = 0;
        if (end > start && TTF_SizeUTF8(m_font, text.substr(start, end - start).c_str(), &w, &h) == 0)
            widest = std::max<std::int64_t>(widest, w);
        start = end + 1;
    }
    if (widest * lines * TTF_FontLineSkip(m_font) > m_pixelBudget) {
        engine::log::warning("FONT: [" + text.substr(0, 40) + "] at " + std::to_string(pointSize) +
                             " points is over the budget of one rasterisation: not drawn at that size");
        return nullptr;
    }
    // Wrap length 0: lines break only at '\n'.
    if (SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(m_font, text.c_str(), SDL_Color{255, 255, 255, 255}, 0))
        return s;
    engine::log::warning("FONT: [" + text + "] cannot render: " + TTF_GetError());
    return nullptr;
}

SDL_Texture* TextureCache::text(const std::string& text, int pointSize) { return this->text(text, pointSize, 0, 0); }

SDL_Texture* TextureCache::text(const std::string& text, int pointSize, int width, int height) {
    if (!m_font || text.empty() || pointSize < 1) return nullptr;
    const bool stretched = width > 0 && height > 0;
    if (!stretched) width = height = 0;
    ++m_lookups;
    const TextKey key{text, pointSize, width, height};
    if (auto it = m_texts.find(key); it != m_texts.end()) {
        ++m_hits;
        it->second.lastUsed = m_frame;
        return it->second.texture;
    }
    // Past the deadline a text waits; a stretched one may stand in unstretched meanwhile.
    if (pastDeadline()) {
        ++(stretched && m_standIns ? m_stoodIn : m_waiting);
        return nullptr;
    }
    if (m_sliced) ++m_madeInSlice;
    Entry e{nullptr, m_frame, 0, false, {}};
    if (stretched) makeRoom(std::int64_t(width) * height * 4);
    SDL_Surface* s = std::int64_t(width) * height <= m_pixelBudget ? renderText(text, pointSize) : nullptr;
    if (s && stretched && (s->w != width || s->h != height)) {
        // What the renderer does for a blended, scaled copy: stretch into a picture of the
        // drawn size with its linear filter, then blend that.
        SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, s->format->format);
        if (to && SDL_SoftStretchLinear(s, nullptr, to, nullptr) != 0) {
            SDL_FreeSurface(to);
            to = nullptr;
        }
        SDL_FreeSurface(s);
        s = to;
    }
    e.texture = toTexture(s);
    e.bytes = textureBytes(e.texture);
    Entry& stored = m_texts.emplace(key, e).first->second;
    admit(stored);
    return stored.texture;
}

SDL_Texture* TextureCache::shape(const std::string& name) {
    if (auto it = m_shapes.find(name); it != m_shapes.end()) return it->second;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kShapeSide, kShapeSide, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* t = nullptr;
    if (s) {
        SDL_LockSurface(s);
        for (int y = 0; y < kShapeSide; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < kShapeSide; ++x) {
                const float fx = (x + 0.5f) / kShapeSide * 2 - 1, fy = (y + 0.5f) / kShapeSide * 2 - 1;
                const auto a = static_cast<Uint32>(std::lround(std::clamp(coverage(name, fx, fy), 0.0f, 1.0f) * 255));
                row[x] = (a << 24) | 0x00ffffffu;
            }
        }
        SDL_UnlockSurface(s);
        t = toTexture(s);
    }
    m_shapes.emplace(name, t);
    return t;
}

}  // namespace sdl
