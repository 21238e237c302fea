#include "fork/tamsel/internal/mux/io.hpp"

#include <algorithm>
#include <cstring>

namespace tamsel::mux {

const hw::ErrorCode& ErrEOF() {
    static const hw::ErrorCode c{"EOF"};
    return c;
}

const hw::ErrorCode& ErrUnsupported() {
    static const hw::ErrorCode c{"unsupported operation"};
    return c;
}

ReadResult BytesReader::Read(std::span<std::byte> p) {
    if (pos >= static_cast<int64_t>(data.size())) return ReadEOF(0);
    if (p.empty()) return ReadOK(0);
    size_t n = std::min(p.size(), data.size() - static_cast<size_t>(pos));
    std::memcpy(p.data(), data.data() + pos, n);
    pos += static_cast<int64_t>(n);
    return ReadOK(n);
}

hw::Result<int64_t> BytesReader::Seek(int64_t offset, int whence) {
    int64_t base = 0;
    switch (whence) {
    case SeekStart: base = 0; break;
    case SeekCurrent: base = pos; break;
    case SeekEnd: base = static_cast<int64_t>(data.size()); break;
    default: return hw::Fail(hw::Error("bytes: invalid whence"));
    }
    if (base + offset < 0) return hw::Fail(hw::Error("bytes: negative position"));
    pos = base + offset;
    return pos;
}

}  // namespace tamsel::mux
