#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "internal/desktopapp/desktopapp.hpp"
#include "internal/diagnostics/logsink/logsink.hpp"

namespace hw::desktopapp {

bool redirectStderr(const std::shared_ptr<logsink::File>& file) {
    if (!file) return false;
    HANDLE h = reinterpret_cast<HANDLE>(file->Native());
    if (h == INVALID_HANDLE_VALUE) return false;
    using setStdHandleFn = BOOL(WINAPI*)(DWORD, HANDLE);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    FARPROC proc = kernel != nullptr ? GetProcAddress(kernel, "SetStdHandle") : nullptr;
    auto setStdHandle = reinterpret_cast<setStdHandleFn>(reinterpret_cast<void (*)()>(proc));
    if (setStdHandle == nullptr || !setStdHandle(STD_ERROR_HANDLE, h)) return false;

    // The C runtime keeps its own descriptor 2; point it at a duplicate of the
    // handle so that stdio output (and the runtime's abort text) follows.
    std::fflush(stderr);
    HANDLE dup = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &dup, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        int fd = _open_osfhandle(reinterpret_cast<intptr_t>(dup), _O_WRONLY | _O_APPEND | _O_BINARY);
        if (fd >= 0) {
            _dup2(fd, 2);
            _close(fd);
        } else {
            CloseHandle(dup);
        }
    }
    logsink::SetProgramStderr(file);
    return true;
}

}  // namespace hw::desktopapp
