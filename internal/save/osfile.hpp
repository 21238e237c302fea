#pragma once

// The file calls the save manager needs of the running system, one file
// per platform.

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "internal/core/folders.hpp"

namespace hw::save {

// Opens path for writing, created or emptied, with the given permission bits
// where the system has them (as the umask allows); null with errno set on failure.
std::FILE* createFile(const std::string& path, int perm);
// Flushes f's data to the disk; 0 on success, else errno is set.
int syncFile(std::FILE* f);

// What readRegularFile reports besides the system's own error numbers.
inline constexpr int ReadNotRegular = -1;  // a folder, a pipe, a device...
inline constexpr int ReadTooLarge = -2;    // more than the limit's bytes

// Reads a whole regular file of at most maxBytes into out. The open never
// waits (a pipe put in the file's place cannot hold the caller), and the
// kind and size are checked on the opened file itself. 0 on success, else
// an errno value or one of the two codes above.
int readRegularFile(const std::string& path, std::size_t maxBytes, std::string& out);

// The read loop both platforms share: appends what read(buffer, size) gives
// (0 at the end, below 0 on an error, with errno set) to out, in pieces up
// to one byte past maxBytes, so a file that grew after its size was checked
// is refused too. 0, an errno value or ReadTooLarge.
template <class Read>
int readUpTo(Read&& read, std::size_t maxBytes, std::string& out) {
    char buf[65536];
    for (;;) {
        const long long n = read(buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) return ReadTooLarge;
        out.append(buf, static_cast<std::size_t>(n));
    }
}


}  // namespace hw::save
