#pragma once

#include <string>

struct SDL_Surface;

// The browser build only (emscripten): the desktop rasterises with SDL_image's loader alone.

namespace sdl {

/// The SVG text `svg` read by SDL_image's own SVG reader and its shapes filled
/// and stroked by the page's 2D canvas, to the surface SDL_image's loader would hand out for
/// `width` x `height` (the same size, format and edge colours). The canvas draws the same
/// shapes, paints and rules as the loader's rasteriser, several times faster. nullptr where
/// the page cannot draw it (no 2D canvas, a paint the canvas cannot follow): the caller then
/// asks the loader.
SDL_Surface* rasteriseInBrowser(const std::string& svg, int width, int height);

/// For the browser test: `svg` at `width` pixels wide filled by the canvas and by SDL_image's
/// loader, as JSON {"canvas": whether the canvas drew it, "width", "height", "differing": the
/// share of pixels whose colour (alpha applied) differs by more than `tolerance` of 255 in a
/// channel, or null when the sizes differ or either failed}.
std::string compareWithLoader(const std::string& svg, int width, int tolerance);

}  // namespace sdl
