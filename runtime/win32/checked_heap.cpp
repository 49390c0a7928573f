// The heap of gui_runtime_checked, the runtime that its Win32 tests link:
// made so that a use of freed memory shows. Under Wine a read of freed heap
// memory goes unnoticed, and one on a record that is still linked or still
// on the stack reads stale values without a sign.
//
// Every block gets pages of its own, carved in order from one reserved
// region and followed by a page that is never committed; the block ends
// where its last page ends. Freeing fills its pages with a poison pattern
// and makes them unreadable, and nothing is carved there again. So a later
// read or write of a freed block, or one past the end of a live block,
// faults at once; a vectored handler, called before any other, reports the
// fault and ends the process with kMisuseExitCode instead of leaving it to
// Wine's crash dialog, which would wait for a click that never comes.

#include "runtime/win32/checked_heap.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "runtime/win32/memory.h"

namespace runtime {
namespace {

constexpr size_t kPage = 4096;
constexpr size_t kRegionBytes = size_t{64} << 20;  // address space only: pages are committed as carved
constexpr unsigned char kPoison = 0xFD;
constexpr uint32_t kMagic = 0x4B434548;

// Just before each block, in its first page.
struct BlockHeader {
    uint32_t magic;
    uint32_t pages;
    uint32_t bytes;  // as asked for
    uint32_t unused;  // keeps the block 8-aligned
};

struct Region {
    char* start = nullptr;
    size_t carved = 0;  // from start: the blocks' pages and the page after each
    size_t allocationsLeft = checked_heap::kNoLimit;
};

constinit Region region;

bool InRegion(const void* address) {
    const auto* p = static_cast<const char*>(address);
    return region.start != nullptr && p >= region.start && p < region.start + kRegionBytes;
}

[[noreturn]] void Report(const char* what, const void* address, const void* code) {
    std::fflush(nullptr);  // what the process printed before comes first
    char line[200];
    const int length = std::snprintf(line, sizeof line, "checked heap: %s at %p (instruction at %p)\n", what,
                                     address, code);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, static_cast<DWORD>(length), &written, nullptr);
    ExitProcess(checked_heap::kMisuseExitCode);
}

LONG CALLBACK ReportMisuse(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    if (record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record.NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    const auto* address = reinterpret_cast<const void*>(record.ExceptionInformation[1]);
    if (!InRegion(address)) return EXCEPTION_CONTINUE_SEARCH;
    const bool write = record.ExceptionInformation[0] == 1;
    MEMORY_BASIC_INFORMATION page{};
    VirtualQuery(address, &page, sizeof page);
    const bool freed = page.State == MEM_COMMIT;  // else the page after a block, never committed
    Report(freed ? (write ? "write to freed memory" : "read of freed memory")
                 : (write ? "write past the end of a block" : "read past the end of a block"),
           address, record.ExceptionAddress);
}

bool Reserve() {
    region.start = static_cast<char*>(VirtualAlloc(nullptr, kRegionBytes, MEM_RESERVE, PAGE_NOACCESS));
    if (region.start == nullptr) return false;
    AddVectoredExceptionHandler(1, ReportMisuse);
    return true;
}

}  // namespace

namespace checked_heap {

void FailAllocationsAfter(size_t count) { region.allocationsLeft = count; }

size_t LiveBlockSize(const void* block) {
    if (!InRegion(block)) return 0;
    const auto* header = static_cast<const BlockHeader*>(block) - 1;
    MEMORY_BASIC_INFORMATION page{};
    VirtualQuery(header, &page, sizeof page);
    if (page.State != MEM_COMMIT || page.Protect != PAGE_READWRITE) return 0;  // freed, or between blocks
    return header->magic == kMagic ? header->bytes : 0;
}

}  // namespace checked_heap

namespace detail {

void* TakeBlock(size_t bytes) {
    if (region.allocationsLeft == 0) return nullptr;
    if (region.start == nullptr && !Reserve()) return nullptr;
    if (bytes > kRegionBytes) return nullptr;
    const size_t size = bytes == 0 ? 8 : (bytes + 7) / 8 * 8;  // 8-aligned, as the process heap's
    const size_t pages = (size + sizeof(BlockHeader) + kPage - 1) / kPage;
    const size_t span = (pages + 1) * kPage;
    if (span > kRegionBytes - region.carved) return nullptr;
    char* const first = region.start + region.carved;
    if (VirtualAlloc(first, pages * kPage, MEM_COMMIT, PAGE_READWRITE) == nullptr) return nullptr;
    region.carved += span;
    if (region.allocationsLeft != checked_heap::kNoLimit) --region.allocationsLeft;
    char* const block = first + pages * kPage - size;
    const BlockHeader header{kMagic, static_cast<uint32_t>(pages), static_cast<uint32_t>(bytes), 0};
    std::memcpy(block - sizeof header, &header, sizeof header);
    return block;
}

void GiveBackBlock(void* block) {
    // A block freed twice faults here, reading its header: reported as a
    // read of freed memory.
    BlockHeader header;
    if (!InRegion(block)) Report("free of a block the heap never handed out", block, nullptr);
    std::memcpy(&header, static_cast<char*>(block) - sizeof header, sizeof header);
    if (header.magic != kMagic) Report("free of a block the heap never handed out", block, nullptr);
    char* const first = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(block) - sizeof header) & ~(kPage - 1));
    std::memset(first, kPoison, header.pages * kPage);
    DWORD previous = 0;
    VirtualProtect(first, header.pages * kPage, PAGE_NOACCESS, &previous);
}

}  // namespace detail
}  // namespace runtime
