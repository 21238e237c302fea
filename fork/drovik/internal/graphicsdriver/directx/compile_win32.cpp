/*
 * Turns a shader program into vertex and pixel bytecode blobs, sharing vertex blobs between
 * shaders through the caller's cache. compileShader looks up the generated vertex text and, on a
 * miss, compiles it on a second thread while the calling thread compiles the pixel stage. The
 * cache keeps bare pointers and counts no reference of its own: each compiled shader owns one, so
 * a vertex blob has to be given back through releaseVertexBlob, which drops the entry with the
 * last reference.
 */
#include <future>

#include "fork/drovik/internal/graphicsdriver/directx/api_win32.hpp"
#include "fork/drovik/internal/shaderir/hlsl/hlsl.hpp"
#include "internal/core/format.hpp"

namespace drovik::directx {
namespace {

constexpr UINT compileFlags = D3DCOMPILE_OPTIMIZATION_LEVEL3;

struct stageResult {
    hw::Result<ID3DBlob*> blob = nullptr;
    std::chrono::steady_clock::time_point done{};
};

// `failure` takes the source at %s and the compiler's error at %w.
stageResult compileStage(const std::string& source, const char* entry, const char* target, std::string_view failure) {
    stageResult s;
    s.blob = _D3DCompile(source, "shader", entry, target, compileFlags);
    if (!s.blob) s.blob = hw::Fail(hw::Errorf(failure, source, s.blob.error()));
    s.done = std::chrono::steady_clock::now();
    return s;
}

}  // namespace

hw::Result<compiledShader> compileShader(vertexShaderCache& cache, const shaderir::Program& program) {
    if (d3dCompileProc() == nullptr) return hw::Fail(hw::Error(compilerMissing));
    auto texts = shaderir::hlsl::Compile(program);
    compiledShader out;
    std::future<stageResult> vertexTask;
    if (auto it = cache.find(texts.Vertex); it != cache.end()) {
        out.vertex = it->second;
        out.vertex->AddRef();
    } else {
        // The task reads texts by reference; get() below waits for it, and so would the future's
        // destructor on an early exit.
        vertexTask = std::async(std::launch::async, [&] {
            return compileStage(texts.Vertex, "VSMain", "vs_4_0",
                                "directx: D3DCompile for VSMain failed, original source: %s, %w");
        });
    }
    stageResult pixel =
        compileStage(texts.Pixel, "PSMain", "ps_4_0", "directx: D3DCompile for PSMain failed, original source: %s, %w");
    std::optional<stageResult> vertex;
    if (vertexTask.valid()) vertex = vertexTask.get();

    if (pixel.blob) out.pixel = *pixel.blob;
    if (vertex && vertex->blob) out.vertex = *vertex->blob;
    // The error of the stage that failed first.
    const hw::Error* err = nullptr;
    std::chrono::steady_clock::time_point at{};
    if (!pixel.blob) err = &pixel.blob.error(), at = pixel.done;
    // The strict comparison gives a tie to the pixel stage.
    if (vertex && !vertex->blob && (err == nullptr || vertex->done < at)) err = &vertex->blob.error();
    if (err != nullptr) {
        release(out.vertex);
        release(out.pixel);
        return hw::Fail(*err);
    }
    // Only reached when both stages compiled, so a failure leaves no entry. On a cache hit vertex
    // is empty and the entry already exists.
    if (vertex) cache.emplace(texts.Vertex, out.vertex);
    return out;
}

void releaseVertexBlob(vertexShaderCache& cache, ID3DBlob*& blob) {
    if (blob == nullptr) return;
    if (blob->Release() == 0) {
        std::erase_if(cache, [&](const auto& e) { return e.second == blob; });
    }
    blob = nullptr;
}

}  // namespace drovik::directx
