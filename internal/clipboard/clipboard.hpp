#pragma once

// Copies short texts (seeds) to the system clipboard. Write is
// fire-and-forget: it hands the text to the clipboard's own task and returns
// at once, so the game loop never waits; a failure is one log line,
// "clipboard: write failed: ...".

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"

namespace hw::clipboard {

void Write(std::string_view text);
// Stops the clipboard task after the write in progress (shut-down).
void Close();

// One clipboard command: a program and its arguments.
struct candidate {
    std::string program;
    std::vector<std::string> args;
};
// The platform's command candidates, in the order they are tried.
std::vector<candidate> clipboardCandidates();

// How a command is found and run; the platform's by default.
struct commandRunner {
    // The program's full path on the executable search path, if found there.
    std::function<std::optional<std::string>(const std::string& program)> lookPath;
    // Runs it with the text as its whole standard input; an error for a
    // failure to start, a non-zero exit status or the time-out.
    std::function<Result<void>(const std::string& path, const std::vector<std::string>& args, std::string_view input)>
        run;
};
// Tries each candidate until one succeeds; otherwise every note joined by "; ".
Result<void> runWriteCommand(const std::vector<candidate>& candidates, const commandRunner& runner,
                             std::string_view text);

// The platform's write (a command list on Windows, the window system's
// clipboard elsewhere); runs on the clipboard task.
Result<void> runClipboardWrite(std::string_view text);

}  // namespace hw::clipboard
