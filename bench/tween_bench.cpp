// Per-frame cost of running tweens: our runner against tweeny and a plain loop over structs.
//
// Every variant does the same work per tween and frame: one step of an easeOutBounce
// ping-pong between two 3-vectors, written to a game object's local position. Leg lengths
// vary from 30 to 79 frames so the tweens are spread over the curve's branches and a few end
// a leg on every frame. Items per second counts tween steps; "allocs" is heap allocations per
// frame, counted around the stepping alone.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "platform/tween/runner.h"
#include "platform/tween/tween.h"

#ifdef TT_HAVE_TWEENY
#include <tweeny.h>
#endif

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// Counting replacements of the global allocation functions. GCC pairs the inlined malloc in
// `new` with the free in `delete` and warns of a mismatch that replacement makes correct.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using engine::Vector3;

int legFrames(int i) { return 30 + i % 50; }
Vector3 endOf(int i) { return {static_cast<float>(i % 7) - 3, static_cast<float>(i % 5) - 2, 0.5f}; }

/// A world with `n` root objects at the origin.
struct Scene {
    explicit Scene(int n) : world(assets) {
        objects.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) objects.push_back(&world.createObject("o"));
    }
    engine::DirectoryAssets assets{"."};
    engine::World world;
    std::vector<engine::GameObject*> objects;
};

long allocations() { return g_allocations.load(std::memory_order_relaxed); }

void finish(benchmark::State& state, long allocationsWhileStepping, int n) {
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocationsWhileStepping) / static_cast<double>(state.iterations()));
}

void BM_TweenRunner(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n);
    for (int i = 0; i < n; ++i)
        tween::moveTo(*scene.objects[i], {{"position", endOf(i)},
                                          {"time", legFrames(i) / 60.0f},
                                          {"islocal", true},
                                          {"easetype", "easeOutBounce"},
                                          {"looptype", "pingPong"}});
    tween::Runner& runner = tween::Runner::of(scene.world);
    runner.step();  // the first step starts them all
    long allocated = 0;
    for (auto _ : state) {
        const long before = allocations();
        runner.step();
        allocated += allocations() - before;
        benchmark::ClobberMemory();
    }
    finish(state, allocated, n);
    if (runner.size() != static_cast<std::size_t>(n)) state.SkipWithError("tweens ended");
}

// The floor: what the same stepping costs with nothing but a flat array of plain structs.
float bounce(float t) {
    constexpr float k = 7.5625f;
    if (t < 1 / 2.75f) return k * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

struct Plain {
    engine::GameObject* target;
    Vector3 from, to;
    int time, duration;
    bool backwards;
};

void BM_PlainLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n);
    std::vector<Plain> tweens;
    for (int i = 0; i < n; ++i) tweens.push_back({scene.objects[i], {}, endOf(i), 0, legFrames(i), false});
    long allocated = 0;
    for (auto _ : state) {
        const long before = allocations();
        for (Plain& p : tweens) {
            if (++p.time >= p.duration) {
                p.target->setLocalPosition(p.backwards ? p.from : p.to);
                p.time = 0;
                p.backwards = !p.backwards;
                continue;
            }
            const float t = static_cast<float>(p.time) / static_cast<float>(p.duration);
            p.target->setLocalPosition(p.from + (p.to - p.from) * bounce(p.backwards ? 1 - t : t));
        }
        allocated += allocations() - before;
        benchmark::ClobberMemory();
    }
    finish(state, allocated, n);
}

#ifdef TT_HAVE_TWEENY
void BM_Tweeny(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene(n);
    using Tween = tweeny::tween<float, float, float>;
    std::vector<Tween> tweens;
    tweens.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const Vector3 e = endOf(i);
        tweens.push_back(
            tweeny::from(0.0f, 0.0f, 0.0f).to(e.x, e.y, e.z).during(legFrames(i)).via(tweeny::easing::bounceOut));
    }
    long allocated = 0;
    for (auto _ : state) {
        const long before = allocations();
        for (int i = 0; i < n; ++i) {
            Tween& t = tweens[static_cast<std::size_t>(i)];
            const auto& v = t.step(1);
            scene.objects[static_cast<std::size_t>(i)]->setLocalPosition({v[0], v[1], v[2]});
            // Ping-pong: turn round at either end.
            const float p = t.progress();
            if (p >= 1.0f)
                t.backward();
            else if (p <= 0.0f)
                t.forward();
        }
        allocated += allocations() - before;
        benchmark::ClobberMemory();
    }
    finish(state, allocated, n);
}
BENCHMARK(BM_Tweeny)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
#endif

BENCHMARK(BM_TweenRunner)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoop)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
