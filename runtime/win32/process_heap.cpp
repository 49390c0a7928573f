// The program's runtime takes its blocks from the process heap.

#include <windows.h>

#include "runtime/win32/memory.h"

namespace runtime::detail {

void* TakeBlock(size_t bytes) { return HeapAlloc(GetProcessHeap(), 0, bytes); }

void GiveBackBlock(void* block) { HeapFree(GetProcessHeap(), 0, block); }

}  // namespace runtime::detail
