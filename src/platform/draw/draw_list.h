#pragma once

#include <cstdint>
#include <vector>

namespace draw {

/// A colour of 8-bit channels, straight (not premultiplied) alpha.
struct Colour {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const Colour&, const Colour&) = default;
};

/// A rectangle of screen pixels in floats (origin top left), as a drawing call takes it.
struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
};

/// A rectangle of whole pixels (origin top left): a part of a texture, or of the screen.
struct RectI {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const RectI&, const RectI&) = default;
};

/// A corner of a textured triangle: where it lands, its colour (the tint) and where it reads
/// the texture (0..1 on each axis).
struct Vertex {
    float x = 0, y = 0;
    Colour colour;
    float u = 0, v = 0;
};

/// A rectangle of whole screen pixels: [x0, x1) x [y0, y1).
struct ScreenBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    std::int64_t area() const { return empty() ? 0 : std::int64_t(x1 - x0) * (y1 - y0); }
    /// Whether the two share a pixel.
    bool meets(const ScreenBox& o) const;
    bool contains(const ScreenBox& o) const;
    /// The smallest box holding both (either may be empty).
    ScreenBox united(const ScreenBox& o) const;
    ScreenBox clipped(const ScreenBox& to) const;
    friend bool operator==(const ScreenBox&, const ScreenBox&) = default;
};

/// One drawing call of a frame, with everything it reads, kept so that the next frame can
/// tell which calls are the same. A frame is drawn by running its commands in order: the
/// scene drawer makes them (rasterising what they need) and an executor runs them.
struct DrawCommand {
    enum class Kind : std::uint8_t {
        Copy,      ///< a texture, or a part of it, into a rectangle
        CopyEx,    ///< the same turned about its centre and/or mirrored
        Geometry,  ///< textured triangles
        Fill,      ///< a rectangle of `colour`
    };
    Kind kind = Kind::Copy;
    /// The executor's handle of what a copy or geometry draws from; only used to run the
    /// command, never compared (a freed texture's handle may come back for a new one).
    void* texture = nullptr;
    /// Which texture that is (see TextureRef::serial); 0 when unknown: then the command is
    /// never taken for another.
    std::uint64_t textureSerial = 0;
    bool part = false;  ///< a copy of `src` only, not of the whole texture
    RectI src;
    RectF dst;                     ///< where a copy lands, or the rectangle filled
    double angle = 0;              ///< degrees, clockwise on screen
    bool mirrored = false;         ///< flipped left to right
    bool nearest = false;          ///< a turned copy samples the nearest texel (else filtered)
    Colour colour;                 ///< the texture's colour and alpha mod; a fill's colour
    bool blend = true;             ///< a fill blends; else it replaces what is there
    std::vector<Vertex> vertices;  ///< geometry's
    std::vector<int> indices;

    /// Set by `measure`: every screen pixel the command may change...
    ScreenBox bounds;
    /// ...and whether, run under any clip rectangle, it changes those pixels inside the clip
    /// exactly as it does unclipped. The software renderer's 1:1 blits and fills do; a scaled
    /// copy takes its source pixels from where the clip cuts it, a turned one goes through
    /// temporary pictures, and triangles may be drawn as either: those are run unclipped, or
    /// with a clip that holds all of them.
    bool clipSafe = false;
};

/// A frame to draw: the background every pixel starts from (opaque), then the commands in
/// order, on a `width` x `height` screen.
struct DrawList {
    std::vector<DrawCommand> commands;
    Colour background{0, 0, 0, 255};
    int width = 1, height = 1;
};

/// Fills in `c.bounds` and `c.clipSafe` on a `screenW` x `screenH` screen. `sourceW` x
/// `sourceH` is the size of what a copy reads (the texture, or `src`).
void measure(DrawCommand& c, int sourceW, int sourceH, int screenW, int screenH);

/// Whether two commands make the same drawing call on the same texture (bounds aside).
bool sameDrawing(const DrawCommand& a, const DrawCommand& b);
std::uint64_t drawingHash(const DrawCommand& c);

}  // namespace draw
