/*
 * Finds Direct3D 11, DXGI and shader compiler entry points in system libraries, wraps their calls
 * as hw::Result values, and runs the swap chain. An entry point is looked up on first use and the
 * answer is kept, including a null one. For graphicsInfra the order is make, then initSwapChain
 * once, then present and resizeSwapChain as needed; appendAdapters needs only the factory. The
 * tearing support found in make shapes swap chain creation, resizing and presenting alike, and
 * each present passes its occlusion result on to the next.
 */
#include <mutex>
#include <thread>

#include "fork/drovik/internal/graphicsdriver/directx/api_win32.hpp"
#include "fork/drovik/internal/winsys/platform_win32.hpp"
#include "internal/core/format.hpp"

namespace drovik::directx {
namespace {

// A success code by its sign, since the high bit is clear, but not zero; check() would turn it
// into an error, so _Present tests for it separately.
constexpr HRESULT statusOccluded = 0x087A0001;
constexpr std::uint32_t errorNotFound = 0x887A0002u;

// A missing library and a missing export both come out as null, so callers cannot tell them apart.
template <class F>
F proc(HMODULE m, const char* name) {
    if (m == nullptr) return nullptr;
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(m, name)));
}

}  // namespace

hw::Error handleError(HRESULT code) { return winsys::win32::handleError(static_cast<std::uint32_t>(code)); }

bool hasHandleError(const hw::Error& e, std::uint32_t code) { return winsys::win32::hasHandleError(e, code); }

// Strict on purpose of the callers: S_FALSE and other positive codes fail as well. Calls for which
// such a code is an acceptable answer compare the HRESULT themselves.
hw::Result<void> check(HRESULT code, std::string_view format) {
    if (code == 0) return hw::Ok();
    return hw::Fail(hw::Errorf(format, handleError(code)));
}

// Never the executable's folder or the search path: a planted DLL there
// must not load into the process.
HMODULE systemLibrary(const wchar_t* name) {
    wchar_t dir[MAX_PATH];
    UINT n = ::GetSystemDirectoryW(dir, MAX_PATH);
    // On success n is the length without the terminator. When the buffer is too small it is the
    // size needed, and dir holds no usable path, so that case must stop here too.
    if (n == 0 || n >= MAX_PATH) return nullptr;
    std::wstring path(dir, n);
    path += L'\\';
    path += name;
    // The flag needs a full path, such as C:\Windows\System32\d3d11.dll. It makes the library's
    // own dependencies resolve from its folder first instead of the executable's.
    return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// A null result is cached like a good one, so a library that appears later in the process is not
// noticed.
PFN_D3D11_CREATE_DEVICE d3d11CreateDeviceProc() {
    static const auto p = proc<PFN_D3D11_CREATE_DEVICE>(systemLibrary(L"d3d11.dll"), "D3D11CreateDevice");
    return p;
}

createDXGIFactoryFunc createDXGIFactoryProc() {
    static const auto p = proc<createDXGIFactoryFunc>(systemLibrary(L"dxgi.dll"), "CreateDXGIFactory");
    return p;
}

d3dCompileFunc d3dCompileProc() {
    static const auto p = [] {
        for (const wchar_t* name : {L"d3dcompiler_47.dll", L"d3dcompiler_46.dll", L"d3dcompiler_43.dll"}) {
            // The first library that loads decides the result. If it had no D3DCompile, the answer
            // would be null and the older ones would not be tried.
            if (HMODULE m = systemLibrary(name)) return proc<d3dCompileFunc>(m, "D3DCompile");
        }
        // Typed rather than a bare nullptr, because both returns of the lambda must deduce the
        // same type.
        return d3dCompileFunc{};
    }();
    return p;
}

hw::Result<createdDevice> _D3D11CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, UINT flags,
                                             std::span<const D3D_FEATURE_LEVEL> levels) {
    auto create = d3d11CreateDeviceProc();
    if (create == nullptr) return hw::Fail(hw::Error("directx: d3d11.dll is missing in this environment"));
    createdDevice d;
    // An empty list is passed as null with count 0, which makes Direct3D use its default feature
    // levels. A non-null adapter requires the driver type D3D_DRIVER_TYPE_UNKNOWN.
    HRESULT r = create(adapter, driverType, nullptr, flags, levels.empty() ? nullptr : levels.data(),
                       static_cast<UINT>(levels.size()), D3D11_SDK_VERSION, &d.device, &d.featureLevel, &d.context);
    // The device and the code must agree: a device with 0, or no device with S_FALSE. The second
    // case is a success with a null device. Anything else releases whatever was created.
    if ((d.device != nullptr && r == 0) || (d.device == nullptr && r == S_FALSE)) return d;
    release(d.device);
    release(d.context);
    return hw::Fail(hw::Errorf("directx: D3D11CreateDevice failed: %w", handleError(r)));
}

hw::Result<IDXGIFactory*> _CreateDXGIFactory() {
    auto create = createDXGIFactoryProc();
    if (create == nullptr) return hw::Fail(hw::Error("directx: dxgi.dll is missing in this environment"));
    IDXGIFactory* f = nullptr;
    HRESULT r = create(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&f));
    if (r != 0) return hw::Fail(hw::Errorf("directx: CreateDXGIFactory failed: %w", handleError(r)));
    return f;
}

hw::Result<ID3D11Buffer*> _CreateBuffer(ID3D11Device* device, const D3D11_BUFFER_DESC& desc) {
    // Direct3D 11 wants constant buffers in whole 16-byte units: 100 bytes leaves 4 over and is
    // refused, 112 passes. Testing it first gives an error that names the size.
    if ((desc.BindFlags & D3D11_BIND_CONSTANT_BUFFER) != 0 && desc.ByteWidth % 16 != 0) {
        return hw::Fail(hw::Errorf(
            "directx: ByteLength for a constant buffer must be multiples of 16 but was %d at ID3D11Device::CreateBuffer",
            desc.ByteWidth));
    }
    ID3D11Buffer* b = nullptr;
    // No initial data is passed, so the contents are undefined until the caller writes them.
    if (auto r = check(device->CreateBuffer(&desc, nullptr, &b), "directx: ID3D11Device::CreateBuffer failed: %w");
        !r) {
        return hw::Fail(r.error());
    }
    return b;
}

// False means the frame was presented and true means the window is occluded, which is no failure;
// only other codes become errors.
hw::Result<bool> _Present(IDXGISwapChain* swapChain, UINT interval, UINT flags) {
    HRESULT r = swapChain->Present(interval, flags);
    if (r == 0) return false;
    if (r == statusOccluded) return true;
    return hw::Fail(hw::Errorf("directx: IDXGISwapChain::Present failed: %w", handleError(r)));
}

// The length comes from the blob, not from a terminator, so a trailing null in the messages stays
// in the string. The blob must not be null.
std::string blobString(ID3DBlob* b) {
    return std::string(static_cast<const char*>(b->GetBufferPointer()), b->GetBufferSize());
}

hw::Result<ID3DBlob*> _D3DCompile(std::string_view source, const char* name, const char* entry, const char* target,
                                  UINT flags) {
    auto compile = d3dCompileProc();
    if (compile == nullptr) return hw::Fail(hw::Error(compilerMissing));
    ID3DBlob* code = nullptr;
    ID3DBlob* messages = nullptr;
    // The source needs no terminator because its size is passed. No macros or include handler are
    // given, so the HLSL must be self-contained.
    HRESULT r = compile(source.data(), source.size(), name, nullptr, nullptr, entry, target, flags, 0, &code, &messages);
    if (r == 0) {
        // A successful compile may still leave warnings here; they are discarded.
        release(messages);
        return code;
    }
    release(code);
    return hw::Fail(blobFailure(r, messages, "directx: D3DCompile failed: %w", "directx: D3DCompile failed: %s: %w"));
}

hw::Error blobFailure(HRESULT code, ID3DBlob*& messages, std::string_view plain, std::string_view withMessages) {
    if (messages == nullptr) return hw::Errorf(plain, handleError(code));
    // The text is copied out before the release, since the blob owns the bytes. The pointer is
    // passed by reference so that the caller's copy is cleared too.
    std::string text = blobString(messages);
    release(messages);
    return hw::Errorf(withMessages, text, handleError(code));
}

// ---- graphicsInfra ----

hw::Result<std::unique_ptr<graphicsInfra>> graphicsInfra::make(IDXGIFactory* factory) {
    // The constructor is private, so std::make_unique cannot reach it. From here on g owns the
    // factory and its destructor releases it.
    std::unique_ptr<graphicsInfra> g(new graphicsInfra(factory));
    IDXGIFactory5* f5 = nullptr;
    // A system without IDXGIFactory5 is not an error; tearing just stays off.
    if (factory->QueryInterface(__uuidof(IDXGIFactory5), reinterpret_cast<void**>(&f5)) == 0 && f5 != nullptr) {
        // The query writes a four-byte BOOL and checks the size, so it cannot write straight into
        // the bool member.
        BOOL allow = FALSE;
        if (f5->CheckFeatureSupport(DXGI_FEATURE_PRESENT_ALLOW_TEARING, &allow, sizeof allow) == 0 && allow != 0) {
            g->allowTearing = true;
        }
        // The qualifier is needed because the member function release() hides the template inside
        // this class.
        directx::release(f5);
    }
    return g;
}

// May run more than once, since each pointer is cleared as it is released. swap4 is a second
// reference to the same swap chain and needs its own release. The factory goes too, so the object
// cannot be used to start again.
void graphicsInfra::release() {
    directx::release(factory);
    directx::release(swap);
    directx::release(swap4);
}

// Adapters are added behind those already in the vector, each with a reference the caller must
// release. They stay there when a later step fails, so the caller must release them on an error as
// well.
hw::Result<void> graphicsInfra::appendAdapters(std::vector<IDXGIAdapter1*>& adapters, bool warp) {
    IDXGIFactory4* f4 = nullptr;
    if (auto r = check(factory->QueryInterface(__uuidof(IDXGIFactory4), reinterpret_cast<void**>(&f4)),
                       "directx: IDXGIFactory::QueryInterface failed: %w");
        !r) {
        return r;
    }
    if (f4 == nullptr) return hw::Fail(hw::Error("directx: IID_IDXGIFactory4 was not available"));
    // The outcome is held here so that both branches reach the single release of f4 below.
    hw::Result<void> result = hw::Ok();
    if (warp) {
        IDXGIAdapter1* a = nullptr;
        result = check(f4->EnumWarpAdapter(__uuidof(IDXGIAdapter1), reinterpret_cast<void**>(&a)),
                       "directx: IDXGIFactory4::EnumWarpAdapter failed: %w");
        if (result) adapters.push_back(a);
    } else {
        for (UINT i = 0;; ++i) {
            IDXGIAdapter1* a = nullptr;
            auto r = check(f4->EnumAdapters1(i, &a), "directx: IDXGIFactory4::EnumAdapters1 failed: %w");
            if (!r) {
                // Running past the last adapter is the normal end: with two adapters, index 2
                // gives this code and the result stays a success. Another code ends the loop as a
                // failure.
                if (!hasHandleError(r.error(), errorNotFound)) result = r;
                break;
            }
            adapters.push_back(a);
        }
    }
    directx::release(f4);
    return result;
}

hw::Result<void> graphicsInfra::initSwapChain(int width, int height, IUnknown* device, HWND window) {
    if (swap != nullptr) {
        return hw::Fail(hw::Error("directx: swap chain must not be initialized at initSwapChain, but is already done"));
    }
    DXGI_SWAP_CHAIN_DESC d{};
    d.BufferDesc.Width = static_cast<UINT>(width);
    d.BufferDesc.Height = static_cast<UINT>(height);
    d.BufferDesc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    // No multisampling, which flip swap chains do not support on their buffers.
    d.SampleDesc.Count = 1;
    d.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    // Flip presentation needs at least two buffers.
    d.BufferCount = 2;
    d.OutputWindow = window;
    d.Windowed = TRUE;
    d.SwapEffect = DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL;
    // Flip swap chains need Windows 10; earlier systems blit from one buffer.
    if (!winsys::win32::IsWindows10OrGreater()) {
        d.SwapEffect = DXGI_SWAP_EFFECT_SEQUENTIAL;
        d.BufferCount = 1;
    }
    // Kept because resizeSwapChain must ask for the same number of buffers, 2 or 1.
    bufferCount = d.BufferCount;
    if (allowTearing) d.Flags |= DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING;
    IDXGISwapChain* s = nullptr;
    if (auto r = check(factory->CreateSwapChain(device, &d, &s), "directx: IDXGIFactory::CreateSwapChain failed: %w");
        !r)
        return r;
    // Stored before the remaining steps so that release() covers it if one of them fails.
    swap = s;
    IDXGISwapChain4* s4 = nullptr;
    // Without IDXGISwapChain4 the setup still succeeds and swap4 stays null; only
    // currentBackBufferIndex then reports an error.
    if (s->QueryInterface(__uuidof(IDXGISwapChain4), reinterpret_cast<void**>(&s4)) == 0) swap4 = s4;
    // DXGI neither handles Alt+Enter nor watches the message queue: the
    // window layer owns fullscreen.
    HRESULT r = factory->MakeWindowAssociation(window, DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER);
    if (r != 0) {
        // Drops the factory along with the swap chain, so another attempt needs a new
        // graphicsInfra.
        release();
        return hw::Fail(hw::Errorf("directx: IDXGIFactory::MakeWIndowAssociation failed: %w", handleError(r)));
    }
    return hw::Ok();
}

hw::Result<void> graphicsInfra::resizeSwapChain(int width, int height) {
    if (swap == nullptr) {
        return hw::Fail(hw::Error("directx: swap chain must be initialized at resizeSwapChain, but is not"));
    }
    // References to the old back buffers must be released before this, or DXGI refuses the resize.
    // The tearing flag must match the one given at creation.
    return check(swap->ResizeBuffers(bufferCount, static_cast<UINT>(width), static_cast<UINT>(height),
                                     DXGI_FORMAT_B8G8R8A8_UNORM, allowTearing ? DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING : 0),
                 "directx: IDXGISwapChain::ResizeBuffers failed: %w");
}

hw::Result<std::uint32_t> graphicsInfra::currentBackBufferIndex() {
    if (swap4 == nullptr) return hw::Fail(hw::Error("directx: IDXGISwapChain4 is not available"));
    return static_cast<std::uint32_t>(swap4->GetCurrentBackBufferIndex());
}

hw::Result<void> graphicsInfra::present(bool vsync) {
    if (swap == nullptr) return hw::Fail(hw::Error("directx: swap chain must be initialized at present, but is not"));
    // The mode depends on the occlusion seen by the previous present, so a change in visibility
    // affects the next call, not this one.
    presentMode m = choosePresentMode(occluded, vsync, allowTearing);
    auto o = _Present(swap, m.interval, m.flags);
    // A failed present leaves occluded and lastTime as they were.
    if (!o) return hw::Fail(o.error());
    occluded = *o;
    // An occluded window tests at most ten times a second.
    auto now = std::chrono::steady_clock::now();
    constexpr auto spacing = std::chrono::milliseconds(100);
    // If 30 ms have passed since lastTime, the calling thread sleeps for the other 70. A visible
    // window skips this.
    if (occluded && now - lastTime < spacing) std::this_thread::sleep_for(spacing - (now - lastTime));
    lastTime = now;
    return hw::Ok();
}

}  // namespace drovik::directx
