#pragma once

#include <functional>
#include <string>

#include "platform/services/ad_test_views.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {

/// The local ad networks' test advertisements as kept-alive objects of `world`, drawn above
/// everything a scene draws: a full-screen card (a shade, a panel, three lines of text and a
/// close control) that a modal layer and a full-screen collider keep every press from the
/// game with, and a banner strip at the top of the view. Both are laid out for a camera five
/// units high and scaled to the loaded scene's camera, narrowed to fit a narrow view, and laid
/// out again at every scene load and every resize or rotation. The close control is at least
/// 48 dp wherever it is shown.
class TestAdViews final : public services::AdTestViews {
public:
    explicit TestAdViews(engine::World& world) : m_world(world) {}

    void openCard(const std::string& label, std::function<void()> close) override;
    void showCloseControl() override;
    void closeCard() override;
    void showBanner(bool visible) override;
    void sceneLoaded() override;
    void screenResized() override;
    void forget(const engine::GameObject& object) override;

private:
    /// Fits the card to the loaded scene's camera and the screen's shape (around the origin
    /// when there is no camera).
    void layoutCard();
    /// Puts the banner along the top of the view, as wide as fits.
    void layoutBanner();

    engine::World& m_world;
    engine::GameObject* m_card = nullptr;
    engine::GameObject* m_close = nullptr;
    engine::GameObject* m_banner = nullptr;
};

}  // namespace game
