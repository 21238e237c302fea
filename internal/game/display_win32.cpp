/*
 * Asks Windows for the installed memory and for the processors this process may use, keeping
 * nothing between calls but one looked-up function pointer.
 */
#include <windows.h>

#include "internal/game/display.hpp"

namespace hw::game {
namespace {

// The extended memory-status record as GlobalMemoryStatusEx fills it.
struct memoryStatusEx {
    uint32_t Length;
    uint32_t MemoryLoad;
    uint64_t TotalPhys, AvailPhys, TotalPageFile, AvailPageFile, TotalVirtual, AvailVirtual, AvailExtendedVirtual;
};
using globalMemoryStatusExFn = BOOL(WINAPI*)(memoryStatusEx*);

globalMemoryStatusExFn resolveGlobalMemoryStatusEx() {
    // The lookup runs once, and a failed one is kept too, so later calls get the same null.
    static globalMemoryStatusExFn fn = [] {
        HMODULE k = LoadLibraryExW(L"kernel32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (k == nullptr) return static_cast<globalMemoryStatusExFn>(nullptr);
        return reinterpret_cast<globalMemoryStatusExFn>(
            reinterpret_cast<void*>(GetProcAddress(k, "GlobalMemoryStatusEx")));
    }();
    return fn;
}

}  // namespace

uint64_t desktopTotalRAMBytes() {
    auto fn = resolveGlobalMemoryStatusEx();
    if (fn == nullptr) return 0;
    memoryStatusEx st{};
    // The call reads this size first and fails on a wrong one: 4 + 4 + 7 * 8 = 64 bytes.
    st.Length = 64;
    if (fn(&st) == 0) return 0;
    return st.TotalPhys;
}

int64_t desktopLogicalProcessors() {
    // The processors this process may run on.
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
        int64_t n = 0;
        // Each step clears the lowest set bit: 1011, 1010, 1000, 0 counts three.
        for (; process != 0; process &= process - 1) ++n;
        return n;
    }
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return static_cast<int64_t>(info.dwNumberOfProcessors);
}

}  // namespace hw::game
