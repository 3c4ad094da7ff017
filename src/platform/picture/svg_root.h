#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace picture {

/// A part of an SVG picture, as fractions of its viewBox (0..1 on each axis).
struct SvgPart {
    double x = 0, y = 0, w = 1, h = 1;
};

/// `svg` with its root element rewritten so that the picture shows only `part` of its
/// viewBox, stretched to exactly `width` x `height` px: a rasteriser asked for that size
/// then draws that part as it would lie in the whole picture, without rasterising the rest.
/// Nothing when the root's extent cannot be read (no `<svg>`, no viewBox and no plain pixel
/// width and height).
std::optional<std::string> narrowSvg(std::string_view svg, const SvgPart& part, int width, int height);

}  // namespace picture
