/*
 * Runs the bloom passes: the scene's bright pixels are drawn into a small buffer, emissive light
 * is added, the result is blurred, and Apply adds it over the scene. The blur is either one native
 * call or a horizontal and a vertical shader pass, and both routes leave their result in the V
 * buffer that Apply reads. Six targets back the passes, the first three for the main layer and the
 * last three for the low one. Sizes, quality and the second layer may change at run time, and the
 * buffers are then fitted anew. Shaders must be prepared before the first Apply.
 */
#include "internal/render/postprocess/bloom.hpp"

#include <algorithm>

#include "fork/drovik/run.hpp"
#include "internal/core/format.hpp"
#include "internal/draw/draw_counters.hpp"

namespace hw::postprocess {
namespace {

using shapes::countShaderDraw;
using shapes::ShaderDrawCounters;

// Two triangles sharing the edge between corners 1 and 2, for corners listed top left, top right,
// bottom left, bottom right.
constexpr std::array<std::uint32_t, 6> kQuad = {0, 1, 2, 1, 3, 2};

// Source plus destination with both factors one, so a layer can brighten what lies beneath but not
// cover it.
drovik::Blend additive() {
    drovik::Blend b;
    b.BlendFactorSourceRGB = b.BlendFactorSourceAlpha = drovik::BlendFactorOne;
    b.BlendFactorDestinationRGB = b.BlendFactorDestinationAlpha = drovik::BlendFactorOne;
    b.BlendOperationRGB = b.BlendOperationAlpha = drovik::BlendOperationAdd;
    return b;
}

bool nativeBlur() { return drovik::MPSBlurAvailable(); }

}  // namespace

// Quality 1 halves a side, 2 keeps it, and anything else quarters it with a floor of 64: 1920
// gives 960, 1920 or 480, while 200 at quality 0 gives 64 rather than 50. Each side is floored
// separately, so the buffer's proportions can differ from the scene's.
int bloomBufferSide(int side, int quality) {
    switch (quality) {
    case 1: return std::max(side / 2, 1);
    case 2: return std::max(side, 1);
    default: return std::max(side / 4, 64);
    }
}

BloomRenderer::BloomRenderer(int w, int h) : width(w), height(h) {
    // Every pass clears (or wholly overwrites) its target before it draws.
    for (auto& t : targets) t.RedrawnEveryFrame = true;
    horizBlurUniforms.Direction[0] = 1;
    vertBlurUniforms.Direction[1] = 1;
    // Stores the address of a member, so later changes to the block reach the draw without binding
    // again, and the options are valid only while this object stays where it is.
    auto bind = [](drovik::DrawRectShaderRawOptions& o, const bloomBlurUniforms& u) {
        o.RawUniforms = reinterpret_cast<const std::uint32_t*>(&u);
        o.DwordCount = 2;
    };
    bind(horizBlurOpts, horizBlurUniforms);
    bind(vertBlurOpts, vertBlurUniforms);
    bind(blurLowHOpts, horizBlurUniforms);
    bind(blurLowVOpts, vertBlurUniforms);
    // The blend is set once here; addLayer resets the transform and colour scale of these options
    // but leaves the blend alone.
    blendDrawOpts.Blend = additive();
    blendLowDrawOpts.Blend = additive();
    emissiveBlendOpts.DisableMipmaps = true;
    quality = 1;
    allocateTargets();
}

std::unique_ptr<BloomRenderer> newBloomRenderer(int width, int height) {
    return std::make_unique<BloomRenderer>(width, height);
}

hw::Result<void> BloomRenderer::prepareShaders() {
    // Both compile before either is checked; only a good pair is kept.
    auto t = compilePass("bloom_threshold");
    if (!t) return hw::Fail(t.error());
    auto b = compilePass("bloom_blur");
    if (!b) return hw::Fail(b.error());
    // The two dwords are the two floats of each uniform block, which the draws hand over as raw
    // memory.
    if (auto r = checkDwords(t->get(), "bloom", 2); !r) return r;
    if (auto r = checkDwords(b->get(), "bloom blur", 2); !r) return r;
    bloomShader = std::move(*t);
    blurShader = std::move(*b);
    return hw::Ok();
}

// Sizes the views by the current scene but the storage by the larger of scene and reservation.
// With a width of 1280, 1920 reserved and quality 1, storage is 960 wide and the view 640.
void BloomRenderer::allocateTargets() {
    bufferW = bloomBufferSide(width, quality);
    bufferH = bloomBufferSide(height, quality);
    int rw = bloomBufferSide(std::max(width, reservedWidth), quality);
    int rh = bloomBufferSide(std::max(height, reservedHeight), quality);
    // The order matters: blurNative(i) takes i as the bright image, i + 1 as scratch and i + 2 as
    // the result.
    drovik::Image** views[3] = {&brightBuffer, &blurBufferH, &blurBufferV};
    for (int i = 0; i < 3; i++) {
        targets[i].Float16 = false;
        targets[i].Reserve(rw, rh);
        *views[i] = targets[i].Resize(bufferW, bufferH);
    }
    if (DualThreshold) allocLowBuffers(rw, rh);
}

void BloomRenderer::allocLowBuffers(int rw, int rh) {
    drovik::Image** views[3] = {&brightLow, &blurLowH, &blurLowV};
    for (int i = 0; i < 3; i++) {
        targets[3 + i].Float16 = false;
        targets[3 + i].Reserve(rw, rh);
        *views[i] = targets[3 + i].Resize(bufferW, bufferH);
    }
}

void BloomRenderer::Resize(int w, int h) {
    // After Close brightBuffer is null, so even an unchanged size goes on to allocate.
    if (w == width && h == height && brightBuffer) return;
    width = w;
    height = h;
    allocateTargets();
}

// Reservations only grow: a smaller request in one direction keeps the earlier maximum there.
void BloomRenderer::Reserve(int w, int h) {
    if (w <= reservedWidth && h <= reservedHeight && brightBuffer) return;
    reservedWidth = std::max(reservedWidth, w);
    reservedHeight = std::max(reservedHeight, h);
    allocateTargets();
}

void BloomRenderer::SetQuality(int q) {
    q = std::clamp(q, 0, 2);
    // A new quality closes the targets first, so storage sized for the old one is not carried
    // over. The views point into those targets and must be dropped with them.
    if (q != quality) {
        for (auto& t : targets) t.Close();
        brightBuffer = blurBufferH = blurBufferV = brightLow = blurLowH = blurLowV = nullptr;
    } else if (brightBuffer) {
        return;
    }
    quality = q;
    allocateTargets();
}

// Touches only targets 3 to 5, so the main layer's buffers stay valid while the second layer is
// switched.
void BloomRenderer::SetDualThreshold(bool on) {
    if (on == DualThreshold) return;
    DualThreshold = on;
    if (on) {
        allocLowBuffers(bloomBufferSide(std::max(width, reservedWidth), quality),
                        bloomBufferSide(std::max(height, reservedHeight), quality));
        return;
    }
    for (int i = 3; i < 6; i++) targets[i].Close();
    brightLow = blurLowH = blurLowV = nullptr;
}

// The renderer can be used again afterwards: with the views null, Resize, Reserve or SetQuality
// allocates afresh.
void BloomRenderer::Close() {
    for (auto& t : targets) t.Close();
    brightBuffer = blurBufferH = blurBufferV = brightLow = blurLowH = blurLowV = nullptr;
    nativePaddingView.Reset();
    nativeBlurSourceView.Reset();
}

// Counts reserved capacity, not the visible part, at 4 bytes a pixel. A 960 by 540 target adds
// 2,073,600 bytes.
std::uint64_t BloomRenderer::BufferBytes() const {
    std::uint64_t n = 0;
    for (const auto& t : targets) {
        auto [w, h] = t.Capacity();
        n += static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * 4;
    }
    return n;
}

std::uint64_t BloomRenderer::BufferAllocations() const {
    std::uint64_t n = 0;
    for (const auto& t : targets) n += t.Allocations();
    return n;
}

void BloomRenderer::setThresholdQuad(drovik::Image* scene) {
    auto b = scene->Bounds();
    // The height follows the width's scale instead of bufferH. A 1920 by 200 scene at quality 0
    // has a 480 by 64 buffer, and the quad covers 50 rows of it, so the picture keeps its
    // proportions and addLayer can enlarge it by a single ratio.
    float hq = static_cast<float>(height) * static_cast<float>(bufferW) / static_cast<float>(width);
    float bw = static_cast<float>(bufferW);
    const float pos[4][4] = {
        {0, 0, static_cast<float>(b.Min.X), static_cast<float>(b.Min.Y)},
        {bw, 0, static_cast<float>(b.Max.X), static_cast<float>(b.Min.Y)},
        {0, hq, static_cast<float>(b.Min.X), static_cast<float>(b.Max.Y)},
        {bw, hq, static_cast<float>(b.Max.X), static_cast<float>(b.Max.Y)},
    };
    for (int i = 0; i < 4; i++) {
        drovik::Vertex& v = thresholdVerts[i];
        v = drovik::Vertex{};
        v.DstX = pos[i][0], v.DstY = pos[i][1], v.SrcX = pos[i][2], v.SrcY = pos[i][3];
        v.ColorR = v.ColorG = v.ColorB = v.ColorA = 1;
    }
}

// The options choose the direction, since each set is bound to its own uniform block; only the
// source image changes per call.
void BloomRenderer::blur(drovik::Image* dst, drovik::Image* src, drovik::DrawRectShaderRawOptions& opts) {
    dst->Clear();
    opts.Images[0] = src;
    dst->DrawRectShaderRaw(bufferW, bufferH, blurShader.get(), &opts);
    countShaderDraw(&ShaderDrawCounters::bloom);
}

// Reuses the quad that buildBloomBlur has just set for this scene, so it must run after
// setThresholdQuad.
void BloomRenderer::lowBrightPass(drovik::Image* scene) {
    brightLow->Clear();
    brightLowUniforms.Threshold = ThresholdLow;
    brightLowUniforms.Intensity = std::min(IntensityLow, 1.0f);
    thresholdLowOpts.Images[0] = scene;
    brightLow->DrawTrianglesShaderRaw(thresholdVerts, kQuad, bloomShader.get(),
                                      reinterpret_cast<const std::uint32_t*>(&brightLowUniforms),
                                      bloomUniformDwords, &thresholdLowOpts);
    countShaderDraw(&ShaderDrawCounters::bloom);
}

void BloomRenderer::blurNative(int i) {
    // Pads the view's edges out to the root, so the blur reads clamped
    // edges instead of stale texels, then blurs through the back end.
    drovik::Image* v = targets[i].Image();
    drovik::Image* root = targets[i].Root();
    drovik::Image* src = nullptr;
    if (v->Bounds() != root->Bounds()) {
        // The horizontal buffer is free to serve as scratch, because the native route has no
        // separate horizontal pass.
        drovik::Image* pad = targets[i + 1].Root();
        auto [w, h] = v->Size();
        auto [W, H] = pad->Size();
        nativePaddingOptions = drovik::DrawImageOptions{};
        // Copying replaces the scratch texels outright. Nothing clears them beforehand, so
        // blending would let old contents show through.
        nativePaddingOptions.Blend = drovik::BlendCopy;
        nativePaddingOptions.DisableMipmaps = true;
        pad->DrawImage(v, &nativePaddingOptions);
        // Takes the edge strip, the size of the gap to fill and the gap's corner. For a 640 by 360
        // view in a 960 by 540 root, the last column is scaled 320 times towards x = 640, the last
        // row 180 times towards y = 360, and the corner pixel by both.
        auto stretch = [&](drovik::Rectangle from, double sx, double sy, double tx, double ty) {
            nativePaddingOptions.GeoM.Reset();
            nativePaddingOptions.GeoM.Translate(-from.Min.X, -from.Min.Y);
            nativePaddingOptions.GeoM.Scale(sx, sy);
            nativePaddingOptions.GeoM.Translate(tx, ty);
            pad->DrawImage(v->SubImageInto(&nativePaddingView, from), &nativePaddingOptions);
        };
        if (w < W) stretch(drovik::Rectangle::Rect(w - 1, 0, w, h), W - w, 1, w, 0);
        if (h < H) stretch(drovik::Rectangle::Rect(0, h - 1, w, h), 1, H - h, 0, h);
        if (w < W && h < H) stretch(drovik::Rectangle::Rect(w - 1, h - 1, w, h), W - w, H - h, w, h);
        src = pad->SubImageInto(&nativeBlurSourceView, v->Bounds());
    } else {
        src = root->SubImageInto(&nativeBlurSourceView, v->Bounds());
    }
    targets[i + 2].Image()->ApplyGaussianBlur(src, 4);
}

void BloomRenderer::buildBloomBlur(drovik::Image* scene, drovik::Image* emissive) {
    // The quad may leave rows of the buffer uncovered, and last frame's light would linger there
    // without this.
    brightBuffer->Clear();
    brightUniforms.Threshold = Threshold;
    brightUniforms.Intensity = std::min(Intensity, 1.0f);
    setThresholdQuad(scene);
    thresholdOpts.Images[0] = scene;
    brightBuffer->DrawTrianglesShaderRaw(thresholdVerts, kQuad, bloomShader.get(),
                                         reinterpret_cast<const std::uint32_t*>(&brightUniforms),
                                         bloomUniformDwords, &thresholdOpts);
    countShaderDraw(&ShaderDrawCounters::bloom);

    // Emissive light joins before the blur so that it spreads like the bright pixels. The low
    // layer does not receive it, as lowBrightPass reads the scene alone.
    if (emissive && EmissiveStrength > 0) {
        emissiveBlendOpts.GeoM.Reset();
        emissiveBlendOpts.Filter = drovik::FilterNearest;
        double ratio = static_cast<double>(bufferW) / width;
        emissiveBlendOpts.GeoM.Scale(ratio, ratio);
        if (ratio != 1) emissiveBlendOpts.Filter = drovik::FilterLinear;
        emissiveBlendOpts.ColorScale.Reset();
        emissiveBlendOpts.ColorScale.Set(EmissiveStrength, EmissiveStrength, EmissiveStrength, 1);
        emissiveBlendOpts.Blend = additive();
        brightBuffer->DrawImage(emissive, &emissiveBlendOpts);
    }

    if (nativeBlur()) {
        blurBufferV->Clear();
        blurNative(0);
        // DualThreshold is a public field and can be on without its buffers, hence the second
        // test.
        if (DualThreshold && brightLow) {
            lowBrightPass(scene);
            blurLowV->Clear();
            blurNative(3);
        }
        return;
    }
    blur(blurBufferH, brightBuffer, horizBlurOpts);
    blur(blurBufferV, blurBufferH, vertBlurOpts);
    if (DualThreshold && brightLow) {
        lowBrightPass(scene);
        blur(blurLowH, brightLow, blurLowHOpts);
        blur(blurLowV, blurLowH, blurLowVOpts);
    }
}

// Undoes the buffer's reduction, filtering linearly unless the sizes match. The strength k scales
// the colour channels and leaves alpha at 1.
void BloomRenderer::addLayer(drovik::Image* dst, drovik::Image* layer, float k, drovik::DrawImageOptions& opts) {
    double ratio = static_cast<double>(width) / bufferW;
    opts.GeoM.Reset();
    opts.GeoM.Scale(ratio, ratio);
    opts.Filter = ratio != 1 ? drovik::FilterLinear : drovik::FilterNearest;
    opts.ColorScale.Reset();
    opts.ColorScale.Set(k, k, k, 1);
    dst->DrawImage(layer, &opts);
}

void BloomRenderer::Apply(drovik::Image* dst, drovik::Image* scene, drovik::Image* emissive) {
    buildBloomBlur(scene, emissive);

    // The two dims multiply, so 0.8 and 0.5 draw the scene at 0.4. A dim outside the open range 0
    // to 1 is ignored, and SceneDim counts only when there is an emissive image.
    float s = 1;
    if (emissive && SceneDim > 0 && SceneDim < 1) s = SceneDim;
    if (hdr && HDRSceneDim > 0 && HDRSceneDim < 1) s *= HDRSceneDim;
    srcDrawOpts.GeoM.Reset();
    srcDrawOpts.ColorScale.Reset();
    if (s < 1) srcDrawOpts.ColorScale.Set(s, s, s, 1);
    dst->DrawImage(scene, &srcDrawOpts);

    // With an emissive image, EmissiveStrength scales the whole bloom here: strength 0.5 and
    // emissive 2 add the main layer at 1.0, and a LowLayerStrength of 0.2 adds the low one at 0.2.
    float factor = 1;
    if (emissive && EmissiveStrength != 1) factor *= EmissiveStrength;
    if (HDRBloomMult != 1) factor *= HDRBloomMult;
    addLayer(dst, blurBufferV, BloomStrength * factor, blendDrawOpts);

    float low = 0;
    if (DualThreshold && LowLayerStrength > 0) low = BloomStrength * factor * LowLayerStrength;
    if (low > 0 && blurLowV) addLayer(dst, blurLowV, low, blendLowDrawOpts);
}

}  // namespace hw::postprocess
