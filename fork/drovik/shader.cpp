/*
 * Wraps compiled shader programs for the game and builds the built-in image shaders on first
 * request. NewShader and the built-ins that have no ready ui counterpart go through newShader,
 * which calls the replaceable compiler and checks the program before wrapping it. builtinShader
 * keeps its results in a process-wide table that is read without a lock. A newly installed
 * compiler or source affects only later builds, as shaders already in the table stay there.
 */
#include "fork/drovik/shader.hpp"

#include <array>
#include <atomic>
#include <mutex>

#include "fork/drovik/internal/builtinshader/builtinshader.hpp"
#include "fork/drovik/internal/graphics/shader.hpp"
#include "internal/core/panic.hpp"

namespace drovik {

namespace {

// A function-local static, so the default compiler exists on first use, even from another file's
// static initialiser.
ShaderCompiler& compiler() {
    static ShaderCompiler c = [](std::string_view src) { return graphics::CompileShader(src); };
    return c;
}

BuiltinSource& builtinSource() {
    static BuiltinSource s = [](int f, int a, bool c) {
        return builtinshader::ShaderSource(static_cast<builtinshader::Filter>(f),
                                           static_cast<builtinshader::Address>(a), c);
    };
    return s;
}

using cacheArray = std::array<Shader*, 18>;
// Points to an immutable snapshot of the table; null until the first built-in is made.
std::atomic<const cacheArray*> builtinCache{nullptr};
// Serialises builders only; a hit never takes it.
std::mutex builtinCacheM;

}  // namespace

void SetShaderCompiler(ShaderCompiler c) { compiler() = std::move(c); }
void SetBuiltinShaderSource(BuiltinSource s) { builtinSource() = std::move(s); }

// owned is declared before shader, so it is already filled when shader takes its pointer.
Shader::Shader(std::unique_ptr<ui::InternalShader> s, shaderir::Unit u) : owned(std::move(s)), shader(owned.get()), unit(u) {}
Shader::Shader(ui::InternalShader* shared, shaderir::Unit u) : shader(shared), unit(u) {}

std::pair<bool, hw::Result<void>> Shader::Precompile() {
    if (!shader) return {false, hw::Fail(hw::Error("drovik: shader is disposed"))};
    return shader->Precompile();
}

// A second call does nothing, because the pointer is cleared. An owned internal shader object
// stays in memory until this Shader is destroyed.
void Shader::Dispose() {
    if (!shader) return;
    shader->Deallocate();
    shader = nullptr;
}

// Unlike Dispose, keeps the pointer, so IsDisposed stays false.
void Shader::Deallocate() {
    if (shader) shader->Deallocate();
}

std::int64_t Shader::UniformDwordCount() {
    if (!shader) hw::panicf("drovik: shader is disposed");
    return shader->UniformDwordCount();
}

void Shader::appendUniforms(std::vector<std::uint32_t>& dst, const ui::UniformMap& values) {
    shader->AppendUniforms(dst, values);
}

void Shader::appendUniformsRaw(std::vector<std::uint32_t>& dst, const std::uint32_t* p, std::int64_t n) {
    shader->AppendUniformsRaw(dst, p, n);
}

// A compile error goes back to the caller, but a program with fewer than 7 uniforms panics. The
// unit is read from the program before wrapping it.
hw::Result<std::unique_ptr<Shader>> newShader(std::string_view source, std::string name) {
    auto p = compiler()(source);
    if (!p) return hw::Fail(p.error());
    auto unit = (*p)->Unit;
    if ((*p)->Uniforms.size() < 7) hw::panicf("drovik: the shader program lacks the reserved uniforms");
    return std::make_unique<Shader>(std::make_unique<ui::InternalShader>(*p, std::move(name)), unit);
}

hw::Result<std::unique_ptr<Shader>> NewShader(std::string_view source) { return newShader(source, {}); }

Shader* builtinShader(Filter f, Address a, bool c) {
    if (f < 0 || f > 2 || a < 0 || a > 2) hw::panicf("drovik: invalid filter or address: %d, %d", f, a);
    // Three filters, three addresses and two colour choices fill slots 0 to 17: filter 1, address
    // 2 with the matrix gives 6 + 4 + 1 = 11.
    int idx = f * 6 + a * 2 + (c ? 1 : 0);
    if (const auto* arr = builtinCache.load(std::memory_order_acquire); arr && (*arr)[idx]) return (*arr)[idx];
    std::lock_guard lock(builtinCacheM);
    // Looks again under the lock, since another thread may have built this shader while this one
    // waited.
    const auto* arr = builtinCache.load();
    if (arr && (*arr)[idx]) return (*arr)[idx];
    Shader* s;
    if ((f == FilterNearest || f == FilterLinear) && a == AddressUnsafe && !c) {
        auto* shared = f == FilterNearest ? ui::NearestShader() : ui::LinearShader();
        s = new Shader(shared, shaderir::UnitPixels);
    } else {
        static const char* const filters[] = {"nearest", "linear", "pixelated"};
        std::string name = filters[f];
        if (a == AddressClampToZero) name += "-clamptozero";
        if (a == AddressRepeat) name += "-repeat";
        if (c) name += "-colorm";
        auto r = newShader(builtinSource()(f, a, c), name);
        if (!r) hw::panicf("drovik: NewShader for a built-in shader failed: %v", r.error());
        s = r->release();
    }
    // Published arrays are never changed in place; old ones stay readable.
    auto* next = new cacheArray(arr ? *arr : cacheArray{});
    (*next)[idx] = s;
    // The release store pairs with the acquire load above, so a reader that sees the new array
    // also sees the finished shader in it.
    builtinCache.store(next, std::memory_order_release);
    return s;
}

}  // namespace drovik
