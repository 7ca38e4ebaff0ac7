// The system's clock: a monotonic millisecond count. (Pauses belong to the
// window backend, which keeps the window system's work going through them.)
#include "platform/clock.h"

#include <chrono>

uint32_t tick_count() {
    const auto since_boot = std::chrono::steady_clock::now().time_since_epoch();
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(since_boot).count());
}
