#include "cmd/desktop/quit_signal.hpp"

namespace desktop {

// Windows asks a program to end by closing its window, which the window
// port already turns into the same quit.
void InstallQuitSignal() {}
bool QuitSignalled() { return false; }
// The window port reports a lost window as a close.
void InstallDisplayLossExit(std::function<void()>) {}

}  // namespace desktop
