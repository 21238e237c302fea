/*
 * Serves reads and seeks over the first used bytes of a fixed buffer, with one mutex between
 * reader and writer. A rewrite holds that mutex from beginWrite to endWrite, so no single Read
 * mixes two sounds.
 */
#include "internal/audio/pcmsource.hpp"

#include <cstring>

#include "internal/core/panic.hpp"

namespace hw::audio {

tamsel::ReadResult reusablePCMSource::Read(std::span<std::byte> b) {
    std::lock_guard l(mu);
    if (pos >= used) return tamsel::mux::ReadEOF(0);
    size_t k = std::min(b.size(), size_t(used - pos));
    std::memcpy(b.data(), pcm.data() + pos, k);
    pos += int64_t(k);
    // The end mark comes with the last bytes, not with an extra empty read.
    return pos == used ? tamsel::mux::ReadEOF(k) : tamsel::mux::ReadOK(k);
}

hw::Result<int64_t> reusablePCMSource::Seek(int64_t offset, int whence) {
    std::lock_guard l(mu);
    int64_t base;
    switch (whence) {
    case tamsel::mux::SeekStart: base = 0; break;
    case tamsel::mux::SeekCurrent: base = pos; break;
    case tamsel::mux::SeekEnd: base = used; break;
    default: return Fail(Error("audio: invalid reusable PCM seek"));
    }
    if (base + offset < 0) return Fail(Error("audio: negative reusable PCM seek"));
    pos = std::min(base + offset, used);
    return pos;
}

// Returns with the mutex still locked, so the same thread must call endWrite and must not Read or
// Seek before it.
std::span<std::byte> reusablePCMSource::beginWrite() {
    mu.lock();
    return pcm;
}

void reusablePCMSource::endWrite(int64_t n) {
    if (n < 0 || n > int64_t(pcm.size())) {
        mu.unlock();
        panicf("audio: reusable PCM length exceeds prepared voice capacity");
    }
    used = n;
    pos = 0;
    mu.unlock();
}

}  // namespace hw::audio
