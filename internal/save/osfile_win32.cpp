/*
 * Creates, flushes and reads save files through the C runtime. The reader checks the kind by path,
 * opens, then checks kind and size on the descriptor before readUpTo fills the string.
 */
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
    // _O_BINARY keeps the bytes as stored; text mode would turn CR LF into LF.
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
        // _read takes an unsigned count; the 65536 that readUpTo asks for fits.
        rc = readUpTo([fd](char* b, std::size_t n) { return static_cast<long long>(_read(fd, b, static_cast<unsigned>(n))); },
                      maxBytes, out);
    }
    _close(fd);
    if (rc != 0) out.clear();
    return rc;
}

}  // namespace hw::save
