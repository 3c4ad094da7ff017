#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace sdl {

/// Keeps a few large blocks that SDL frees for its next allocations of about the same size.
///
/// The software renderer makes a temporary picture for every turned copy (and for a scaled
/// one) and frees it at once. The window fixes glibc's mmap threshold at 64 KiB so that freed
/// textures go back to the system (window.cpp); each such picture then comes as fresh pages,
/// zeroed by the kernel one fault at a time, which cost more than drawing the copy. Kept here
/// instead, the next picture of about its size takes the same warm pages. Only blocks of
/// `kSmallest` to `kLargest` bytes are kept, at most `kMostKept` bytes in all; the oldest goes
/// when a newer one would not fit.
class BlockKeeper {
public:
    static constexpr std::size_t kSmallest = 64 * 1024;
    static constexpr std::size_t kLargest = 512 * 1024;
    static constexpr std::size_t kMostKept = 1024 * 1024;
    static constexpr int kSlots = 4;

    /// A kept block of at least `size` bytes and not a quarter more, taken out; null if none.
    void* take(std::size_t size);
    /// Keeps `block` (of `capacity` usable bytes, from malloc) if it is of a size worth keeping
    /// and the keeper is on, freeing the oldest kept blocks to make room; false if not kept.
    bool keep(void* block, std::size_t capacity);
    /// On or off; off frees every kept block and keeps nothing more.
    void setOn(bool on);
    /// Frees every kept block.
    void releaseAll();
    std::size_t keptBytes() const {
        std::lock_guard lock(m_lock);
        return m_kept;
    }
    std::uint64_t reused() const {
        std::lock_guard lock(m_lock);
        return m_reused;
    }

private:
    struct Slot {
        void* block = nullptr;
        std::size_t capacity = 0;
        std::uint64_t age = 0;  ///< when it was kept
    };
    mutable std::mutex m_lock;  // SDL allocates on the audio thread too
    Slot m_slots[kSlots];
    std::size_t m_kept = 0;
    std::uint64_t m_clock = 0, m_reused = 0;
    bool m_on = true;
};

/// Routes SDL's allocations through the process's keeper (glibc only; elsewhere nothing).
/// Safe at any time: every block is the C library's, whoever allocated it.
void installBlockReuse();
/// Turns the keeping on or off (the `reused-blocks` switch); off gives back what is kept.
void setBlockReuse(bool on);
/// Gives back what is kept (when SDL is closed).
void releaseReusedBlocks();
/// Allocations the keeper served so far.
std::uint64_t reusedBlocks();

}  // namespace sdl
