#include "internal/core/localtime.hpp"

namespace hw {

std::tm LocalTime(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::tm UtcTime(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

long LocalUtcOffset(std::time_t t) { return LocalTime(t).tm_gmtoff; }

}  // namespace hw
