#pragma once

// Debug printing: the bitmap glyph sheet, loaded once at start-up.

#include "fork/drovik/image.hpp"

namespace drovik::drovikutil {

// Decodes the embedded glyph sheet into an engine image that lives for the
// run. The host calls it once after the engine's packages are initialised;
// later calls do nothing. A sheet that does not decode stops the program.
void Init();

// The glyph sheet; null before Init.
Image* GlyphSheet();

}  // namespace drovik::drovikutil
