#pragma once

#include <string>

namespace sdl {

/// Hands `url` to the system's browser (SDL_OpenURL: no shell on Linux or Android). Returns
/// false when the system could not take it.
bool openUrl(const std::string& url);

}  // namespace sdl
