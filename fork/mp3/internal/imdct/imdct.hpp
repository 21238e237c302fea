#pragma once

// The hybrid filter bank's inverse MDCT of one subband, in direct form:
// 18 lines in, 36 windowed samples out.

namespace mp3::imdct {

// blockType 0 (normal), 1 (start), 2 (three short windows), 3 (stop).
void Win(const float in[18], int blockType, float out[36]);

// Four neighbouring subbands of one long block type (0, 1 or 3) at once,
// through a factorised transform: lines holds their 4 × 18 lines and gets
// their first 18 output samples plus the overlap; overlap holds the
// previous granule's 4 × 18 overlap and gets this one's.
void Long4(float* lines, int blockType, float* overlap);

}  // namespace mp3::imdct
