/*
 * Answers the scene drawer's picture requests by forwarding them to one texture cache, held by
 * reference, so the cache must outlive this object. SDL textures that come back pass through ref,
 * which packs them as handle, serial and size.
 */
#include "platform/sdl/drawn_textures.h"

#include <SDL_render.h>

#include "platform/sdl/textures.h"

namespace sdl {

draw::TextureRef DrawnTextures::ref(SDL_Texture* t) {
    draw::TextureRef r;
    if (!t) return r;
    r.handle = t;
    // SDL may give a freed texture's address to a new one, so the handle alone cannot identify a
    // picture; the serial goes with it.
    r.serial = TextureCache::serial(t);
    SDL_QueryTexture(t, nullptr, nullptr, &r.w, &r.h);
    return r;
}

draw::TextureRef DrawnTextures::svg(const std::string& path, int width, int height) {
    return ref(m_cache.svg(path, width, height));
}

draw::TextureRef DrawnTextures::svgPart(const std::string& path, int width, int height, const draw::PixelBox& part,
                                        bool* opaque, draw::PixelBox* core) {
    // `opaque` and `core` default to null and are passed on unchecked.
    return ref(m_cache.svgPart(path, width, height, part, opaque, core));
}

std::optional<draw::Colour> DrawnTextures::flatColour(const std::string& path) {
    const std::optional<SDL_Color> c = m_cache.flatColour(path);
    // Keeps "no flat colour" distinct from a real transparent black, {0, 0, 0, 0}.
    if (!c) return std::nullopt;
    return draw::Colour{c->r, c->g, c->b, c->a};
}

draw::TextureRef DrawnTextures::text(const std::string& text, int pointSize) {
    return ref(m_cache.text(text, pointSize));
}

draw::TextureRef DrawnTextures::text(const std::string& text, int pointSize, int width, int height) {
    return ref(m_cache.text(text, pointSize, width, height));
}

void DrawnTextures::covered(const std::string& path, int width, int height, const draw::PixelBox& part) {
    m_cache.covered(path, width, height, part);
}

draw::TextureRef DrawnTextures::shape(const std::string& name) { return ref(m_cache.shape(name)); }

void DrawnTextures::setScreen(int width, int height) { m_cache.setScreen(width, height); }

std::int64_t DrawnTextures::pixelBudget() const { return m_cache.pixelBudget(); }

// Both are references, so the cache works on the caller's own variables.
void DrawnTextures::fitPixelBudget(int& width, int& height) const { m_cache.fitPixelBudget(width, height); }

}  // namespace sdl
