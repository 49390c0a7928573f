#include "platform/code_page_936.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "runtime/heap.h"

namespace platform {
namespace {

// The bytes of the UTF-8 character at p, or 1 for a byte that starts none.
size_t Utf8Length(const unsigned char* p, size_t left) {
    const size_t length = *p >= 0xF0 && *p <= 0xF4 ? 4 : *p >= 0xE0 ? 3 : *p >= 0xC2 ? 2 : 1;
    return length <= left ? length : left;
}

}  // namespace

char* ToCodePage936(const char* utf8) {
    size_t left = std::strlen(utf8);
    if (left == 0) return nullptr;
    // One or two bytes for each character, which takes at least one.
    const size_t capacity = 2 * left + 1;
    char* const text = static_cast<char*>(runtime::Allocate(capacity));
    char* out = text;
    size_t room = capacity - 1;
    static const iconv_t convert = iconv_open("CP936", "UTF-8");
    if (convert == reinterpret_cast<iconv_t>(-1)) {  // no tables: only ASCII passes
        for (const char* p = utf8; *p != '\0'; ++p) *out++ = (static_cast<unsigned char>(*p) < 0x80) ? *p : '?';
    } else {
        char* in = const_cast<char*>(utf8);
        iconv(convert, nullptr, nullptr, nullptr, nullptr);
        while (left > 0 && iconv(convert, &in, &left, &out, &room) == static_cast<size_t>(-1)) {
            // EILSEQ: a character with no form in the code page; EINVAL:
            // one cut short at the end. Either way one "?" stands for it.
            if (errno != EILSEQ && errno != EINVAL) break;
            const size_t skip = Utf8Length(reinterpret_cast<const unsigned char*>(in), left);
            in += skip;
            left -= skip;
            *out++ = '?';
            --room;
        }
    }
    *out = '\0';
    return text;
}

}  // namespace platform
