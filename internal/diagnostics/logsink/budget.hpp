#pragma once

// What keeps the crash log small within a session: the size past which the
// log's older part is dropped.

#include <cstdint>
#include <optional>
#include <string>

namespace hw::logsink {

// Past this many bytes in a session the crash log keeps only its newest
// KeptCrashLogBytes, cut at a line start; the log is thus never much larger
// than the size it may have at start.
inline constexpr std::int64_t KeptCrashLogBytes = 512 << 10;

// Empties the file at path when it is larger than limit and returns its last
// keep bytes (cut after a line break) for the caller to write back through
// the log's own append handle; nothing when the file is within the limit.
std::optional<std::string> cutCrashLog(const std::string& path, std::int64_t limit, std::int64_t keep);

}  // namespace hw::logsink
