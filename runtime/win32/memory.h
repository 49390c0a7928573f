#pragma once
// The runtime's memory on the Win32 side, beyond runtime/heap.h: an
// allocation that may fail, for what the runtime can do without, and the
// source that every allocation draws its blocks from.

#include <cstddef>

namespace runtime {

// A block for something the runtime can do without (the skin's record of a
// window, a long caption to paint): null when there is no memory, where
// Allocate would make a fatal error of it. Given back with Free.
void* TryAllocate(size_t bytes);

namespace detail {

// Where the blocks come from. The program's runtime (gui_runtime) takes
// them from the process heap, process_heap.cpp; the runtime that its Win32
// tests link (gui_runtime_checked) from pages that turn unreadable when a
// block is freed, checked_heap.cpp. TakeBlock gives null on failure.
void* TakeBlock(size_t bytes);
void GiveBackBlock(void* block);

}  // namespace detail
}  // namespace runtime
