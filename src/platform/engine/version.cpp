/*
 * Gives the engine the TT_VERSION macro as a string view.
 */
#include "platform/engine/version.h"

namespace engine {

std::string_view gameVersion() { return TT_VERSION; }

}  // namespace engine
