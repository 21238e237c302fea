// Links every engine program's GLSL on Mesa through a surfaceless EGL
// context (no window). EGL and GL are loaded at run time; without them, or
// without a usable context, the test is skipped.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "fork/drovik/internal/builtinshader/builtinshader.hpp"
#include "fork/drovik/internal/graphics/shader.hpp"
#include "fork/drovik/internal/shaderir/glsl/glsl.hpp"

namespace {

namespace bs = drovik::builtinshader;
namespace glsl = drovik::shaderir::glsl;

using EGLDisplay = void*;
using EGLConfig = void*;
using EGLContext = void*;
using EGLint = int;
using EGLenum = unsigned;
using EGLBoolean = unsigned;
using GLuint = unsigned;
using GLint = int;
using GLenum = unsigned;
using GLsizei = int;

// Declared here, like the type aliases above, so that the test builds without EGL or GL headers.
// The values go straight to the driver and must match those of the public APIs.
constexpr EGLint kSurfaceType = 0x3033, kPbufferBit = 0x0001;
constexpr EGLint kEGLNone = 0x3038, kRenderableType = 0x3040, kOpenGLES3Bit = 0x0040, kOpenGLBit = 0x0008;
constexpr EGLint kContextMajor = 0x3098, kContextMinor = 0x30FB, kProfileMask = 0x30FD, kCoreProfileBit = 0x1;
constexpr EGLenum kOpenGLESAPI = 0x30A0, kOpenGLAPI = 0x30A2, kPlatformSurfaceless = 0x31DD;
constexpr GLenum kVertexShader = 0x8B31, kFragmentShader = 0x8B30, kCompileStatus = 0x8B81, kLinkStatus = 0x8B82;

// Table of entry points found at run time, plus the display they work on. The EGL pointers are
// filled once; the GL ones are loaded again for each context, after it is current.
struct GL {
    void* (*getProc)(const char*) = nullptr;
    EGLDisplay (*getPlatformDisplay)(EGLenum, void*, const EGLint*) = nullptr;
    EGLBoolean (*initialize)(EGLDisplay, EGLint*, EGLint*) = nullptr;
    EGLBoolean (*bindAPI)(EGLenum) = nullptr;
    EGLBoolean (*chooseConfig)(EGLDisplay, const EGLint*, EGLConfig*, EGLint, EGLint*) = nullptr;
    EGLContext (*createContext)(EGLDisplay, EGLConfig, EGLContext, const EGLint*) = nullptr;
    EGLBoolean (*makeCurrent)(EGLDisplay, void*, void*, EGLContext) = nullptr;
    EGLBoolean (*destroyContext)(EGLDisplay, EGLContext) = nullptr;
    GLuint (*createShader)(GLenum) = nullptr;
    void (*shaderSource)(GLuint, GLsizei, const char* const*, const GLint*) = nullptr;
    void (*compileShader)(GLuint) = nullptr;
    void (*getShaderiv)(GLuint, GLenum, GLint*) = nullptr;
    void (*getShaderInfoLog)(GLuint, GLsizei, GLsizei*, char*) = nullptr;
    GLuint (*createProgram)() = nullptr;
    void (*attachShader)(GLuint, GLuint) = nullptr;
    void (*bindAttribLocation)(GLuint, GLuint, const char*) = nullptr;
    void (*linkProgram)(GLuint) = nullptr;
    void (*getProgramiv)(GLuint, GLenum, GLint*) = nullptr;
    void (*getProgramInfoLog)(GLuint, GLsizei, GLsizei*, char*) = nullptr;
    EGLDisplay dpy = nullptr;
};

// Looks a name up in the library first and then through getProc, storing null when both fail. A
// null lib skips the first step, which is how the GL functions are loaded. The pointer type comes
// from the field passed in.
template <class F>
bool load(F& f, void* lib, GL& gl, const char* name) {
    void* p = lib ? dlsym(lib, name) : nullptr;
    if (!p && gl.getProc) p = gl.getProc(name);
    f = reinterpret_cast<F>(p);
    return f != nullptr;
}

// A context of the given API made current; empty text on success.
std::string makeContext(GL& gl, bool es, EGLContext& ctx) {
    // EGL creates a context for the API bound at that moment, so this must come before
    // createContext.
    if (!gl.bindAPI(es ? kOpenGLESAPI : kOpenGLAPI)) return "eglBindAPI failed";
    const EGLint cfgAttrs[] = {kSurfaceType, kPbufferBit, kRenderableType, es ? kOpenGLES3Bit : kOpenGLBit, kEGLNone};
    EGLConfig cfg = nullptr;
    EGLint n = 0;
    // eglChooseConfig can succeed and still match nothing, so the count is checked too.
    if (!gl.chooseConfig(gl.dpy, cfgAttrs, &cfg, 1, &n) || n < 1) return "no EGL config";
    // ES asks for version 3; desktop asks for a 3.2 core profile.
    const EGLint esAttrs[] = {kContextMajor, 3, kEGLNone};
    const EGLint glAttrs[] = {kContextMajor, 3, kContextMinor, 2, kProfileMask, kCoreProfileBit, kEGLNone};
    ctx = gl.createContext(gl.dpy, cfg, nullptr, es ? esAttrs : glAttrs);
    if (!ctx) return "no context";
    // No draw or read surface is given, since compiling and linking need a current context but
    // nothing to draw on.
    if (!gl.makeCurrent(gl.dpy, nullptr, nullptr, ctx)) return "eglMakeCurrent failed";
    return "";
}

// Returns an empty string on success, otherwise the driver's message, which the test prints
// through its comparison.
std::string compileAndLink(GL& gl, const std::string& vs, const std::string& fs) {
    auto stage = [&](GLenum kind, const std::string& text, std::string& log) {
        GLuint s = gl.createShader(kind);
        const char* src = text.c_str();
        // A null length array tells GL that the text ends at its null byte.
        gl.shaderSource(s, 1, &src, nullptr);
        gl.compileShader(s);
        GLint ok = 0;
        gl.getShaderiv(s, kCompileStatus, &ok);
        if (!ok) {
            char buf[4096] = {};
            gl.getShaderInfoLog(s, sizeof buf, nullptr, buf);
            log += buf;
        }
        return s;
    };
    std::string log;
    GLuint v = stage(kVertexShader, vs, log), f = stage(kFragmentShader, fs, log);
    // Both stages are compiled before this check, so errors from the vertex and fragment shaders
    // are reported together.
    if (!log.empty()) return log;
    GLuint p = gl.createProgram();
    gl.attachShader(p, v);
    gl.attachShader(p, f);
    // Ties the attributes A0 to A3 to locations 0 to 3. Bindings take effect at link time, so this
    // has to precede linkProgram.
    for (GLuint i = 0; i < 4; ++i) gl.bindAttribLocation(p, i, ("A" + std::to_string(i)).c_str());
    gl.linkProgram(p);
    GLint ok = 0;
    gl.getProgramiv(p, kLinkStatus, &ok);
    if (!ok) {
        char buf[4096] = {};
        gl.getProgramInfoLog(p, sizeof buf, nullptr, buf);
        // The prefix keeps the result non-empty even if the driver gives no text, so a failed link
        // cannot pass as success.
        return std::string("link: ") + buf;
    }
    return "";
}

// Gives 20 sources: 3 filters by 3 address modes by 2 flag values makes 18, plus two handwritten
// programs. The casts rely on 0 to 2 being the values of both enums.
std::vector<std::string> engineSources() {
    std::vector<std::string> out;
    for (int f = 0; f < 3; ++f) {
        for (int a = 0; a < 3; ++a) {
            for (bool m : {false, true}) {
                out.emplace_back(bs::ShaderSource(static_cast<bs::Filter>(f), static_cast<bs::Address>(a), m));
            }
        }
    }
    // The smallest case: no parameters and no images.
    out.emplace_back("package main\n\nfunc Fragment() vec4 {\n\treturn vec4(0)\n}\n");
    // Uses all three fragment parameters and reads from two source images.
    out.emplace_back("package main\n\nfunc Fragment(dstPos vec4, srcPos vec2, color vec4) vec4 {\n"
                     "\treturn imageSrc1UnsafeAt(srcPos) + imageSrc2At(srcPos)*color\n}\n");
    return out;
}

// Missing libraries, entry points or contexts lead to a skip, whereas a program that fails to
// compile or link fails the test.
TEST(ShaderRealPeer, GeneratedGLSLLinksOnMesa) {
    void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!egl) GTEST_SKIP() << "libEGL is not available";
    GL gl;
    // Has to be loaded first, because load falls back on it for names that dlsym does not find.
    load(gl.getProc, egl, gl, "eglGetProcAddress");
    bool ok = load(gl.getPlatformDisplay, egl, gl, "eglGetPlatformDisplay") &&
              load(gl.initialize, egl, gl, "eglInitialize") && load(gl.bindAPI, egl, gl, "eglBindAPI") &&
              load(gl.chooseConfig, egl, gl, "eglChooseConfig") &&
              load(gl.createContext, egl, gl, "eglCreateContext") &&
              load(gl.makeCurrent, egl, gl, "eglMakeCurrent") &&
              load(gl.destroyContext, egl, gl, "eglDestroyContext");
    if (!ok) GTEST_SKIP() << "EGL entry points missing";
    gl.dpy = gl.getPlatformDisplay(kPlatformSurfaceless, nullptr, nullptr);
    EGLint major = 0, minor = 0;
    if (!gl.dpy || !gl.initialize(gl.dpy, &major, &minor)) GTEST_SKIP() << "no surfaceless EGL display";

    // Counts programs checked under either API; zero at the end means nothing was tested.
    int linked = 0;
    for (bool es : {true, false}) {
        EGLContext ctx = nullptr;
        // One unavailable API is just noted on the output, so the other can still be checked.
        if (std::string why = makeContext(gl, es, ctx); !why.empty()) {
            std::cout << (es ? "ES" : "desktop") << ": " << why << ", not checked\n";
            continue;
        }
        // Done while the context is current, and with a null library so that each name goes
        // through getProc.
        bool fns = load(gl.createShader, nullptr, gl, "glCreateShader") &&
                   load(gl.shaderSource, nullptr, gl, "glShaderSource") &&
                   load(gl.compileShader, nullptr, gl, "glCompileShader") &&
                   load(gl.getShaderiv, nullptr, gl, "glGetShaderiv") &&
                   load(gl.getShaderInfoLog, nullptr, gl, "glGetShaderInfoLog") &&
                   load(gl.createProgram, nullptr, gl, "glCreateProgram") &&
                   load(gl.attachShader, nullptr, gl, "glAttachShader") &&
                   load(gl.bindAttribLocation, nullptr, gl, "glBindAttribLocation") &&
                   load(gl.linkProgram, nullptr, gl, "glLinkProgram") &&
                   load(gl.getProgramiv, nullptr, gl, "glGetProgramiv") &&
                   load(gl.getProgramInfoLog, nullptr, gl, "glGetProgramInfoLog");
        ASSERT_TRUE(fns);
        for (const auto& src : engineSources()) {
            auto p = drovik::graphics::CompileShader(src);
            ASSERT_TRUE(p.has_value()) << p.error().Message();
            // The GLSL dialect must suit the context: ES 3.00 for the ES one, the default version
            // for desktop.
            auto r = glsl::Compile(**p, es ? glsl::GLSLVersion::ES300 : glsl::GLSLVersion::Default);
            // EXPECT rather than ASSERT lets the remaining programs run after a failure, and both
            // generated shaders are printed with it.
            EXPECT_EQ(compileAndLink(gl, r.Vertex, r.Fragment), "") << r.Vertex << "\n----\n" << r.Fragment;
            ++linked;
        }
        // The context is released first, because EGL puts off destroying one that is still
        // current.
        gl.makeCurrent(gl.dpy, nullptr, nullptr, nullptr);
        gl.destroyContext(gl.dpy, ctx);
    }
    if (linked == 0) GTEST_SKIP() << "no GL context could be made";
}

}  // namespace
