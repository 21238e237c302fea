/*
 * Builds GL programs, from a cached binary where the driver takes it and otherwise from generated
 * source, and makes a program current with its uniforms and textures. The second half skips GL
 * calls whose effect is already in place, relying on remembered state: the current program, active
 * unit, bound texture, sampler indices and uniform values. That memory must match the real GL
 * state, so code that changes one must update the other.
 */
#include <thread>

#include "fork/drovik/internal/graphicsdriver/opengl/graphics.hpp"
#include "fork/drovik/internal/shaderir/glsl/glsl.hpp"
#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::opengl {
namespace {

constexpr std::uint32_t GL_VERTEX_SHADER = 0x8B31;
constexpr std::uint32_t GL_FRAGMENT_SHADER = 0x8B30;
constexpr std::uint32_t GL_LINK_STATUS = 0x8B82;
constexpr std::uint32_t GL_COMPLETION_STATUS_KHR = 0x91B1;
constexpr std::uint32_t GL_TEXTURE0 = 0x84C0;
constexpr std::uint32_t GL_TEXTURE_2D = 0x0DE1;

// Views the same words as another type without converting them: 0x3F800000 reads as the float 1.0.
// The element count is passed on unchanged, so T must be four bytes wide.
template <class T>
std::span<const T> reinterpretWords(std::span<const std::uint32_t> words) {
    return {reinterpret_cast<const T*>(words.data()), words.size()};
}

}  // namespace

// Compile status is not checked here; a bad shader shows up when compile() reads the link status.
// The caller owns the returned shader and has to delete it.
hw::Result<std::uint32_t> context::newShader(std::uint32_t type, const std::string& source) {
    std::uint32_t s = ctx->CreateShader(type);
    if (s == 0) return hw::Fail(hw::Errorf("opengl: glCreateShader failed: shader type: %d", type));
    ctx->ShaderSource(s, source);
    ctx->CompileShader(s);
    return s;
}

hw::Result<std::uint32_t> context::newProgram(std::span<const std::uint32_t> shaders,
                                              std::span<const std::string> attribs) {
    std::uint32_t p = ctx->CreateProgram();
    if (p == 0) return hw::Fail(hw::Error("opengl: glCreateProgram failed"));
    for (auto s : shaders) ctx->AttachShader(p, s);
    // Attribute i gets location i. Bindings take effect only at the next link, so they must
    // precede LinkProgram.
    for (size_t i = 0; i < attribs.size(); ++i) ctx->BindAttribLocation(p, static_cast<std::uint32_t>(i), attribs[i]);
    ctx->LinkProgram(p);
    return p;
}

void context::deleteProgram(std::uint32_t program) {
    // GL may hand out a deleted program's number again, and old locations would then be applied to
    // the new program.
    locationCache.erase(program);
    if (ctx->IsProgram(program)) ctx->DeleteProgram(program);
}

std::int32_t context::uniformLocation(std::uint32_t program, const std::string& name) {
    auto& m = locationCache[program];
    if (auto it = m.find(name); it != m.end()) return it->second;
    std::int32_t loc = ctx->GetUniformLocation(program, name);
    // A result of -1 is remembered too, so a name the program doesn't have is looked up only once.
    m.emplace(name, loc);
    return loc;
}

bool context::uniformInt(std::uint32_t program, const std::string& name, int value) {
    std::int32_t loc = uniformLocation(program, name);
    if (loc == -1) return false;
    ctx->Uniform1i(loc, value);
    return true;
}

bool context::uniforms(std::uint32_t program, const std::string& name, std::span<const std::uint32_t> words,
                       const shaderir::Type& typ) {
    std::int32_t loc = uniformLocation(program, name);
    // Linkers drop unused uniforms, so a missing one is reported as false and not treated as an
    // error.
    if (loc == -1) return false;
    shaderir::BasicType base = typ.Main;
    // An array is uploaded by its element type, with the span's length giving the extent: three
    // Vec2 are six words for Uniform2fv. An array without an element type stays Array and panics
    // below.
    if (base == shaderir::BasicType::Array && !typ.Sub.empty()) base = typ.Sub[0].Main;
    using B = shaderir::BasicType;
    auto ints = reinterpretWords<std::int32_t>(words);
    auto floats = reinterpretWords<float>(words);
    switch (base) {
        case B::Bool:
        case B::Int: ctx->Uniform1iv(loc, ints); break;
        case B::Float: ctx->Uniform1fv(loc, floats); break;
        case B::Vec2: ctx->Uniform2fv(loc, floats); break;
        case B::Vec3: ctx->Uniform3fv(loc, floats); break;
        case B::Vec4: ctx->Uniform4fv(loc, floats); break;
        case B::IVec2: ctx->Uniform2iv(loc, ints); break;
        case B::IVec3: ctx->Uniform3iv(loc, ints); break;
        case B::IVec4: ctx->Uniform4iv(loc, ints); break;
        case B::Mat2: ctx->UniformMatrix2fv(loc, floats); break;
        case B::Mat3: ctx->UniformMatrix3fv(loc, floats); break;
        case B::Mat4: ctx->UniformMatrix4fv(loc, floats); break;
        default: hw::panicf("opengl: unexpected type: %s", typ.String());
    }
    return true;
}

hw::Result<void> Shader::compile() {
    auto& c = graphics->ctxw;
    CacheKey key = ir->SourceHash.Bytes;
    if (auto entry = graphics->cache.GetCachedBinary(key)) {
        std::uint32_t prog = c.ctx->CreateProgram();
        // A driver may refuse a binary it made earlier, for instance after an update, so both the
        // call and the link status must succeed. A binary carries its attribute locations, so none
        // are bound here. On refusal the source path runs, and its store overwrites the entry
        // under the same key.
        if (c.ctx->ProgramBinary(prog, entry->BinaryFormat, entry->Binary) &&
            c.ctx->GetProgrami(prog, GL_LINK_STATUS) != 0) {
            p = prog;
            return hw::Ok();
        }
        c.ctx->DeleteProgram(prog);
    }
    auto texts = shaderir::glsl::Compile(
        *ir, c.ctx->IsES() ? shaderir::glsl::GLSLVersion::ES300 : shaderir::glsl::GLSLVersion::Default);
    auto vs = c.newShader(GL_VERTEX_SHADER, texts.Vertex);
    if (!vs) return hw::Fail(vs.error());
    auto fs = c.newShader(GL_FRAGMENT_SHADER, texts.Fragment);
    if (!fs) {
        c.ctx->DeleteShader(*vs);
        return hw::Fail(fs.error());
    }
    // Once a program is linked it no longer needs its shaders; GL keeps attached ones until the
    // program goes. In the failing case this must wait until the info logs have been read.
    auto cleanup = [&] {
        c.ctx->DeleteShader(*fs);
        c.ctx->DeleteShader(*vs);
    };
    const std::uint32_t both[] = {*vs, *fs};
    auto prog = c.newProgram(both, arrayBufferLayoutNames());
    if (!prog) {
        cleanup();
        return hw::Fail(prog.error());
    }
    // With the extension, completion can be polled while yielding the thread. Without it, the link
    // status query below does the waiting itself.
    if (c.hasParallelShaderCompile()) {
        while (c.ctx->GetShaderi(*vs, GL_COMPLETION_STATUS_KHR) != 1 ||
               c.ctx->GetShaderi(*fs, GL_COMPLETION_STATUS_KHR) != 1) {
            std::this_thread::yield();
        }
    }
    if (c.ctx->GetProgrami(*prog, GL_LINK_STATUS) != 0) {
        p = *prog;
        graphics->cache.StoreProgramBinary(*c.ctx, p, key);
        cleanup();
        return hw::Ok();
    }
    auto err = hw::Errorf(
        "opengl: program error: %s\nvertex shader error: %s\nvertex shader source: %s\nfragment shader error: "
        "%s\nfragment shader source: %s",
        c.ctx->GetProgramInfoLog(*prog), c.ctx->GetShaderInfoLog(*vs), texts.Vertex, c.ctx->GetShaderInfoLog(*fs),
        texts.Fragment);
    cleanup();
    return hw::Fail(err);
}

void Shader::Dispose() {
    // The program goes first because p and id live in this object, and nothing of it may be
    // touched after the removal.
    graphics->ctxw.deleteProgram(p);
    graphics->removeShader(id);  // destroys this object
}

hw::Result<void> Graphics::useProgram(std::uint32_t program, std::span<const uniformVariable> vars,
                                      const std::array<textureEntry, 4>& textures) {
    auto& gl = *ctxw.ctx;
    if (program != lastProgram) {
        gl.UseProgram(program);
        lastProgram = program;
        // Uniform values belong to a program, so what was remembered for the previous one says
        // nothing about this one. Index -1 matches no unit and texture 0 no valid texture, which
        // forces both to be set again.
        forgetUniforms();
        lastSamplerIndices = {-1, -1, -1, -1};
        lastActiveTexture = 0;
        gl.ActiveTexture(GL_TEXTURE0);
        ctxw.lastTexture = 0;
    }
    if (lastUniforms.size() < vars.size()) lastUniforms.resize(vars.size());
    for (size_t i = 0; i < vars.size(); ++i) {
        const auto& v = vars[i];
        // An empty value leaves whatever the program already holds.
        if (v.value.empty()) continue;
        int want = v.typ->DwordCount();
        if (static_cast<int>(v.value.size()) != want) {
            return hw::Fail(hw::Errorf("opengl: length of a uniform variables %s (%s) doesn't match: expected %d but %d",
                                       *v.name, v.typ->String(), want, v.value.size()));
        }
        // Values are remembered by position, so a program's variables must come in the same order
        // on each call. Words are compared, not floats: 0.0 and -0.0 count as different, and an
        // unchanged NaN as equal.
        auto& last = lastUniforms[i];
        if (last.size() == v.value.size() && std::equal(v.value.begin(), v.value.end(), last.begin())) continue;
        ctxw.uniforms(program, *v.name, v.value, *v.typ);
        last.assign(v.value.begin(), v.value.end());
    }
    int j = 0;
    for (int k = 0; k < 4; ++k) {
        if (!textures[k].valid) continue;
        std::uint32_t t = textures[k].native;
        const activatedTexture* found = nullptr;
        // A texture used in several slots shares one unit. With natives 7, 7 and 9, slots 0 and 1
        // both sample unit 0 and slot 2 samples unit 1.
        for (const auto& a : activatedTextures) {
            if (a.textureNative == t) found = &a;
        }
        if (found != nullptr) {
            if (lastSamplerIndices[k] != found->index) {
                ctxw.uniformInt(program, textureVariableName(k), found->index);
                lastSamplerIndices[k] = found->index;
            }
            continue;
        }
        activatedTextures.push_back({t, j});
        if (lastSamplerIndices[k] != j) {
            ctxw.uniformInt(program, textureVariableName(k), j);
            lastSamplerIndices[k] = j;
        }
        if (lastActiveTexture != j) {
            gl.ActiveTexture(GL_TEXTURE0 + static_cast<std::uint32_t>(j));
            lastActiveTexture = j;
            // lastTexture describes the active unit only, so after a switch it is reset to make
            // the bind below happen.
            ctxw.lastTexture = 0;
        }
        if (t != ctxw.lastTexture) {
            gl.BindTexture(GL_TEXTURE_2D, t);
            ctxw.lastTexture = t;
        }
        ++j;
    }
    // Units are handed out from 0 again on each call, so no assignment may carry over.
    activatedTextures.clear();
    return hw::Ok();
}

}  // namespace drovik::opengl
