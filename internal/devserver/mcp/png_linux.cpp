// PNG encoding of opaque RGBA frames at zlib's fastest level.
#include <zlib.h>

#include <cstring>

#include "internal/devserver/mcp/images.hpp"

namespace hw::devmcp {

namespace {

// PNG stores its integers with the high byte first: 450 becomes 00 00 01 C2.
void be32(std::vector<std::uint8_t>& o, std::uint32_t v) {
    o.push_back(static_cast<std::uint8_t>(v >> 24));
    o.push_back(static_cast<std::uint8_t>(v >> 16));
    o.push_back(static_cast<std::uint8_t>(v >> 8));
    o.push_back(static_cast<std::uint8_t>(v));
}

// The length counts the data alone, while the checksum covers the type and the data; start is
// therefore taken after the length is written. type must have four characters.
void chunk(std::vector<std::uint8_t>& o, const char* type, std::span<const std::uint8_t> data) {
    be32(o, static_cast<std::uint32_t>(data.size()));
    size_t start = o.size();
    o.insert(o.end(), type, type + 4);
    o.insert(o.end(), data.begin(), data.end());
    be32(o, static_cast<std::uint32_t>(crc32(0, o.data() + start, static_cast<uInt>(o.size() - start))));
}

}  // namespace

Result<std::vector<std::uint8_t>> encodePNG(std::span<const std::uint8_t> pix, int64_t w, int64_t h) {
    if (w <= 0 || h <= 0 || w > 0x7fffffff || h > 0x7fffffff || static_cast<int64_t>(pix.size()) < w * h * 4)
        return Fail(Error("png: bad image size"));
    // Each row is preceded by its filter byte (0, none).
    std::vector<std::uint8_t> raw(static_cast<size_t>((w * 4 + 1) * h));
    for (int64_t y = 0; y < h; ++y) {
        raw[static_cast<size_t>(y * (w * 4 + 1))] = 0;
        std::memcpy(raw.data() + y * (w * 4 + 1) + 1, pix.data() + y * w * 4, static_cast<size_t>(w * 4));
    }
    // compressBound gives the worst-case size, so the output buffer is large enough even for rows
    // that do not compress. compress2 reads zn as the capacity and overwrites it with the size
    // used, which is why z is cut to zn afterwards.
    uLongf zn = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> z(zn);
    if (compress2(z.data(), &zn, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK)
        return Fail(Error("zlib: compression failed"));
    z.resize(zn);
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    be32(ihdr, static_cast<std::uint32_t>(w));
    be32(ihdr, static_cast<std::uint32_t>(h));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, adaptive filters, no interlace
    // The format wants IHDR first and IEND last; all rows go into a single IDAT between them.
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

}  // namespace hw::devmcp
