#pragma once

// |x|^(4/3) for the requantisation, x = 0 … 8206, each the double nearest
// the true value (generated, so every platform has the same bits).

namespace mp3::frame {

extern const double Pow43[8207];

}  // namespace mp3::frame
