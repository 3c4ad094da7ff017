// CPU and allocations of the audio callback's work for one 1024-sample chunk of music: a long
// clip rendered from its description by its stream (what the callback does now), against
// adding up the same chunk of held samples (what it did when the music was kept as samples).
// Heap allocations are counted (allocation_count.cpp replaces global operator new in this binary).

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "platform/engine/sound.h"
#include "platform/synth/synth.h"

namespace {

constexpr std::size_t kChunk = 1024;  // the device's buffer, AudioPlayer::kMixChunk

engine::SoundDesc music(const std::string& name) {
    std::ifstream in(std::string(TT_SOURCE_DIR) + "/assets/sounds/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return engine::parseSound(text.str(), name);
}

void report(benchmark::State& state, long long allocations) {
    state.counters["allocs_per_chunk"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    // A chunk lasts 1024 / 44100 s = 23.2 ms: the time per chunk against that is the share of
    // one core the music takes.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kChunk));
}

/// The callback's work for a streamed piece: render the next chunk (round the loop when it
/// ends) and add it, at its volume, to the mix.
void BM_StreamedChunk(benchmark::State& state, const char* name) {
    synth::ClipStream stream(synth::scoreClip(music(name)));
    std::array<std::int16_t, kChunk> out{};
    std::array<std::int32_t, kChunk> sum{};
    const long long before = allocationCount();
    for (auto _ : state) {
        for (std::size_t done = 0; done < kChunk;) {
            const std::size_t got = stream.render(out.data(), kChunk - done);
            for (std::size_t i = 0; i < got; ++i) sum[done + i] += out[i] * 96;
            done += got;
            if (stream.ended()) stream.restart();
        }
        benchmark::DoNotOptimize(sum.data());
    }
    report(state, allocationCount() - before);
}

/// The same chunk from samples held in memory.
void BM_HeldChunk(benchmark::State& state, const char* name) {
    const std::vector<std::int16_t> clip = synth::synthesise(music(name));
    std::array<std::int32_t, kChunk> sum{};
    std::size_t at = 0;
    const long long before = allocationCount();
    for (auto _ : state) {
        for (std::size_t done = 0; done < kChunk;) {
            const std::size_t take = std::min(kChunk - done, clip.size() - at);
            for (std::size_t i = 0; i < take; ++i) sum[done + i] += clip[at + i] * 96;
            done += take;
            at = (at + take) % clip.size();
        }
        benchmark::DoNotOptimize(sum.data());
    }
    report(state, allocationCount() - before);
}

}  // namespace

BENCHMARK_CAPTURE(BM_StreamedChunk, menu, "music.sound");
BENCHMARK_CAPTURE(BM_StreamedChunk, cleaning, "music_cleaning.sound");
BENCHMARK_CAPTURE(BM_StreamedChunk, repair, "music_repair.sound");
BENCHMARK_CAPTURE(BM_HeldChunk, menu, "music.sound");

BENCHMARK_MAIN();
