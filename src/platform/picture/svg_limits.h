#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace picture {

/// What an SVG may ask of the rasteriser. Its time grows with the shapes, the segments of
/// their outlines and the dashes of their strokes, none of which the file's size bounds: a
/// 254-byte picture dashed every millionth of a unit never finished. The shipped art uses at
/// most 60 elements and 163 path numbers; at these limits a picture still rasterises in well
/// under a second at the size of a screen, except one of a thousand shapes each as large as
/// the screen (see RELIABILITY.md).
struct SvgLimits {
    std::size_t elements = 1000;       ///< start tags, `<svg>` and `<stop>` included
    std::size_t pathNumbers = 50'000;  ///< numbers in every `d` and `points` (about two per segment)
    double dashes = 100'000;           ///< dashes the strokes would be cut into, estimated from above
};

/// Why `svg` is not rasterised, or "" when it may be: over one of `limits` (each reason says
/// which and by how much), or a root whose width, height or viewBox is not a finite positive
/// size (NaN, negative or zero, which the rasteriser mishandles). A light scan of the text, not
/// a parse: it reads the start tags and their attributes and the declarations in `<style>`.
std::string svgProblem(std::string_view svg, const SvgLimits& limits = {});

}  // namespace picture
