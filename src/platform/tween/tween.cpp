/*
 * Turns the named arguments of a tween request into a typed Request and hands it to the Runner of
 * the target's world, which plays it frame by frame. Arguments are checked once, when the request
 * is made: a bad one costs a warning, and the tween still starts with what remains. The starting
 * calls create the Runner on first use, while the stopping and querying calls only look for an
 * existing one and treat its absence as no tweens.
 */
#include "platform/tween/tween.h"

#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/text.h"
#include "platform/tween/ease.h"
#include "platform/tween/runner.h"

namespace tween {
namespace {

// Indexed by the numeric value of Op, so the order must match that enum.
constexpr std::string_view kOpNames[] = {"moveTo", "scaleTo", "rotateTo", "rotateBy"};

class Reader {
public:
    Reader(const engine::GameObject& target, Op op) : m_target(target), m_op(op) {}

    void warn(const Arg& a, std::string_view why) const {
        engine::log::warning("TWEEN: [" + engine::printable(m_target.name().substr(0, 60)) + "." +
                             std::string(kOpNames[static_cast<int>(m_op)]) + "] " + engine::quoted(a.key) + " " +
                             std::string(why));
    }
    // Leaves `out` untouched on a mismatch, so callers keep their default. Testing for float alone
    // is enough, because Arg converts integers and doubles to float.
    bool number(const Arg& a, float& out) const {
        if (const float* f = std::get_if<float>(&a.value)) {
            out = *f;
            return true;
        }
        warn(a, "expects a number, ignored");
        return false;
    }
    // The result points into the argument itself and is valid only as long as the argument list.
    // For an object argument it is a pointer to the stored pointer, so a null object still counts
    // as present.
    template <class T>
    const T* get(const Arg& a, std::string_view what) const {
        const T* v = std::get_if<T>(&a.value);
        if (!v) warn(a, "expects " + std::string(what) + ", ignored");
        return v;
    }

private:
    const engine::GameObject& m_target;
    Op m_op;
};

// `known` is needed because None is both a valid answer and the fallback.
LoopType loopTypeOf(std::string_view name, bool& known) {
    known = true;
    if (equalsIgnoreCase(name, "none")) return LoopType::None;
    if (equalsIgnoreCase(name, "loop")) return LoopType::Loop;
    if (equalsIgnoreCase(name, "pingPong")) return LoopType::PingPong;
    known = false;
    return LoopType::None;
}

Request read(const engine::GameObject& target, Op op, Args args) {
    Request r;
    r.op = op;
    const Reader in(target, op);
    // Arguments are read in order, so a later one wins: "position" then "x" changes only x.
    for (const Arg& a : args) {
        const std::string_view key = a.key;
        float f = 0;
        int single = -1;
        if (equalsIgnoreCase(key, "x"))
            single = 0;
        else if (equalsIgnoreCase(key, "y"))
            single = 1;
        else if (equalsIgnoreCase(key, "z"))
            single = 2;
        if (single >= 0) {
            if (!in.number(a, f)) continue;
            (single == 0 ? r.values.x : single == 1 ? r.values.y : r.values.z) = f;
            // Marks the coordinate as named: "x" and "y" together give 0b011, so the runner leaves
            // z alone.
            r.axes |= static_cast<std::uint8_t>(1 << single);
        } else if ((op == Op::MoveTo && equalsIgnoreCase(key, "position")) ||
                   (op == Op::ScaleTo && equalsIgnoreCase(key, "scale"))) {
            if (const auto* v = in.get<engine::Vector3>(a, "a vector")) {
                r.values = *v;
                r.axes = 0b111;
            }
        } else if (equalsIgnoreCase(key, "time")) {
            if (in.number(a, f)) r.time = f;
        } else if (equalsIgnoreCase(key, "speed")) {
            if (!in.number(a, f)) continue;
            // A negative speed means "not given" in Request, so it must not get through. Zero does
            // pass, and the runner then jumps to the end. An accepted speed overrides "time"
            // whichever comes first.
            if (f < 0) {
                in.warn(a, "is negative, ignored");
                continue;
            }
            r.speed = f;
        } else if (equalsIgnoreCase(key, "delay")) {
            if (in.number(a, f)) r.delay = f;
        } else if (equalsIgnoreCase(key, "islocal")) {
            // Accepted for every operation, but the runner consults it only for MoveTo.
            if (const bool* b = in.get<bool>(a, "true or false")) r.local = *b;
        } else if (equalsIgnoreCase(key, "easetype")) {
            const auto* name = in.get<std::string>(a, "a curve name");
            if (!name) continue;
            r.ease = findEase(*name);
            if (!r.ease) {
                in.warn(a, "names no curve (" + engine::quoted(*name) + "), running linear");
                // The failed lookup has already overwritten the curve with nullptr, so an unknown
                // name also discards a valid curve given earlier.
                r.ease = easeLinear;
            }
        } else if (equalsIgnoreCase(key, "looptype")) {
            const auto* name = in.get<std::string>(a, "none, loop or pingPong");
            if (!name) continue;
            bool known = false;
            r.loop = loopTypeOf(*name, known);
            if (!known) in.warn(a, "names no loop type (" + engine::quoted(*name) + "), playing once");
        } else if (equalsIgnoreCase(key, "oncomplete")) {
            if (const auto* name = in.get<std::string>(a, "a method name")) r.onComplete = *name;
        } else if (equalsIgnoreCase(key, "oncompletetarget")) {
            if (const auto* o = in.get<engine::GameObject*>(a, "an object")) r.completionTarget = *o;
        } else {
            // Also reached by a key that belongs to another operation, such as "position" in a
            // scaleTo.
            in.warn(a, "is not an argument of this request, ignored");
        }
    }
    return r;
}

void start(engine::GameObject& target, Op op, Args args) {
    Runner::of(target.world()).add(target, read(target, op, args));
}

}  // namespace

void moveTo(engine::GameObject& target, Args args) { start(target, Op::MoveTo, args); }
void scaleTo(engine::GameObject& target, Args args) { start(target, Op::ScaleTo, args); }
void rotateTo(engine::GameObject& target, Args args) { start(target, Op::RotateTo, args); }
void rotateBy(engine::GameObject& target, Args args) { start(target, Op::RotateBy, args); }

void stop(engine::GameObject& target) {
    // Without a runner no tween was ever started in this world, so there is nothing to stop and no
    // reason to create one.
    if (Runner* r = target.world().findHook<Runner>()) r->stop(target);
}

std::optional<engine::Vector3> stopMoves(engine::GameObject& target) {
    Runner* r = target.world().findHook<Runner>();
    return r ? r->stopMoves(target) : std::nullopt;
}

std::size_t count(const engine::GameObject& target) {
    // The pointer is non-const because counting first drops the tweens of forgotten objects.
    Runner* r = target.world().findHook<Runner>();
    return r ? r->count(target) : 0;
}

bool moving(const engine::GameObject& target) {
    Runner* r = target.world().findHook<Runner>();
    return r && r->moving(target);
}

}  // namespace tween
