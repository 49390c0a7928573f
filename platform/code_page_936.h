#pragma once
// The delay box's UTF-8 text as the bytes an ANSI edit box on a Chinese
// Windows gives: code page 936 (GBK). A character that has no form there
// becomes "?", as Windows makes it. So one delay conversion, on GBK bytes,
// serves both editions byte for byte.

namespace platform {

// A new text from the runtime's heap (free it with runtime::Free), or null
// for an empty one.
char* ToCodePage936(const char* utf8);

}  // namespace platform
