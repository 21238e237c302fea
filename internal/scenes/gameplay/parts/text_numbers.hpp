#pragma once

// Numbers appended to text that is reused from frame to frame, without
// allocating beyond the text's own room: plain decimal notation, never
// exponents.

#include <cstdint>
#include <string>

namespace hw::gameplay {

void appendInt(std::string& buf, int64_t v);
// Nothing is appended for a value whose fixed form would not fit (only
// magnitudes far beyond any game figure).
void appendFixed(std::string& buf, double v, int precision);

}  // namespace hw::gameplay
