#include "ads/test_ad_views.h"

#include <algorithm>
#include <utility>

#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "platform/toolkit/toolkit.h"

namespace game {

namespace {

// Above anything a scene draws.
constexpr int kBannerOrder = 31000;
constexpr int kCardOrder = 32000;
/// Half the widest part of the card (the panel, with room beside the close control) and of
/// the banner strip, in their own units: a narrow view scales them down to fit its width.
constexpr float kCardHalfWidth = 6.4f, kBannerHalfWidth = 4.2f;
/// The close control's place on the card, at the panel's top right corner.
constexpr engine::Vector2 kClosePosition{5.2f, 2.8f};

/// The card's close control: a release on it closes the card.
class AdCloseControl final : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "AdCloseControl";
    std::function<void()> onClose;
    void onPointerUp() override {
        if (onClose) onClose();
    }
    std::string_view typeName() const override { return kTypeName; }
};

}  // namespace

void TestAdViews::openCard(const std::string& label, std::function<void()> close) {
    engine::GameObject& root = m_world.createObject("TestAdCard");
    root.setKeepAlive(true);
    // Modal: no press reaches the game, and the back key closes the card as a phone's back
    // closes a real interstitial, and does nothing else.
    auto& modal = root.addComponent<engine::ModalLayer>();
    modal.order = kCardOrder;
    modal.onBack = close;
    engine::GameObject& shade = toolkit::addSpriteChild(root, "TestAdCardShade", "sprites/ads/shade.svg", {20, 12}, {},
                                                        kCardOrder, {1, 1, 1, 0.6f});
    shade.addComponent<engine::BoxCollider2D>();
    toolkit::addSpriteChild(root, "TestAdCardPanel", "sprites/ads/card.svg", {12, 7.2f}, {}, kCardOrder + 1);
    toolkit::addTextChild(root, "TestAdCardTitle", "TEST ADVERTISEMENT", 0.7f, {0, 1.9f, 0}, {10, 1}, kCardOrder + 2,
                          {0.2f, 0.2f, 0.35f, 1});
    toolkit::addTextChild(root, "TestAdCardLabel", label, 0.5f, {0, 0.2f, 0}, {10, 1}, kCardOrder + 2,
                          {0.3f, 0.3f, 0.45f, 1});
    toolkit::addTextChild(root, "TestAdCardNote", "no real advertisement is shown", 0.35f, {0, -0.9f, 0}, {10, 0.6f},
                          kCardOrder + 2, {0.4f, 0.4f, 0.5f, 1});
    engine::GameObject& closeControl = toolkit::addSpriteChild(root, "TestAdCardClose", "sprites/ads/close.svg", {1, 1},
                                                               {kClosePosition.x, kClosePosition.y, 0}, kCardOrder + 3);
    toolkit::addTouchBox(closeControl, {1.3f, 1.3f});
    closeControl.addComponent<AdCloseControl>().onClose = std::move(close);
    // In a window the player closes the card once its control appears.
    closeControl.setActive(false);
    m_card = &root;
    m_close = &closeControl;
    layoutCard();
}

void TestAdViews::showCloseControl() {
    if (m_close && !m_close->activeSelf()) m_close->setActive(true);
}

void TestAdViews::closeCard() {
    if (m_card && !m_card->destroyed()) m_card->destroy();
    m_card = nullptr;
    m_close = nullptr;
}

// A card kept across a scene load is laid out again for the camera of the scene it is now in.
void TestAdViews::sceneLoaded() { layoutCard(); }

void TestAdViews::screenResized() {
    layoutCard();
    layoutBanner();
}

void TestAdViews::layoutCard() {
    if (!m_card || m_card->destroyed()) return;
    engine::Vector3 centre{};
    // Laid out for a camera 5 units high, scaled to the scene's camera. The shade covers
    // just over the visible area, whatever the screen's aspect.
    float scale = 1;
    engine::Vector2 cover{20, 12};
    // Without a camera (a bare world) the card is drawn around the origin.
    const engine::Camera* cam = m_world.tryMainCamera();
    if (cam) {
        const engine::Vector3 p = cam->gameObject().position();
        centre = {p.x, p.y, 0};
        const engine::Vector2 half = cam->halfExtents(m_world.screenSize());
        // As tall as the view, but never wider than the safe area (an upright view is much
        // taller than the safe area is wide).
        scale = std::min(half.y / 5, cam->orthographicSize * engine::kSafeAspect / kCardHalfWidth);
        cover = {(half.x * 2 + 2) / scale, (half.y * 2 + 2) / scale};
    }
    engine::GameObject& root = *m_card;
    root.setPosition(centre);
    root.setLocalScale({scale, scale, 1});
    engine::GameObject& shade = root.child(0);
    shade.component<engine::SpriteRenderer>().size = cover;
    shade.component<engine::BoxCollider2D>().size = cover;
    // The close control at the panel's corner, drawn in from it as far as its touch box (grown
    // to 48 dp on a small screen) needs to stay inside the safe area.
    if (m_close && cam) {
        const engine::Vector2 box = m_close->component<engine::BoxCollider2D>().effectiveSize();
        const float os = cam->orthographicSize;
        m_close->setLocalPosition({std::min(kClosePosition.x, (os * engine::kSafeAspect - box.x * scale / 2) / scale),
                                   std::min(kClosePosition.y, (os - box.y * scale / 2) / scale), 0});
    }
}

void TestAdViews::showBanner(bool visible) {
    if (!visible) {
        if (m_banner) m_banner->setActive(false);
        return;
    }
    if (!m_world.tryMainCamera()) return;  // nothing to place it against until a scene with a camera is up
    if (!m_banner) {
        engine::GameObject& root = m_world.createObject("TestAdBanner");
        root.setKeepAlive(true);
        toolkit::addSpriteChild(root, "TestAdBannerStrip", "sprites/ads/banner.svg", {8, 0.9f}, {}, kBannerOrder);
        toolkit::addTextChild(root, "TestAdBannerLabel", "TEST AD  -  Nimbal banner", 0.4f, {0, 0, 0}, {7.5f, 0.6f},
                              kBannerOrder + 1, {0.2f, 0.2f, 0.35f, 1});
        m_banner = &root;
    }
    m_banner->setActive(true);
    layoutBanner();
}

void TestAdViews::layoutBanner() {
    const engine::Camera* cam = m_world.tryMainCamera();
    if (!m_banner || m_banner->destroyed() || !cam) return;
    const engine::Vector2 half = cam->halfExtents(m_world.screenSize());
    const engine::Vector3 c = cam->gameObject().position();
    const float bannerScale = std::min(half.y / 5, half.x / kBannerHalfWidth);
    m_banner->setPosition({c.x, c.y + half.y - 0.45f * bannerScale, 0});
    m_banner->setLocalScale({bannerScale, bannerScale, 1});
}

void TestAdViews::forget(const engine::GameObject& o) {
    if (m_banner == &o) m_banner = nullptr;
    if (m_card == &o) m_card = nullptr, m_close = nullptr;
}

}  // namespace game
