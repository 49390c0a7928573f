#pragma once
// Composes a zero-terminated text in a buffer that the caller provides, for
// the texts the runtime must be able to build without allocating: the fatal
// error box's among them, which also reports a failed allocation. What does
// not fit is cut before the first character (GBK, or UTF-8 in the Linux
// edition) that would not fit whole, and nothing is appended after a cut.

#include <cstddef>
#include <cstdint>

namespace runtime {

class TextBuilder {
public:
    // capacity counts the terminator and must be at least 1.
    TextBuilder(char* buffer, size_t capacity);
    TextBuilder(const TextBuilder&) = delete;
    TextBuilder& operator=(const TextBuilder&) = delete;

    TextBuilder& Append(const char* text);  // null appends nothing
    TextBuilder& AppendDecimal(int32_t value);
    TextBuilder& AppendUnsigned(size_t value);

    const char* c_str() const { return buffer_; }
    size_t size() const { return length_; }
    bool truncated() const { return truncated_; }

private:
    char* buffer_;
    size_t capacity_;
    size_t length_ = 0;
    bool truncated_ = false;
};

// A TextBuilder over a buffer of its own.
template <size_t Capacity>
class FixedText : public TextBuilder {
public:
    FixedText() : TextBuilder(storage_, Capacity) {}

private:
    char storage_[Capacity];
};

}  // namespace runtime
