#pragma once

#include <string>

struct SDL_Surface;

namespace sdl {

/// In the browser: the SVG text `svg` read by SDL_image's own SVG reader and its shapes filled
/// and stroked by the page's 2D canvas, to the surface SDL_image's loader would hand out for
/// `width` x `height` (the same size, format and edge colours). The canvas draws the same
/// shapes, paints and rules as the loader's rasteriser, several times faster. nullptr where
/// the page cannot draw it (no 2D canvas, a paint the canvas cannot follow): the caller then
/// asks the loader. Everywhere else, always nullptr.
SDL_Surface* rasteriseInBrowser(const std::string& svg, int width, int height);

}  // namespace sdl
