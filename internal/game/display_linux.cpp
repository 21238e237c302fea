#include <sys/sysinfo.h>

#include "internal/game/display.hpp"

namespace hw::game {

uint64_t desktopTotalRAMBytes() {
    struct sysinfo si {};
    if (sysinfo(&si) != 0) return 0;
    return static_cast<uint64_t>(si.totalram) * si.mem_unit;
}

}  // namespace hw::game
