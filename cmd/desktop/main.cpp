// Halcyonwarde's executable entry.
#include "internal/core/log.hpp"
#include "internal/core/panic.hpp"

int main() {
    hw::InstallFatalHandlers();
    hw::log::Print("[STARTUP] Halcyonwarde starting");
    hw::log::Print("[STARTUP] shut down cleanly");
    return 0;
}
