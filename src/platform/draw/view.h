#pragma once

#include <cmath>

#include "platform/engine/math.h"

namespace draw {

/// A rectangle in screen pixels, origin top left.
struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
};

/// How a camera's view lands on a screen of `screen` pixels: the visible half extents in
/// world units, pixels per world unit, and where the 16:9 design safe area falls. The safe
/// area always fits whole: it fills the height on wider screens (more world to the sides)
/// and the width on taller ones (more above and below).
struct ScreenView {
    engine::Vector2 halfExtents;
    float pixelsPerUnit = 1;
    PixelRect safeArea;
};

ScreenView screenView(const engine::Vector2& screen, float orthographicSize);

/// A 2D placement of a sprite on screen, taken apart for a renderer that draws a textured
/// rectangle with a size, a rotation about its centre and a mirror flag.
struct Placement {
    engine::Vector2 centre;       ///< screen pixels
    float width = 0, height = 0;  ///< pixels, never negative
    float angle = 0;              ///< degrees, clockwise on screen (y down)
    bool flipX = false;           ///< mirrored (a negative scale on one axis)
    bool pixelExact = false;      ///< the texture is exactly width x height: snap to whole pixels

    /// Not turned (mirroring aside): drawn as an axis-aligned rectangle.
    bool upright() const { return std::abs(std::remainder(angle, 360.0f)) < 0.01f; }
};

/// Places a `size` box (world units, centred on the object) under the object's world
/// transform, seen through a camera at `cameraCentre`. Rotation about z turns it; a
/// negative scale on one axis mirrors it (on both axes it is a half turn); a turn about x
/// or y squashes it. Uses only the transform's x/y part: z does not move anything.
Placement place(const engine::Affine& world, const engine::Vector2& size, const engine::Vector2& cameraCentre,
                const ScreenView& view, const engine::Vector2& screen);

/// The size a sprite is rasterised at for a drawn size in pixels: steps of about 12% so a
/// pulsing sprite does not re-rasterise every frame, never below 1 or above `maxSide`.
int rasterBucket(float pixels, int maxSide = 4096);

}  // namespace draw
