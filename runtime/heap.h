#pragma once
// Memory that the runtime hands out, and the runtime's own records: all from
// the process heap. A failed allocation is a fatal runtime error (a message
// box naming the byte count, then exit code -1): callers never see null.

#include <cstddef>
#include <cstring>
#include <new>

namespace runtime {

void* Allocate(size_t bytes);
void Free(void* block);  // null is ignored

// A zero-terminated copy of a text on the heap; empty while it holds none.
class OwnedText {
public:
    OwnedText() = default;
    ~OwnedText() { Free(text_); }
    OwnedText(const OwnedText&) = delete;
    OwnedText& operator=(const OwnedText&) = delete;

    // Copies first and frees after, so a text may be assigned its own bytes.
    void Assign(const char* text) {
        const size_t length = text != nullptr ? std::strlen(text) : 0;
        char* copy = nullptr;
        if (length != 0) {
            copy = static_cast<char*>(Allocate(length + 1));
            std::memcpy(copy, text, length + 1);
        }
        Free(text_);
        text_ = copy;
        size_ = length;
    }
    const char* c_str() const { return text_ != nullptr ? text_ : ""; }
    size_t size() const { return size_; }

private:
    char* text_ = nullptr;
    size_t size_ = 0;
};

// One record of type T on the heap, built in place; T need not be movable.
template <typename T>
class HeapRecord {
public:
    HeapRecord() : record_(new (Allocate(sizeof(T))) T()) {}
    ~HeapRecord() { reset(); }
    HeapRecord(const HeapRecord&) = delete;
    HeapRecord& operator=(const HeapRecord&) = delete;

    T* get() const { return record_; }
    T* operator->() const { return record_; }
    T& operator*() const { return *record_; }

    // Hands the record over; the new owner ends it with Destroy.
    T* release() {
        T* const record = record_;
        record_ = nullptr;
        return record;
    }
    void reset() {
        Destroy(record_);
        record_ = nullptr;
    }
    static void Destroy(T* record) {
        if (record == nullptr) return;
        record->~T();
        Free(record);
    }

private:
    T* record_;
};

// A fixed number of T built in place on the heap, sized once.
template <typename T>
class HeapArray {
public:
    HeapArray() = default;
    // A count whose size in bytes does not fit asks for all the address
    // space, which fails as any allocation too large does.
    explicit HeapArray(size_t count)
        : items_(count != 0 ? static_cast<T*>(Allocate(count <= kMaxCount ? count * sizeof(T) : ~size_t{0}))
                            : nullptr),
          count_(count) {
        for (size_t i = 0; i < count_; ++i) new (&items_[i]) T();
    }
    ~HeapArray() { Clear(); }
    HeapArray(HeapArray&& other) noexcept : items_(other.items_), count_(other.count_) {
        other.items_ = nullptr;
        other.count_ = 0;
    }
    HeapArray& operator=(HeapArray&& other) noexcept {
        if (this != &other) {
            Clear();
            items_ = other.items_;
            count_ = other.count_;
            other.items_ = nullptr;
            other.count_ = 0;
        }
        return *this;
    }
    HeapArray(const HeapArray&) = delete;
    HeapArray& operator=(const HeapArray&) = delete;

    size_t size() const { return count_; }
    T& operator[](size_t i) const { return items_[i]; }
    T* begin() const { return items_; }
    T* end() const { return items_ + count_; }

private:
    static constexpr size_t kMaxCount = ~size_t{0} / sizeof(T);

    void Clear() {
        for (size_t i = count_; i > 0; --i) items_[i - 1].~T();
        Free(items_);
        items_ = nullptr;
        count_ = 0;
    }

    T* items_ = nullptr;
    size_t count_ = 0;
};

}  // namespace runtime
