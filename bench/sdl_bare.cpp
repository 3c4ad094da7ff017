// The floor for the game's drawing: a bare SDL2 program that draws the same number of
// textured, alpha-blended quads of the same average size per frame through the software
// renderer offscreen, and (with --record) writes every frame as a PNG, as the headless
// runner does. Compare whole-process times; see BENCHMARKS.md.
//
//   sdl_bare --frames 600 --quads 40 --pixels 30000 [--turned 10 [--turned-pixels 20000]
//            [--turn-with triangles|copy]] [--scaled 5 [--scaled-pixels 9000]]
//            [--tinted 5 [--tinted-pixels 4000]] [--size 1280x720] [--record DIR] [--window 1]
//            [--hz 60]
//
// --turned N turns N of each frame's quads, each at an angle of its own that changes every
// frame, as the game's turned sprites and particles do: by default as two textured triangles
// (SDL_RenderGeometry: filled on screen, no temporary picture), or with `--turn-with copy`
// through SDL_RenderCopyExF (one rotated temporary picture, nearest texel: SDL's scale
// quality is left at its default; the cheaper of the two). --scaled N draws N more upright
// quads scaled from a texture a fifth smaller each way, as the game draws a sprite that grows
// or shrinks, and --tinted N N more with an alpha mod, as the game fades and tints. Each kind
// is of its own size (--turned-pixels and so on, by default --pixels), and the plain quads
// of what keeps the average over all at --pixels: the game's stats line gives each figure.
// --window 1 draws into a real, visible window (under Xvfb for the memory comparison) with
// the software renderer, presenting every frame, instead of offscreen. --hz 60 paces the
// frames at 60 a second, sleeping between them, as a game would (the CPU comparison).

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    int frames = 600, quads = 40, width = 1280, height = 720;
    double pixels = 30000;
    std::string record;
    bool windowed = false;
    int hz = 0, turned = 0, scaled = 0, tinted = 0;
    double turnedPixels = -1, scaledPixels = -1, tintedPixels = -1;
    bool turnWithCopy = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--frames")
            frames = std::atoi(v.c_str());
        else if (k == "--quads")
            quads = std::atoi(v.c_str());
        else if (k == "--pixels")
            pixels = std::atof(v.c_str());
        else if (k == "--record")
            record = v;
        else if (k == "--turned")
            turned = std::atoi(v.c_str());
        else if (k == "--turned-pixels")
            turnedPixels = std::atof(v.c_str());
        else if (k == "--scaled-pixels")
            scaledPixels = std::atof(v.c_str());
        else if (k == "--tinted-pixels")
            tintedPixels = std::atof(v.c_str());
        else if (k == "--scaled")
            scaled = std::atoi(v.c_str());
        else if (k == "--tinted")
            tinted = std::atoi(v.c_str());
        else if (k == "--turn-with" && (v == "triangles" || v == "copy"))
            turnWithCopy = v == "copy";
        else if (k == "--hz")
            hz = std::atoi(v.c_str());
        else if (k == "--window")
            windowed = v == "1";
        else if (k == "--size")
            std::sscanf(v.c_str(), "%dx%d", &width, &height);
        else {
            std::fprintf(stderr, "sdl_bare: unknown option %s\n", k.c_str());
            return 2;
        }
    }
    if (!windowed) {
        // As the game's headless runs: plain memory behind the window surface, no GL loaded.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "sdl_bare: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, width, height, windowed ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "sdl_bare: %s\n", SDL_GetError());
        return 1;
    }

    // Each kind of quad at its own size, the plain ones at what keeps the average.
    turned = std::clamp(turned, 0, quads);
    scaled = std::clamp(scaled, 0, quads - turned);
    tinted = std::clamp(tinted, 0, quads - turned - scaled);
    if (turnedPixels < 0) turnedPixels = pixels;
    if (scaledPixels < 0) scaledPixels = pixels;
    if (tintedPixels < 0) tintedPixels = pixels;
    const int plain = quads - turned - scaled - tinted;
    const double plainPixels =
        plain > 0
            ? std::max(1.0,
                       (pixels * quads - turnedPixels * turned - scaledPixels * scaled - tintedPixels * tinted) / plain)
            : pixels;
    auto sideOf = [](double px) { return std::max(1, static_cast<int>(std::lround(std::sqrt(px)))); };
    const int side = sideOf(plainPixels), turnedSide = sideOf(turnedPixels);
    const int scaledSide = sideOf(scaledPixels), tintedSide = sideOf(tintedPixels);

    // A few textures of each size with soft alpha, like rasterised sprites.
    auto makeTextures = [&](int texSide) {
        std::vector<SDL_Texture*> made;
        for (int t = 0; t < 8; ++t) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, texSide, texSide, 32, SDL_PIXELFORMAT_ARGB8888);
            for (int y = 0; y < texSide; ++y) {
                auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
                for (int x = 0; x < texSide; ++x) {
                    const float dx = (x + 0.5f) / texSide - 0.5f, dy = (y + 0.5f) / texSide - 0.5f;
                    const Uint32 a = std::sqrt(dx * dx + dy * dy) < 0.48f ? 255 : 0;
                    row[x] =
                        a << 24 | static_cast<Uint32>(40 * t) << 16 | static_cast<Uint32>(x * 255 / texSide) << 8 | 200;
                }
            }
            SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer, s);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            SDL_FreeSurface(s);
            made.push_back(tex);
        }
        return made;
    };
    const std::vector<SDL_Texture*> textures = makeTextures(side);
    const std::vector<SDL_Texture*> turnedTextures = turned ? makeTextures(turnedSide) : std::vector<SDL_Texture*>{};
    const std::vector<SDL_Texture*> smallTextures =
        scaled ? makeTextures(std::max(1, scaledSide * 4 / 5)) : std::vector<SDL_Texture*>{};
    const std::vector<SDL_Texture*> tintedTextures = tinted ? makeTextures(tintedSide) : std::vector<SDL_Texture*>{};

    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    bool failed = false;
    const auto start = std::chrono::steady_clock::now();
    Uint32 seed = 1;
    for (int f = 0; f < frames; ++f) {
        SDL_SetRenderDrawColor(renderer, 140, 204, 242, 255);
        SDL_RenderClear(renderer);
        for (int q = 0; q < quads; ++q) {
            seed = seed * 1664525u + 1013904223u;
            const bool turn = q < turned, scale = !turn && q < turned + scaled;
            const bool tint = !turn && !scale && q < turned + scaled + tinted;
            const int qs = turn ? turnedSide : scale ? scaledSide : tint ? tintedSide : side;
            const float x = static_cast<float>(seed % static_cast<Uint32>(width)) - qs / 2.0f;
            const float y = static_cast<float>((seed >> 12) % static_cast<Uint32>(height)) - qs / 2.0f;
            const std::vector<SDL_Texture*>& from = turn    ? turnedTextures
                                                    : scale ? smallTextures
                                                    : tint  ? tintedTextures
                                                            : textures;
            SDL_Texture* t = from[q % from.size()];
            SDL_SetTextureColorMod(t, 255, 255, 255);
            SDL_SetTextureAlphaMod(t, tint ? 200 : 255);
            const SDL_FRect dst{x, y, static_cast<float>(qs), static_cast<float>(qs)};
            if (!turn) {
                SDL_RenderCopyF(renderer, t, nullptr, &dst);
                continue;
            }
            const double angle = 7.0 * q + 3.0 * f;
            if (turnWithCopy) {
                SDL_RenderCopyExF(renderer, t, nullptr, &dst, angle, nullptr, SDL_FLIP_NONE);
                continue;
            }
            const float a = static_cast<float>(angle * 3.14159265358979 / 180), c = std::cos(a), s = std::sin(a);
            const float h = qs / 2.0f, cx = x + h, cy = y + h;
            const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
            SDL_Vertex v[4];
            for (int i = 0; i < 4; ++i)
                v[i] = {{cx + corners[i][0] * c - corners[i][1] * s, cy + corners[i][0] * s + corners[i][1] * c},
                        {255, 255, 255, 255},
                        {(i == 1 || i == 2) ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f}};
            const int indices[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(renderer, t, v, 4, indices, 6);
        }
        if (windowed) {
            SDL_PumpEvents();
            SDL_RenderPresent(renderer);
            if (hz > 0) std::this_thread::sleep_until(start + std::chrono::microseconds(1000000LL * (f + 1) / hz));
            continue;
        }
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch);
        if (!record.empty()) {
            char name[64];
            std::snprintf(name, sizeof name, "/frame-%06d.png", f + 1);
            // A run that writes nothing would time only the drawing: stop instead.
            if (IMG_SavePNG(shot, (record + name).c_str()) != 0) {
                std::fprintf(stderr, "sdl_bare: cannot write %s%s: %s\n", record.c_str(), name, SDL_GetError());
                failed = true;
                break;
            }
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "sdl_bare: %d frames, %d quads: %d plain of %d x %d px, %d turned as %s of %d x %d px, %d scaled to %d x %d "
        "px, %d tinted of %d x %d px; %.2f ms a frame\n",
        frames, quads, plain, side, side, turned, turnWithCopy ? "copies" : "triangles", turnedSide, turnedSide, scaled,
        scaledSide, scaledSide, tinted, tintedSide, tintedSide, ms / std::max(frames, 1));
    SDL_FreeSurface(shot);
    for (const auto* set : {&textures, &turnedTextures, &smallTextures, &tintedTextures})
        for (SDL_Texture* t : *set) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return failed ? 1 : 0;
}
