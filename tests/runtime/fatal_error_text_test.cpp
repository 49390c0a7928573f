#include <string>

#include <gtest/gtest.h>

#include "runtime/fatal_error_text.h"

namespace {

using runtime::FixedText;

TEST(FatalErrorText, ComposesTheBoxText) {
    struct Case {
        const char* message;
        int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {runtime::kDescriptionsUnreadable, 0, "运行时出错!\r\n\r\n错误信息：载入窗口模板数据段出错!\r\n"},
        {runtime::kStartWindowFailed, 0, "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n"},
        {"x", -5, "运行时出错!\r\n\r\n错误代码：-5\r\n\r\n错误信息：x\r\n"},
        {"", INT32_MIN, "运行时出错!\r\n\r\n错误代码：-2147483648\r\n\r\n"},
        {"", 0, "运行时出错!\r\n\r\n"},
        {nullptr, 0, "运行时出错!\r\n\r\n"},
    };
    for (const Case& c : cases) {
        FixedText<runtime::kFatalErrorTextCapacity> text;
        runtime::ComposeFatalErrorText(text, c.message, c.code);
        EXPECT_EQ(std::string(text.c_str()), c.text);
    }
    EXPECT_STREQ(runtime::kFatalErrorTitle, "\xB4\xED\xCE\xF3");  // 错误
}

TEST(FatalErrorText, NamesTheBytesThatCouldNotBeAllocated) {
    for (const auto& [bytes, text] : {std::pair<size_t, const char*>{15, "分配 15 字节内存失败!"},
                                      {0, "分配 0 字节内存失败!"},
                                      {SIZE_MAX, SIZE_MAX == UINT32_MAX ? "分配 4294967295 字节内存失败!"
                                                                        : "分配 18446744073709551615 字节内存失败!"}}) {
        FixedText<64> message;
        runtime::ComposeAllocationFailedMessage(message, bytes);
        EXPECT_EQ(std::string(message.c_str()), text);
    }
}

// A text that does not fit is cut before the first character that would not
// fit whole, and stays cut: nothing after the cut gets in.
TEST(TextBuilder, CutsAtAWholeGbkCharacterAndStaysCut) {
    struct Case {
        size_t capacity;
        const char* expected;
        bool truncated;
    };
    // "ab" + 错误 (B4 ED CE F3) + "1" + "-7"
    const Case cases[] = {
        {1, "", true},
        {3, "ab", true},
        {4, "ab", true},  // 错 needs two bytes, one is left
        {5, "ab\xB4\xED", true},
        {7, "ab\xB4\xED\xCE\xF3", true},  // the number is cut, so "-7" is not appended
        {10, "ab\xB4\xED\xCE\xF3" "1-7", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        char buffer[16];
        runtime::TextBuilder text(buffer, c.capacity);
        text.Append("ab").Append("\xB4\xED\xCE\xF3").AppendUnsigned(1).AppendDecimal(-7);
        EXPECT_EQ(std::string(text.c_str()), c.expected);
        EXPECT_EQ(text.size(), std::string(c.expected).size());
        EXPECT_EQ(text.truncated(), c.truncated);
    }
}

}  // namespace
