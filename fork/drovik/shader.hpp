#pragma once

// The game's shader objects, compiled from Zemt source, and the cache of
// built-in image shaders chosen by filter, address mode and colour matrix.

#include <functional>
#include <memory>
#include <string_view>

#include "fork/drovik/graphics.hpp"
#include "fork/drovik/internal/uiimage/uiimage.hpp"

namespace drovik {

class Shader {
public:
    Shader(std::unique_ptr<ui::InternalShader> s, shaderir::Unit unit);
    Shader(ui::InternalShader* shared, shaderir::Unit unit);  // a shared built-in
    std::pair<bool, hw::Result<void>> Precompile();
    void Dispose();
    void Deallocate();
    std::int64_t UniformDwordCount();
    bool IsDisposed() const { return shader == nullptr; }
    shaderir::Unit Unit() const { return unit; }

    void appendUniforms(std::vector<std::uint32_t>& dst, const ui::UniformMap& values);
    void appendUniformsRaw(std::vector<std::uint32_t>& dst, const std::uint32_t* p, std::int64_t n);
    ui::InternalShader* Internal() const { return shader; }

private:
    std::unique_ptr<ui::InternalShader> owned;
    ui::InternalShader* shader;
    shaderir::Unit unit;
};

hw::Result<std::unique_ptr<Shader>> NewShader(std::string_view source);
hw::Result<std::unique_ptr<Shader>> newShader(std::string_view source, std::string name);
Shader* builtinShader(Filter filter, Address address, bool colorM);

// The compiler behind NewShader (the engine's, unless a test installs another).
using ShaderCompiler = std::function<hw::Result<std::shared_ptr<shaderir::Program>>(std::string_view)>;
void SetShaderCompiler(ShaderCompiler c);
// The built-in image shader source for (filter, address, colour matrix).
using BuiltinSource = std::function<std::string_view(int filter, int address, bool colorM)>;
void SetBuiltinShaderSource(BuiltinSource s);

}  // namespace drovik
