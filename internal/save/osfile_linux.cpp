/*
 * Creates, flushes and reads save files through POSIX calls. The reader checks the path, opens it,
 * checks the descriptor again and leaves the loop to readUpTo. The caller owns and closes what
 * createFile returns.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "internal/save/osfile.hpp"

namespace hw::save {

std::FILE* createFile(const std::string& path, int perm) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, static_cast<mode_t>(perm));
    std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    // fdopen takes over fd only when it succeeds, so after a failure fd is still ours to close.
    if (fd >= 0 && f == nullptr) ::close(fd);
    return f;
}

int syncFile(std::FILE* f) { return fsync(fileno(f)); }

int readRegularFile(const std::string& path, std::size_t maxBytes, std::string& out) {
    out.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return ReadNotRegular;
    // Non-blocking, so that a pipe swapped in after the check opens at once
    // and is then refused by the check on the descriptor.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno;
    int rc = 0;
    if (::fstat(fd, &st) != 0) {
        rc = errno;
    } else if (!S_ISREG(st.st_mode)) {
        rc = ReadNotRegular;
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        rc = ReadTooLarge;
    } else {
        out.reserve(static_cast<std::size_t>(st.st_size));
        rc = readUpTo([fd](char* b, std::size_t n) { return static_cast<long long>(::read(fd, b, n)); }, maxBytes, out);
    }
    ::close(fd);
    // A read that fails midway has already appended pieces; a failure hands back an empty string.
    if (rc != 0) out.clear();
    return rc;
}

}  // namespace hw::save
