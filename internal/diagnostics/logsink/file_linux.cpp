#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "internal/core/format.hpp"
#include "internal/diagnostics/logsink/logsink.hpp"

namespace hw::logsink {
namespace {

Error fileError(std::string_view op, const std::string& path, int err) {
    return Error(Sprintf("%s %s: %s", op, path, std::strerror(err)));
}

}  // namespace

Result<std::shared_ptr<File>> File::OpenAppend(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(fileError("open", path, errno));
    return std::shared_ptr<File>(new File(path, fd));
}

File::~File() { (void)Close(); }

Result<size_t> File::Write(std::string_view data) {
    std::lock_guard lock(mu);
    if (native < 0) return Fail(Error(Sprintf("write %s: file already closed", path)));
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(static_cast<int>(native), data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(fileError("write", path, errno));
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

Result<void> File::Sync() {
    std::lock_guard lock(mu);
    if (native < 0) return Fail(Error(Sprintf("sync %s: file already closed", path)));
    if (::fsync(static_cast<int>(native)) != 0) return Fail(fileError("sync", path, errno));
    return Ok();
}

Result<void> File::Close() {
    std::lock_guard lock(mu);
    if (native < 0) return Ok();
    int rc = ::close(static_cast<int>(native));
    native = -1;
    if (rc != 0) return Fail(fileError("close", path, errno));
    return Ok();
}

std::intptr_t File::Native() const {
    std::lock_guard lock(mu);
    return native;
}

}  // namespace hw::logsink
