#include <fstream>
#include <system_error>

#include "internal/core/format.hpp"
#include "internal/scenes/stageselect/codex/replays.hpp"

namespace hw::stageselect {

// Windows has no FIFOs in the file system: a regular file of at most cap
// bytes is read whole.
Result<std::vector<uint8_t>> readReplayFile(const std::string& path, uint64_t cap) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return Fail(Errorf("%s is not a regular file", path));
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return Fail(Errorf("stat %s: %s", path, ec.message()));
    if (size > cap) return Fail(Errorf("%s is larger than %d bytes", path, int64_t(cap)));
    std::ifstream f(path, std::ios::binary);
    if (!f) return Fail(Errorf("open %s", path));
    std::vector<uint8_t> out(static_cast<size_t>(size));
    f.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size()));
    out.resize(size_t(f.gcount()));
    return out;
}

}  // namespace hw::stageselect
