// The six programs of a fill: the stencil counts of fans and curves, and the
// resolve of those counts into coverage by fill rule, with or without
// anti-aliasing.

#include "fork/drovik/vector/shaders.hpp"

namespace drovik::vector {

// A front-facing triangle counts in the high nibble, a back-facing one in the
// low nibble.
const char* const stencilShaderSource = R"(//zemt:unit pixels

package main

func Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {
	c := color / 255
	if frontfacing() {
		c *= 16
	}
	return c
}
)";

// The curve triangle of a quadratic counts only between chord and curve, and
// with the facings swapped, so that an outward bulge adds to the fan's
// coverage and an inward one removes from it.
const char* const bezierShaderSource = R"(//zemt:unit pixels

package main

func Fragment(dstPos vec4, srcPos vec2, color vec4, custom vec4) vec4 {
	u := custom.x
	v := custom.y
	inside := clamp(-sign(u*u-v), 0, 1)
	c := color * inside / 255
	if !frontfacing() {
		c *= 16
	}
	return c
}
)";

const char* const nonZeroShaderSource = R"(//zemt:unit pixels

package main

func winding(c float) int {
	n := int(floor(c*255 + 0.5))
	return abs((n >> 4) - (n & 15))
}

func Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {
	w := winding(imageSrc0UnsafeAt(srcPos).r)
	return color * float(min(w, 1))
}
)";

const char* const evenOddShaderSource = R"(//zemt:unit pixels

package main

func winding(c float) int {
	n := int(floor(c*255 + 0.5))
	return abs((n >> 4) - (n & 15))
}

func Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {
	w := winding(imageSrc0UnsafeAt(srcPos).r)
	return color * float(w % 2)
}
)";

// Eight samples: four channels of this half and four of the other half,
// found at the offset in the custom vector.
const char* const nonZeroAAShaderSource = R"(//zemt:unit pixels

package main

func winding(c float) int {
	n := int(floor(c*255 + 0.5))
	return abs((n >> 4) - (n & 15))
}

func covered(c vec4) int {
	return min(winding(c.r), 1) + min(winding(c.g), 1) + min(winding(c.b), 1) + min(winding(c.a), 1)
}

func Fragment(dstPos vec4, srcPos vec2, color vec4, custom vec4) vec4 {
	c0 := imageSrc0UnsafeAt(srcPos)
	c1 := imageSrc0UnsafeAt(srcPos + custom.xy)
	return color * (float(covered(c0) + covered(c1)) / 8)
}
)";

const char* const evenOddAAShaderSource = R"(//zemt:unit pixels

package main

func winding(c float) int {
	n := int(floor(c*255 + 0.5))
	return abs((n >> 4) - (n & 15))
}

func covered(c vec4) int {
	return winding(c.r)%2 + winding(c.g)%2 + winding(c.b)%2 + winding(c.a)%2
}

func Fragment(dstPos vec4, srcPos vec2, color vec4, custom vec4) vec4 {
	c0 := imageSrc0UnsafeAt(srcPos)
	c1 := imageSrc0UnsafeAt(srcPos + custom.xy)
	return color * (float(covered(c0) + covered(c1)) / 8)
}
)";

}  // namespace drovik::vector
