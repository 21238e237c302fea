#pragma once

// A request from outside to end the game (SIGTERM on Linux) becomes a quit:
// the run ends at the next tick and the host writes what is pending, as
// when the window is closed.

#include <functional>

namespace desktop {

// Installs the handler; after it a request only raises the flag below.
void InstallQuitSignal();
// Whether such a request has arrived.
bool QuitSignalled();

// A lost display connection (the X server gone) ends the process at once,
// after saveWhatItCan: the window system would otherwise exit from inside
// a drawing call and wait forever on the threads it left running. Called
// once the window system is up, so no later handler replaces it.
void InstallDisplayLossExit(std::function<void()> saveWhatItCan);

}  // namespace desktop
