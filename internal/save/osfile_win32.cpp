#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "internal/save/osfile.hpp"

namespace hw::save {

// The C runtime has no permission bits to give.
std::FILE* createFile(const std::string& path, int) { return std::fopen(path.c_str(), "wb"); }

int syncFile(std::FILE* f) { return _commit(_fileno(f)); }

int readRegularFile(const std::string& path, std::size_t maxBytes, std::string& out) {
    out.clear();
    struct _stat64 st {};
    if (_stat64(path.c_str(), &st) != 0) return errno;
    if ((st.st_mode & _S_IFMT) != _S_IFREG) return ReadNotRegular;
    int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) return errno;
    int rc = 0;
    if (_fstat64(fd, &st) != 0) {
        rc = errno;
    } else if ((st.st_mode & _S_IFMT) != _S_IFREG) {
        rc = ReadNotRegular;
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        rc = ReadTooLarge;
    } else {
        // Read in pieces up to one byte past the limit, so a file that grew
        // after the check is refused too.
        char buf[65536];
        for (;;) {
            int n = _read(fd, buf, sizeof buf);
            if (n < 0) {
                rc = errno;
                break;
            }
            if (n == 0) break;
            if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
                rc = ReadTooLarge;
                break;
            }
            out.append(buf, static_cast<std::size_t>(n));
        }
    }
    _close(fd);
    if (rc != 0) out.clear();
    return rc;
}

}  // namespace hw::save
