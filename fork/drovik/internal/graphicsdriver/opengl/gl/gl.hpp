/*
 * Puts the driver's GL operations behind virtual methods, so the drawing code works on a Context
 * and need not know where the addresses come from. NewDefaultContext builds a table around a
 * ProcResolver, LoadFunctions asks that resolver for the names, and only after it succeeds may the
 * GL methods be called. The program binary pair may be absent from a loaded table, and
 * SupportsProgramBinary tells whether it can be used.
 */
#pragma once

// The OpenGL entry points of the driver, resolved by name at run time and
// called through the native-call shim, so nothing links an OpenGL library.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/core/error.hpp"

namespace drovik::gl {

// Shader or program query whose answer counts the terminating NUL, so a one-character log reports
// 2 and an empty one 0.
inline constexpr std::uint32_t INFO_LOG_LENGTH = 0x8B84;
inline constexpr std::uint32_t PROGRAM_BINARY_LENGTH = 0x8741;
// Integer query; a driver may answer 0 even where both binary functions resolve, and then it has
// no format to save programs in.
inline constexpr std::uint32_t NUM_PROGRAM_BINARY_FORMATS = 0x87FE;

struct ProgramBinaryData {
    std::vector<std::uint8_t> Bytes;
    // Driver-chosen token that has to travel with Bytes: ProgramBinary needs the same pair to
    // accept the program.
    std::uint32_t Format = 0;
    // Stays false when the binary functions can't be used, so test it before using the other two
    // fields.
    bool Ok = false;
};

// The GL operations the driver calls.
class Context {
public:
    virtual ~Context() = default;

    // Needs a current GL context on Windows, where wglGetProcAddress answers for the current one.
    // A required name that can't be resolved makes it fail with an error such as "gl: glViewport
    // is missing"; a missing glProgramBinary doesn't.
    virtual hw::Result<void> LoadFunctions() = 0;
    virtual bool IsES() const = 0;
    // False when glProgramBinary did not resolve, even if its counterpart did; GetProgramBinary
    // then yields Ok false and ProgramBinary returns false.
    virtual bool SupportsProgramBinary() const = 0;
    virtual void GetExtension(std::string_view name) = 0;
    virtual ProgramBinaryData GetProgramBinary(std::uint32_t program) = 0;
    virtual bool ProgramBinary(std::uint32_t program, std::uint32_t format, std::span<const std::uint8_t> bytes) = 0;

    virtual void ActiveTexture(std::uint32_t unit) = 0;
    virtual void AttachShader(std::uint32_t program, std::uint32_t shader) = 0;
    // Takes effect at the next LinkProgram; a program already linked keeps its locations.
    virtual void BindAttribLocation(std::uint32_t program, std::uint32_t index, std::string_view name) = 0;
    virtual void BindBuffer(std::uint32_t target, std::uint32_t buffer) = 0;
    virtual void BindFramebuffer(std::uint32_t target, std::uint32_t framebuffer) = 0;
    virtual void BindRenderbuffer(std::uint32_t target, std::uint32_t renderbuffer) = 0;
    virtual void BindTexture(std::uint32_t target, std::uint32_t texture) = 0;
    // The bound array records the attribute pointers and the element buffer, but not the
    // GL_ARRAY_BUFFER binding.
    virtual void BindVertexArray(std::uint32_t array) = 0;
    virtual void BlendEquationSeparate(std::uint32_t rgb, std::uint32_t alpha) = 0;
    virtual void BlendFuncSeparate(std::uint32_t srcRGB, std::uint32_t dstRGB, std::uint32_t srcAlpha,
                                   std::uint32_t dstAlpha) = 0;
    virtual void BufferInit(std::uint32_t target, std::intptr_t size, std::uint32_t usage) = 0;
    // The offset counts bytes, and offset plus span must fit in the storage BufferInit made, or GL
    // raises an error and writes nothing.
    virtual void BufferSubData(std::uint32_t target, std::intptr_t offset, std::span<const std::uint8_t> bytes) = 0;
    virtual std::uint32_t CheckFramebufferStatus(std::uint32_t target) = 0;
    virtual void Clear(std::uint32_t mask) = 0;
    virtual void ColorMask(bool r, bool g, bool b, bool a) = 0;
    virtual void CompileShader(std::uint32_t shader) = 0;
    virtual std::uint32_t CreateBuffer() = 0;
    virtual std::uint32_t CreateFramebuffer() = 0;
    virtual std::uint32_t CreateProgram() = 0;
    virtual std::uint32_t CreateRenderbuffer() = 0;
    virtual std::uint32_t CreateShader(std::uint32_t type) = 0;
    virtual std::uint32_t CreateTexture() = 0;
    virtual std::uint32_t CreateVertexArray() = 0;
    virtual void DeleteBuffer(std::uint32_t name) = 0;
    virtual void DeleteFramebuffer(std::uint32_t name) = 0;
    virtual void DeleteProgram(std::uint32_t name) = 0;
    virtual void DeleteRenderbuffer(std::uint32_t name) = 0;
    virtual void DeleteShader(std::uint32_t name) = 0;
    virtual void DeleteTexture(std::uint32_t name) = 0;
    virtual void DeleteVertexArray(std::uint32_t name) = 0;
    virtual void Disable(std::uint32_t capability) = 0;
    virtual void DisableVertexAttribArray(std::uint32_t index) = 0;
    // Here offset is a byte position in the bound element buffer, not a pointer: with 32-bit
    // indices, index 6 is offset 24.
    virtual void DrawElements(std::uint32_t mode, std::int32_t count, std::uint32_t type, std::intptr_t offset) = 0;
    virtual void Enable(std::uint32_t capability) = 0;
    virtual void EnableVertexAttribArray(std::uint32_t index) = 0;
    virtual void Flush() = 0;
    virtual void FramebufferRenderbuffer(std::uint32_t target, std::uint32_t attachment, std::uint32_t rbTarget,
                                         std::uint32_t renderbuffer) = 0;
    virtual void FramebufferTexture2D(std::uint32_t target, std::uint32_t attachment, std::uint32_t texTarget,
                                      std::uint32_t texture, std::int32_t level) = 0;
    virtual std::uint32_t GetError() = 0;
    virtual std::int32_t GetInteger(std::uint32_t pname) = 0;
    virtual std::string GetProgramInfoLog(std::uint32_t program) = 0;
    virtual std::int32_t GetProgrami(std::uint32_t program, std::uint32_t pname) = 0;
    // Asks for the length first and skips the second call when it is 0. A non-empty log keeps its
    // trailing NUL, so size() is one more than the text.
    virtual std::string GetShaderInfoLog(std::uint32_t shader) = 0;
    virtual std::int32_t GetShaderi(std::uint32_t shader, std::uint32_t pname) = 0;
    // Gives -1 for a name the linked program doesn't use; GL silently ignores uniform calls on
    // that location.
    virtual std::int32_t GetUniformLocation(std::uint32_t program, std::string_view name) = 0;
    virtual bool IsProgram(std::uint32_t name) = 0;
    virtual void LinkProgram(std::uint32_t program) = 0;
    virtual void PixelStorei(std::uint32_t pname, std::int32_t value) = 0;
    virtual void ReadPixels(std::span<std::uint8_t> bytes, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height, std::uint32_t format, std::uint32_t type) = 0;
    virtual void RenderbufferStorage(std::uint32_t target, std::uint32_t format, std::int32_t width,
                                     std::int32_t height) = 0;
    virtual void Scissor(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;
    virtual void ShaderSource(std::uint32_t shader, std::string_view text) = 0;
    virtual void StencilFunc(std::uint32_t func, std::int32_t ref, std::uint32_t mask) = 0;
    virtual void StencilOpSeparate(std::uint32_t face, std::uint32_t sfail, std::uint32_t dpfail,
                                   std::uint32_t dppass) = 0;
    virtual void TexImage2D(std::uint32_t target, std::int32_t level, std::int32_t internalFormat, std::int32_t width,
                            std::int32_t height, std::uint32_t format, std::uint32_t type,
                            std::span<const std::uint8_t> bytes) = 0;
    virtual void TexParameteri(std::uint32_t target, std::uint32_t pname, std::int32_t value) = 0;
    virtual void TexSubImage2D(std::uint32_t target, std::int32_t level, std::int32_t x, std::int32_t y,
                               std::int32_t width, std::int32_t height, std::uint32_t format, std::uint32_t type,
                               std::span<const std::uint8_t> bytes) = 0;
    // The vector forms take the element count from the span: 9 floats given to Uniform3fv are 3
    // vectors, so a span must hold whole elements.
    virtual void Uniform1fv(std::int32_t location, std::span<const float> v) = 0;
    virtual void Uniform1i(std::int32_t location, std::int32_t v) = 0;
    virtual void Uniform1iv(std::int32_t location, std::span<const std::int32_t> v) = 0;
    virtual void Uniform2fv(std::int32_t location, std::span<const float> v) = 0;
    virtual void Uniform2iv(std::int32_t location, std::span<const std::int32_t> v) = 0;
    virtual void Uniform3fv(std::int32_t location, std::span<const float> v) = 0;
    virtual void Uniform3iv(std::int32_t location, std::span<const std::int32_t> v) = 0;
    virtual void Uniform4fv(std::int32_t location, std::span<const float> v) = 0;
    virtual void Uniform4iv(std::int32_t location, std::span<const std::int32_t> v) = 0;
    virtual void UniformMatrix2fv(std::int32_t location, std::span<const float> v) = 0;
    virtual void UniformMatrix3fv(std::int32_t location, std::span<const float> v) = 0;
    // Passed untransposed, so column-major, 16 floats to a matrix: a span of 32 sets 2.
    virtual void UniformMatrix4fv(std::int32_t location, std::span<const float> v) = 0;
    virtual void UseProgram(std::uint32_t program) = 0;
    // Captures the buffer bound to GL_ARRAY_BUFFER at the time of the call; stride and offset are
    // in bytes.
    virtual void VertexAttribPointer(std::uint32_t index, std::int32_t size, std::uint32_t type, bool normalized,
                                     std::int32_t stride, std::intptr_t offset) = 0;
    virtual void Viewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;
};

// Resolves one GL name to an address; 0 without error means "not there".
using ProcResolver = std::function<hw::Result<std::uintptr_t>(std::string_view name)>;

// The platform's resolver: wglGetProcAddress with the opengl32 exports as
// fallback on Windows, the window layer's GL loader on Linux.
hw::Result<std::uintptr_t> getProcAddress(std::string_view name);

// A function table with nothing resolved; resolver defaults to the platform's.
std::unique_ptr<Context> NewDefaultContext(ProcResolver resolver = {});

}  // namespace drovik::gl
