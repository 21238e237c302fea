/*
 * Copies a text by starting a shell command and feeding it the text through a pipe. The shared
 * candidate walk calls back here, first to find a program in the PATH folders, then to run what
 * was found. Paths and arguments are UTF-8 towards that walk and UTF-16 towards Windows, so they
 * are converted on the way in and out.
 */
#include <windows.h>

#include <chrono>

#include "internal/clipboard/clipboard.hpp"
#include "internal/core/format.hpp"

namespace hw::clipboard {
namespace {

// Bounds the wait for one command's exit; candidates run in turn, so three that hang can add up to
// some 15 seconds.
constexpr DWORD commandTimeoutMs = 5000;

std::wstring widen(std::string_view s) {
    // The conversion call fails on a length of zero, so an empty text is answered here.
    if (s.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::string narrow(const std::wstring& w) {
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// The program on PATH with the system's executable extensions; never a
// program that only the current folder would supply.
std::optional<std::string> lookPath(const std::string& program) {
    wchar_t pathBuf[32768];
    DWORD n = GetEnvironmentVariableW(L"PATH", pathBuf, 32768);
    // Zero means PATH is missing or empty; a value that does not fit returns the size it needs,
    // here 32768 or more.
    if (n == 0 || n >= 32768) return std::nullopt;
    wchar_t extBuf[4096];
    DWORD en = GetEnvironmentVariableW(L"PATHEXT", extBuf, 4096);
    std::wstring exts = en > 0 && en < 4096 ? std::wstring(extBuf, en) : L".COM;.EXE;.BAT;.CMD";
    std::wstring name = widen(program), paths(pathBuf, n);
    size_t start = 0;
    while (start <= paths.size()) {
        size_t end = paths.find(L';', start);
        std::wstring dir = paths.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!dir.empty() && dir != L".") {
            size_t es = 0;
            while (es <= exts.size()) {
                size_t ee = exts.find(L';', es);
                std::wstring ext = exts.substr(es, ee == std::wstring::npos ? std::wstring::npos : ee - es);
                // Folders are the outer loop, so an earlier folder wins whatever the extension:
                // C:\Tools with clip and .EXE gives C:\Tools\clip.EXE.
                std::wstring full = dir + L"\\" + name + ext;
                DWORD attr = GetFileAttributesW(full.c_str());
                if (!ext.empty() && attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY))
                    return narrow(full);
                if (ee == std::wstring::npos) break;
                es = ee + 1;
            }
        }
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return std::nullopt;
}

Result<void> run(const std::string& path, const std::vector<std::string>& args, std::string_view input) {
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return Fail(Errorf("pipe: error %d", GetLastError()));
    // Only the read end may reach the child: if it inherited this one too, its input would never
    // end.
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    std::wstring cmd = L"\"" + widen(path) + L"\"";
    for (const auto& a : args) cmd += L" " + widen(a);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = readEnd;
    si.hStdOutput = nullptr;
    si.hStdError = nullptr;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write to the command line, hence the mutable buffer; handle inheritance
    // must be on for the child to get the pipe.
    BOOL ok = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
    CloseHandle(readEnd);
    if (!ok) {
        DWORD e = GetLastError();
        CloseHandle(writeEnd);
        return Fail(Errorf("exec: error %d", e));
    }
    DWORD written = 0;
    WriteFile(writeEnd, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    // Closing is the end of input for the child, so it comes before the wait; a command that reads
    // to the end would otherwise run into the time-out.
    CloseHandle(writeEnd);
    DWORD wait = WaitForSingleObject(pi.hProcess, commandTimeoutMs);
    DWORD code = 1;
    if (wait == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (wait == WAIT_TIMEOUT) return Fail(Error("timed out"));
    if (code != 0) return Fail(Errorf("exit status %d", code));
    return Ok();
}

}  // namespace

std::vector<candidate> clipboardCandidates() { return windowsClipboardCandidates(); }

Result<void> runClipboardWrite(std::string_view text) {
    return runWriteCommand(clipboardCandidates(), {lookPath, run}, text);
}

}  // namespace hw::clipboard
