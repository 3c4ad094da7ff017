#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/world.h"

namespace engine {

/// What a player sees and hears, and where the pointer comes from. The engine runs without
/// one (tests, the headless runner without recording); the SDL front end is the real one.
class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    /// Handles the system's events: pointer events go to `world.queuePointer`, the back key
    /// to `world.pressBack()`. Returns false when the app should quit (window closed).
    virtual bool pumpEvents(World& world) = 0;
    /// Plays the sounds and bursts of the frame just run (`effects`) and draws the world.
    virtual void present(World& world, const std::vector<EffectEvent>& effects) = 0;
    /// Writes what is on screen as a PNG; false (with a log line) when it cannot. The file
    /// may still be being written on return: see finishPictures.
    virtual bool screenshot(World& world, const std::string& path) = 0;
    /// Waits until every screenshot asked for is written; how many could not be since the
    /// last call, each logged. A run ends only after this.
    virtual int finishPictures() { return 0; }
    /// True while the app is in the background: the frame loop does not run.
    virtual bool paused() const { return false; }
    /// While the view is upright (World::upright) and the game is held, shows instead of it
    /// a picture that asks, without words, to turn the phone sideways, `tick` frames of
    /// 1/60 s into its animation, and holds the music and sounds as the background does; the
    /// next `present` of the game lets them go on.
    virtual void presentUpright(World& world, std::int64_t tick) {
        (void)world;
        (void)tick;
    }
    /// Asks for a view of `width` x `height` (a script's `resize`): a window or an offscreen
    /// picture of that size. The next `pumpEvents` reports the size the view got.
    virtual void resize(int width, int height) {
        (void)width;
        (void)height;
    }

    /// Called when the app goes to the background (flush the store) and when it returns.
    std::function<void()> onBackground;
    std::function<void()> onForeground;
};

}  // namespace engine
