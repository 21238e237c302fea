#include <windows.h>

#include <algorithm>
#include <string>

#include "internal/core/format.hpp"
#include "internal/diagnostics/logsink/logsink.hpp"

namespace hw::logsink {
namespace {

constexpr std::intptr_t closedHandle = -1;

std::wstring widen(std::string_view s) {
    if (s.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

Error fileError(std::string_view op, const std::string& path) {
    return Error(Sprintf("%s %s: Windows error %d", op, path, static_cast<int>(GetLastError())));
}

HANDLE handleOf(std::intptr_t v) { return reinterpret_cast<HANDLE>(v); }

}  // namespace

Result<std::shared_ptr<File>> File::OpenAppend(const std::string& path) {
    // Append-only access makes every write land at the end, also the writes
    // that reach this handle as the process's standard error.
    HANDLE h = CreateFileW(widen(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Fail(fileError("open", path));
    return std::shared_ptr<File>(new File(path, reinterpret_cast<std::intptr_t>(h)));
}

File::~File() { (void)Close(); }

Result<size_t> File::Write(std::string_view data) {
    std::lock_guard lock(mu);
    if (native == closedHandle) return Fail(Error(Sprintf("write %s: file already closed", path)));
    size_t done = 0;
    while (done < data.size()) {
        DWORD n = 0;
        DWORD want = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 30));
        if (!WriteFile(handleOf(native), data.data() + done, want, &n, nullptr)) return Fail(fileError("write", path));
        done += n;
    }
    return done;
}

Result<void> File::Sync() {
    std::lock_guard lock(mu);
    if (native == closedHandle) return Fail(Error(Sprintf("sync %s: file already closed", path)));
    if (!FlushFileBuffers(handleOf(native))) return Fail(fileError("sync", path));
    return Ok();
}

Result<void> File::Close() {
    std::lock_guard lock(mu);
    if (native == closedHandle) return Ok();
    BOOL ok = CloseHandle(handleOf(native));
    native = closedHandle;
    if (!ok) return Fail(fileError("close", path));
    return Ok();
}

std::intptr_t File::Native() const {
    std::lock_guard lock(mu);
    return native;
}

}  // namespace hw::logsink
