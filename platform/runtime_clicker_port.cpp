#include "platform/runtime_clicker_port.h"

namespace platform {

void RuntimeClickerPort::WriteStatusCaption(const char* text) {
    runtime::WriteTextProperty(status_, runtime::kFirstTypeProperty, text);
}

void RuntimeClickerPort::FreeText(char* text) { runtime::Free(text); }

void RuntimeClickerPort::WriteTimerPeriod(int32_t period) {
    runtime::WriteIntProperty(timer_, runtime::kFirstTypeProperty, period);
}

}  // namespace platform
