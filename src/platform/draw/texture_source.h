#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/draw/draw_list.h"

namespace draw {

/// A rectangle of a sprite's rasterisation, in its pixels (origin top left).
struct PixelBox {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
    friend auto operator<=>(const PixelBox&, const PixelBox&) = default;
};

/// A texture an executor can draw: its handle (null: none), a number no other texture of the
/// process has had (a texture's pixels never change, so the same number is the same picture;
/// 0 when unknown), and its size in pixels.
struct TextureRef {
    void* handle = nullptr;
    std::uint64_t serial = 0;
    int w = 0, h = 0;
    explicit operator bool() const { return handle != nullptr; }
};

/// Where the scene drawer gets the pictures it draws: the executor's texture cache, or a
/// stand-in in tests. A texture handed out stays valid until the frame is drawn.
class TextureSource {
public:
    virtual ~TextureSource() = default;
    /// The SVG at `path` rasterised to exactly `width` x `height` pixels; none if unusable.
    virtual TextureRef svg(const std::string& path, int width, int height) = 0;
    /// Only the `part` of that rasterisation (a tile of a large sprite). `opaque`, when given,
    /// tells whether every pixel of the part is fully opaque; `core`, a rectangle of the part
    /// (in its pixels) where every pixel is (empty when none was found).
    virtual TextureRef svgPart(const std::string& path, int width, int height, const PixelBox& part,
                               bool* opaque = nullptr, PixelBox* core = nullptr) = 0;
    /// The `part` of the SVG at `path` at `width` x `height` is not drawn this frame: it lies
    /// under covers (a board over the backdrop, over the truck). Its texture, if any, may be
    /// the first to go when room is needed; it is kept if drawn again first.
    virtual void covered(const std::string& path, int width, int height, const PixelBox& part) {
        (void)path, (void)width, (void)height, (void)part;
    }
    /// The one colour of every pixel of the SVG at `path`, or nothing when it has any detail.
    virtual std::optional<Colour> flatColour(const std::string& path) = 0;
    /// `text` in the game's font at `pointSize`, white (tinted by the command's colour).
    virtual TextureRef text(const std::string& text, int pointSize) = 0;
    /// The same text stretched to exactly `width` x `height` pixels, as the executor would
    /// scale it into that rectangle: drawn pixel for pixel, the same pixels.
    virtual TextureRef text(const std::string& text, int pointSize, int width, int height) = 0;
    /// A white particle shape ("circle", "star", "bubble", "square").
    virtual TextureRef shape(const std::string& name) = 0;
    /// Sizes the budgets from the screen's pixels.
    virtual void setScreen(int width, int height) = 0;
    /// Most pixels one rasterisation may have.
    virtual std::int64_t pixelBudget() const = 0;
    /// `width` x `height` scaled down, keeping its aspect, until it fits the pixel budget.
    virtual void fitPixelBudget(int& width, int& height) const = 0;
};

}  // namespace draw
