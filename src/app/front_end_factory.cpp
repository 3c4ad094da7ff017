#include "app/front_end_factory.h"

#include <cstdio>

#include "platform/engine/front_end.h"

namespace app {

std::unique_ptr<engine::FrontEnd> makeFrontEnd(const FrontEndOptions& /*options*/, const engine::Assets& /*assets*/) {
    std::fprintf(stderr, "tidytruck: this build has no display front end\n");
    return nullptr;
}

}  // namespace app
