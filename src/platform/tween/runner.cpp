#include "platform/tween/runner.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/time.h"

namespace tween {
namespace {

constexpr std::uint8_t kAllAxes = 0b111;

float& axis(engine::Vector3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
float axis(const engine::Vector3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// Seconds to whole frames, held in 32 bits: a request of a year or more is clamped, not wrapped.
std::int32_t toFrames(double seconds) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    if (seconds >= static_cast<double>(kMax) / engine::kFramesPerSecond) return kMax;
    return static_cast<std::int32_t>(engine::secondsToFrames(seconds));
}

}  // namespace

Runner& Runner::of(engine::World& world) {
    if (Runner* r = world.findHook<Runner>()) return *r;
    return static_cast<Runner&>(world.addHook(std::make_unique<Runner>(world)));
}

void Runner::add(engine::GameObject& target, Request request) {
    flushForgotten();
    Tween t{};
    t.target = &target;
    t.notify = request.onComplete.empty() ? nullptr : (request.completionTarget ? request.completionTarget : &target);
    t.message = request.onComplete.empty() ? 0 : intern(request.onComplete);
    t.ease = request.ease ? request.ease : easeLinear;
    t.to = request.values;
    t.speed = request.speed;
    t.delayLeft = toFrames(request.delay);
    t.duration = request.speed >= 0 ? 0 : toFrames(request.time);
    t.op = request.op;
    switch (request.op) {
        case Op::MoveTo: t.channel = request.local ? Channel::LocalPosition : Channel::WorldPosition; break;
        case Op::ScaleTo: t.channel = Channel::Scale; break;
        case Op::RotateTo:
        case Op::RotateBy: t.channel = Channel::Rotation; break;
    }
    t.axes = request.axes & kAllAxes;
    t.loop = request.loop;
    t.state = State::Waiting;
    m_tweens.push_back(t);
}

void Runner::stop(const engine::GameObject& target) {
    flushForgotten();
    for (Tween& t : m_tweens)
        if (t.target == &target && t.state != State::Dead) kill(t);
    if (!m_stepping) compact();
}

std::optional<engine::Vector3> Runner::stopMoves(engine::GameObject& target) {
    flushForgotten();
    // Played out in request order on the local position, so that world and local moves mix
    // as they do when they run; an axis a move does not name keeps its value.
    const engine::GameObject* parent = target.parent();
    const auto toWorld = [&](const engine::Vector3& local) {
        return parent ? parent->worldTransform().apply(local) : local;
    };
    const auto toLocal = [&](const engine::Vector3& world) {
        return parent ? parent->worldTransform().inverse().apply(world) : world;
    };
    engine::Vector3 local = target.localPosition();
    bool moved = false;
    for (Tween& t : m_tweens) {
        if (t.target != &target || t.state == State::Dead) continue;
        if (t.channel != Channel::WorldPosition && t.channel != Channel::LocalPosition) continue;
        const bool inWorld = t.channel == Channel::WorldPosition;
        engine::Vector3 end = inWorld ? toWorld(local) : local;
        for (int i = 0; i < 3; ++i)
            if (t.axes & (1 << i)) axis(end, i) = axis(t.to, i);
        local = inWorld ? toLocal(end) : end;
        moved = true;
        kill(t);
    }
    if (!m_stepping) compact();
    if (!moved) return std::nullopt;
    return toWorld(local);
}

std::size_t Runner::size() {
    flushForgotten();
    return m_tweens.size() - m_deadCount;
}

std::size_t Runner::count(const engine::GameObject& target) {
    flushForgotten();
    return static_cast<std::size_t>(std::count_if(m_tweens.begin(), m_tweens.end(), [&](const Tween& t) {
        return t.target == &target && t.state != State::Dead;
    }));
}

bool Runner::moving(const engine::GameObject& target) {
    flushForgotten();
    return std::any_of(m_tweens.begin(), m_tweens.end(), [&](const Tween& t) {
        return t.target == &target && t.state != State::Dead &&
               (t.channel == Channel::WorldPosition || t.channel == Channel::LocalPosition);
    });
}

std::vector<Runner::InFlight> Runner::inFlight(const engine::GameObject& target) {
    flushForgotten();
    std::vector<InFlight> out;
    for (const Tween& t : m_tweens) {
        if (t.target != &target || t.state == State::Dead) continue;
        const float seconds = t.speed >= 0 && t.state == State::Waiting ? -1.0f : engine::framesToSeconds(t.duration);
        out.push_back({t.op, t.ease, static_cast<float>(seconds),
                       static_cast<float>(engine::framesToSeconds(t.delayLeft)), m_messages[t.message]});
    }
    return out;
}

void Runner::forget(const engine::GameObject& object) { m_forgotten.insert(&object); }

void Runner::step() {
    flushForgotten();
    m_stepping = true;
    // A completion message may start tweens. They begin at the end of this frame, where the
    // tween that sent it ended, so they are first stepped next frame; a chain does not drift.
    const std::size_t n = m_tweens.size();
    for (std::size_t i = 0; i < n; ++i) {
        Tween& t = m_tweens[i];
        // An object destroyed this frame lives to the end of it, so writing to it is harmless;
        // only its completion message must not go out (see endLeg).
        if (t.state == State::Dead) continue;
        if (t.state == State::Waiting) {
            if (--t.delayLeft > 0) continue;
            begin(t);
            // Without a delay the request's own frame has already passed: the tween is one frame in.
            t.legTime = -t.delayLeft;
        } else {
            ++t.legTime;
        }
        if (t.legTime < t.duration) {
            const float p = static_cast<float>(t.legTime) / static_cast<float>(t.duration);
            const float e = t.ease(t.backwards ? 1 - p : p);
            write(t, t.from + (t.to - t.from) * e);
            continue;
        }
        endLeg(i);
    }
    m_stepping = false;
    compact();
}

void Runner::begin(Tween& t) {
    t.state = State::Running;
    const engine::Vector3 start = read(t);
    engine::Vector3 end = start;
    for (int i = 0; i < 3; ++i) {
        if (!(t.axes & (1 << i))) continue;
        const float value = axis(t.to, i);
        switch (t.op) {
            case Op::MoveTo:
            case Op::ScaleTo: axis(end, i) = value; break;
            case Op::RotateTo: {
                // The shorter way round, corrected by one full turn only: 1440 from 0 ends at 1080.
                float d = value - axis(start, i);
                if (d > 180)
                    d -= 360;
                else if (d < -180)
                    d += 360;
                axis(end, i) = axis(start, i) + d;
                break;
            }
            case Op::RotateBy: axis(end, i) = axis(start, i) + value * 360; break;
        }
    }
    t.from = start;
    t.to = end;
    if (t.speed < 0) return;
    if (t.speed == 0) {
        engine::log::warning("TWEEN: [" + t.target->name() + "] speed 0 never arrives, jumping to the end");
        t.duration = 0;
        return;
    }
    t.duration = toFrames(engine::distance(start, end) / t.speed);
}

engine::Vector3 Runner::read(const Tween& t) {
    switch (t.channel) {
        case Channel::WorldPosition: return t.target->position();
        case Channel::LocalPosition: return t.target->localPosition();
        case Channel::Scale: return t.target->localScale();
        case Channel::Rotation: return t.target->localEulerAngles();
    }
    return {};
}

void Runner::write(const Tween& t, const engine::Vector3& v) {
    engine::Vector3 out = v;
    // Only the coordinates the request names are written, so a tween of x leaves y to others.
    if (t.axes != kAllAxes) {
        out = read(t);
        for (int i = 0; i < 3; ++i)
            if (t.axes & (1 << i)) axis(out, i) = axis(v, i);
    }
    switch (t.channel) {
        case Channel::WorldPosition: t.target->setPosition(out); break;
        case Channel::LocalPosition: t.target->setLocalPosition(out); break;
        case Channel::Scale: t.target->setLocalScale(out); break;
        case Channel::Rotation: t.target->setLocalEulerAngles(out); break;
    }
}

void Runner::endLeg(std::size_t index) {
    Tween& t = m_tweens[index];
    if (t.target->destroyed()) {
        kill(t);
        return;
    }
    // The end of a leg is written exactly, not as ease(1) of a float ratio.
    write(t, t.backwards ? t.from : t.to);
    t.legTime = 0;
    switch (t.loop) {
        case LoopType::Loop: return;
        case LoopType::PingPong: t.backwards = !t.backwards; return;
        case LoopType::None: break;
    }
    engine::GameObject* notify = t.notify;
    const std::uint32_t message = t.message;
    kill(t);
    if (!notify || message == 0 || notify->destroyed()) return;
    // The handler may start tweens and so move m_tweens and m_messages: copy the name first.
    const std::string name = m_messages[message];
    m_world.sendMessage(*notify, name);
}

void Runner::kill(Tween& t) {
    t.state = State::Dead;
    ++m_deadCount;
}

void Runner::flushForgotten() {
    if (m_forgotten.empty()) return;
    for (Tween& t : m_tweens) {
        if (t.state == State::Dead) continue;
        if (m_forgotten.contains(t.target))
            kill(t);
        else if (t.notify && m_forgotten.contains(t.notify))
            t.notify = nullptr;
    }
    m_forgotten.clear();
    if (!m_stepping) compact();
}

void Runner::compact() {
    if (m_deadCount == 0) return;
    std::erase_if(m_tweens, [](const Tween& t) { return t.state == State::Dead; });
    m_deadCount = 0;
}

std::uint32_t Runner::intern(const std::string& message) {
    auto [it, added] = m_messageIndex.try_emplace(message, static_cast<std::uint32_t>(m_messages.size()));
    if (added) m_messages.push_back(message);
    return it->second;
}

}  // namespace tween
