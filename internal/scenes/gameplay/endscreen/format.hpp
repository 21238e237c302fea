#pragma once

// The end screen's two number formats.

#include <chrono>
#include <string>

namespace hw::gameplay {

// Whole minutes (two digits at least), a colon, seconds: 04:07, 123:05.
void appendEndScreenDuration(std::string& out, std::chrono::nanoseconds d);
std::string formatDuration(std::chrono::nanoseconds d);

// 2.5M, 1.2K, 950. A value that rounds to 1000.0K is shown in M instead.
void appendLargeNumber(std::string& out, double v);
std::string formatLargeNumber(double v);

}  // namespace hw::gameplay
