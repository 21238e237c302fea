#pragma once

// A request from outside to end the game (SIGTERM on Linux) becomes a quit:
// the run ends at the next tick and the host writes what is pending, as
// when the window is closed.

namespace desktop {

// Installs the handler; after it a request only raises the flag below.
void InstallQuitSignal();
// Whether such a request has arrived.
bool QuitSignalled();

}  // namespace desktop
