// Fill rules and anti-aliasing of triangle draws without a device stencil
// buffer: the triangles go once into an off-screen colour image and once into
// a counter image (green counts front faces, red back faces); a cover pass
// keeps the colour where the counts meet the rule. Anti-aliasing draws at
// twice the size and scales down with linear filtering.

#include <memory>
#include <mutex>
#include <vector>

#include "fork/drovik/image.hpp"
#include "internal/core/panic.hpp"

namespace drovik {

namespace {

// A triangle adds 1/255, one step of an eight-bit channel, to green or red according to its
// facing. The additive blend set in filled makes overlapping triangles sum up: three front faces
// leave 3/255 in green.
constexpr const char* counterShaderSource = R"(//zemt:unit pixels

package main

func Fragment() vec4 {
	if frontfacing() {
		return vec4(0, 1/255.0, 0, 0)
	}
	return vec4(1/255.0, 0, 0, 0)
}
)";

// Image 0 holds the counts and image 1 the colours. Multiplying by 255 and rounding gets whole
// counts back from the sampled fractions. Two front faces and one back face give w = 1 and keep
// the colour; one of each gives 0 and drops it.
constexpr const char* nonZeroShaderSource = R"(//zemt:unit pixels

package main

func round(x float) float {
	return floor(x + 0.5)
}

func Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {
	c := imageSrc0UnsafeAt(srcPos)
	w := abs(round(c.y*255) - round(c.x*255))
	v := min(w, 1)
	return v * imageSrc1UnsafeAt(srcPos) * color
}
)";

// Takes the same images as the non-zero shader but keeps odd differences. Two front faces give w =
// 2 and v = 0, a hole, where the non-zero rule would fill.
constexpr const char* evenOddShaderSource = R"(//zemt:unit pixels

package main

func round(x float) float {
	return floor(x + 0.5)
}

func Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {
	c := imageSrc0UnsafeAt(srcPos)
	w := abs(round(c.y*255) - round(c.x*255))
	v := mod(w, 2)
	return v * imageSrc1UnsafeAt(srcPos) * color
}
)";

// One reusable off-screen image; only ever swapped for a larger one.
struct offscreen {
    std::unique_ptr<Image> image;
    // Bounds of the last image given up. They are joined to the next request so the replacement
    // never shrinks on either axis: after 640 by 480, a request for 320 by 1000 makes 640 by 1000.
    Rectangle previous;

    Image* ensure(Rectangle r) {
        // An image that covers r is kept, even if it is larger. An empty r never replaces an
        // existing image.
        if (image && !r.Empty() && !r.In(image->Bounds())) {
            previous = image->Bounds();
            image->Deallocate();
            image.reset();
        }
        if (image) {
            // The reused image still holds the last draw. Left there, old counts would add to the
            // new ones and old colours would show through.
            image->Clear();
        } else {
            image = NewImageWithOptions(r.Union(previous), nullptr);
        }
        // The image stays owned here, and a later ensure may destroy it, so callers use the
        // pointer only while they hold the state's lock.
        return image.get();
    }
};

struct stencilState {
    // Held for a whole composite, because the images, shaders and scratch vertices are shared by
    // the draws. It is not recursive, so a draw made under it must not enter this path again.
    std::mutex m;
    offscreen image1, image2, stencil;
    std::unique_ptr<Shader> counter, nonZero, evenOdd;
    std::vector<Vertex> scratch;
};

// Never destroyed: draws at exit still find it.
stencilState& state() {
    static auto* s = new stencilState;
    return *s;
}

// Compiles at first use and keeps the shader. The caller must hold the state's lock, as nothing
// here guards the test and the assignment.
Shader* ensureStencilBufferShaders(stencilState& s) {
    if (!s.counter) {
        auto sh = newShader(counterShaderSource, "");
        if (!sh) hw::panicf("drovik: failed to ensure stencil buffer shader: %s", sh.error().Message().c_str());
        s.counter = std::move(*sh);
    }
    return s.counter.get();
}

Shader* ensureStencilBufferNonZeroShader(stencilState& s) {
    if (!s.nonZero) {
        auto sh = newShader(nonZeroShaderSource, "");
        if (!sh)
            hw::panicf("drovik: failed to ensure stencil buffer non-zero shader: %s", sh.error().Message().c_str());
        s.nonZero = std::move(*sh);
    }
    return s.nonZero.get();
}

Shader* ensureStencilBufferEvenOddShader(stencilState& s) {
    if (!s.evenOdd) {
        auto sh = newShader(evenOddShaderSource, "");
        if (!sh)
            hw::panicf("drovik: failed to ensure stencil buffer even-odd shader: %s", sh.error().Message().c_str());
        s.evenOdd = std::move(*sh);
    }
    return s.evenOdd.get();
}

Shader* shaderFromFillRule(stencilState& s, FillRule rule) {
    switch (rule) {
    case FillRuleNonZero:
        return ensureStencilBufferNonZeroShader(s);
    case FillRuleEvenOdd:
        return ensureStencilBufferEvenOddShader(s);
    // FillRuleFillAll would end here; the entry points send it to antiAliased before a shader is
    // chosen.
    default:
        hw::panicf("drovik: not reached");
    }
}

// Copies the vertices and scales their destination only, so a DstX of 10.5 becomes 21 while the
// source position stays. The result is a view of s.scratch and holds until the next call.
std::span<const Vertex> doubled(stencilState& s, std::span<const Vertex> vertices) {
    s.scratch.assign(vertices.begin(), vertices.end());
    for (auto& v : s.scratch) v.DstX *= 2, v.DstY *= 2;
    return s.scratch;
}

// Scales the corners, not just the size: (3, 2)-(5, 6) becomes (6, 4)-(10, 12), which matches the
// doubled vertices.
Rectangle doubled(Rectangle r) { return {{r.Min.X * 2, r.Min.Y * 2}, {r.Max.X * 2, r.Max.Y * 2}}; }

// Whether compositing needs the destination's own pixels beneath.
bool needsDestination(CompositeMode mode, const Blend& blend) {
    // Source-over gives the same result when the triangles are first gathered on an empty layer
    // and the layer is then laid over the destination. Other modes have to see the real pixels
    // during the triangle draw.
    if (mode == CompositeModeSourceOver) return false;
    if (mode == CompositeModeCustom && blend == BlendSourceOver) return false;
    return true;
}

bool dropsDraws(Image* dst) { return dst->internal() != nullptr && dst->internal()->Discarding(); }

// The two kinds of triangle draw differ only in the draw itself.
struct plainTriangles {
    Image* src;
    const DrawTrianglesOptions& o;
    CompositeMode mode() const { return o.CompositeMode; }
    const drovik::Blend& blend() const { return o.Blend; }
    // keepBlend is true when dst stands in for the real destination, and false when the blend is
    // left to a later composite. FillRule and AntiAlias are not passed on, since the callers
    // already handle them.
    void draw(Image* dst, std::span<const Vertex> vs, std::span<const std::uint32_t> is, bool keepBlend) const {
        DrawTrianglesOptions d;
        d.ColorM = o.ColorM;
        d.ColorScaleMode = o.ColorScaleMode;
        if (keepBlend) d.CompositeMode = o.CompositeMode, d.Blend = o.Blend;
        d.Filter = o.Filter;
        d.Address = o.Address;
        d.DisableMipmaps = o.DisableMipmaps;
        dst->DrawTriangles32(vs, is, src, &d);
    }
};

struct shaderTriangles {
    Shader* shader;
    // A reference, so the options must outlive this object; it is used within one call.
    const DrawTrianglesShaderOptions& o;
    CompositeMode mode() const { return o.CompositeMode; }
    const drovik::Blend& blend() const { return o.Blend; }
    void draw(Image* dst, std::span<const Vertex> vs, std::span<const std::uint32_t> is, bool keepBlend) const {
        DrawTrianglesShaderOptions d;
        if (keepBlend) d.CompositeMode = o.CompositeMode, d.Blend = o.Blend;
        d.Uniforms = o.Uniforms;
        d.Images = o.Images;
        dst->DrawTrianglesShader32(vs, is, shader, &d);
    }
};

// The composites translate by the region's minimum, so destinations whose
// bounds do not start at the origin land where their pixels are.
template <class T>
void antiAliased(Image* dst, std::span<const Vertex> vertices, std::span<const std::uint32_t> indices, const T& t) {
    auto& s = state();
    std::lock_guard lock(s.m);
    if (dst->isDisposed()) hw::panicf("drovik: the image is already disposed");
    auto bounds = dst->Bounds();
    // Leaves before any shared image is sized or cleared for a destination without pixels.
    if (bounds.Empty()) return;
    auto vs = doubled(s, vertices);
    bool needs = needsDestination(t.mode(), t.blend());
    auto r = doubled(bounds);
    // The shared image may be larger than this draw needs, so the work is confined to the part
    // that matches r.
    Image* sub = s.image1.ensure(r)->SubImage(r);
    if (needs) {
        DrawImageOptions o;
        o.GeoM.Scale(2, 2);
        o.GeoM.Translate(r.Min.X, r.Min.Y);
        // Nearest filtering turns one destination pixel into a block of two by two equal pixels,
        // which average back to the same colour where no triangle falls.
        o.Filter = FilterNearest;
        o.Blend = BlendCopy;
        sub->DrawImage(dst, &o);
    }
    t.draw(sub, vs, indices, true);
    DrawImageOptions o;
    o.GeoM.Scale(0.5, 0.5);
    o.GeoM.Translate(bounds.Min.X, bounds.Min.Y);
    // At half size, linear filtering averages blocks of two by two pixels. An edge that covers two
    // of the four comes out at half strength.
    o.Filter = FilterLinear;
    // The layer already contains the destination blended with the triangles. Blending it again
    // would apply the destination twice, so it replaces the pixels.
    if (needs) o.Blend = BlendCopy;
    dst->DrawImage(sub, &o);
}

template <class T>
void filled(Image* dst, std::span<const Vertex> vertices, std::span<const std::uint32_t> indices, FillRule rule,
            bool antiAlias, const T& t) {
    auto& s = state();
    std::lock_guard lock(s.m);
    if (dst->isDisposed()) hw::panicf("drovik: the image is already disposed");
    auto bounds = dst->Bounds();
    if (bounds.Empty()) return;
    auto r = bounds;
    auto vs = vertices;
    if (antiAlias) {
        vs = doubled(s, vertices);
        r = doubled(r);
    }
    Image* s1 = s.image1.ensure(r)->SubImage(r);
    // The triangles are gathered without the caller's blend, which is applied once at the final
    // draw.
    t.draw(s1, vs, indices, false);

    Shader* counter = ensureStencilBufferShaders(s);
    Image* stencil = s.stencil.ensure(r)->SubImage(r);
    DrawTrianglesShaderOptions co;
    // Addition is what makes the counts: with another blend an overlap would not raise them. The
    // vertices and indices are those of the colour pass, so counts and colours line up pixel for
    // pixel.
    co.Blend = BlendLighter;
    stencil->DrawTrianglesShader32(vs, indices, counter, &co);

    // The cover pass reads the two other images, so its result needs a third.
    Image* s2 = s.image2.ensure(r)->SubImage(r);
    DrawRectShaderOptions ro;
    ro.GeoM.Translate(r.Min.X, r.Min.Y);
    // The order is fixed by the cover shaders, which read counts from slot 0 and colours from slot
    // 1.
    ro.Images[0] = stencil;
    ro.Images[1] = s1;
    s2->DrawRectShader(r.Dx(), r.Dy(), shaderFromFillRule(s, rule), &ro);

    DrawImageOptions o;
    o.CompositeMode = t.mode();
    o.Blend = t.blend();
    if (antiAlias) {
        o.GeoM.Scale(0.5, 0.5);
        o.Filter = FilterLinear;
    }
    // Comes after the scaling, so the offset is in destination pixels and is not halved.
    o.GeoM.Translate(bounds.Min.X, bounds.Min.Y);
    dst->DrawImage(s2, &o);
}

}  // namespace

void drawTrianglesWithStencilBuffer(Image* dst, std::span<const Vertex> vertices,
                                    std::span<const std::uint32_t> indices, Image* src,
                                    const DrawTrianglesOptions& options) {
    // The shared images' work would only feed a draw that is dropped.
    if (dropsDraws(dst)) return;
    plainTriangles t{src, options};
    // filled covers both settings of AntiAlias. Below, antiAliased smooths without looking at that
    // option, so callers come here with FillRuleFillAll only when they want smoothing.
    if (options.FillRule != FillRuleFillAll) {
        filled(dst, vertices, indices, options.FillRule, options.AntiAlias, t);
        return;
    }
    antiAliased(dst, vertices, indices, t);
}

void drawTrianglesShaderWithStencilBuffer(Image* dst, std::span<const Vertex> vertices,
                                          std::span<const std::uint32_t> indices, Shader* shader,
                                          const DrawTrianglesShaderOptions& options) {
    // The shared images' work would only feed a draw that is dropped.
    if (dropsDraws(dst)) return;
    shaderTriangles t{shader, options};
    if (options.FillRule != FillRuleFillAll) {
        filled(dst, vertices, indices, options.FillRule, options.AntiAlias, t);
        return;
    }
    antiAliased(dst, vertices, indices, t);
}

// Takes the state's lock, so it must not be called during a composite. The result is empty until a
// first draw has made the image.
Rectangle stencilOffscreenImage1Bounds() {
    auto& s = state();
    std::lock_guard lock(s.m);
    return s.image1.image ? s.image1.image->Bounds() : Rectangle{};
}

}  // namespace drovik
