#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "platform/draw/texture_source.h"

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
/// The same by SDL_image's loader itself, wherever rasteriseSvg would ask another rasteriser
/// first (the browser's canvas).
SDL_Surface* loadSvg(const std::string& svg, int width, int height);

using PixelBox = draw::PixelBox;

/// Textures made from the game's assets, cached per (asset, pixel size, part) and dropped
/// when they go unused for a while or, least recently used first, when the cache holds more
/// bytes than its budget. No rasterisation is larger than the pixel budget. A file that
/// cannot be used is logged once and then draws nothing.
class TextureCache {
public:
    TextureCache(SDL_Renderer* renderer, const engine::Assets& assets);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// The SVG at `path` rasterised to exactly `width` x `height` pixels (stretched when its
    /// own aspect differs); nullptr if unusable or larger than the pixel budget (logged once).
    SDL_Texture* svg(const std::string& path, int width, int height);
    /// Only the `part` of that rasterisation (a tile of a large sprite): a texture of
    /// `part.w` x `part.h` whose pixels are those of the whole picture at that size; nullptr
    /// if unusable, or if the part is empty, outside the picture or over the pixel budget.
    /// `opaque`, when given, tells whether every pixel of the part is fully opaque; `core`,
    /// a rectangle of the part (in its pixels) where every pixel is (empty when none was found).
    SDL_Texture* svgPart(const std::string& path, int width, int height, const PixelBox& part, bool* opaque = nullptr,
                         PixelBox* core = nullptr);
    /// The one colour of every pixel of the SVG at `path` (a shade, a backdrop), or nothing
    /// when it has any detail or cannot be used. Such a sprite needs no texture at any size:
    /// it is a filled rectangle. Decided once per file from a small rasterisation.
    std::optional<SDL_Color> flatColour(const std::string& path);
    /// `text` in the game's font at `pointSize`, white on transparent (tint it with colour
    /// mod); lines split at '\n' and centred. nullptr without a font or for empty text.
    SDL_Texture* text(const std::string& text, int pointSize);
    /// The same text stretched to exactly `width` x `height` pixels with the software
    /// renderer's own linear filter: drawn pixel for pixel, it gives the pixels the renderer
    /// would make by scaling the unstretched texture into that rectangle, without making a
    /// temporary picture of it on every draw. nullptr where `text` would be, or past the
    /// pixel budget.
    SDL_Texture* text(const std::string& text, int pointSize, int width, int height);
    /// A white particle shape ("circle", "star", "bubble", "square"; anything else a circle).
    SDL_Texture* shape(const std::string& name);
    /// Which texture this is: a number no other texture made in this process has, even one
    /// that SDL gives the address of a freed one (a texture's pixels never change after it is
    /// made, so the same number is the same picture). 0 for a texture the cache did not make.
    static std::uint64_t serial(SDL_Texture* texture);

    /// Sizes the budgets from the screen: a rasterisation holds at most one screen of pixels,
    /// the cache about `kBudgetScreens` screens of texture bytes.
    void setScreen(int width, int height);
    /// Most pixels one rasterisation may have.
    std::int64_t pixelBudget() const { return m_pixelBudget; }
    /// Most bytes of texture the cache keeps; textures used in the current game frame are
    /// never given up, so a frame that needs more goes over it until it is done.
    std::int64_t byteBudget() const { return m_byteBudget; }
    /// `width` x `height` scaled down, keeping its aspect, until it fits the pixel budget.
    void fitPixelBudget(int& width, int& height) const;

    /// Rasterising in slices, so that a frame's pictures can be made over several tasks (the
    /// browser's page must not be held long): once SDL's performance counter has passed the
    /// deadline, and at least one picture was made since it was set, a picture not made yet
    /// is not made now. With `standIns`, a whole picture the cache holds at another size is
    /// handed out in its place (drawn scaled), as is none for a stretched text (the drawer
    /// then scales the unstretched one); anything else comes out as none and counts as
    /// waiting. clearDeadline makes everything at once again, as before any deadline.
    void setDeadline(std::uint64_t performanceCounter, bool standIns);
    void clearDeadline() { m_sliced = false; }
    /// Since the last setDeadline: pictures handed out as none, to be made later.
    std::uint64_t waiting() const { return m_waiting; }
    /// Since the last setDeadline: pictures handed out at another size, or left to the drawer
    /// to scale.
    std::uint64_t stoodIn() const { return m_stoodIn; }

    /// Opens `fonts/game.ttf` of the asset root, else the system's Quicksand or DejaVu. False if none.
    bool openFont();

    /// Marks the end of a game frame (however many times it was drawn); textures unused for
    /// a while are freed.
    void endFrame();
    /// A new scene has loaded: what the last one drew is no longer counted as still needed
    /// (`kKeepFrames`), so over the budget it goes first, before the new scene's textures
    /// and up to the budget rather than twice it. The new scene may draw it again (the same
    /// sprite at the same size): it is kept until room is needed.
    void sceneLoaded() { m_sceneStart = m_frame; }
    /// Whether a sprite's whole picture and its tiles at one size replace each other: once one
    /// form is made, the other no longer counts as drawn lately and is the first to go over
    /// the budget (a board that slid in in tiles is made whole once all on screen; the cache
    /// held both, its pixels twice). Under the budget both stay, so a sprite that crosses the
    /// screen's edge back and forth is not made again each time. On by default.
    void setWholeOrTiles(bool on) { m_wholeOrTiles = on; }
    /// The drawer leaves that part out this frame (under covers): its texture no longer
    /// counts as drawn lately and is among the first to go over the budget, until it is drawn
    /// again. The board over it may stay for a whole stage; its texture would go after
    /// `kIdleFrames` anyway.
    void covered(const std::string& path, int width, int height, const PixelBox& part);
    /// Frees every texture (the renderer lost them, or memory is low).
    void clear();
    std::size_t size() const { return m_svgs.size() + m_texts.size(); }
    /// How many times an SVG was rasterised: a cache that works keeps this flat.
    std::uint64_t rasterised() const { return m_rasterised; }
    /// Bytes of the textures held now, and the most held at once.
    std::int64_t bytes() const { return m_bytes; }
    std::int64_t peakBytes() const { return m_peakBytes; }
    /// Lookups of SVG and text textures found in the cache, and all lookups.
    std::uint64_t hits() const { return m_hits; }
    std::uint64_t lookups() const { return m_lookups; }
    /// Textures given up to stay within the byte budget.
    std::uint64_t evicted() const { return m_evicted; }

    static constexpr int kBudgetScreens = 2;
    /// Game frames after its last draw that a texture counts as still needed: it is given up
    /// for the budget only while the cache holds more than twice the budget.
    static constexpr std::uint64_t kKeepFrames = 60;

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
        std::int64_t bytes = 0;
        bool opaque = false;
        PixelBox core;  ///< fully opaque pixels, in the texture's own
        /// Not needed lately after all: the other form (whole or tiles) was made since it was
        /// drawn, or it lay under covers. The first to go over the budget.
        bool spare = false;
    };
    using SvgKey = std::tuple<std::string, int, int, PixelBox>;
    SDL_Texture* svgEntry(const std::string& path, int width, int height, const PixelBox& part, bool* opaque,
                          PixelBox* core = nullptr);
    /// Takes a new entry into the count and gives up the least recently used ones over budget.
    void admit(Entry& e);
    /// Gives up the least recently used textures, never one used in this game frame, until a
    /// new one of `bytes` fits the budget (or nothing more can go).
    void makeRoom(std::int64_t bytes);
    void giveUpUntil(std::int64_t limit);
    /// Marks the textures of `path` at `width` x `height` of the other form than `part`
    /// (tiles for the whole picture, the whole for a tile) as spare.
    void supersede(const std::string& path, int width, int height, const PixelBox& part);
    void release(Entry& e);
    /// Whether a picture not made yet is to wait: the deadline has passed, and a picture was
    /// made since it was set.
    bool pastDeadline() const;
    /// A whole picture of `path` the cache holds at another size, the closest in pixels to
    /// `width` x `height`; nullptr when there is none.
    SDL_Texture* otherSize(const std::string& path, int width, int height);
    const std::string* source(const std::string& path);
    /// The SVG at `path` rasterised to fit `width` x `height`, as the rasteriser hands it out;
    /// nullptr (logged, and the file given up) if it cannot be. With `part`, only that part
    /// of the picture stretched to `width` x `height` (the root's viewBox narrowed to it), at
    /// least `part.w` x `part.h`; a whole picture whose root cannot be narrowed comes at its
    /// own aspect.
    SDL_Surface* rasterise(const std::string& path, int width, int height, const PixelBox* part = nullptr);
    /// The bytes a texture holds (4 a pixel); 0 for nullptr.
    static std::int64_t textureBytes(SDL_Texture* t);
    /// `s` as ARGB8888 of exactly `width` x `height` (frees `s`).
    static SDL_Surface* fitted(SDL_Surface* s, int width, int height);
    /// A blending texture of the top left `width` x `height` of `s` (all of it for 0), and
    /// whether every pixel of that is opaque, and a large rectangle of it that is; frees `s`.
    /// nullptr for nullptr.
    SDL_Texture* toTexture(SDL_Surface* s, int width = 0, int height = 0, bool* opaque = nullptr,
                           PixelBox* core = nullptr);

    SDL_Renderer* m_renderer;
    const engine::Assets& m_assets;
    std::map<SvgKey, Entry> m_svgs;
    using TextKey = std::tuple<std::string, int, int, int>;  ///< text, points, stretched size (0 x 0: none)
    std::map<TextKey, Entry> m_texts;
    /// The text's surface from the font, ARGB8888; nullptr (logged) if it cannot be made.
    SDL_Surface* renderText(const std::string& text, int pointSize);
    std::map<std::string, SDL_Texture*> m_shapes;
    std::map<std::string, std::optional<std::uint32_t>> m_flat;  ///< per file: its one colour as 0xAARRGGBB
    std::map<std::string, std::string> m_sources;                ///< SVG bytes; "" for an unreadable file
    std::string m_fontBytes;  ///< TTF_OpenFontRW reads from here for as long as the font is open
    TTF_Font* m_font = nullptr;
    std::uint64_t m_frame = 0;
    std::uint64_t m_sceneStart = 0;  ///< the game frame the loaded scene was first drawn in
    std::uint64_t m_rasterised = 0;
    std::int64_t m_pixelBudget = 1280 * 720, m_byteBudget = kBudgetScreens * 1280LL * 720 * 4;
    std::int64_t m_bytes = 0, m_peakBytes = 0;
    std::uint64_t m_hits = 0, m_lookups = 0, m_evicted = 0;
    std::set<std::string> m_uncut;   ///< files whose root cannot be narrowed (logged once)
    std::string m_overBudgetWarned;  ///< the last file refused as over the pixel budget
    bool m_sliced = false, m_standIns = false;
    bool m_wholeOrTiles = true;
    std::uint64_t m_deadline = 0;  ///< SDL performance counter
    std::uint64_t m_madeInSlice = 0, m_waiting = 0, m_stoodIn = 0;
};

}  // namespace sdl
