#include "app/front_end_factory.h"

#include <cstdio>

#include "platform/engine/front_end.h"
#include "platform/sdl/sdl_front_end.h"

namespace app {

std::unique_ptr<engine::FrontEnd> makeFrontEnd(const FrontEndOptions& options, const engine::Assets& assets) {
    auto fe = sdl::makeSdlFrontEnd(
        {options.width, options.height, options.fullscreen, options.offscreen, options.assetRoot}, assets);
    if (!fe) std::fprintf(stderr, "tidytruck: cannot open the display\n");
    return fe;
}

}  // namespace app
