/*
 * Brings up diagnostics in a fixed order: the crash log opens first, the remote target is applied
 * next, and standard error moves into the file last. Only a failure of the first step is returned.
 * The panic path later reaches the same file through the session that logsink holds.
 */
#include "internal/desktopapp/desktopapp.hpp"

#include <chrono>

#include "internal/appdir/appdir.hpp"
#include "internal/core/format.hpp"
#include "internal/core/log.hpp"
#include "internal/core/panic.hpp"
#include "internal/diagnostics/logsink/logsink.hpp"

namespace hw::desktopapp {

std::string processEnv(std::string_view name) { return appdir::systemEnv(name); }

Result<void> InitCrashLog() { return InitCrashLogAtWithEnv(appdir::HalcyonwardeDir(), &processEnv); }

Result<void> InitCrashLogAtWithEnv(std::string_view dir, const EnvLookup& env) {
    if (auto r = logsink::Init(dir); !r) return r;
    if (auto r = logsink::SetRemoteTarget(logsink::DefaultRemoteTarget("", env)); !r) {
        // A refused remote target costs only this note in the file; start-up still goes on to the
        // redirection and reports success.
        if (auto f = logsink::LogFile()) (void)f->Write(Sprintf("[LOG] remote log disabled: %v\n", r.error()));
    }
    redirectStderr(logsink::LogFile());
    return Ok();
}

void ApplyConfiguredRemoteLogTarget(std::string_view configured) {
    if (auto r = logsink::SetRemoteTarget(logsink::DefaultRemoteTarget(configured, &processEnv)); !r) {
        log::Printf("[LOG] remote log disabled: %v", r.error());
    }
}

void LogPanic(std::string_view value, std::string_view stack) {
    std::string text = Sprintf("FATAL PANIC: %v\n%s", value, stack);
    log::Print(text);
    if (auto f = logsink::LogFile()) {
        (void)f->Write(Sprintf("%s\n%s\n", logsink::FormatRFC3339(std::chrono::system_clock::now()), text));
        (void)f->Sync();
    }
}

void LogPanic(std::string_view value) { LogPanic(value, StackTrace()); }

void RestoreFullscreenPresentation() {}

}  // namespace hw::desktopapp
