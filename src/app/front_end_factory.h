#pragma once

#include <memory>
#include <string>

namespace engine {
class Assets;
class FrontEnd;
}  // namespace engine

namespace app {

struct FrontEndOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool offscreen = false;  ///< draw into an offscreen software renderer (headless recording)
    std::string assetRoot;
    bool audioLater = false;  ///< the audio device waits for sdl::openAudio
};

/// The SDL front end, or nullptr (with a line on stderr) when no display can be opened.
std::unique_ptr<engine::FrontEnd> makeFrontEnd(const FrontEndOptions& options, const engine::Assets& assets);

}  // namespace app
