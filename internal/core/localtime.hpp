#pragma once

// Calendar times in the reentrant forms each platform offers; the platform
// files localtime_linux.cpp and localtime_win32.cpp hold the calls.

#include <ctime>

namespace hw {

// t broken down in the local time zone.
std::tm LocalTime(std::time_t t);
// t broken down in UTC.
std::tm UtcTime(std::time_t t);
// Seconds east of UTC of the local time zone at t.
long LocalUtcOffset(std::time_t t);

}  // namespace hw
