#pragma once
// Only in gui_runtime_checked, the runtime that its Win32 tests link: the
// controls that its heap (checked_heap.cpp) offers a test.

#include <cstddef>

namespace runtime::checked_heap {

// The exit code of a process whose runtime read or wrote memory it had
// freed, or past the end of a block: the heap reports it on stdout and
// ends the process at once.
inline constexpr unsigned long kMisuseExitCode = 0xDEAD;

// The next `count` allocations succeed and every one after fails, as on a
// machine out of memory; the fatal ones make the runtime's fatal error.
// kNoLimit, the start, never fails.
inline constexpr size_t kNoLimit = ~size_t{0};
void FailAllocationsAfter(size_t count);

// The size asked for a block that the heap handed out and that is not yet
// freed; 0 for any other address.
size_t LiveBlockSize(const void* block);

}  // namespace runtime::checked_heap
