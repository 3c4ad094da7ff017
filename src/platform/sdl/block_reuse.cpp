/*
 * Hooks SDL's malloc, calloc and free so that a large block SDL frees can serve a later request of
 * similar size. A free offers the block to one process-wide keeper, and the C library frees it if
 * refused; an allocation asks the keeper first and falls back to the C library. The slots, byte
 * total and switch share one mutex.
 */
#include "platform/sdl/block_reuse.h"

#include <SDL_stdinc.h>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sdl {

void* BlockKeeper::take(std::size_t size) {
    // Tested before locking, so small requests don't contend for the mutex.
    if (size < kSmallest || size > kLargest) return nullptr;
    std::lock_guard lock(m_lock);
    Slot* best = nullptr;
    // Best fit: the smallest block with at most a quarter to spare, so a request for 100000 bytes
    // accepts capacities up to 125000.
    for (Slot& s : m_slots)
        if (s.block && s.capacity >= size && s.capacity - size <= size / 4 && (!best || s.capacity < best->capacity))
            best = &s;
    if (!best) return nullptr;
    void* block = best->block;
    m_kept -= best->capacity;
    *best = {};
    ++m_reused;
    return block;
}

bool BlockKeeper::keep(void* block, std::size_t capacity) {
    if (!block || capacity < kSmallest || capacity > kLargest) return false;
    std::lock_guard lock(m_lock);
    if (!m_on) return false;
    // Room by age: the oldest kept blocks go first until this one fits.
    for (;;) {
        Slot *free = nullptr, *oldest = nullptr;
        for (Slot& s : m_slots) {
            if (!s.block)
                free = &s;
            else if (!oldest || s.age < oldest->age)
                oldest = &s;
        }
        // Needs both an empty slot and room in bytes; each failed pass evicts one block and looks
        // again.
        if (free && m_kept + capacity <= kMostKept) {
            *free = {block, capacity, ++m_clock};
            m_kept += capacity;
            return true;
        }
        std::free(oldest->block);  // there is one: a lone block never exceeds kMostKept
        m_kept -= oldest->capacity;
        *oldest = {};
    }
}

void BlockKeeper::setOn(bool on) {
    {
        // The lock ends with this scope because releaseAll takes the same non-recursive mutex.
        std::lock_guard lock(m_lock);
        m_on = on;
    }
    if (!on) releaseAll();
}

void BlockKeeper::releaseAll() {
    std::lock_guard lock(m_lock);
    for (Slot& s : m_slots)
        if (s.block) std::free(s.block), s = {};
    m_kept = 0;
}

namespace {

BlockKeeper& keeper() {
    static BlockKeeper* k = new BlockKeeper;  // never destroyed: SDL may free after exit begins
    return *k;
}

#if defined(__GLIBC__)
void* reuseMalloc(std::size_t size) {
    if (void* block = keeper().take(size)) return block;
    return std::malloc(size);
}

void* reuseCalloc(std::size_t count, std::size_t size) {
    // Refuses a product that would wrap round to a small size.
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    // A kept block still holds its old contents, so it is cleared here.
    if (void* block = keeper().take(count * size)) return std::memset(block, 0, count * size);
    return std::calloc(count, size);
}

void* reuseRealloc(void* block, std::size_t size) { return std::realloc(block, size); }

void reuseFree(void* block) {
    // Passes the usable size, which can exceed what was requested.
    if (block && !keeper().keep(block, malloc_usable_size(block))) std::free(block);
}
#endif

}  // namespace

void installBlockReuse() {
#if defined(__GLIBC__)
    SDL_SetMemoryFunctions(reuseMalloc, reuseCalloc, reuseRealloc, reuseFree);
#endif
}

void setBlockReuse(bool on) { keeper().setOn(on); }

void releaseReusedBlocks() { keeper().releaseAll(); }

std::uint64_t reusedBlocks() { return keeper().reused(); }

}  // namespace sdl
