/*
 * Defines the integer codes that callers put in draw options, and Blend, which gathers the factors
 * and operations of one blend. The codes are plain integer aliases, so the compiler will not
 * notice a filter passed as an address mode. Zero-filled options are meaningful: nearest filter,
 * fill-all, straight alpha and the default blend. A draw passes its mode and Blend to drawBlend
 * and gets the driver's record back.
 */
#pragma once

// The public blend, composite mode and the enumerations of the draws.

#include <cstdint>

#include "fork/drovik/internal/graphicsdriver/graphicsdriver.hpp"

namespace drovik {

using Filter = int;
// FilterLinear is the one value with which DrawImage and DrawTriangles32 leave mipmaps on.
inline constexpr Filter FilterNearest = 0, FilterLinear = 1, FilterPixelated = 2;
using Address = int;
inline constexpr Address AddressUnsafe = 0, AddressClampToZero = 1, AddressRepeat = 2;
using ColorScaleMode = int;
inline constexpr ColorScaleMode ColorScaleModeStraightAlpha = 0, ColorScaleModePremultipliedAlpha = 1;
using FillRule = int;
// A rule other than fill-all sends DrawTriangles32 and DrawTrianglesShader32 down the
// stencil-buffer path.
inline constexpr FillRule FillRuleFillAll = 0, FillRuleNonZero = 1, FillRuleEvenOdd = 2;

using BlendFactor = std::uint8_t;
// The order is binding: internalBlendFactor reaches the driver's code by subtracting one.
// Inserting or reordering values without the same change in the driver would silently select other
// factors.
inline constexpr BlendFactor BlendFactorDefault = 0, BlendFactorZero = 1, BlendFactorOne = 2,
                             BlendFactorSourceColor = 3, BlendFactorOneMinusSourceColor = 4,
                             BlendFactorSourceAlpha = 5, BlendFactorOneMinusSourceAlpha = 6,
                             BlendFactorDestinationColor = 7, BlendFactorOneMinusDestinationColor = 8,
                             BlendFactorDestinationAlpha = 9, BlendFactorOneMinusDestinationAlpha = 10;
using BlendOperation = std::uint8_t;
// Passed to the driver unchanged, so these numbers must match the driver's.
inline constexpr BlendOperation BlendOperationAdd = 0, BlendOperationSubtract = 1,
                                BlendOperationReverseSubtract = 2, BlendOperationMin = 3, BlendOperationMax = 4;

// Field order matters to positional initialisers such as Blend{7, 7, 1, 1, 0, 0} in
// compositeModeBlend: source colour and alpha, destination colour and alpha, then the two
// operations.
struct Blend {
    BlendFactor BlendFactorSourceRGB = 0;
    BlendFactor BlendFactorSourceAlpha = 0;
    BlendFactor BlendFactorDestinationRGB = 0;
    BlendFactor BlendFactorDestinationAlpha = 0;
    BlendOperation BlendOperationRGB = 0;
    BlendOperation BlendOperationAlpha = 0;
    friend bool operator==(const Blend&, const Blend&) = default;

    graphicsdriver::Blend internalBlend() const;
};

using CompositeMode = std::int64_t;
// With mode 0 the Blend field decides; the other modes override it.
inline constexpr CompositeMode CompositeModeCustom = 0, CompositeModeSourceOver = 1, CompositeModeClear = 2,
                               CompositeModeCopy = 3, CompositeModeDestination = 4,
                               CompositeModeDestinationOver = 5, CompositeModeSourceIn = 6,
                               CompositeModeDestinationIn = 7, CompositeModeSourceOut = 8,
                               CompositeModeDestinationOut = 9, CompositeModeSourceAtop = 10,
                               CompositeModeDestinationAtop = 11, CompositeModeXor = 12, CompositeModeLighter = 13,
                               CompositeModeMultiply = 14;

// The thirteen named blends in public codes, derived at start-up.
extern const Blend BlendSourceOver, BlendClear, BlendCopy, BlendDestination, BlendDestinationOver, BlendSourceIn,
    BlendDestinationIn, BlendSourceOut, BlendDestinationOut, BlendSourceAtop, BlendDestinationAtop, BlendXor,
    BlendLighter;

// The source flag matters for code 0 alone, whose meaning differs between the two sides.
graphicsdriver::BlendFactor internalBlendFactor(BlendFactor f, bool source);
graphicsdriver::BlendOperation internalBlendOperation(BlendOperation o);
Blend internalBlendToBlend(graphicsdriver::Blend b);
BlendFactor internalBlendFactorToBlendFactor(graphicsdriver::BlendFactor f);
BlendOperation internalBlendOperationToBlendOperation(graphicsdriver::BlendOperation o);
Blend compositeModeBlend(CompositeMode mode);
// The driver blend a draw uses: the mode's blend, or the Blend field for mode 0.
graphicsdriver::Blend drawBlend(CompositeMode mode, const Blend& blend);

}  // namespace drovik
