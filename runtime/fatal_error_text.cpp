#include "runtime/fatal_error_text.h"

namespace runtime {

void ComposeFatalErrorText(TextBuilder& out, const char* message, int32_t code) {
    out.Append("运行时出错!\r\n\r\n");
    if (code != 0) out.Append("错误代码：").AppendDecimal(code).Append("\r\n\r\n");
    if (message != nullptr && *message != '\0') out.Append("错误信息：").Append(message).Append("\r\n");
}

void ComposeAllocationFailedMessage(TextBuilder& out, size_t bytes) {
    out.Append("分配 ").AppendUnsigned(bytes).Append(" 字节内存失败!");
}

}  // namespace runtime
