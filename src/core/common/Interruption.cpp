/*
 * Keeps one lock-free atomic flag so a signal handler may set it; every access is relaxed, as
 * nothing else is ordered through it.
 */
#include "Interruption.h"

#include <atomic>

namespace qm {

namespace {
std::atomic<bool> g_interrupt{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is raised from signal handlers");
} // namespace

void requestInterrupt() noexcept { g_interrupt.store(true, std::memory_order_relaxed); }

bool interruptRequested() noexcept { return g_interrupt.load(std::memory_order_relaxed); }

void clearInterrupt() noexcept { g_interrupt.store(false, std::memory_order_relaxed); }

} // namespace qm
