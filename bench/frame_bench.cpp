// CPU per simulated frame of each shipped scene at its busiest, over the real scene files,
// with heap allocations per frame counted (allocation_count.cpp replaces global operator new in this binary).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "allocation_count.h"
#include "app/script.h"
#include "app/session.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace {

std::string assets() { return std::string(TT_SOURCE_DIR) + "/assets"; }

std::string readScript(const std::string& name) {
    std::ifstream in(assets() + "/scripts/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// A session of the shipped game at `scene`, driven by `warmUp` to its busy state.
std::unique_ptr<app::Session> busySession(int scene, const std::string& warmUp) {
    engine::Log::instance().setEcho(false);
    app::SessionOptions o;
    o.assetRoot = assets();
    o.prefsFile = ":memory:";
    auto s = std::make_unique<app::Session>(o);
    s->start(scene);
    app::ScriptPlayer player(app::parseScript(warmUp, "warm-up"));
    while (player.beforeFrame(*s)) s->step();
    return s;
}

void measure(benchmark::State& state, app::Session& s, const engine::Vector2* wiggle) {
    long long frames = 0;
    const long long before = allocationCount();
    for (auto _ : state) {
        if (wiggle) {
            // Keep the held tool moving between two spots, as a rubbing child does.
            s.world().queuePointer({engine::PointerEvent::Kind::Move, s.worldToScreen(wiggle[frames % 2])});
        }
        s.step();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocationCount() - before) / static_cast<double>(frames));
    state.counters["frame"] = static_cast<double>(s.world().frame());
}

void BM_MenuIdle(benchmark::State& state) {
    // After the intro: spinning title, blinking eyes, every decoration effect running.
    auto s = busySession(0, "wait 10\n");
    measure(state, *s, nullptr);
}

void BM_CleaningRubbing(benchmark::State& state) {
    // The sponge held over the dirt: the drag dispatch tests all spot rows every frame.
    auto s = busySession(1, "frames 2\ntap leftMask\nwait 3.2\ndrag dust -5.8 2.3 0.25\n");
    const engine::Vector2 wiggle[2] = {{-5.8f, 2.3f}, {-5.6f, 2.2f}};
    measure(state, *s, wiggle);
}

void BM_RepairTurning(benchmark::State& state) {
    // The end of the repair scene: both circles turning, the rating dialog up.
    std::string script = readScript("repair.txt");
    script = script.substr(0, script.find("tap star4"));
    auto s = busySession(2, script);
    measure(state, *s, nullptr);
}

}  // namespace

BENCHMARK(BM_MenuIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CleaningRubbing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepairTurning)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
