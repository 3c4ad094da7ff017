/*
 * Copies the app's front-end options into SDL's own, keeping SDL types out of the callers' header.
 */
#include "app/front_end_factory.h"

#include "platform/engine/front_end.h"
#include "platform/sdl/sdl_front_end.h"

namespace app {

std::unique_ptr<engine::FrontEnd> makeFrontEnd(const FrontEndOptions& options, const engine::Assets& assets) {
    // A new option has no effect until it is copied here.
    sdl::SdlOptions o;
    o.width = options.width;
    o.height = options.height;
    o.fullscreen = options.fullscreen;
    o.offscreen = options.offscreen;
    o.assetRoot = options.assetRoot;
    o.audioLater = options.audioLater;
    // May be nullptr, passed on unchecked.
    return sdl::makeSdlFrontEnd(o, assets);
}

}  // namespace app
