/*
 * Packs two arena frames into one record and splits such a record again. Both directions share a
 * 16-byte header: the magic, a version byte of 1, three unused bytes and the two frame lengths in
 * little-endian order, followed by the frames back to back. The decoder checks the size before it
 * reads the header, and the lengths before it cuts the views.
 */
#include "internal/versus/dualstate.hpp"

#include <cstring>

#include "internal/core/format.hpp"

namespace hw::versus {

namespace {

constexpr uint8_t magic[4] = {'H', 'W', 'D', '2'};

void dualstatePutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t dualstateGetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

Result<std::vector<uint8_t>> encodeVersusDualState(std::span<const uint8_t> arena0, std::span<const uint8_t> arena1) {
    if (arena0.empty() || arena1.empty()) return Fail(Error("missing arena state frame"));
    const size_t total = 16 + arena0.size() + arena1.size();
    if (total > versusDualStateMaxBytes) return Fail(Errorf("dual state frame too large: %d", total));
    std::vector<uint8_t> out(total, 0);
    std::memcpy(out.data(), magic, 4);
    // Bytes 5 to 7 keep the zero fill; the decoder does not check them.
    out[4] = 1;
    dualstatePutU32(out.data() + 8, uint32_t(arena0.size()));
    dualstatePutU32(out.data() + 12, uint32_t(arena1.size()));
    std::memcpy(out.data() + 16, arena0.data(), arena0.size());
    std::memcpy(out.data() + 16 + arena0.size(), arena1.data(), arena1.size());
    return out;
}

Result<versusDualStateViews> decodeVersusDualState(std::span<const uint8_t> record) {
    if (record.size() < 16 || record.size() > versusDualStateMaxBytes || std::memcmp(record.data(), magic, 4) != 0 ||
        record[4] != 1)
        return Fail(Error("invalid dual state header"));
    // Widened to 64 bits so that a + b + 16 cannot wrap around.
    const uint64_t a = dualstateGetU32(record.data() + 8), b = dualstateGetU32(record.data() + 12);
    if (a < 1 || b < 1 || a > versusDualStateMaxBytes || b > versusDualStateMaxBytes || record.size() != a + b + 16)
        return Fail(Error("invalid dual state lengths"));
    // The exact size check above leaves just b bytes for the second view.
    return versusDualStateViews{record.subspan(16, size_t(a)), record.subspan(16 + size_t(a))};
}

}  // namespace hw::versus
