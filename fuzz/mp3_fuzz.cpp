// The MP3 decoder on arbitrary bytes: open, read to the end, seek to a few
// places and read again, resynchronising after damaged frames when the last
// byte is odd (as for a player's own files). Errors are fine; crashes and
// undefined behaviour are not. Only the first kilobyte is read (tools/hw.sh passes the same
// -max_len): every frame costs the decoder's whole synthesis under the
// fuzzer's tracing, and a few frames reach every path.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fork/mp3/mp3.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    size = std::min<std::size_t>(size, 1024);
    const bool resync = size > 0 && (data[size - 1] & 1) != 0;
    auto d = mp3::NewDecoder(std::make_shared<mp3::BytesReader>(std::span<const std::uint8_t>(data, size)),
                             {.Resync = resync});
    if (!d) return 0;
    std::vector<std::uint8_t> buf(4096);
    for (int i = 0; i < 2000; i++) {
        auto r = (*d)->Read(buf);
        if (r.IsEOF()) break;
    }
    const std::int64_t len = (*d)->Length();
    for (std::int64_t target : {std::int64_t{0}, len / 3, len / 2, len}) {
        if (target < 0) continue;
        (void)(*d)->Seek(target, mp3::SeekStart);
        (void)(*d)->Read(buf);
    }
    return 0;
}
