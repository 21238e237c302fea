#pragma once

// The source of the engine's built-in image shader for each combination of
// filter, address mode and colour-matrix use, generated from one template on
// first request and cached.

#include <string_view>

namespace drovik::builtinshader {

enum class Filter : int { FilterNearest = 0, FilterLinear = 1, FilterPixelated = 2 };
inline constexpr Filter FilterNearest = Filter::FilterNearest;
inline constexpr Filter FilterLinear = Filter::FilterLinear;
inline constexpr Filter FilterPixelated = Filter::FilterPixelated;

enum class Address : int { AddressUnsafe = 0, AddressClampToZero = 1, AddressRepeat = 2 };
inline constexpr Address AddressUnsafe = Address::AddressUnsafe;
inline constexpr Address AddressClampToZero = Address::AddressClampToZero;
inline constexpr Address AddressRepeat = Address::AddressRepeat;

// The Zemt source bytes; the same view on every call with the same
// arguments, valid for the life of the process. An out-of-range filter or
// address stops the program.
std::string_view ShaderSource(Filter filter, Address address, bool useColorM);

}  // namespace drovik::builtinshader
