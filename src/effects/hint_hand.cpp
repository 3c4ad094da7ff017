/*
 * Waits for a stretch of idle frames, then picks a gesture that fits the scene and plays it on the
 * hand's own object. `Update` drives it all: a press, a held object or a modal layer resets the
 * idle count and hides the hand; otherwise each finished cycle picks anew. A gesture is a pair of
 * points copied at the moment of picking, so nothing here holds on to a scene object between
 * frames. The pose is worked out afresh each frame from the time since the cycle began.
 */
#include "effects/hint_hand.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/time.h"
#include "platform/engine/world.h"
#include "platform/toolkit/toolkit.h"
#include "platform/tween/tween.h"

namespace game {

namespace {

// One showing of each gesture, in seconds from its start (then it starts again).
constexpr double kFadeIn = 0.3, kPress = 0.2, kMove = 1.0, kHold = 0.3, kFadeOut = 0.3;
// 2.7 s in all; the last 0.6 s is a pause with the hand invisible.
constexpr double kDragCycle = kFadeIn + kPress + kMove + kHold + kFadeOut + 0.6;
// The tap has faded out by 1.7 s, which leaves half a second of pause.
constexpr double kTapCycle = 2.2;
constexpr double kPressDepth = 0.12;  // world units the fingertip sinks in on a press

/// The drag tool's component, by name: a draggable object is one that carries it now.
bool draggable(const engine::GameObject& o) {
    // A removed component can still be in the list, so it is skipped by its flag.
    return std::any_of(o.components().begin(), o.components().end(),
                       [](const auto& c) { return !c->removed() && c->typeName() == "Drag"; });
}

/// Whether a move carries the object or one of its parents (a panel sliding in or out).
bool moving(const engine::GameObject& o) {
    for (const engine::GameObject* p = &o; p; p = p->parent())
        if (tween::moving(*p)) return true;
    return false;
}

// Eases in and out: 0.25 gives about 0.16, 0.5 gives 0.5. The clamp lets callers pass times
// outside a phase: 0 before it, 1 after it.
double smooth(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

}  // namespace

void HintHand::Start() {
    // Read once, before any showing; `show` uses it to place the fingertip.
    m_restScale = gameObject().localScale();
    m_idleSince = world().frame();
    hide();
}

void HintHand::Update() {
    engine::World& w = world();
    const bool touched = w.lastPress().frame == w.frame() || w.pressedObject();
    if (touched || w.topModal()) {
        m_idleSince = w.frame();
        if (m_gesture) hide();
        return;
    }
    const std::int64_t now = w.frame();
    if (now - m_idleSince < engine::secondsToFrames(idleSeconds)) return;
    const double t = static_cast<double>(now - m_cycleStart) * engine::kFrameSeconds;
    // Nothing to show: look again every half second, not every frame.
    const double cycle = !m_gesture ? 0.5 : m_gesture->drag ? kDragCycle : kTapCycle;
    // The second test makes the first look happen on the very frame the idle time is reached. It
    // matters when `idleSeconds` is under half a second, as the wait between looks would otherwise
    // delay it.
    if (t >= cycle || (!m_gesture && now == m_idleSince + engine::secondsToFrames(idleSeconds))) {
        m_gesture = pick();
        m_cycleStart = now;
    }
    if (!m_gesture) return;
    show(*m_gesture, static_cast<double>(now - m_cycleStart) * engine::kFrameSeconds);
}

// `hide` restarts the cycle clock but not the idle count, so the next look comes half a second
// later, not after a whole new idle wait.
void HintHand::onScreenResized() {
    if (m_gesture &&
        (!onScreen({m_gesture->from.x, m_gesture->from.y, 0}) || !onScreen({m_gesture->to.x, m_gesture->to.y, 0})))
        hide();
}

// The order of the blocks is the priority. A sponge with no fitting spot falls through to the
// tools, then to the arrow, then to the listed buttons.
std::optional<HintHand::Gesture> HintHand::pick() const {
    engine::World& w = world();
    if (engine::GameObject* s = w.tryFindObject(sponge); s && draggable(*s) && onScreen(s->position()) && !moving(*s))
        for (const std::string& name : spots)
            if (const engine::GameObject* spot = w.tryFindObject(name); spot && !moving(*spot))
                if (const auto* r = spot->findComponent<engine::Renderer>();
                    r && r->color.a > 0 && onScreen(r->bounds().center())) {
                    const engine::Vector3 c = r->bounds().center(), p = s->position();
                    return Gesture{true, {p.x, p.y}, {c.x, c.y}};
                }
    // Tools and targets pair up by index, and the shorter list sets the limit: three tools with
    // two targets use the first two. Unlike a spot, a target may be transparent or moving.
    for (std::size_t i = 0; i < tools.size() && i < targets.size(); ++i) {
        engine::GameObject* tool = w.tryFindObject(tools[i]);
        if (!tool || !draggable(*tool) || !onScreen(tool->position()) || moving(*tool)) continue;
        const engine::GameObject* target = w.tryFindObject(targets[i]);
        const auto* r = target ? target->findComponent<engine::Renderer>() : nullptr;
        if (!r || !onScreen(r->bounds().center())) continue;
        const engine::Vector3 c = r->bounds().center(), p = tool->position();
        return Gesture{true, {p.x, p.y}, {c.x, c.y}};
    }
    if (auto tap = tapOnArrowedButton()) return tap;
    for (const std::string& name : buttons) {
        const engine::GameObject* b = w.tryFindObject(name);
        const auto* btn = b ? b->findComponent<toolkit::Button>() : nullptr;
        if (!btn || !btn->enabled || !onScreen(b->position()) || moving(*b)) continue;
        const engine::Vector3 p = b->position();
        return Gesture{false, {p.x, p.y}, {p.x, p.y}};
    }
    return std::nullopt;
}

std::optional<HintHand::Gesture> HintHand::tapOnArrowedButton() const {
    const engine::GameObject* a = world().tryFindObject(arrow);
    const auto* r = a ? a->findComponent<engine::Renderer>() : nullptr;
    // `placeHintArrow` hides the arrow through its alpha, so a faint arrow counts as absent.
    if (!r || r->color.a < 0.5f) return std::nullopt;
    const engine::Vector3 tip = a->position();
    std::optional<Gesture> best;
    float bestDistance = std::numeric_limits<float>::max();
    // The buttons in scene order; an object counts once, by its first live button.
    for (const auto& e : world().componentsOfType<toolkit::Button>()) {
        engine::GameObject& o = e.component->gameObject();
        if (!o.activeInHierarchy() || o.findComponent<toolkit::Button>() != e.typed) continue;
        const toolkit::Button* btn = e.typed;
        if (!btn->enabled || !o.findComponent<engine::BoxCollider2D>()) continue;
        const engine::Vector3 p = o.position();
        // For an arrow at (2, 3), a button at (2.5, 1) counts with distance about 2.06, while one
        // at (2, 0) is too far below.
        const float dx = p.x - tip.x, dy = p.y - tip.y;
        // The arrow stands above what it points at.
        if (std::abs(dx) > 1 || dy > 0 || dy < -2.5f) continue;
        // The strict comparison keeps the earlier button in scene order when two are equally near.
        if (const float d = std::hypot(dx, dy); d < bestDistance) {
            bestDistance = d;
            best = Gesture{false, {p.x, p.y}, {p.x, p.y}};
        }
    }
    return best;
}

// Tests a single point, so an object partly off screen still counts while that point is inside; a
// point exactly on the edge does not. Without a main camera nothing is on screen.
bool HintHand::onScreen(const engine::Vector3& p) const {
    const engine::Camera* cam = world().tryMainCamera();
    if (!cam) return false;
    const engine::Vector2 half = cam->halfExtents(world().screenSize());
    const engine::Vector3 c = cam->gameObject().position();
    return std::abs(p.x - c.x) < half.x && std::abs(p.y - c.y) < half.y;
}

void HintHand::show(const Gesture& g, double t) {
    double alpha = 1, pressed = 0, along = 0;
    if (g.drag) {
        // The fade starts at 1.8 s. At 1.0 s the hand is opaque, fully pressed and halfway along;
        // at 1.95 s it is half faded, still at the end point.
        const double fadeOut = kFadeIn + kPress + kMove + kHold;
        alpha = t < kFadeIn ? t / kFadeIn : t < fadeOut ? 1 : std::max(0.0, 1 - (t - fadeOut) / kFadeOut);
        pressed = smooth((t - kFadeIn) / kPress);
        along = smooth((t - kFadeIn - kPress) / kMove);
    } else {
        // Two taps: down and up, down and up.
        alpha = t < kFadeIn ? t / kFadeIn : t < 1.4 ? 1 : std::max(0.0, 1 - (t - 1.4) / kFadeOut);
        // Each tap is half a sine wave lasting 0.3 s, so the presses are deepest at 0.45 s and 0.9
        // s.
        for (double at : {0.3, 0.75})
            pressed = std::max(pressed, std::sin(std::clamp((t - at) / 0.3, 0.0, 1.0) * 3.14159));
    }
    // A press pushes the hand along its finger, so it keeps one size (and one picture).
    const float push = static_cast<float>(kPressDepth * pressed);
    const engine::Vector2 tip{static_cast<float>(g.from.x + (g.to.x - g.from.x) * along),
                              static_cast<float>(g.from.y + (g.to.y - g.from.y) * along)};
    const engine::Vector3 s = m_restScale;
    // Places the object's centre so that the fingertip lands on `tip`. At scale 1 with the tip at
    // (3, 2), the centre goes to (3.21, 1.41), and to (3.21, 1.29) at full press.
    gameObject().setPosition({tip.x - kFingertip.x * s.x, tip.y - (kFingertip.y + push) * s.y, 0});
    if (auto* r = gameObject().findComponent<engine::Renderer>()) r->color = {1, 1, 1, static_cast<float>(alpha)};
}

// Restarting the cycle clock here makes the half-second wait between looks count from the moment
// of hiding.
void HintHand::hide() {
    m_gesture.reset();
    m_cycleStart = world().frame();
    if (auto* r = gameObject().findComponent<engine::Renderer>()) r->color = {1, 1, 1, 0};
}

}  // namespace game
