#pragma once

#include <cstdint>
#include <exception>
#include <utility>

#include "platform/engine/coroutine.h"

namespace engine {

/// How long a routine sleeps: `co_await wait(0.4f)`. The seconds are turned into whole
/// frames once, rounding to the nearest frame; a wait of under half a frame resumes on
/// the next frame.
struct Wait {
    float seconds;
};
inline Wait wait(float seconds) { return {seconds}; }

/// A timed routine: a C++20 coroutine owned by a component and stepped by the engine
/// on simulated frames. Start one with `Component::startRoutine`; it runs at once up to
/// its first wait.
class Routine {
public:
    struct promise_type {
        std::int64_t waitFrames = 0;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(co::coroutine_handle<promise_type>::from_promise(*this)); }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        auto await_transform(Wait w) {
            waitFrames = framesFor(w.seconds);
            return co::suspend_always{};
        }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool done() const { return !m_handle || m_handle.done(); }
    /// Runs to the next wait and returns the frames it asked to sleep; rethrows what the
    /// body threw.
    std::int64_t resume();

    static std::int64_t framesFor(float seconds);

private:
    explicit Routine(co::coroutine_handle<promise_type> h) : m_handle(h) {}
    void reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    co::coroutine_handle<promise_type> m_handle;
};

}  // namespace engine
