// Any C++ allocation in the program comes from the runtime's heap. The C++
// library's own operator new would throw std::bad_alloc on failure, and with
// it link the library's whole exception machinery; here a failure is the
// runtime's fatal allocation error (a box with the byte count, exit code -1),
// the same as for every other allocation of the program.

#include <cstddef>
#include <new>

#include "runtime/heap.h"

void* operator new(std::size_t bytes) { return runtime::Allocate(bytes); }
void* operator new[](std::size_t bytes) { return runtime::Allocate(bytes); }
void operator delete(void* block) noexcept { runtime::Free(block); }
void operator delete[](void* block) noexcept { runtime::Free(block); }
void operator delete(void* block, std::size_t) noexcept { runtime::Free(block); }
void operator delete[](void* block, std::size_t) noexcept { runtime::Free(block); }
