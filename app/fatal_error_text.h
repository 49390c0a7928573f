#pragma once
// The text of the runtime's one fatal error box.

#include <cstddef>
#include <cstdint>
#include <string>

namespace app {

inline constexpr char kFatalErrorTitle[] = "错误";
inline constexpr char kDescriptionsUnreadable[] = "载入窗口模板数据段出错!";
inline constexpr char kStartWindowFailed[] = "载入启动窗口失败";

// "运行时出错!", then the code line for a non-zero code, then the message
// line for a non-empty message; every line break is CR LF.
std::string ComposeFatalErrorText(const char* message, int32_t code);

// "分配 N 字节内存失败!"
std::string AllocationFailedMessage(size_t bytes);

}  // namespace app
