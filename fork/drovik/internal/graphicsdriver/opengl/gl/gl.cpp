/*
 * Turns the methods of Context into calls through raw OpenGL function addresses. One macro list
 * yields both an enum of slots and a table of names; LoadFunctions resolves the names into the
 * address array gp, and the methods then pick an address by slot and pass their arguments as
 * machine words. LoadFunctions must succeed before the GL methods are used, and, as OpenGL
 * requires, the context has to be current on the calling thread. On the way, strings get a closing
 * zero and float values travel only by pointer.
 */
#include "fork/drovik/internal/graphicsdriver/opengl/gl/gl.hpp"

#include <optional>

#include "fork/qorvid/qorvid.hpp"
#include "internal/core/format.hpp"

namespace drovik::gl {
namespace {

using W = std::uintptr_t;

// This enum and slotNames expand the same list, so slot i and name i belong together and slotCount
// equals the number of entries. An entry added to the list extends both.
enum Slot : int {
#define GL_FUNC(op, name) slot##op,
#include "fork/drovik/internal/graphicsdriver/opengl/gl/functions.inc"
#undef GL_FUNC
    slotCount
};

constexpr const char* slotNames[] = {
#define GL_FUNC(op, name) #name,
#include "fork/drovik/internal/graphicsdriver/opengl/gl/functions.inc"
#undef GL_FUNC
};

W boolToInt(bool b) { return b ? 1 : 0; }
W addr(const void* p) { return reinterpret_cast<W>(p); }
// Sign extends, so a negative int keeps its value for a callee that reads the low 32 bits: -1
// becomes all ones. The explicit cast is also needed because a signed variable in a braced list of
// W would be a narrowing error.
W word(std::int64_t v) { return static_cast<W>(v); }

// A zero-terminated copy that lives until the GL call has returned.
std::string cStr(std::string_view s) {
    std::string out(s);
    // Text that already ends in a zero gets no second one: "tex" with or without its zero yields
    // four bytes.
    if (out.empty() || out.back() != '\0') out.push_back('\0');
    return out;
}

// Records lookup failures instead of stopping at the first, so LoadFunctions can run its loop
// through and ask once at the end. It holds only a reference to the resolver, which must outlive
// it.
class procAddressGetter {
public:
    explicit procAddressGetter(const ProcResolver& r) : resolve(r) {}

    W get(const char* name) {
        auto a = resolve(name);
        // A lookup fails either with an error or with a zero address. Both return 0 and set err,
        // and a later failure replaces an earlier one, so the message names the last missing
        // function.
        if (!a) {
            err = hw::Errorf("gl: %s is missing: %w", name, a.error());
            return 0;
        }
        if (*a == 0) {
            err = hw::Errorf("gl: %s is missing", name);
            return 0;
        }
        return *a;
    }
    const std::optional<hw::Error>& error() const { return err; }

private:
    const ProcResolver& resolve;
    std::optional<hw::Error> err;
};

class defaultContext final : public Context {
public:
    explicit defaultContext(ProcResolver r) : resolver(r ? std::move(r) : ProcResolver(&getProcAddress)) {}

    hw::Result<void> LoadFunctions() override {
        procAddressGetter g(resolver);
        for (int i = 0; i < slotCount; ++i) gp[i] = g.get(slotNames[i]);
        // These two are looked up outside g, so a driver that lacks them still loads and merely
        // reports no program binary support. Both must resolve, since saving a binary is useless
        // without the means to restore it.
        auto get = resolver("glGetProgramBinary");
        auto put = resolver("glProgramBinary");
        if (get && put && *get != 0 && *put != 0) {
            gpGetProgramBinary = *get;
            gpProgramBinary = *put;
            hasProgramBinary = true;
        }
        // One missing required name fails the whole load, even though the addresses that were
        // found are already in gp.
        if (g.error()) return hw::Fail(*g.error());
        return hw::Ok();
    }

    bool IsES() const override { return isES; }
    bool SupportsProgramBinary() const override { return hasProgramBinary; }
    void GetExtension(std::string_view) override {}

    ProgramBinaryData GetProgramBinary(std::uint32_t program) override {
        ProgramBinaryData out;
        if (!hasProgramBinary) return out;
        // The announced length sizes the buffer, and the count actually written trims it: with
        // 4096 announced and 4000 written, 4000 bytes are returned. A zero at either step returns
        // out as it was constructed, without setting Ok.
        std::int32_t length = GetProgrami(program, PROGRAM_BINARY_LENGTH);
        if (length == 0) return out;
        std::vector<std::uint8_t> buf(static_cast<size_t>(length));
        std::int32_t written = 0;
        std::uint32_t format = 0;
        qorvid::SyscallN(gpGetProgramBinary, {program, word(length), addr(&written), addr(&format), addr(buf.data())});
        if (written == 0) return out;
        buf.resize(static_cast<size_t>(written));
        out.Bytes = std::move(buf);
        // The format has to be stored along with the bytes, because ProgramBinary needs the same
        // pair to restore the program.
        out.Format = format;
        out.Ok = true;
        return out;
    }

    bool ProgramBinary(std::uint32_t program, std::uint32_t format, std::span<const std::uint8_t> bytes) override {
        if (!hasProgramBinary || bytes.empty()) return false;
        qorvid::SyscallN(gpProgramBinary, {program, format, addr(bytes.data()), word(static_cast<std::int64_t>(bytes.size()))});
        // True says that the call was made; whether the driver accepted the binary shows in the
        // program's link status.
        return true;
    }

    void ActiveTexture(std::uint32_t unit) override { call(slotActiveTexture, {unit}); }
    void AttachShader(std::uint32_t program, std::uint32_t shader) override { call(slotAttachShader, {program, shader}); }
    void BindAttribLocation(std::uint32_t program, std::uint32_t index, std::string_view name) override {
        std::string c = cStr(name);
        call(slotBindAttribLocation, {program, index, addr(c.data())});
    }
    void BindBuffer(std::uint32_t target, std::uint32_t buffer) override { call(slotBindBuffer, {target, buffer}); }
    void BindFramebuffer(std::uint32_t target, std::uint32_t fb) override { call(slotBindFramebuffer, {target, fb}); }
    void BindRenderbuffer(std::uint32_t target, std::uint32_t rb) override { call(slotBindRenderbuffer, {target, rb}); }
    void BindTexture(std::uint32_t target, std::uint32_t texture) override { call(slotBindTexture, {target, texture}); }
    void BindVertexArray(std::uint32_t array) override { call(slotBindVertexArray, {array}); }
    void BlendEquationSeparate(std::uint32_t rgb, std::uint32_t alpha) override {
        call(slotBlendEquationSeparate, {rgb, alpha});
    }
    void BlendFuncSeparate(std::uint32_t sr, std::uint32_t dr, std::uint32_t sa, std::uint32_t da) override {
        call(slotBlendFuncSeparate, {sr, dr, sa, da});
    }
    void BufferInit(std::uint32_t target, std::intptr_t size, std::uint32_t usage) override {
        // The null data pointer reserves size bytes without filling them; BufferSubData supplies
        // the contents.
        call(slotBufferData, {target, word(size), 0, usage});
    }
    void BufferSubData(std::uint32_t target, std::intptr_t offset, std::span<const std::uint8_t> bytes) override {
        call(slotBufferSubData, {target, word(offset), word(static_cast<std::int64_t>(bytes.size())), addr(bytes.data())});
    }
    std::uint32_t CheckFramebufferStatus(std::uint32_t target) override {
        return static_cast<std::uint32_t>(call(slotCheckFramebufferStatus, {target}));
    }
    void Clear(std::uint32_t mask) override { call(slotClear, {mask}); }
    void ColorMask(bool r, bool g, bool b, bool a) override {
        call(slotColorMask, {boolToInt(r), boolToInt(g), boolToInt(b), boolToInt(a)});
    }
    void CompileShader(std::uint32_t shader) override { call(slotCompileShader, {shader}); }
    std::uint32_t CreateBuffer() override { return genOne(slotGenBuffers); }
    std::uint32_t CreateFramebuffer() override { return genOne(slotGenFramebuffers); }
    std::uint32_t CreateProgram() override { return static_cast<std::uint32_t>(call(slotCreateProgram, {})); }
    std::uint32_t CreateRenderbuffer() override { return genOne(slotGenRenderbuffers); }
    std::uint32_t CreateShader(std::uint32_t type) override {
        return static_cast<std::uint32_t>(call(slotCreateShader, {type}));
    }
    std::uint32_t CreateTexture() override { return genOne(slotGenTextures); }
    std::uint32_t CreateVertexArray() override { return genOne(slotGenVertexArrays); }
    void DeleteBuffer(std::uint32_t name) override { deleteOne(slotDeleteBuffers, name); }
    void DeleteFramebuffer(std::uint32_t name) override { deleteOne(slotDeleteFramebuffers, name); }
    void DeleteProgram(std::uint32_t name) override { call(slotDeleteProgram, {name}); }
    void DeleteRenderbuffer(std::uint32_t name) override { deleteOne(slotDeleteRenderbuffers, name); }
    void DeleteShader(std::uint32_t name) override { call(slotDeleteShader, {name}); }
    void DeleteTexture(std::uint32_t name) override { deleteOne(slotDeleteTextures, name); }
    void DeleteVertexArray(std::uint32_t name) override { deleteOne(slotDeleteVertexArrays, name); }
    void Disable(std::uint32_t capability) override { call(slotDisable, {capability}); }
    void DisableVertexAttribArray(std::uint32_t index) override { call(slotDisableVertexAttribArray, {index}); }
    void DrawElements(std::uint32_t mode, std::int32_t count, std::uint32_t type, std::intptr_t offset) override {
        // With an element array buffer bound, GL reads the last argument as a byte offset into it,
        // not as an address: for 16-bit indices, offset 12 starts at index 6.
        call(slotDrawElements, {mode, word(count), type, word(offset)});
    }
    void Enable(std::uint32_t capability) override { call(slotEnable, {capability}); }
    void EnableVertexAttribArray(std::uint32_t index) override { call(slotEnableVertexAttribArray, {index}); }
    void Flush() override { call(slotFlush, {}); }
    void FramebufferRenderbuffer(std::uint32_t target, std::uint32_t attachment, std::uint32_t rbTarget,
                                 std::uint32_t rb) override {
        call(slotFramebufferRenderbuffer, {target, attachment, rbTarget, rb});
    }
    void FramebufferTexture2D(std::uint32_t target, std::uint32_t attachment, std::uint32_t texTarget,
                              std::uint32_t texture, std::int32_t level) override {
        call(slotFramebufferTexture2D, {target, attachment, texTarget, texture, word(level)});
    }
    std::uint32_t GetError() override { return static_cast<std::uint32_t>(call(slotGetError, {})); }
    std::int32_t GetInteger(std::uint32_t pname) override {
        // Starts at 0 so that a query GL rejects yields 0. pname must name a state with a single
        // value, because GL writes through the address of one int.
        std::int32_t v = 0;
        call(slotGetIntegerv, {pname, addr(&v)});
        return v;
    }
    std::string GetProgramInfoLog(std::uint32_t program) override {
        return infoLog(slotGetProgramiv, slotGetProgramInfoLog, program);
    }
    std::int32_t GetProgrami(std::uint32_t program, std::uint32_t pname) override {
        std::int32_t v = 0;
        call(slotGetProgramiv, {program, pname, addr(&v)});
        return v;
    }
    std::string GetShaderInfoLog(std::uint32_t shader) override {
        return infoLog(slotGetShaderiv, slotGetShaderInfoLog, shader);
    }
    std::int32_t GetShaderi(std::uint32_t shader, std::uint32_t pname) override {
        std::int32_t v = 0;
        call(slotGetShaderiv, {shader, pname, addr(&v)});
        return v;
    }
    std::int32_t GetUniformLocation(std::uint32_t program, std::string_view name) override {
        std::string c = cStr(name);
        // GL returns -1 for a name that is not an active uniform; the cast keeps the low 32 bits,
        // so the -1 survives the word-sized result.
        return static_cast<std::int32_t>(call(slotGetUniformLocation, {program, addr(c.data())}));
    }
    // A GLboolean is one byte and the rest of the returned word is not meaningful, so it is masked
    // off: 0x1200 counts as false, 0x1201 as true.
    bool IsProgram(std::uint32_t name) override { return (call(slotIsProgram, {name}) & 0xFF) != 0; }
    void LinkProgram(std::uint32_t program) override { call(slotLinkProgram, {program}); }
    void PixelStorei(std::uint32_t pname, std::int32_t value) override { call(slotPixelStorei, {pname, word(value)}); }
    void ReadPixels(std::span<std::uint8_t> bytes, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                    std::uint32_t format, std::uint32_t type) override {
        // GL is given no length, so bytes must hold the whole area: 16 by 16 pixels of RGBA bytes
        // take 1024.
        call(slotReadPixels, {word(x), word(y), word(w), word(h), format, type, addr(bytes.data())});
    }
    void RenderbufferStorage(std::uint32_t target, std::uint32_t format, std::int32_t w, std::int32_t h) override {
        call(slotRenderbufferStorage, {target, format, word(w), word(h)});
    }
    void Scissor(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override {
        call(slotScissor, {word(x), word(y), word(w), word(h)});
    }
    void ShaderSource(std::uint32_t shader, std::string_view text) override {
        std::string c = cStr(text);
        const char* ptr = c.data();
        // Passes one string as the address of a pointer. The null length array makes GL read up to
        // the closing zero, which cStr guarantees; GL copies the text, so c may be destroyed
        // afterwards.
        call(slotShaderSource, {shader, 1, addr(&ptr), 0});
    }
    void StencilFunc(std::uint32_t func, std::int32_t ref, std::uint32_t mask) override {
        call(slotStencilFunc, {func, word(ref), mask});
    }
    void StencilOpSeparate(std::uint32_t face, std::uint32_t sfail, std::uint32_t dpfail, std::uint32_t dppass) override {
        call(slotStencilOpSeparate, {face, sfail, dpfail, dppass});
    }
    void TexImage2D(std::uint32_t target, std::int32_t level, std::int32_t internalFormat, std::int32_t w,
                    std::int32_t h, std::uint32_t format, std::uint32_t type,
                    std::span<const std::uint8_t> bytes) override {
        // An empty span becomes a null pointer, which allocates the texture level without
        // uploading pixels. The 0 before format is the border, which GL requires to be 0.
        call(slotTexImage2D, {target, word(level), word(internalFormat), word(w), word(h), 0, format, type,
                              bytes.empty() ? 0 : addr(bytes.data())});
    }
    void TexParameteri(std::uint32_t target, std::uint32_t pname, std::int32_t value) override {
        call(slotTexParameteri, {target, pname, word(value)});
    }
    void TexSubImage2D(std::uint32_t target, std::int32_t level, std::int32_t x, std::int32_t y, std::int32_t w,
                       std::int32_t h, std::uint32_t format, std::uint32_t type,
                       std::span<const std::uint8_t> bytes) override {
        // Overwrites part of a level whose storage must already exist, for example from
        // TexImage2D.
        call(slotTexSubImage2D, {target, word(level), word(x), word(y), word(w), word(h), format, type, addr(bytes.data())});
    }
    void Uniform1fv(std::int32_t loc, std::span<const float> v) override { uniform(slotUniform1fv, loc, v.size(), v.data()); }
    void Uniform1i(std::int32_t loc, std::int32_t v) override { call(slotUniform1i, {word(loc), word(v)}); }
    void Uniform1iv(std::int32_t loc, std::span<const std::int32_t> v) override {
        uniform(slotUniform1iv, loc, v.size(), v.data());
    }
    void Uniform2fv(std::int32_t loc, std::span<const float> v) override {
        // Counts are in vectors, not scalars: eight floats make four vectors here and two in
        // Uniform4fv. The division drops a remainder, so seven floats make three vectors here.
        uniform(slotUniform2fv, loc, v.size() / 2, v.data());
    }
    void Uniform2iv(std::int32_t loc, std::span<const std::int32_t> v) override {
        uniform(slotUniform2iv, loc, v.size() / 2, v.data());
    }
    void Uniform3fv(std::int32_t loc, std::span<const float> v) override {
        uniform(slotUniform3fv, loc, v.size() / 3, v.data());
    }
    void Uniform3iv(std::int32_t loc, std::span<const std::int32_t> v) override {
        uniform(slotUniform3iv, loc, v.size() / 3, v.data());
    }
    void Uniform4fv(std::int32_t loc, std::span<const float> v) override {
        uniform(slotUniform4fv, loc, v.size() / 4, v.data());
    }
    void Uniform4iv(std::int32_t loc, std::span<const std::int32_t> v) override {
        uniform(slotUniform4iv, loc, v.size() / 4, v.data());
    }
    void UniformMatrix2fv(std::int32_t loc, std::span<const float> v) override {
        // The divisor is the number of floats in one matrix, its side squared: 4, 9 or 16.
        // Thirty-two floats give UniformMatrix4fv a count of 2.
        matrix(slotUniformMatrix2fv, loc, v.size() / 4, v.data());
    }
    void UniformMatrix3fv(std::int32_t loc, std::span<const float> v) override {
        matrix(slotUniformMatrix3fv, loc, v.size() / 9, v.data());
    }
    void UniformMatrix4fv(std::int32_t loc, std::span<const float> v) override {
        matrix(slotUniformMatrix4fv, loc, v.size() / 16, v.data());
    }
    void UseProgram(std::uint32_t program) override { call(slotUseProgram, {program}); }
    void VertexAttribPointer(std::uint32_t index, std::int32_t size, std::uint32_t type, bool normalized,
                             std::int32_t stride, std::intptr_t offset) override {
        // As in DrawElements, the last word is a byte offset, here into the bound array buffer.
        call(slotVertexAttribPointer, {index, word(size), type, boolToInt(normalized), word(stride), word(offset)});
    }
    void Viewport(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override {
        call(slotViewport, {word(x), word(y), word(w), word(h)});
    }

private:
    // Methods without a result ignore R1, the others cast it down to the GL type. gp[s] is 0 until
    // LoadFunctions has stored an address there.
    W call(Slot s, std::initializer_list<W> args) { return qorvid::SyscallN(gp[s], args).R1; }

    // GL's Gen functions fill an array of names, so a count of 1 and the address of a local serve
    // for a single one. GL never generates the name 0, so a 0 result means nothing was created.
    std::uint32_t genOne(Slot s) {
        std::uint32_t name = 0;
        call(s, {1, addr(&name)});
        return name;
    }
    // The by-value parameter doubles as a one-element array that lives until the call returns. GL
    // ignores the name 0 here.
    void deleteOne(Slot s, std::uint32_t name) { call(s, {1, addr(&name)}); }

    // The void pointer lets the float and int forms share this helper; the slot has to match the
    // element type, as the compiler cannot check it.
    void uniform(Slot s, std::int32_t loc, size_t count, const void* first) {
        call(s, {word(loc), word(static_cast<std::int64_t>(count)), addr(first)});
    }
    void matrix(Slot s, std::int32_t loc, size_t count, const float* first) {
        // The 0 is the transpose flag, so the floats must come column by column: in a 2 by 2
        // matrix the first two floats are the first column.
        call(s, {word(loc), word(static_cast<std::int64_t>(count)), 0, addr(first)});
    }

    // query and read must belong to the same kind of object, both for programs or both for
    // shaders.
    std::string infoLog(Slot query, Slot read, std::uint32_t object) {
        std::int32_t length = 0;
        call(query, {object, INFO_LOG_LENGTH, addr(&length)});
        if (length == 0) return {};
        // GL's length counts the closing zero, which stays in the result: a log of "bad" reports 4
        // and comes back as four characters.
        std::string buf(static_cast<size_t>(length), '\0');
        call(read, {object, word(length), 0, addr(buf.data())});
        return buf;
    }

    // Kept as a member because LoadFunctions runs after construction and lends the getter a
    // reference to it.
    ProcResolver resolver;
    W gp[slotCount] = {};
    // These optional addresses stay out of gp, whose entries are all required; both remain 0
    // unless hasProgramBinary is set.
    W gpGetProgramBinary = 0;
    W gpProgramBinary = 0;
    bool hasProgramBinary = false;
    bool isES = false;
};

}  // namespace

// An empty resolver selects getProcAddress. The returned context holds no addresses yet, so
// LoadFunctions must be run and its result checked before any drawing.
std::unique_ptr<Context> NewDefaultContext(ProcResolver resolver) {
    return std::make_unique<defaultContext>(std::move(resolver));
}

}  // namespace drovik::gl
