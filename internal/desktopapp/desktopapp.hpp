#pragma once

// Start-up glue of the desktop executable for its diagnostics: the crash
// log in the data folder, standard error into it, the remote log target and
// the record of a fatal failure.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "internal/core/error.hpp"

namespace hw::logsink {
class File;
}

namespace hw::desktopapp {

// name -> value, empty when unset.
using EnvLookup = std::function<std::string(std::string_view)>;

// InitCrashLogAtWithEnv in the data folder with the process's environment.
Result<void> InitCrashLog();
// Hands the screen back from the game's fullscreen presentation at
// shut-down; the window system of this build restores it on its own.
void RestoreFullscreenPresentation();

// Opens the crash log in dir, applies the remote target that the environment
// names (only HALCYONWARDE_REMOTE_LOG can name one this early) and points
// standard error at the crash log. A failure to open the log is returned and
// leaves everything as it was: lines keep going to standard error only.
Result<void> InitCrashLogAtWithEnv(std::string_view dir, const EnvLookup& env);

// Applies the saved target, unless HALCYONWARDE_REMOTE_LOG overrides it;
// failures are logged as "[LOG] remote log disabled: ...".
void ApplyConfiguredRemoteLogTarget(std::string_view configured);

// Records an unrecovered fatal failure in the log and, twice over, in the
// crash log (time line, then the text), and forces the file to disk. It
// neither stops nor resumes the program.
void LogPanic(std::string_view value);
// The same with the stack trace already taken (the core panic handler form).
void LogPanic(std::string_view value, std::string_view stack);

// Makes the crash log the process's standard error handle; only when that
// works does the program's own standard error stream follow. False when it
// did not happen.
bool redirectStderr(const std::shared_ptr<logsink::File>& file);

// The process's environment.
std::string processEnv(std::string_view name);

}  // namespace hw::desktopapp
