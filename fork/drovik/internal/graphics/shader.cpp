#include "fork/drovik/internal/graphics/shader.hpp"

#include "fork/drovik/internal/shader/shader.hpp"
#include "internal/core/format.hpp"

namespace drovik::graphics {

namespace {

// Where source image n's texel for a position given on image 0 lies.
std::string mappedPosition(shaderir::Unit unit, int n) {
    if (n == 0) return "pos";
    if (unit == shaderir::UnitPixels) {
        return hw::Sprintf("pos - __imageSrcRegionOrigins[0] + __imageSrcRegionOrigins[%d]", n);
    }
    return hw::Sprintf(
        "((pos - __imageSrcRegionOrigins[0]) * __imageSrcTextureSizes[0]) / __imageSrcTextureSizes[%d] + "
        "__imageSrcRegionOrigins[%d]",
        n, n);
}

void replaceAll(std::string& s, std::string_view from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
}

}  // namespace

std::string shaderSuffix(shaderir::Unit unit) {
    std::string s = R"(
var __imageDstTextureSize vec2

// imageDstTextureSize returns the destination texture's size in pixels.
func imageDstTextureSize() vec2 {
	return __imageDstTextureSize
}

var __imageSrcTextureSizes [4]vec2

// imageSrcTextureSize returns source image 0's texture size in pixels.
func imageSrcTextureSize() vec2 {
	return __imageSrcTextureSizes[0]
}

var __imageDstRegionOrigin vec2
var __imageDstRegionSize vec2

// imageDstRegionOnTexture returns the destination image's origin and size on its texture.
func imageDstRegionOnTexture() (vec2, vec2) {
	return __imageDstRegionOrigin, __imageDstRegionSize
}

func imageDstOrigin() vec2 {
	return __imageDstRegionOrigin
}

func imageDstSize() vec2 {
	return __imageDstRegionSize
}

var __imageSrcRegionOrigins [4]vec2
var __imageSrcRegionSizes [4]vec2

// imageSrcRegionOnTexture returns source image 0's origin and size on its texture.
func imageSrcRegionOnTexture() (vec2, vec2) {
	return __imageSrcRegionOrigins[0], __imageSrcRegionSizes[0]
}
)";
    for (int n = 0; n < 4; ++n) {
        const int sizeIndex = unit == shaderir::UnitPixels ? n : 0;
        std::string f = R"(
func imageSrc{N}Origin() vec2 {
	return __imageSrcRegionOrigins[{N}]
}

func imageSrc{N}Size() vec2 {
	return __imageSrcRegionSizes[{N}]
}

// imageSrc{N}UnsafeAt reads source image {N} without a bounds test.
func imageSrc{N}UnsafeAt(pos vec2) vec4 {
	return __texelAt(__t{N}, {POS})
}

// imageSrc{N}At reads source image {N}; outside the region it is transparent black.
func imageSrc{N}At(pos vec2) vec4 {
	origin := __imageSrcRegionOrigins[0]
	size := __imageSrcRegionSizes[{SIZE}]
	in := step(origin, pos) - step(origin+size, pos)
	return __texelAt(__t{N}, {POS}) * in.x * in.y
}
)";
        replaceAll(f, "{N}", std::to_string(n));
        replaceAll(f, "{POS}", mappedPosition(unit, n));
        replaceAll(f, "{SIZE}", std::to_string(sizeIndex));
        s += f;
    }
    s += R"(
var __projectionMatrix mat4

func __vertex(dstPos vec2, srcPos vec2, color vec4, custom vec4) (vec4, vec2, vec4, vec4) {
	return __projectionMatrix * vec4(dstPos, 0, 1), srcPos, color, custom
}
)";
    return s;
}

hw::Result<std::string> completeShaderSource(std::string_view source) {
    auto unit = shader::ParseCompilerDirectives(source);
    if (!unit) return hw::Fail(unit.error());
    std::string s(source);
    s += shaderSuffix(*unit);
    return s;
}

hw::Result<std::shared_ptr<shaderir::Program>> CompileShader(std::string_view source) {
    auto full = completeShaderSource(source);
    if (!full) return hw::Fail(full.error());
    auto p = shader::Compile(*full, "__vertex", "Fragment", 4);
    if (!p) return hw::Fail(p.error());
    std::shared_ptr<shaderir::Program> prog = std::move(*p);
    if (!prog->VertexFunc.Block) {
        return hw::Fail(hw::Error(hw::Sprintf("graphics: vertex shader entry point '%s' is missing", "__vertex")));
    }
    if (!prog->FragmentFunc.Block) {
        return hw::Fail(hw::Error(hw::Sprintf("graphics: fragment shader entry point '%s' is missing", "Fragment")));
    }
    prog->PrepareUniformFiltering();
    return prog;
}

}  // namespace drovik::graphics
