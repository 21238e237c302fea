#include "internal/diagnostics/logsink/budget.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "internal/core/format.hpp"

namespace hw::logsink {

namespace fs = std::filesystem;

std::string_view lineBudget::kindOf(std::string_view line) {
    // The logger's header: "2026/12/14 05:12:09 ".
    if (line.size() > 20 && line[4] == '/' && line[7] == '/' && line[19] == ' ') line.remove_prefix(20);
    if (!line.empty() && line.front() == '[') {
        size_t end = line.find(']');
        if (end != std::string_view::npos && end < 48) return line.substr(0, end + 1);
    }
    return line.substr(0, std::min<size_t>(line.size(), 48));
}

bool lineBudget::admit(std::string_view line, std::string& note) {
    note.clear();
    const std::string_view kind = kindOf(line);
    const clock::time_point t = now ? now() : clock::now();
    std::lock_guard l(mu);
    slot* found = nullptr;
    slot* freeSlot = nullptr;
    slot* oldest = nullptr;
    for (slot& s : slots) {
        if (s.len == kind.size() && std::memcmp(s.key.data(), kind.data(), kind.size()) == 0) {
            found = &s;
            break;
        }
        if (s.len == 0 && freeSlot == nullptr) freeSlot = &s;
        if (s.len != 0 && t - s.start >= Window && s.dropped == 0 && (oldest == nullptr || s.start < oldest->start)) {
            oldest = &s;
        }
    }
    if (found == nullptr) {
        // A kind seen for the first time takes a free slot or one whose
        // window is over with nothing left out; with none, it goes unlimited.
        found = freeSlot != nullptr ? freeSlot : oldest;
        if (found == nullptr) return true;
        std::memcpy(found->key.data(), kind.data(), kind.size());
        found->len = kind.size();
        found->start = t;
        found->lines = 0;
        found->dropped = 0;
    }
    if (t - found->start >= Window) {
        if (found->dropped > 0) {
            note = Sprintf("[LOG] %d more %s lines were left out of the crash log in %d s\n", found->dropped,
                           std::string(kind), static_cast<int64_t>(Window.count()));
        }
        found->start = t;
        found->lines = 0;
        found->dropped = 0;
    }
    if (found->lines >= LinesPerWindow) {
        ++found->dropped;
        return false;
    }
    ++found->lines;
    return true;
}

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
