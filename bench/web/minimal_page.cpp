// The smallest page the browser build's toolchain makes: emscripten with the same SDL2 build,
// a window on the page's canvas (high density, as the game's), an accelerated renderer and a
// rectangle that moves, from the browser's display refresh. The game's first frame is held
// against this page's (BENCHMARKS.md, the browser build); it records the time of its first
// presented frame in Module.ttFirstFrameMs, as the game does.

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

namespace {

SDL_Renderer* g_renderer = nullptr;
int g_frame = 0;

void frame() {
    int w = 1, h = 1;
    SDL_GetRendererOutputSize(g_renderer, &w, &h);
    SDL_SetRenderDrawColor(g_renderer, 0x9e, 0xd9, 0xfa, 255);
    SDL_RenderClear(g_renderer);
    SDL_SetRenderDrawColor(g_renderer, 0xf0, 0x56, 0x4a, 255);
    const SDL_Rect box{(g_frame * 4) % std::max(1, w), h / 3, w / 8, h / 3};
    SDL_RenderFillRect(g_renderer, &box);
    SDL_RenderPresent(g_renderer);
    // (JavaScript inside: not for the C++ formatter)
    // clang-format off
    if (g_frame++ == 0) EM_ASM({ Module.ttFirstFrameMs = performance.now(); });
    // clang-format on
}

}  // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    SDL_Window* window =
        SDL_CreateWindow("minimal", 0, 0, std::max(64, static_cast<int>(cssW)), std::max(64, static_cast<int>(cssH)),
                         SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!window) return 1;
    g_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!g_renderer) return 1;
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
