#pragma once

// The Direct3D 11, DXGI and HLSL-compiler call layer of the *_win32.cpp
// files: the system libraries, loaded from the system folder on first use,
// and the calls whose results the drivers rely on, with their failures as
// errors that name the call and wrap the result code.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <d3d11.h>
#include <d3dcompiler.h>
#include <dxgi1_5.h>

#include <cfloat>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fork/drovik/internal/graphicsdriver/directx/directx.hpp"
#include "internal/core/error.hpp"

namespace drovik::directx {

// ---- errors ----

// A result code as an error, "HANDLE(%d)"; the code is its value.
hw::Error handleError(HRESULT code);
// Whether the chain holds that result code.
bool hasHandleError(const hw::Error& e, std::uint32_t code);
// Success for code 0; else "directx: <call> failed: %w" with the code.
// `format` is the whole failure text, its cause at %w.
hw::Result<void> check(HRESULT code, std::string_view format);

// Releases a platform object once and clears the pointer.
template <class T>
void release(T*& p) {
    if (p != nullptr) {
        p->Release();
        p = nullptr;
    }
}

// ---- system libraries ----

// Entry points, null when their library is not there.
PFN_D3D11_CREATE_DEVICE d3d11CreateDeviceProc();
using createDXGIFactoryFunc = HRESULT(WINAPI*)(REFIID, void**);
createDXGIFactoryFunc createDXGIFactoryProc();
using d3dCompileFunc = HRESULT(WINAPI*)(const void*, SIZE_T, const char*, const D3D_SHADER_MACRO*, ID3DInclude*,
                                        const char*, const char*, UINT, UINT, ID3DBlob**, ID3DBlob**);
// The first of d3dcompiler_47, _46 and _43 that loads.
d3dCompileFunc d3dCompileProc();
// The system folder's library, loaded once; null when it is not there.
HMODULE systemLibrary(const wchar_t* name);

// ---- calls with rules of their own ----

struct createdDevice {
    ID3D11Device* device = nullptr;
    D3D_FEATURE_LEVEL featureLevel{};
    ID3D11DeviceContext* context = nullptr;
};
hw::Result<createdDevice> _D3D11CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, UINT flags,
                                             std::span<const D3D_FEATURE_LEVEL> levels);
hw::Result<IDXGIFactory*> _CreateDXGIFactory();
hw::Result<ID3D11Buffer*> _CreateBuffer(ID3D11Device* device, const D3D11_BUFFER_DESC& desc);
// Occluded, or the failure.
hw::Result<bool> _Present(IDXGISwapChain* swapChain, UINT interval, UINT flags);
hw::Result<ID3DBlob*> _D3DCompile(std::string_view source, const char* name, const char* entry, const char* target,
                                  UINT flags);
// The blob's bytes as text.
std::string blobString(ID3DBlob* b);
// The failure as `withMessages` (the blob's messages at %s, the cause at
// %w), or as `plain` when there is no blob; releases the blob.
hw::Error blobFailure(HRESULT code, ID3DBlob*& messages, std::string_view plain, std::string_view withMessages);

// Fills a Direct3D 11 or 12 render-target blend: the two share field names
// and number their blends alike.
template <class T>
void fillBlend(T& t, gd::Blend b) {
    t.BlendEnable = TRUE;
    t.SrcBlend = static_cast<decltype(t.SrcBlend)>(blendFactor11(b.BlendFactorSourceRGB, false));
    t.DestBlend = static_cast<decltype(t.DestBlend)>(blendFactor11(b.BlendFactorDestinationRGB, false));
    t.BlendOp = static_cast<decltype(t.BlendOp)>(blendOperation11(b.BlendOperationRGB));
    t.SrcBlendAlpha = static_cast<decltype(t.SrcBlendAlpha)>(blendFactor11(b.BlendFactorSourceAlpha, true));
    t.DestBlendAlpha = static_cast<decltype(t.DestBlendAlpha)>(blendFactor11(b.BlendFactorDestinationAlpha, true));
    t.BlendOpAlpha = static_cast<decltype(t.BlendOpAlpha)>(blendOperation11(b.BlendOperationAlpha));
    t.RenderTargetWriteMask = 0xF;
}

// The drivers' one sampler, in Direct3D 11 or 12 form (both number it
// alike): nearest (MIN_MAG_MIP_POINT, 0), wrapping (WRAP, 1), comparison
// NEVER (1), every level.
template <class T>
void fillPointSampler(T& s) {
    s.Filter = static_cast<decltype(s.Filter)>(0);
    s.AddressU = s.AddressV = s.AddressW = static_cast<decltype(s.AddressU)>(1);
    s.ComparisonFunc = static_cast<decltype(s.ComparisonFunc)>(1);
    s.MinLOD = -FLT_MAX;
    s.MaxLOD = FLT_MAX;
}

// ---- the swap chain ----

// The DXGI objects both drivers present through.
class graphicsInfra {
public:
    // Takes the factory's reference.
    static hw::Result<std::unique_ptr<graphicsInfra>> make(IDXGIFactory* factory);
    ~graphicsInfra() { release(); }
    graphicsInfra(const graphicsInfra&) = delete;
    graphicsInfra& operator=(const graphicsInfra&) = delete;

    hw::Result<void> appendAdapters(std::vector<IDXGIAdapter1*>& adapters, bool warp);
    // device: the Direct3D 11 device or the Direct3D 12 command queue.
    hw::Result<void> initSwapChain(int width, int height, IUnknown* device, HWND window);
    hw::Result<void> resizeSwapChain(int width, int height);
    hw::Result<std::uint32_t> currentBackBufferIndex();
    hw::Result<void> present(bool vsync);
    IDXGISwapChain* swapChain() const { return swap; }
    void release();

private:
    explicit graphicsInfra(IDXGIFactory* f) : factory(f) {}

    IDXGIFactory* factory = nullptr;
    IDXGISwapChain* swap = nullptr;
    IDXGISwapChain4* swap4 = nullptr;
    bool allowTearing = false;
    bool occluded = false;
    std::chrono::steady_clock::time_point lastTime{};
    UINT bufferCount = 0;
};

// ---- HLSL ----

// Compiled vertex stages by their HLSL text. It holds no reference of its
// own: the shader that releases a blob's last reference drops its entries.
using vertexShaderCache = std::unordered_map<std::string, ID3DBlob*>;

struct compiledShader {
    ID3DBlob* vertex = nullptr;
    ID3DBlob* pixel = nullptr;
};
// Both stages of a program, compiled in parallel; the vertex stage is shared
// with earlier shaders of the same vertex text.
hw::Result<compiledShader> compileShader(vertexShaderCache& cache, const shaderir::Program& program);
// Whether the compiler compiles the engine's plainest image shader; tried
// once per process.
const hw::Result<void>& compilerProbe();
// Releases a vertex blob and, when that was its last reference, its cache entries.
void releaseVertexBlob(vertexShaderCache& cache, ID3DBlob*& blob);

// The Direct3D 11 driver (the default).
hw::Result<std::unique_ptr<gd::Graphics>> newGraphics11(bool warp, bool debug);
// The buffer size of a Direct3D 11 driver's swap chain as the system reports
// it; an error before the first screen image.
hw::Result<std::pair<int, int>> swapChainSize11(gd::Graphics& g);
// The Direct3D 12 driver, asked for by the environment.
hw::Result<std::unique_ptr<gd::Graphics>> newGraphics12(bool warp, bool debug, std::uint32_t featureLevel);

}  // namespace drovik::directx
