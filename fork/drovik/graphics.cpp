/*
 * Converts blends between the public codes, where factor 0 means the default, and the driver's
 * codes, which lie one lower, and turns composite modes into blends. The named blends are built
 * from the driver's constants at start-up. A draw calls drawBlend, which takes either the mode's
 * blend or the caller's and converts it to driver form. Factor and operation codes out of range
 * panic in both directions.
 */
#include "fork/drovik/graphics.hpp"

#include "internal/core/panic.hpp"

namespace drovik {

namespace gd = graphicsdriver;

gd::BlendFactor internalBlendFactor(BlendFactor f, bool source) {
    // The default pair is source-over for premultiplied colours: source plus destination times one
    // minus source alpha.
    if (f == BlendFactorDefault) return source ? gd::BlendFactorOne : gd::BlendFactorOneMinusSourceAlpha;
    // The upper bound is enough: 0 has returned already, so f - 1 lies between 0 and 9. Public 7,
    // for example, becomes driver 6.
    if (f > 10) hw::panicf("drovik: invalid blend factor: %d", static_cast<int>(f));
    return static_cast<gd::BlendFactor>(f - 1);
}

gd::BlendOperation internalBlendOperation(BlendOperation o) {
    if (o > 4) hw::panicf("drovik: invalid blend operation: %d", static_cast<int>(o));
    // Operation codes are equal on both sides and 0 is already Add, so there is no default to
    // resolve and no shift.
    return o;
}

namespace {
// What the general path of internalBlend would give for a zero Blend, worked out once.
const gd::Blend defaultInternalBlend{internalBlendFactor(0, true), internalBlendFactor(0, true),
                                     internalBlendFactor(0, false), internalBlendFactor(0, false),
                                     internalBlendOperation(0), internalBlendOperation(0)};
}  // namespace

gd::Blend Blend::internalBlend() const {
    if (*this == Blend{}) return defaultInternalBlend;
    return gd::Blend{internalBlendFactor(BlendFactorSourceRGB, true), internalBlendFactor(BlendFactorSourceAlpha, true),
                     internalBlendFactor(BlendFactorDestinationRGB, false),
                     internalBlendFactor(BlendFactorDestinationAlpha, false), internalBlendOperation(BlendOperationRGB),
                     internalBlendOperation(BlendOperationAlpha)};
}

// Undoes the shift of internalBlendFactor but never yields 0. A zero Blend sent to driver form and
// back therefore returns with explicit factors and no longer equals Blend{}.
BlendFactor internalBlendFactorToBlendFactor(gd::BlendFactor f) {
    if (f > 9) hw::panicf("drovik: invalid blend factor: %d", static_cast<int>(f));
    return static_cast<BlendFactor>(f + 1);
}

BlendOperation internalBlendOperationToBlendOperation(gd::BlendOperation o) {
    if (o > 4) hw::panicf("drovik: invalid blend operation: %d", static_cast<int>(o));
    return o;
}

Blend internalBlendToBlend(gd::Blend b) {
    return Blend{internalBlendFactorToBlendFactor(b.BlendFactorSourceRGB),
                 internalBlendFactorToBlendFactor(b.BlendFactorSourceAlpha),
                 internalBlendFactorToBlendFactor(b.BlendFactorDestinationRGB),
                 internalBlendFactorToBlendFactor(b.BlendFactorDestinationAlpha),
                 internalBlendOperationToBlendOperation(b.BlendOperationRGB),
                 internalBlendOperationToBlendOperation(b.BlendOperationAlpha)};
}

// Set during static initialisation, so initialisers in other translation units cannot count on
// these being ready.
const Blend BlendSourceOver = internalBlendToBlend(gd::BlendSourceOver);
const Blend BlendClear = internalBlendToBlend(gd::BlendClear);
const Blend BlendCopy = internalBlendToBlend(gd::BlendCopy);
const Blend BlendDestination = internalBlendToBlend(gd::BlendDestination);
const Blend BlendDestinationOver = internalBlendToBlend(gd::BlendDestinationOver);
const Blend BlendSourceIn = internalBlendToBlend(gd::BlendSourceIn);
const Blend BlendDestinationIn = internalBlendToBlend(gd::BlendDestinationIn);
const Blend BlendSourceOut = internalBlendToBlend(gd::BlendSourceOut);
const Blend BlendDestinationOut = internalBlendToBlend(gd::BlendDestinationOut);
const Blend BlendSourceAtop = internalBlendToBlend(gd::BlendSourceAtop);
const Blend BlendDestinationAtop = internalBlendToBlend(gd::BlendDestinationAtop);
const Blend BlendXor = internalBlendToBlend(gd::BlendXor);
const Blend BlendLighter = internalBlendToBlend(gd::BlendLighter);

Blend compositeModeBlend(CompositeMode mode) {
    switch (mode) {
    case CompositeModeSourceOver: return BlendSourceOver;
    case CompositeModeClear: return BlendClear;
    case CompositeModeCopy: return BlendCopy;
    case CompositeModeDestination: return BlendDestination;
    case CompositeModeDestinationOver: return BlendDestinationOver;
    case CompositeModeSourceIn: return BlendSourceIn;
    case CompositeModeDestinationIn: return BlendDestinationIn;
    case CompositeModeSourceOut: return BlendSourceOut;
    case CompositeModeDestinationOut: return BlendDestinationOut;
    case CompositeModeSourceAtop: return BlendSourceAtop;
    case CompositeModeDestinationAtop: return BlendDestinationAtop;
    case CompositeModeXor: return BlendXor;
    case CompositeModeLighter: return BlendLighter;
    // Source factor 7 is the destination colour and destination factor 1 is zero, so the result is
    // source times destination: 0.5 over 0.4 gives 0.2.
    case CompositeModeMultiply: return Blend{7, 7, 1, 1, 0, 0};
    // Mode 0 lands here too, since it names no blend; drawBlend handles it before calling.
    default: hw::panicf("drovik: invalid composite mode: %d", mode);
    }
}

gd::Blend drawBlend(CompositeMode mode, const Blend& blend) {
    if (mode != CompositeModeCustom) return compositeModeBlend(mode).internalBlend();
    return blend.internalBlend();
}

}  // namespace drovik
