#pragma once
// The text of the runtime's one fatal error box.

#include <cstddef>
#include <cstdint>

#include "runtime/text_builder.h"

namespace runtime {

inline constexpr char kFatalErrorTitle[] = "错误";
inline constexpr char kDescriptionsUnreadable[] = "载入窗口模板数据段出错!";
inline constexpr char kStartWindowFailed[] = "载入启动窗口失败";

// Room for the box's text; a longer message is cut.
inline constexpr size_t kFatalErrorTextCapacity = 1024;

// "运行时出错!", then the code line for a non-zero code, then the message
// line for a non-empty message; every line break is CR LF.
void ComposeFatalErrorText(TextBuilder& out, const char* message, int32_t code);

// "分配 N 字节内存失败!"
void ComposeAllocationFailedMessage(TextBuilder& out, size_t bytes);

}  // namespace runtime
