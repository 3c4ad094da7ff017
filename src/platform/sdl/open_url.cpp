#include "platform/sdl/open_url.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace {
// A new tab that cannot reach back into the game's page, and is told nothing of where it
// was opened from. window.open answers null for a page opened with noopener, so success is
// only that the call did not throw.
// (JavaScript inside: not for the C++ formatter)
// clang-format off
EM_JS(int, tt_open_in_new_tab, (const char* url), {
    try {
        window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on
}  // namespace
#endif

namespace sdl {

#ifdef __EMSCRIPTEN__
bool openUrl(const std::string& url) { return tt_open_in_new_tab(url.c_str()) != 0; }
#else
bool openUrl(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }
#endif

}  // namespace sdl
