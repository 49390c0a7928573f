#include <gtest/gtest.h>

#include "app/fatal_error_text.h"

namespace {

TEST(FatalErrorText, ComposesTheBoxText) {
    struct Case {
        const char* message;
        int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {app::kDescriptionsUnreadable, 0, "运行时出错!\r\n\r\n错误信息：载入窗口模板数据段出错!\r\n"},
        {app::kStartWindowFailed, 0, "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n"},
        {"x", -5, "运行时出错!\r\n\r\n错误代码：-5\r\n\r\n错误信息：x\r\n"},
        {"", 7, "运行时出错!\r\n\r\n错误代码：7\r\n\r\n"},
        {"", 0, "运行时出错!\r\n\r\n"},
        {nullptr, 0, "运行时出错!\r\n\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(app::ComposeFatalErrorText(c.message, c.code), c.text);
    EXPECT_STREQ(app::kFatalErrorTitle, "\xB4\xED\xCE\xF3");  // 错误
}

TEST(FatalErrorText, NamesTheBytesThatCouldNotBeAllocated) {
    EXPECT_EQ(app::AllocationFailedMessage(15), "分配 15 字节内存失败!");
    EXPECT_EQ(app::AllocationFailedMessage(2147483632u), "分配 2147483632 字节内存失败!");
}

}  // namespace
