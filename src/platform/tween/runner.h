#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/tween/ease.h"

namespace engine {
class GameObject;
}

namespace tween {

enum class Op : std::uint8_t { MoveTo, ScaleTo, RotateTo, RotateBy };
enum class LoopType : std::uint8_t { None, Loop, PingPong };

/// One request with its arguments read: what `moveTo` and its siblings hand to the runner.
struct Request {
    Op op = Op::MoveTo;
    bool local = false;      ///< moveTo: local position instead of world position
    std::uint8_t axes = 0;   ///< bit 0 x, bit 1 y, bit 2 z: the coordinates the request names
    engine::Vector3 values;  ///< targets (moveTo, scaleTo, rotateTo) or whole turns (rotateBy)
    float time = 1;          ///< seconds, unless `speed` is given
    float speed = -1;        ///< units or degrees per second; negative when not given
    float delay = 0;         ///< seconds
    EaseFn ease = easeLinear;
    LoopType loop = LoopType::None;
    std::string onComplete;                          ///< empty: no message
    engine::GameObject* completionTarget = nullptr;  ///< nullptr: the tweened object
};

/// Runs every tween of one world; a frame hook, stepped once per frame after routines.
///
/// Tweens live in one flat vector in request order (a later tween wins where two write the same
/// value) and each step is a pass over it with the easing curve resolved up front: no
/// allocation, lookup or indirection beyond the curve pointer.
///
/// Timing: a tween requested in frame F counts from the start of F, so a 2 s delay then a 1 s
/// tween writes its final value in the step of frame F + 179, 180 frames (3 s) after F began.
/// One started by a completion message counts from the end of the frame that sent it, where
/// the tween that sent it ended.
class Runner final : public engine::FrameHook {
public:
    explicit Runner(engine::World& world) : m_world(world) {}

    /// The runner of `world`, created and added as a hook on first use.
    static Runner& of(engine::World& world);

    /// Starts a tween of `target`.
    void add(engine::GameObject& target, Request request);
    /// Ends every tween of `target` without completion messages.
    void stop(const engine::GameObject& target);
    /// Ends the moves of `target` without completion messages; where they were taking it.
    std::optional<engine::Vector3> stopMoves(engine::GameObject& target);
    /// Tweens running or waiting out their delay on `target`.
    std::size_t count(const engine::GameObject& target);
    bool moving(const engine::GameObject& target);
    /// Tweens running or waiting, over all objects.
    std::size_t size();

    /// What a tween running or waiting out its delay was asked to do, read back (tests hold the
    /// authored moves to their easing and duration with it).
    struct InFlight {
        Op op;
        EaseFn ease;
        float seconds;    ///< one leg; negative when given by speed
        float delayLeft;  ///< seconds until it starts
        std::string_view onComplete;
    };
    /// The tweens of `target` in request order.
    std::vector<InFlight> inFlight(const engine::GameObject& target);

    void step() override;
    /// Destroyed objects are dropped lazily, before the next add, step, stop or count: a scene
    /// teardown forgets thousands of objects in a row, and one pass then serves them all.
    void forget(const engine::GameObject& object) override;

private:
    enum class State : std::uint8_t { Waiting, Running, Dead };
    enum class Channel : std::uint8_t { WorldPosition, LocalPosition, Scale, Rotation };

    struct Tween {
        engine::GameObject* target;
        engine::GameObject* notify;  // receives the completion message; nullptr when none or gone
        EaseFn ease;
        engine::Vector3 from;
        engine::Vector3 to;      // holds the request's values until the delay ends
        float speed;             // negative: `duration` is already in frames
        std::int32_t delayLeft;  // frames until the tween starts
        std::int32_t duration;   // frames per leg
        std::int32_t legTime;    // frames into the current leg
        std::uint32_t message;   // index into m_messages; 0 for none
        Op op;
        Channel channel;
        std::uint8_t axes;
        LoopType loop;
        State state;
        bool backwards;  // the return leg of a ping-pong
    };

    void begin(Tween& t);
    static engine::Vector3 read(const Tween& t);
    static void write(const Tween& t, const engine::Vector3& v);
    void endLeg(std::size_t index);
    void kill(Tween& t);
    void flushForgotten();
    void compact();
    std::uint32_t intern(const std::string& message);

    engine::World& m_world;
    std::vector<Tween> m_tweens;
    std::size_t m_deadCount = 0;
    bool m_stepping = false;
    std::unordered_set<const engine::GameObject*> m_forgotten;
    std::vector<std::string> m_messages{std::string()};
    std::unordered_map<std::string, std::uint32_t> m_messageIndex;
};

}  // namespace tween
