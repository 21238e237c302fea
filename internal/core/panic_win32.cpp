#include <windows.h>

#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"
#include "internal/core/panic_platform.hpp"

namespace hw {

std::string StackTrace() {
    std::string out;
    void* frames[64];
    USHORT n = RtlCaptureStackBackTrace(1, 64, frames, nullptr);
    for (USHORT i = 0; i < n; ++i) out += Sprintf("  #%d %p\n", static_cast<int>(i), frames[i]);
    return out;
}

// The system reports faults through its own error reporting; nothing to route.
void installFatalSignalHandlers() {}

}  // namespace hw
