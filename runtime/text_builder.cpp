#include "runtime/text_builder.h"

#include "runtime/text_encoding.h"

namespace runtime {

TextBuilder::TextBuilder(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) { buffer_[0] = '\0'; }

TextBuilder& TextBuilder::Append(const char* text) {
    if (text == nullptr) return *this;
    for (const char* p = text; *p != '\0' && !truncated_;) {
        // A lead byte and its trails go in together or not at all.
        const size_t width = CharacterWidth(p);
        if (length_ + width >= capacity_) {
            truncated_ = true;
            break;
        }
        for (size_t i = 0; i < width; ++i) buffer_[length_++] = *p++;
    }
    buffer_[length_] = '\0';
    return *this;
}

TextBuilder& TextBuilder::AppendUnsigned(size_t value) {
    char digits[3 * sizeof(size_t) + 1];  // enough for every byte's ~2.41 digits
    char* p = digits + sizeof digits;
    *--p = '\0';
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return Append(p);
}

TextBuilder& TextBuilder::AppendDecimal(int32_t value) {
    if (value >= 0) return AppendUnsigned(static_cast<uint32_t>(value));
    // Negated as unsigned, so that the smallest value has a magnitude too.
    const uint32_t magnitude = 0u - static_cast<uint32_t>(value);
    if (Append("-"); truncated_) return *this;
    return AppendUnsigned(magnitude);
}

}  // namespace runtime
