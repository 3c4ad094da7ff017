#include "platform/sdl/browser_raster.h"

#if defined(__EMSCRIPTEN__)

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// SDL_image's own SVG reader (scripts/install-web-deps installs its header), so that the shapes
// drawn here are exactly the ones its rasteriser would fill: the same parse, units and sizes.
#define NSVG_EXPORT static
#define NANOSVG_IMPLEMENTATION
#include <nanosvg/nanosvg.h>

#include "platform/sdl/textures.h"

namespace sdl {

namespace {

// The canvas's side: one 2D canvas kept for the page (an OffscreenCanvas where there is one),
// sized anew for each picture (which clears it), that follows the list of operations `ops`
// made below and hands its pixels (RGBA, not premultiplied, as SDL_image's are) to `pixels`.
// Returns 0 if the page has no 2D canvas or it fails, and nothing was written.
// (JavaScript inside: not for the C++ formatter)
// clang-format off
EM_JS(int, tt_canvas_raster, (const float* ops, int count, unsigned char* pixels, int width, int height, int pitch), {
    try {
        let canvas = Module.ttRasterCanvas;
        if (!canvas) {
            canvas = typeof OffscreenCanvas == 'function' ? new OffscreenCanvas(1, 1) : document.createElement('canvas');
            Module.ttRasterCanvas = canvas;
        }
        canvas.width = width;
        canvas.height = height;
        const ctx = canvas.getContext('2d', { willReadFrequently: true });
        if (!ctx) return 0;
        const f = HEAPF32.subarray(ops >> 2, (ops >> 2) + count);
        let i = 0;
        const colour = () => 'rgba(' + f[i++] + ',' + f[i++] + ',' + f[i++] + ',' + f[i++] / 255 + ')';
        const paint = () => {
            const kind = f[i++];
            if (kind == 1) return colour();
            let g;
            if (kind == 2) {
                g = ctx.createLinearGradient(f[i], f[i + 1], f[i + 2], f[i + 3]);
                i += 4;
            } else {
                ctx.setTransform(f[i], f[i + 1], f[i + 2], f[i + 3], f[i + 4], f[i + 5]);
                i += 6;
                g = ctx.createRadialGradient(0, 0, 0, 0, 0, 1);
            }
            for (let n = f[i++]; n > 0; n--) {
                const at = f[i++];
                g.addColorStop(at, colour());
            }
            return g;
        };
        const path = () => {
            ctx.beginPath();
            for (let paths = f[i++]; paths > 0; paths--) {
                const n = f[i++], closed = f[i++];
                ctx.moveTo(f[i], f[i + 1]);
                for (let k = 2; k + 5 < 2 * n; k += 6)
                    ctx.bezierCurveTo(f[i + k], f[i + k + 1], f[i + k + 2], f[i + k + 3], f[i + k + 4], f[i + k + 5]);
                if (closed) ctx.closePath();
                i += 2 * n;
            }
        };
        const joins = ['miter', 'round', 'bevel'], caps = ['butt', 'round', 'square'];
        while (i < count) {
            const op = f[i++];
            if (op == 1) {
                const rule = f[i++] ? 'evenodd' : 'nonzero';
                ctx.fillStyle = paint();
                path();
                ctx.fill(rule);
            } else {
                ctx.lineWidth = f[i++];
                ctx.lineJoin = joins[f[i++]];
                ctx.lineCap = caps[f[i++]];
                ctx.miterLimit = f[i++];
                const dashes = [];
                for (let n = f[i++]; n > 0; n--) dashes.push(f[i++]);
                ctx.setLineDash(dashes);
                ctx.lineDashOffset = f[i++];
                ctx.strokeStyle = paint();
                path();
                ctx.stroke();
            }
            ctx.setTransform(1, 0, 0, 1, 0, 0);
        }
        const data = ctx.getImageData(0, 0, width, height).data;
        canvas.width = canvas.height = 1;  // its pixels are not kept between pictures
        if (pitch == width * 4) {
            HEAPU8.set(data, pixels);
        } else {
            for (let y = 0; y < height; y++)
                HEAPU8.set(data.subarray(y * width * 4, (y + 1) * width * 4), pixels + y * pitch);
        }
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

enum Op { kFill = 1, kStroke = 2 };
enum Paint { kColour = 1, kLinear = 2, kRadial = 3 };

/// An affine map as the SVG reader keeps one: x' = a[0]x + a[2]y + a[4], y' = a[1]x + a[3]y + a[5].
struct Affine {
    double a[6] = {1, 0, 0, 1, 0, 0};
    void apply(double x, double y, double& ox, double& oy) const {
        ox = a[0] * x + a[2] * y + a[4];
        oy = a[1] * x + a[3] * y + a[5];
    }
};

/// Writes the operations for the canvas. A picture it cannot follow exactly (a gradient that
/// gives no direction, a radial gradient's stroke) makes `supported` false.
class OpWriter {
public:
    explicit OpWriter(float scale) : m_scale(scale) {}
    std::vector<float> ops;
    bool supported = true;

    void shape(const NSVGshape& s) {
        if (!(s.flags & NSVG_FLAGS_VISIBLE)) return;
        if (s.fill.type != NSVG_PAINT_NONE) {
            ops.push_back(kFill);
            ops.push_back(s.fillRule == NSVG_FILLRULE_EVENODD ? 1 : 0);
            pathsIn(s, s.fill, s.opacity, false);
        }
        // The reader's rasteriser leaves out strokes thinner than a hundredth of a pixel.
        if (s.stroke.type != NSVG_PAINT_NONE && s.strokeWidth * m_scale > 0.01f) {
            if (s.stroke.type == NSVG_PAINT_RADIAL_GRADIENT) {
                supported = false;  // its ellipse's map would also bend the line's width
                return;
            }
            ops.push_back(kStroke);
            ops.push_back(s.strokeWidth * m_scale);
            ops.push_back(static_cast<float>(s.strokeLineJoin));
            ops.push_back(static_cast<float>(s.strokeLineCap));
            ops.push_back(s.miterLimit);
            ops.push_back(static_cast<float>(s.strokeDashCount));
            for (int i = 0; i < s.strokeDashCount; ++i) ops.push_back(s.strokeDashArray[i] * m_scale);
            ops.push_back(s.strokeDashOffset * m_scale);
            pathsIn(s, s.stroke, s.opacity, true);
        }
    }

private:
    float m_scale;

    /// The colour as the reader's rasteriser has it: the shape's opacity in its alpha.
    void colour(unsigned int c, float opacity) {
        const int iu = static_cast<int>(std::clamp(opacity, 0.0f, 1.0f) * 256.0f);
        ops.push_back(static_cast<float>(c & 0xff));
        ops.push_back(static_cast<float>(c >> 8 & 0xff));
        ops.push_back(static_cast<float>(c >> 16 & 0xff));
        ops.push_back(static_cast<float>(((c >> 24 & 0xff) * iu) >> 8));
    }

    void stops(const NSVGgradient& g, float opacity) {
        ops.push_back(static_cast<float>(g.nstops));
        float last = 0;
        for (int i = 0; i < g.nstops; ++i) {
            last = std::max(last, std::clamp(g.stops[i].offset, 0.0f, 1.0f));
            ops.push_back(last);
            colour(g.stops[i].color, opacity);
        }
    }

    /// The paint, then every path of the shape in the space the paint is drawn in: the
    /// picture's pixels, or a radial gradient's own (a unit circle, its map to the pixels
    /// given to the canvas), as the reader's rasteriser measures gradients (pad at both ends,
    /// the focus at the centre).
    void pathsIn(const NSVGshape& s, const NSVGpaint& p, float opacity, bool stroke) {
        Affine toSpace;  // the picture's units to the space the paths are written in
        toSpace.a[0] = toSpace.a[3] = m_scale;
        if (p.type == NSVG_PAINT_COLOR) {
            ops.push_back(kColour);
            colour(p.color, opacity);
        } else {
            const NSVGgradient& g = *p.gradient;
            const float* t = g.xform;  // the picture's units to the gradient's
            if (p.type == NSVG_PAINT_LINEAR_GRADIENT) {
                // The gradient runs with t[1]x + t[3]y + t[5] from 0 to 1: in pixels, from the
                // point where that is 0 along its steepest direction to where it is 1.
                const double kx = t[1] / m_scale, ky = t[3] / m_scale, kk = kx * kx + ky * ky;
                if (!(kk > 1e-18)) {
                    supported = false;
                    return;
                }
                const double x0 = -t[5] * kx / kk, y0 = -t[5] * ky / kk;
                ops.push_back(kLinear);
                for (double v : {x0, y0, x0 + kx / kk, y0 + ky / kk}) ops.push_back(static_cast<float>(v));
            } else {
                const double det = double(t[0]) * t[3] - double(t[2]) * t[1];
                if (!(std::abs(det) > 1e-18)) {
                    supported = false;
                    return;
                }
                // The gradient's units to the pixels: the inverse of t, scaled.
                const double inv[6] = {t[3] / det,
                                       -t[1] / det,
                                       -t[2] / det,
                                       t[0] / det,
                                       (double(t[2]) * t[5] - double(t[3]) * t[4]) / det,
                                       (double(t[1]) * t[4] - double(t[0]) * t[5]) / det};
                ops.push_back(kRadial);
                for (double v : inv) ops.push_back(static_cast<float>(v * m_scale));
                for (int i = 0; i < 6; ++i) toSpace.a[i] = t[i];
            }
            stops(g, opacity);
        }
        int count = 0;
        for (const NSVGpath* path = s.paths; path; path = path->next) ++count;
        ops.push_back(static_cast<float>(count));
        for (const NSVGpath* path = s.paths; path; path = path->next) {
            bool closed = path->closed;
            // The rasteriser strokes a path that ends where it began as a closed one.
            if (stroke && !closed && path->npts > 1) {
                const float* first = path->pts;
                const float* last = path->pts + 2 * (path->npts - 1);
                const float dx = (last[0] - first[0]) * m_scale, dy = (last[1] - first[1]) * m_scale;
                closed = dx * dx + dy * dy < 0.01f * 0.01f;
            }
            ops.push_back(static_cast<float>(path->npts));
            ops.push_back(closed ? 1 : 0);
            for (int i = 0; i < path->npts; ++i) {
                double x, y;
                toSpace.apply(path->pts[2 * i], path->pts[2 * i + 1], x, y);
                ops.push_back(static_cast<float>(x));
                ops.push_back(static_cast<float>(y));
            }
        }
    }
};

/// As the reader's rasteriser leaves its pictures: a clear pixel takes the mean colour of its
/// drawn neighbours, so that scaled drawing blends an edge with its own colour, not black.
void defringe(SDL_Surface* s) {
    const int w = s->w, h = s->h, stride = s->pitch;
    for (int y = 0; y < h; ++y) {
        unsigned char* row = static_cast<unsigned char*>(s->pixels) + y * stride;
        for (int x = 0; x < w; ++x, row += 4) {
            if (row[3] != 0) continue;
            int r = 0, g = 0, b = 0, n = 0;
            const auto take = [&](const unsigned char* p) { r += p[0], g += p[1], b += p[2], ++n; };
            if (x - 1 > 0 && row[-1] != 0) take(row - 4);
            if (x + 1 < w && row[7] != 0) take(row + 4);
            if (y - 1 > 0 && row[-stride + 3] != 0) take(row - stride);
            if (y + 1 < h && row[stride + 3] != 0) take(row + stride);
            if (n == 0) continue;
            row[0] = static_cast<unsigned char>(r / n);
            row[1] = static_cast<unsigned char>(g / n);
            row[2] = static_cast<unsigned char>(b / n);
        }
    }
}

}  // namespace

SDL_Surface* rasteriseInBrowser(const std::string& svg, int width, int height) {
    std::vector<char> text(svg.begin(), svg.end());  // the reader writes into its input
    text.push_back('\0');
    NSVGimage* image = nsvgParse(text.data(), "px", 96.0f);
    if (!image) return nullptr;
    SDL_Surface* surface = nullptr;
    if (image->width > 0 && image->height > 0) {
        // The loader's size: the picture scaled to fit, each side rounded up.
        float scale = 1.0f;
        if (width > 0 && height > 0)
            scale = std::min(float(width) / image->width, float(height) / image->height);
        else if (width > 0)
            scale = float(width) / image->width;
        else if (height > 0)
            scale = float(height) / image->height;
        OpWriter writer(scale);
        for (const NSVGshape* s = image->shapes; s && writer.supported; s = s->next) writer.shape(*s);
        const int w = static_cast<int>(std::ceil(image->width * scale));
        const int h = static_cast<int>(std::ceil(image->height * scale));
        if (writer.supported && w > 0 && h > 0)
            surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (surface && !tt_canvas_raster(writer.ops.data(), static_cast<int>(writer.ops.size()),
                                         static_cast<unsigned char*>(surface->pixels), w, h, surface->pitch)) {
            SDL_FreeSurface(surface);
            surface = nullptr;
        }
        if (surface) defringe(surface);
    }
    nsvgDelete(image);
    return surface;
}

std::string compareWithLoader(const std::string& svg, int width, int tolerance) {
    SDL_Surface* canvas = rasteriseInBrowser(svg, width, 0);
    SDL_Surface* loader = loadSvg(svg, width, 0);
    std::string differing = "null";
    if (canvas && loader && canvas->w == loader->w && canvas->h == loader->h) {
        long long count = 0;
        for (int y = 0; y < canvas->h; ++y) {
            const auto* p = static_cast<const unsigned char*>(canvas->pixels) + y * canvas->pitch;
            const auto* q = static_cast<const unsigned char*>(loader->pixels) + y * loader->pitch;
            for (int x = 0; x < canvas->w; ++x, p += 4, q += 4) {
                bool apart = std::abs(p[3] - q[3]) > tolerance;
                for (int c = 0; c < 3 && !apart; ++c)
                    apart = std::abs(p[c] * p[3] / 255 - q[c] * q[3] / 255) > tolerance;
                count += apart;
            }
        }
        char share[32];
        std::snprintf(share, sizeof share, "%.5f", double(count) / (double(canvas->w) * canvas->h));
        differing = share;
    }
    const SDL_Surface* sized = canvas ? canvas : loader;
    char text[160];
    std::snprintf(text, sizeof text, "{\"canvas\": %s, \"width\": %d, \"height\": %d, \"differing\": %s}",
                  canvas ? "true" : "false", sized ? sized->w : 0, sized ? sized->h : 0, differing.c_str());
    SDL_FreeSurface(canvas);
    SDL_FreeSurface(loader);
    return text;
}

}  // namespace sdl

#endif
