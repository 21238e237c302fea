#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "internal/save/osfile.hpp"

namespace hw::save {

std::FILE* createFile(const std::string& path, int perm) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, static_cast<mode_t>(perm));
    std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (fd >= 0 && f == nullptr) ::close(fd);
    return f;
}

int syncFile(std::FILE* f) { return fsync(fileno(f)); }

}  // namespace hw::save
