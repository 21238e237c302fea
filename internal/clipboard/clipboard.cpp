/*
 * Passes a text to a platform write and logs a failure, or tries a list of commands in turn until
 * one takes the text.
 */
#include "internal/clipboard/clipboard.hpp"

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"

namespace hw::clipboard {

void writeWith(std::string_view text, const std::function<Result<void>(std::string_view)>& write) {
    if (auto r = write(text); !r) log::Printf("clipboard: write failed: %v", r.error());
}

void Write(std::string_view text) { writeWith(text, runClipboardWrite); }

std::vector<candidate> windowsClipboardCandidates() {
    return {
        {"clip", {}},
        {"powershell", {"-NoProfile", "-NonInteractive", "-Command", "Set-Clipboard"}},
        {"pwsh", {"-NoProfile", "-NonInteractive", "-Command", "Set-Clipboard"}},
    };
}

Result<void> runWriteCommand(const std::vector<candidate>& candidates, const commandRunner& runner,
                             std::string_view text) {
    std::string notes;
    auto note = [&](const std::string& n) {
        if (!notes.empty()) notes += "; ";
        notes += n;
    };
    // An empty candidate list leaves this loop without a note, so the result is a failure with an
    // empty message.
    for (const auto& c : candidates) {
        auto path = runner.lookPath(c.program);
        if (!path) {
            note(Sprintf("%s not found", c.program));
            continue;
        }
        auto r = runner.run(*path, c.args, text);
        // The first success ends the search and drops the notes, so a missing clip goes unreported
        // once powershell has worked.
        if (r) return Ok();
        note(Sprintf("%s: %v", c.program, r.error()));
    }
    return Fail(Error(notes));
}

}  // namespace hw::clipboard
