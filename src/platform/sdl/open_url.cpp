#include "platform/sdl/open_url.h"

#include <SDL.h>

namespace sdl {

bool openUrl(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

}  // namespace sdl
