#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

struct SDL_Color;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {
class Assets;
}

namespace sdl {

/// The SVG text `bytes` rasterised by the front end's loader to fit `width` x `height` (its
/// own aspect kept; either side 0 to take it from the other), as the loader hands it out;
/// nullptr if it cannot be read. The caller frees the surface.
SDL_Surface* rasteriseSvg(const std::string& bytes, int width, int height);

/// Textures made from the game's assets, cached per (asset, pixel size) and dropped when a
/// frame count `idleFrames` passes without their use. A file that cannot be used is logged
/// once and then draws nothing.
class TextureCache {
public:
    TextureCache(SDL_Renderer* renderer, const engine::Assets& assets);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// The SVG at `path` rasterised to exactly `width` x `height` pixels (stretched when its
    /// own aspect differs); nullptr if unusable.
    SDL_Texture* svg(const std::string& path, int width, int height);
    /// The one colour of every pixel of the SVG at `path` (a shade, a backdrop), or nothing
    /// when it has any detail or cannot be used. Such a sprite needs no texture at any size:
    /// it is a filled rectangle. Decided once per file from a small rasterisation.
    std::optional<SDL_Color> flatColour(const std::string& path);
    /// `text` in the game's font at `pointSize`, white on transparent (tint it with colour
    /// mod); lines split at '\n' and centred. nullptr without a font or for empty text.
    SDL_Texture* text(const std::string& text, int pointSize);
    /// A white particle shape ("circle", "star", "bubble", "square"; anything else a circle).
    SDL_Texture* shape(const std::string& name);

    /// Opens `fonts/game.ttf` of the asset root, else the system's Quicksand or DejaVu. False if none.
    bool openFont();

    /// Marks the end of a game frame (however many times it was drawn); textures unused for
    /// a while are freed.
    void endFrame();
    /// Frees every texture (the renderer lost them, or memory is low).
    void clear();
    std::size_t size() const { return m_svgs.size() + m_texts.size(); }
    /// How many times an SVG was rasterised: a cache that works keeps this flat.
    std::uint64_t rasterised() const { return m_rasterised; }

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
    };
    const std::string* source(const std::string& path);
    /// The SVG at `path` rasterised to fit `width` x `height`, as the rasteriser hands it out;
    /// nullptr (logged, and the file given up) if it cannot be.
    SDL_Surface* rasterise(const std::string& path, int width, int height);
    /// `s` as ARGB8888 of exactly `width` x `height` (frees `s`).
    static SDL_Surface* fitted(SDL_Surface* s, int width, int height);
    /// A blending texture of `s` (frees `s`); nullptr for nullptr.
    SDL_Texture* toTexture(SDL_Surface* s);

    SDL_Renderer* m_renderer;
    const engine::Assets& m_assets;
    std::map<std::tuple<std::string, int, int>, Entry> m_svgs;
    std::map<std::pair<std::string, int>, Entry> m_texts;
    std::map<std::string, SDL_Texture*> m_shapes;
    std::map<std::string, std::optional<std::uint32_t>> m_flat;  ///< per file: its one colour as 0xAARRGGBB
    std::map<std::string, std::string> m_sources;                ///< SVG bytes; "" for an unreadable file
    std::string m_fontBytes;  ///< TTF_OpenFontRW reads from here for as long as the font is open
    TTF_Font* m_font = nullptr;
    std::uint64_t m_frame = 0;
    std::uint64_t m_rasterised = 0;
};

}  // namespace sdl
