#pragma once

// Zemt sources of the fill programs.

namespace drovik::vector {

extern const char* const stencilShaderSource;
extern const char* const bezierShaderSource;
extern const char* const nonZeroShaderSource;
extern const char* const evenOddShaderSource;
extern const char* const nonZeroAAShaderSource;
extern const char* const evenOddAAShaderSource;

}  // namespace drovik::vector
