/*
 * Turns a replay name into a path inside one of two folders, then loads that path's bytes under a
 * size limit. resolveReplayPath picks the folder from the prefix, cuts the name to its last
 * element and passes that through checkFileName. readReplayFile does no name checks, so it should
 * be given a path that was resolved first.
 */
#include "internal/devserver/bridge/replays.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "internal/core/format.hpp"

namespace hw::devbridge {

namespace fs = std::filesystem;

namespace {

// Windows opens these names as devices in every folder, with any extension.
bool deviceName(std::string_view name) {
    // Cutting at the first dot, not the last, makes "nul.tar.gz" compare as "NUL"; the loop over
    // trailing spaces does the same for "nul .txt".
    std::string stem(name.substr(0, name.find('.')));
    while (!stem.empty() && (stem.back() == ' ')) stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::toupper(c); });
    for (const char* d : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (stem == d) return true;
    if (stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0' && stem[3] <= '9')
        return true;
    return false;
}

}  // namespace

Result<void> checkFileName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.find_first_of(":/\\") != std::string_view::npos ||
        deviceName(name) || name.find('\0') != std::string_view::npos)
        return Fail(Errorf("invalid file name %q", name));
    return Ok();
}

Result<std::string> resolveReplayPath(const std::string& replaysDir, std::string_view name) {
    fs::path dir = replaysDir;
    std::string_view rest = name;
    if (name.starts_with("mcp/")) {
        dir /= "mcp";
        rest = name.substr(4);
    } else if (name.starts_with("browser/")) {
        rest = name.substr(8);
    }
    // "mcp/../x.hwr" arrives here as "../x.hwr" and ends as x.hwr in the mcp folder; "mcp/" leaves
    // nothing, which checkFileName refuses.
    if (auto p = rest.find_last_of("/\\"); p != std::string_view::npos) rest = rest.substr(p + 1);
    if (auto r = checkFileName(rest); !r) return Fail(r.error());
    fs::path full = dir / fs::path(std::string(rest));
    if (full.parent_path().lexically_normal() != dir.lexically_normal())
        return Fail(Errorf("invalid file name %q", rest));
    return full.string();
}

Result<std::vector<std::uint8_t>> readReplayFile(const std::string& path, std::uintmax_t maxBytes) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) return Fail(Errorf("open %s: %s", path, ec.message()));
    if (size > maxBytes) return Fail(Errorf("read %s: file is %d bytes, more than the %d a replay may have", path, size, maxBytes));
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(Errorf("open %s: cannot read the file", path));
    std::vector<std::uint8_t> out(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
    // The file can shrink between file_size and this read, so a smaller count is an error and not
    // a vector with a tail of zeros. An empty file gives an empty vector.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return Fail(Errorf("read %s: short read", path));
    return out;
}

}  // namespace hw::devbridge
