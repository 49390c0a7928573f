#include "app/fatal_error_text.h"

namespace app {

std::string ComposeFatalErrorText(const char* message, int32_t code) {
    std::string text = "运行时出错!\r\n\r\n";
    if (code != 0) text += "错误代码：" + std::to_string(code) + "\r\n\r\n";
    if (message != nullptr && *message != '\0') text += std::string("错误信息：") + message + "\r\n";
    return text;
}

std::string AllocationFailedMessage(size_t bytes) { return "分配 " + std::to_string(bytes) + " 字节内存失败!"; }

}  // namespace app
