#include "fork/qorvid/qorvid.hpp"

namespace qorvid {

std::uint32_t lastSystemError() { return 0; }

}  // namespace qorvid
