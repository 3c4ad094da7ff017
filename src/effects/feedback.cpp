/*
 * Adds sound and motion on top of presses that the engine has already routed. Each Update first
 * advances the running bounces, then acts on the last press if it belongs to the current frame. A
 * press that hit an object can at most sound a button; one that hit nothing goes to react, which
 * picks a single named decoration and starts or restarts its entry in m_bouncing. Entries hold
 * names rather than pointers, so an object that has gone simply loses its entry.
 */
#include "effects/feedback.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/components.h"
#include "platform/engine/object.h"
#include "platform/engine/time.h"
#include "platform/engine/world.h"
#include "platform/toolkit/toolkit.h"

namespace game {

namespace {

bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void TouchFeedback::Update() {
    // Runs before the press is handled, so a bounce that ends this frame has its rest scale back
    // before react can read it.
    stepBounces();
    const engine::World::PressRecord& press = world().lastPress();
    // The record outlives its frame; without this test one press would be answered again on every
    // later frame.
    if (press.frame != world().frame()) return;
    if (press.hit) {
        // A button on a modal layer (a star of the rating dialog) pops as any other.
        if (const auto* button = press.hit->findComponent<toolkit::Button>(); button && button->enabled)
            play(pressSound);
        return;
    }
    if (press.hasWorld && !world().topModal()) react(press.world);
}

void TouchFeedback::react(const engine::Vector2& at) {
    // The topmost decoration under the point: highest sorting order, then later in the lists.
    engine::GameObject* best = nullptr;
    int bestOrder = 0;
    auto consider = [&](const std::string& name) {
        engine::GameObject* o = world().tryFindObject(name);
        const auto* r = o ? o->findComponent<engine::Renderer>() : nullptr;
        if (!r) return;
        const engine::Bounds b = r->bounds();
        if (at.x < b.min.x || at.x > b.max.x || at.y < b.min.y || at.y > b.max.y) return;
        // The >= lets a later name win a tie, so at equal order a honk object beats a bounce one.
        if (!best || r->sortingOrder >= bestOrder) best = o, bestOrder = r->sortingOrder;
    };
    for (const std::string& n : bounce) consider(n);
    for (const std::string& n : honk) consider(n);
    if (!best) return;
    const std::string& name = best->name();
    if (listed(honk, name)) play(honkSound);
    if (listed(bounce, name)) {
        auto it = std::find_if(m_bouncing.begin(), m_bouncing.end(), [&](const Bouncing& b) { return b.name == name; });
        // Only the start is reset. Storing localScale again would take a half-squashed scale as
        // the rest scale.
        if (it != m_bouncing.end())
            it->start = world().frame();
        else
            m_bouncing.push_back({name, best->localScale(), world().frame()});
        if (!listed(honk, name)) play(boingSound);
    }
}

void TouchFeedback::play(const std::string& soundObject) {
    if (auto* o = world().tryFindObject(soundObject))
        if (auto* a = o->findComponent<engine::AudioSource>()) a->play();
}

void TouchFeedback::stepBounces() {
    const auto frames = engine::secondsToFrames(kBounceSeconds);
    std::erase_if(m_bouncing, [&](const Bouncing& b) {
        engine::GameObject* o = world().tryFindObject(b.name);
        if (!o) return true;
        const auto age = world().frame() - b.start;
        if (age >= frames) {
            o->setLocalScale(b.rest);
            return true;
        }
        // A damped wobble: wide and short first, then tall and thin, settling in two swings.
        const double t = static_cast<double>(age) / static_cast<double>(frames);
        // At t = 1/8 the sine is 1 and k is 0.12 * 0.875 = 0.105; at t = 3/8 it is -1 and k is
        // -0.075.
        const float k = static_cast<float>(0.12 * std::sin(2 * std::numbers::pi * 2 * t) * (1 - t));
        o->setLocalScale({b.rest.x * (1 + k), b.rest.y * (1 - k), b.rest.z});
        return false;
    });
}

}  // namespace game
