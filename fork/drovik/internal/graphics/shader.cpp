#include "fork/drovik/internal/graphics/shader.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "fork/drovik/internal/shader/ast.hpp"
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

namespace {

// The prelude, parsed once per unit. Its lines are numbered from far beyond
// any user's text, so that an error placed there can be renumbered to the
// line it has in the complete text.
constexpr int preludeFirstLine = 1 << 24;

struct preludeParse {
    std::string text;
    shader::ast::File file;
    bool parsed = false;
};

const preludeParse& parsedPrelude(shaderir::Unit unit) {
    static const std::array<preludeParse, 2> parsed = [] {
        std::array<preludeParse, 2> out;
        for (shaderir::Unit u : {shaderir::UnitTexels, shaderir::UnitPixels}) {
            preludeParse& p = out[u == shaderir::UnitPixels ? 1 : 0];
            p.text = shaderSuffix(u);
            // The package clause takes the line the user's text ends on.
            auto f = shader::ast::Parse("package prelude" + p.text, preludeFirstLine);
            p.parsed = f.has_value();  // the engine's own text: always
            if (f) p.file = std::move(*f);
        }
        return out;
    }();
    return parsed[unit == shaderir::UnitPixels ? 1 : 0];
}

// Compile errors are "line:col: message" lines; those placed in the
// separately parsed prelude get the lines they have after the user's last
// line in the complete text.
hw::Error withCompleteTextLines(int lastLine, const hw::Error& err) {
    const std::string& msg = err.Message();
    std::string out;
    bool moved = false;
    std::string_view rest(msg);
    while (!rest.empty()) {
        size_t nl = rest.find('\n');
        std::string text(rest.substr(0, nl));
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        int l = 0, c = 0, used = 0;
        if (std::sscanf(text.c_str(), "%d:%d: %n", &l, &c, &used) >= 2 && used > 0 && l >= preludeFirstLine) {
            text = hw::Sprintf("%d:%d: %s", l - preludeFirstLine + lastLine, c, text.substr(static_cast<size_t>(used)));
            moved = true;
        }
        if (!out.empty()) out += "\n";
        out += text;
    }
    return moved ? hw::Error(out) : err;
}

}  // namespace

hw::Result<std::string> completeShaderSource(std::string_view source) {
    auto unit = shader::ParseCompilerDirectives(source);
    if (!unit) return hw::Fail(unit.error());
    std::string s(source);
    s += shaderSuffix(*unit);
    return s;
}

hw::Result<std::shared_ptr<shaderir::Program>> CompileShader(std::string_view source) {
    auto unit = shader::ParseCompilerDirectives(source);
    if (!unit) return hw::Fail(unit.error());
    // The prelude starts with a line end, so a text that parses alone ends
    // where a declaration may follow, and the whole parses as the two. A
    // text that does not parse alone is compiled whole, so that its error
    // is the complete text's.
    auto alone = shader::ast::Parse(source);
    const preludeParse& prelude = parsedPrelude(*unit);
    std::string full(source);
    full += prelude.text;
    const int lastLine = 1 + static_cast<int>(std::count(source.begin(), source.end(), '\n'));
    auto p = [&] {
        if (!alone || !prelude.parsed || lastLine >= preludeFirstLine) {
            return shader::Compile(full, "__vertex", "Fragment", 4);
        }
        shader::ast::File& whole = *alone;
        whole.Decls.insert(whole.Decls.end(), prelude.file.Decls.begin(), prelude.file.Decls.end());
        return shader::CompileFile(whole, full, *unit, "__vertex", "Fragment", 4);
    }();
    if (!p) return hw::Fail(withCompleteTextLines(lastLine, p.error()));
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
