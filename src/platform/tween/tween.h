#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/engine/math.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

/// The tweening library: move, scale and rotate objects over time, by named arguments.
///
///     tween::moveTo(findObject("Left1_Part"), {{"x", -30.99}, {"time", 1}, {"easetype", "linear"},
///                                              {"oncomplete", "Left_PartGo"}, {"oncompletetarget", gameObject()}});
///
/// Keys are case-insensitive; any number is taken as a float. A tween belongs to its target
/// object (not to the component that asked for it) and ends when the object's tweens are
/// stopped or the object is destroyed. Start values, and the duration of a "speed" request,
/// are taken when the delay ends.
///
/// Only the coordinates a request names are written, so two tweens of different axes (or a
/// tween and the code that moves the other axes) do not fight. Times are whole frames, each
/// rounded once from seconds. A finished tween writes its end value exactly and then sends
/// "oncomplete"; loops ("loop", "pingPong") never finish. The return leg of a ping-pong plays
/// the curve backwards. Later arguments override earlier ones ("position" then "x"). A bad
/// argument (unknown key, ease or loop type, wrong value type) is logged as a warning and left
/// out: an unknown ease runs linear.
namespace tween {

/// One named argument of a request.
struct Arg {
    using Value = std::variant<float, bool, std::string, engine::Vector3, engine::GameObject*>;

    template <class N>
    requires std::is_arithmetic_v<N> &&(!std::is_same_v<N, bool>)Arg(std::string_view k, N v)
        : key(k), value(static_cast<float>(v)) {}
    Arg(std::string_view k, bool v) : key(k), value(v) {}
    Arg(std::string_view k, const char* v) : key(k), value(std::string(v)) {}
    Arg(std::string_view k, std::string v) : key(k), value(std::move(v)) {}
    Arg(std::string_view k, const engine::Vector3& v) : key(k), value(v) {}
    Arg(std::string_view k, engine::GameObject& v) : key(k), value(&v) {}
    Arg(std::string_view k, engine::GameObject* v) : key(k), value(v) {}

    std::string key;
    Value value;
};

using Args = std::initializer_list<Arg>;

/// Moves to "x"/"y"/"z" or "position" (world, or local with "islocal").
void moveTo(engine::GameObject& target, Args args);
/// Scales to "x"/"y"/"z" or "scale" (local scale).
void scaleTo(engine::GameObject& target, Args args);
/// Turns to the Euler angles "x"/"y"/"z" (degrees) by the once-corrected difference.
void rotateTo(engine::GameObject& target, Args args);
/// Turns by "x"/"y"/"z" whole turns.
void rotateBy(engine::GameObject& target, Args args);
/// Stops every tween of `target`; none of them sends its completion message.
void stop(engine::GameObject& target);
/// Stops every move of `target`, running or waiting out its delay, without completion
/// messages; its scale and rotation tweens go on. Returns the world position the moves were
/// taking it to (the later of two moves wins an axis, as when they run), or nothing when no
/// move was under way.
std::optional<engine::Vector3> stopMoves(engine::GameObject& target);
/// The number of tweens running (or waiting out their delay) on `target`.
std::size_t count(const engine::GameObject& target);
/// Whether a move of `target` is running or waiting out its delay (its scale and rotation
/// tweens do not count).
bool moving(const engine::GameObject& target);

/// The value of the named Penner easing curve at t in 0..1; an unknown name is linear.
float ease(std::string_view name, float t);
/// Whether `name` is one of the known easing curves.
bool isKnownEase(std::string_view name);

}  // namespace tween
