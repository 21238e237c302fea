#include <unistd.h>

#include <cstdio>

#include "internal/desktopapp/desktopapp.hpp"
#include "internal/diagnostics/logsink/logsink.hpp"

namespace hw::desktopapp {

bool redirectStderr(const std::shared_ptr<logsink::File>& file) {
    if (!file) return false;
    auto fd = static_cast<int>(file->Native());
    if (fd < 0) return false;
    std::fflush(stderr);
    // Descriptor 2 itself, so that native fatal output (the signal handler's
    // trace, the C library's abort messages) lands in the crash log too.
    if (::dup2(fd, STDERR_FILENO) < 0) return false;
    logsink::SetProgramStderr(file);
    return true;
}

}  // namespace hw::desktopapp
