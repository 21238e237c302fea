#pragma once

// What keeps the crash log small within a session: a budget of lines per
// kind of line and time window, and the size past which the log's older part
// is dropped.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace hw::logsink {

class lineBudget {
public:
    using clock = std::chrono::steady_clock;
    static constexpr int LinesPerWindow = 20;
    static constexpr std::chrono::seconds Window{60};

    explicit lineBudget(std::function<clock::time_point()> now = {}) : now(std::move(now)) {}

    // Whether the line may go to the crash log. When lines of its kind were
    // left out in the window that just ended, note receives a line that says
    // how many (written before this one); otherwise note is left empty.
    // Allocates nothing unless it fills note.
    bool admit(std::string_view line, std::string& note);

private:
    // A line's kind: its bracketed tag ("[FRAME-STALL]"), or for an untagged
    // line its first bytes, so only repeats of one message share a budget.
    static std::string_view kindOf(std::string_view line);

    struct slot {
        std::array<char, 48> key{};
        size_t len = 0;
        clock::time_point start{};
        int64_t lines = 0;
        int64_t dropped = 0;
    };
    std::function<clock::time_point()> now;
    std::mutex mu;
    std::array<slot, 64> slots{};
};

// Past this many bytes in a session the crash log keeps only its newest
// KeptCrashLogBytes, cut at a line start; the log is thus never much larger
// than the size it may have at start.
inline constexpr std::int64_t KeptCrashLogBytes = 512 << 10;

// Empties the file at path when it is larger than limit and returns its last
// keep bytes (cut after a line break) for the caller to write back through
// the log's own append handle; nothing when the file is within the limit.
std::optional<std::string> cutCrashLog(const std::string& path, std::int64_t limit, std::int64_t keep);

}  // namespace hw::logsink
