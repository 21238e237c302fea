#pragma once

// The hybrid filter bank's inverse MDCT of one subband, in direct form:
// 18 lines in, 36 windowed samples out.

namespace mp3::imdct {

// blockType 0 (normal), 1 (start), 2 (three short windows), 3 (stop).
void Win(const float in[18], int blockType, float out[36]);

}  // namespace mp3::imdct
