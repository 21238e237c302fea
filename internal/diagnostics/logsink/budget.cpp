#include "internal/diagnostics/logsink/budget.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "internal/core/format.hpp"

namespace hw::logsink {

namespace fs = std::filesystem;

std::optional<std::string> cutCrashLog(const std::string& pathText, std::int64_t limit, std::int64_t keep) {
    // The session keeps its path as UTF-8.
    const fs::path path(std::u8string(reinterpret_cast<const char8_t*>(pathText.data()), pathText.size()));
    std::error_code ec;
    const auto size = static_cast<std::int64_t>(fs::file_size(path, ec));
    if (ec || size <= limit) return std::nullopt;
    std::string tail;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        in.seekg(size - keep);
        tail.resize(static_cast<size_t>(keep));
        in.read(tail.data(), keep);
        tail.resize(static_cast<size_t>(in.gcount()));
    }
    if (size_t nl = tail.find('\n'); nl != std::string::npos) tail.erase(0, nl + 1);
    fs::resize_file(path, 0, ec);
    if (ec) return std::nullopt;
    return tail;
}

}  // namespace hw::logsink
