#include <sched.h>
#include <sys/sysinfo.h>

#include <thread>

#include "internal/game/display.hpp"

namespace hw::game {

uint64_t desktopTotalRAMBytes() {
    struct sysinfo si {};
    if (sysinfo(&si) != 0) return 0;
    return static_cast<uint64_t>(si.totalram) * si.mem_unit;
}

int64_t desktopLogicalProcessors() {
    // The processors this process may run on, as Windows counts them: a
    // machine's other processors do nothing for it.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        if (int n = CPU_COUNT(&set); n > 0) return n;
    }
    return static_cast<int64_t>(std::thread::hardware_concurrency());
}

}  // namespace hw::game
