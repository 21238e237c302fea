#pragma once

// What the panic path needs of the running system, one file per platform
// (panic_linux.cpp, panic_win32.cpp); StackTrace (panic.hpp) lives there too.

namespace hw {

// Routes the fatal signals (where the system has them) to a trace on the
// standard error handle.
void installFatalSignalHandlers();

}  // namespace hw
