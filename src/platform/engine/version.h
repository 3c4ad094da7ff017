#pragma once

#include <string_view>

namespace engine {

/// The game's version, "major.minor.patch", as the top CMakeLists.txt's project() gives it: the
/// command line prints it, the about page shows it and the site's service worker carries it.
std::string_view gameVersion();

}  // namespace engine
