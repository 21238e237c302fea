#include "internal/core/localtime.hpp"

namespace hw {

std::tm LocalTime(std::time_t t) {
    std::tm tm{};
    localtime_s(&tm, &t);
    return tm;
}

std::tm UtcTime(std::time_t t) {
    std::tm tm{};
    gmtime_s(&tm, &t);
    return tm;
}

// The C runtime's tm has no zone offset: compare both as local times under the same DST rule.
long LocalUtcOffset(std::time_t t) {
    std::tm local = LocalTime(t);
    std::tm utc = UtcTime(t);
    utc.tm_isdst = local.tm_isdst;
    return static_cast<long>(std::difftime(std::mktime(&local), std::mktime(&utc)));
}

}  // namespace hw
