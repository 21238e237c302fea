#include <windows.h>

#include "fork/qorvid/qorvid.hpp"

namespace qorvid {

std::uint32_t lastSystemError() { return static_cast<std::uint32_t>(GetLastError()); }

}  // namespace qorvid
