#pragma once

// Takes the log's output while it is alive and keeps each line without its
// time header, for tests that check what was logged. Header-only, so a test
// binary that does not use it builds nothing of it.

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/log.hpp"

namespace hw::testing {

class LogCapture final : public log::Writer {
public:
    LogCapture() { log::SetOutput(this); }
    ~LogCapture() override { log::SetOutput(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    Result<size_t> Write(std::string_view line) override {
        std::lock_guard lock(mu);
        lines.emplace_back(line.substr(std::min(line.size(), log::HeaderSize)));
        return line.size();
    }
    // Lines that start with prefix.
    size_t count(std::string_view prefix) const {
        std::lock_guard lock(mu);
        return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
    }

    // Whether a line holds part; safe while the code under test still logs.
    bool Has(std::string_view part) const {
        std::lock_guard lock(mu);
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    // The lines so far as one text, for a failure's message.
    std::string Text() const {
        std::lock_guard lock(mu);
        std::string out;
        for (const std::string& l : lines) out += l;
        return out;
    }

    // The lines so far; read once the code under test has stopped logging.
    std::vector<std::string> lines;

private:
    mutable std::mutex mu;
};

}  // namespace hw::testing
