#include "platform/engine/stop.h"

#include <atomic>

namespace engine {

namespace {

// Lock-free, so a signal handler may store to it and other threads may read it.
std::atomic<int> g_stop{0};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void noteStopRequest(int signal) noexcept { g_stop.store(signal, std::memory_order_relaxed); }

int stopRequested() noexcept { return g_stop.load(std::memory_order_relaxed); }

}  // namespace engine
