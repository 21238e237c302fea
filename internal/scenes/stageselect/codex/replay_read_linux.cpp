/*
 * Opens a replay, checks its type and size through the open descriptor, then reads it into memory.
 * Checking the descriptor rather than the path ties the answers to the very file being read.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "internal/core/format.hpp"
#include "internal/scenes/stageselect/codex/replays.hpp"

namespace hw::stageselect {

Result<std::vector<uint8_t>> readReplayFile(const std::string& path, uint64_t cap) {
    // Non-blocking, so that a FIFO or device under a replay's name cannot
    // hold the game loop in open().
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Fail(Errorf("open %s: %s", path, std::strerror(errno)));
    // Closes the descriptor on the error returns as well as at the end.
    struct closer {
        int fd;
        ~closer() { ::close(fd); }
    } c{fd};
    struct stat st{};
    if (::fstat(fd, &st) != 0) return Fail(Errorf("stat %s: %s", path, std::strerror(errno)));
    if (!S_ISREG(st.st_mode)) return Fail(Errorf("%s is not a regular file", path));
    // Tested before the buffer is allocated, so cap bounds the memory too.
    if (st.st_size < 0 || uint64_t(st.st_size) > cap)
        return Fail(Errorf("%s is larger than %d bytes", path, int64_t(cap)));
    std::vector<uint8_t> out(size_t(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(Errorf("read %s: %s", path, std::strerror(errno)));
        // The file shrank since fstat; the buffer is cut to what was read.
        if (n == 0) break;
        got += size_t(n);
    }
    out.resize(got);
    return out;
}

}  // namespace hw::stageselect
