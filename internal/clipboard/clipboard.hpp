#pragma once

// Copies short texts (seeds) to the system clipboard. Write is
// fire-and-forget for its caller: no result, a failure is one log line,
// "clipboard: write failed: ...". It runs on the caller's thread and waits
// for the command, so two copies in a row both land, in order.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"

namespace hw::clipboard {

void Write(std::string_view text);
// Write through the given platform write; a failure is logged.
void writeWith(std::string_view text, const std::function<Result<void>(std::string_view)>& write);

// One clipboard command: a program and its arguments.
struct candidate {
    std::string program;
    std::vector<std::string> args;
};
// The platform's command candidates, in the order they are tried.
std::vector<candidate> clipboardCandidates();
// The Windows shell's clipboard commands, the list the Windows build tries.
std::vector<candidate> windowsClipboardCandidates();

// How a command is found and run; the platform's by default.
struct commandRunner {
    // The program's full path on the executable search path, if found there.
    std::function<std::optional<std::string>(const std::string& program)> lookPath;
    // Runs it with the text as its whole standard input; an error for a
    // failure to start, a non-zero exit status or the time-out (a hung
    // command must not hold the game for good).
    std::function<Result<void>(const std::string& path, const std::vector<std::string>& args, std::string_view input)>
        run;
};
// Tries each candidate until one succeeds; otherwise every note joined by "; ".
Result<void> runWriteCommand(const std::vector<candidate>& candidates, const commandRunner& runner,
                             std::string_view text);

// The platform's write (a command list on Windows, the window system's
// clipboard elsewhere).
Result<void> runClipboardWrite(std::string_view text);

}  // namespace hw::clipboard
