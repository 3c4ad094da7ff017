#pragma once

#include <functional>
#include <string>

namespace engine {
class GameObject;
}

namespace services {

/// What the local ad networks' test advertisements look like in the attached world: a
/// full-screen card and a banner strip. The services decide when they are up; the views are
/// scene objects the game side builds (ads/test_ad_views.h), so the services build none.
class AdTestViews {
public:
    virtual ~AdTestViews() = default;
    /// Shows a full-screen card saying `label` that takes every press; its close control
    /// (hidden until `showCloseControl`) and the back key call `close`.
    virtual void openCard(const std::string& label, std::function<void()> close) = 0;
    /// Shows the card's close control, if a card is drawn and the control is hidden.
    virtual void showCloseControl() = 0;
    /// Takes the card away.
    virtual void closeCard() = 0;
    /// Shows the banner strip at the top of the loaded scene's view, or hides it.
    virtual void showBanner(bool visible) = 0;
    /// A scene has been loaded: a card kept across the load is fitted to its camera.
    virtual void sceneLoaded() = 0;
    /// The screen changed size or shape: the card and the banner are fitted to it again.
    virtual void screenResized() {}
    /// `object` is about to be freed; drop anything that points at it.
    virtual void forget(const engine::GameObject& object) = 0;
};

}  // namespace services
