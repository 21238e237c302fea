/*
 * Fills a buffer from the kernel's getrandom, looping because one call may return fewer bytes than
 * asked or be interrupted by a signal before it delivers any.
 */
#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "internal/core/format.hpp"
#include "internal/multiplayer/random.hpp"

namespace hw::multiplayer {

Result<void> cryptoRandom(std::span<uint8_t> out) {
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(Errorf("getrandom: %s", std::strerror(errno)));
        }
        done += static_cast<size_t>(n);
    }
    return Ok();
}

}  // namespace hw::multiplayer
