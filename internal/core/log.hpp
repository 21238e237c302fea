#pragma once

// The process-wide logger. Every entry starts with the local date and time
// ("2026/12/14 05:12:09 ") and ends with a line break; a message with line
// breaks inside is one entry. Entries go to the current output, which is
// standard error until the log sink installs its fan-out writer.

#include <chrono>
#include <cstddef>
#include <string_view>

#include "internal/core/error.hpp"
#include "internal/core/format.hpp"

namespace hw::log {

// Where finished lines go. Write is called with one whole line and may be
// called from several threads at once.
class Writer {
public:
    virtual ~Writer() = default;
    virtual Result<size_t> Write(std::string_view line) = 0;
};

// The writer that reaches the process's standard error stream.
Writer& Stderr();

// The current output; never null.
Writer& Output();
// Installs w as the output (nullptr restores standard error). The writer
// must outlive its use as output.
void SetOutput(Writer* w);

// Length of the header "YYYY/MM/DD hh:mm:ss ".
inline constexpr size_t HeaderSize = 20;
// Writes the header for t in local time into out, without allocating.
void FormatHeader(char (&out)[HeaderSize], std::chrono::system_clock::time_point t);

// Writes one entry: header, message, and a final line break if missing.
void Print(std::string_view message);

template <class... A>
void Printf(std::string_view format, const A&... args) {
    Print(Sprintf(format, args...));
}

}  // namespace hw::log
