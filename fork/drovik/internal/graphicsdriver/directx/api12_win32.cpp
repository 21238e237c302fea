/*
 * Turns Direct3D 12 calls into hw::Result values: a zero result code gives the object or plain
 * success, and a failure gives fixed text around the cause. The calls that start from the library
 * itself go through procs(), which resolves the entry points on first use and keeps the outcome,
 * good or bad. Calls that make an object from a device go through created(), which supplies the
 * out pointer and tests the code with check(). COM pointers handed back carry a reference that the
 * caller must release. The methods do no waiting or state tracking, so Direct3D's own ordering
 * rules stay with the caller.
 */
#include "fork/drovik/internal/graphicsdriver/directx/api12_win32.hpp"

#include "fork/drovik/internal/winsys/platform_win32.hpp"
#include "internal/core/format.hpp"
#include "internal/core/panic.hpp"

namespace drovik::directx {
namespace {

using serializeFunc = HRESULT(WINAPI*)(const D3D12_ROOT_SIGNATURE_DESC*, D3D_ROOT_SIGNATURE_VERSION, ID3DBlob**,
                                       ID3DBlob**);

// Callers get this only when all three pointers are set; procs() returns an error otherwise, so no
// pointer needs a null test before the call.
struct d3d12Procs {
    PFN_D3D12_CREATE_DEVICE createDevice = nullptr;
    PFN_D3D12_GET_DEBUG_INTERFACE getDebugInterface = nullptr;
    serializeFunc serializeRootSignature = nullptr;
};

// The cast is unchecked: F must match the export's real signature and calling convention, or the
// call corrupts its arguments. The module must not be null here; procs() tests it first.
template <class F>
F proc(HMODULE m, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(m, name)));
}

// The static is initialized once, even with several threads calling. A failure is kept too, so a
// later call returns the same error without trying to load again.
const hw::Result<d3d12Procs>& procs() {
    static const hw::Result<d3d12Procs> p = []() -> hw::Result<d3d12Procs> {
        // The module is not freed, which keeps the stored function pointers valid for the life of
        // the process.
        HMODULE m = systemLibrary(L"d3d12.dll");
        if (m == nullptr) return hw::Fail(hw::Error("directx: d3d12.dll is missing in this environment"));
        d3d12Procs f;
        f.createDevice = proc<PFN_D3D12_CREATE_DEVICE>(m, "D3D12CreateDevice");
        f.getDebugInterface = proc<PFN_D3D12_GET_DEBUG_INTERFACE>(m, "D3D12GetDebugInterface");
        f.serializeRootSignature = proc<serializeFunc>(m, "D3D12SerializeRootSignature");
        if (f.createDevice == nullptr || f.getDebugInterface == nullptr || f.serializeRootSignature == nullptr) {
            return hw::Fail(hw::Error("directx: d3d12.dll lacks D3D12CreateDevice, D3D12GetDebugInterface or "
                                      "D3D12SerializeRootSignature"));
        }
        return f;
    }();
    return p;
}

// T must be the interface whose id the callback passes, because the void** cast hides a mismatch
// from the compiler. The format needs a %w for the cause. Only code 0 counts as success, so
// S_FALSE (1) becomes an error here.
template <class T, class Call>
hw::Result<T*> created(std::string_view format, Call&& call) {
    T* out = nullptr;
    if (auto r = check(call(reinterpret_cast<void**>(&out)), format); !r) return hw::Fail(r.error());
    return out;
}

}  // namespace

// Calling this first is optional, since the wrappers below ask procs() themselves; it lets a
// caller learn early whether Direct3D 12 can be used.
hw::Result<void> loadD3D12() {
    if (!procs()) return hw::Fail(procs().error());
    return hw::Ok();
}

hw::Result<ID3D12Device*> _D3D12CreateDevice(IUnknown* adapter, D3D_FEATURE_LEVEL level, bool wantDevice) {
    if (!procs()) return hw::Fail(procs().error());
    ID3D12Device* d = nullptr;
    // A null out pointer asks Direct3D only whether the adapter supports the level; no device is
    // made, and the usual positive answer is S_FALSE.
    HRESULT r = procs()->createDevice(adapter, level, __uuidof(ID3D12Device),
                                      wantDevice ? reinterpret_cast<void**>(&d) : nullptr);
    // The accepted codes depend on the mode. S_FALSE (1) with wantDevice false returns success
    // holding a null pointer; the same code with wantDevice true falls through to the error.
    if (wantDevice ? r == 0 : r == S_FALSE || r == 0) return d;
    release(d);
    return hw::Fail(hw::Errorf("directx: D3D12CreateDevice failed: %w", handleError(r)));
}

hw::Result<ID3D12Debug*> _D3D12GetDebugInterface() {
    if (!procs()) return hw::Fail(procs().error());
    return created<ID3D12Debug>("directx: D3D12GetDebugInterface failed: %w",
                                [](void** out) { return procs()->getDebugInterface(__uuidof(ID3D12Debug), out); });
}

hw::Result<ID3DBlob*> _D3D12SerializeRootSignature(const D3D12_ROOT_SIGNATURE_DESC& desc,
                                                   D3D_ROOT_SIGNATURE_VERSION version) {
    if (!procs()) return hw::Fail(procs().error());
    ID3DBlob* blob = nullptr;
    ID3DBlob* errorBlob = nullptr;
    HRESULT r = procs()->serializeRootSignature(&desc, version, &blob, &errorBlob);
    if (r == 0) {
        // Messages are dropped on success; release() does nothing when the pointer is null.
        release(errorBlob);
        return blob;
    }
    release(blob);
    // blobFailure picks the second text when the serializer left messages, and releases errorBlob,
    // so it must not be released again here.
    return hw::Fail(blobFailure(r, errorBlob, "directx: D3D12SerializeRootSignature failed: %w",
                                "directx: D3D12SerializeRootSignature failed: %s: %w"));
}

// The GPU must have finished the command lists recorded from this allocator, because the reset
// reuses their memory. Nothing here waits for that; a fence has to.
hw::Result<void> _Reset(ID3D12CommandAllocator* a) {
    return check(a->Reset(), "directx: ID3D12CommandAllocator::Reset failed: %w");
}

// Success means the signal was queued. The fence reaches the value later, when the GPU has done
// the work queued before it.
hw::Result<void> _Signal(ID3D12CommandQueue* q, ID3D12Fence* fence, std::uint64_t value) {
    return check(q->Signal(fence, value), "directx: ID3D12CommandQueue::Signal failed: %w");
}

hw::Result<ID3D12CommandAllocator*> _CreateCommandAllocator(ID3D12Device* d, D3D12_COMMAND_LIST_TYPE type) {
    return created<ID3D12CommandAllocator>("directx: ID3D12Device::CreateCommandAllocator failed: %w", [&](void** out) {
        return d->CreateCommandAllocator(type, __uuidof(ID3D12CommandAllocator), out);
    });
}

// The new list is already open for recording, so it needs _Close before it is executed or passed
// to _Reset. The initial pipeline state may be null.
hw::Result<ID3D12GraphicsCommandList*> _CreateCommandList(ID3D12Device* d, UINT nodeMask, D3D12_COMMAND_LIST_TYPE type,
                                                          ID3D12CommandAllocator* a, ID3D12PipelineState* initial) {
    return created<ID3D12GraphicsCommandList>("directx: ID3D12Device::CreateCommandList failed: %w", [&](void** out) {
        return d->CreateCommandList(nodeMask, type, a, initial, __uuidof(ID3D12GraphicsCommandList), out);
    });
}

// The clear value is optional and must be null for a buffer; the heap and resource descriptions
// are references because they are required.
hw::Result<ID3D12Resource*> _CreateCommittedResource(ID3D12Device* d, const D3D12_HEAP_PROPERTIES& heap,
                                                     D3D12_HEAP_FLAGS flags, const D3D12_RESOURCE_DESC& desc,
                                                     D3D12_RESOURCE_STATES initial, const D3D12_CLEAR_VALUE* clear) {
    return created<ID3D12Resource>("directx: ID3D12Device::CreateCommittedResource failed: %w", [&](void** out) {
        return d->CreateCommittedResource(&heap, flags, &desc, initial, clear, __uuidof(ID3D12Resource), out);
    });
}

hw::Result<ID3D12CommandQueue*> _CreateCommandQueue(ID3D12Device* d, const D3D12_COMMAND_QUEUE_DESC& desc) {
    return created<ID3D12CommandQueue>("directx: ID3D12Device::CreateCommandQueue failed: %w", [&](void** out) {
        return d->CreateCommandQueue(&desc, __uuidof(ID3D12CommandQueue), out);
    });
}

hw::Result<ID3D12DescriptorHeap*> _CreateDescriptorHeap(ID3D12Device* d, const D3D12_DESCRIPTOR_HEAP_DESC& desc) {
    return created<ID3D12DescriptorHeap>("directx: ID3D12Device::CreateDescriptorHeap failed: %w", [&](void** out) {
        return d->CreateDescriptorHeap(&desc, __uuidof(ID3D12DescriptorHeap), out);
    });
}

hw::Result<ID3D12Fence*> _CreateFence(ID3D12Device* d, std::uint64_t initial, D3D12_FENCE_FLAGS flags) {
    return created<ID3D12Fence>("directx: ID3D12Device::CreateFence failed: %w",
                                [&](void** out) { return d->CreateFence(initial, flags, __uuidof(ID3D12Fence), out); });
}

hw::Result<ID3D12PipelineState*> _CreateGraphicsPipelineState(ID3D12Device* d,
                                                              const D3D12_GRAPHICS_PIPELINE_STATE_DESC& desc) {
    return created<ID3D12PipelineState>(
        "directx: ID3D12Device::CreateGraphicsPipelineState failed: %w",
        [&](void** out) { return d->CreateGraphicsPipelineState(&desc, __uuidof(ID3D12PipelineState), out); });
}

// The bytes are a serialized root signature, such as the contents of the blob from
// _D3D12SerializeRootSignature.
hw::Result<ID3D12RootSignature*> _CreateRootSignature(ID3D12Device* d, UINT nodeMask, const void* bytes,
                                                      std::size_t length) {
    return created<ID3D12RootSignature>("directx: ID3D12Device::CreateRootSignature failed: %w", [&](void** out) {
        return d->CreateRootSignature(nodeMask, bytes, length, __uuidof(ID3D12RootSignature), out);
    });
}

// If the fence has already reached the value, the event is set at once. With a null event the call
// itself blocks until the value is reached.
hw::Result<void> _SetEventOnCompletion(ID3D12Fence* f, std::uint64_t value, HANDLE event) {
    return check(f->SetEventOnCompletion(value, event), "directx: ID3D12Fence::SetEventOnCompletion failed: %w");
}

// Recording methods return no result, so mistakes made while recording show up here. A failed
// close means the list must not be executed.
hw::Result<void> _Close(ID3D12GraphicsCommandList* l) {
    return check(l->Close(), "directx: ID3D12GraphicsCommandList::Close failed: %w");
}

// The list must be closed first. It may be reset as soon as it has been submitted, but the
// allocator given here must no longer be in use by the GPU.
hw::Result<void> _Reset(ID3D12GraphicsCommandList* l, ID3D12CommandAllocator* a, ID3D12PipelineState* initial) {
    return check(l->Reset(a, initial), "directx: ID3D12GraphicsCommandList::Reset failed: %w");
}

// A null read range says the CPU may read the whole subresource; a range with equal ends says it
// will read nothing. The pointer belongs to the resource and is valid until it is unmapped.
hw::Result<void*> _Map(ID3D12Resource* r, UINT subresource, const D3D12_RANGE* readRange) {
    void* p = nullptr;
    if (auto e = check(r->Map(subresource, readRange, &p), "directx: ID3D12Resource::Map failed: %w"); !e)
        return hw::Fail(e.error());
    return p;
}

hw::Result<std::vector<std::uint8_t>> _GetCachedBlob(ID3D12PipelineState* p) {
    ID3DBlob* blob = nullptr;
    HRESULT r = p->GetCachedBlob(&blob);
    if (r != 0) {
        // The code goes into the text as an unsigned number, with no wrapped cause: 0x80004005
        // prints as HRESULT(2147500037).
        return hw::Fail(hw::Errorf("directx: ID3D12PipelineState::GetCachedBlob failed: HRESULT(%d)",
                                   static_cast<std::uint32_t>(r)));
    }
    std::vector<std::uint8_t> bytes;
    // No blob despite a success code gives an empty vector, not an error. The bytes are copied
    // before the release because the blob owns them.
    if (blob != nullptr) {
        const auto* b = static_cast<const std::uint8_t*>(blob->GetBufferPointer());
        bytes.assign(b, b + blob->GetBufferSize());
        release(blob);
    }
    return bytes;
}

namespace {

// The heap's first handle; 0 means the call failed.
template <class H>
hw::Result<H> heapStart(H h, std::string_view format) {
    // These methods return a handle and no result code, so the thread's last error serves as the
    // cause. It is read at once, before another system call can replace it.
    if (h.ptr == 0) {
        return hw::Fail(hw::Errorf(format, winsys::win32::lastError(::GetLastError())));
    }
    return h;
}

}  // namespace

void _PresentX(ID3D12CommandQueue*) { hw::panicf("directx: ID3D12CommandQueue::PresentX is only available on Xbox"); }
void _SuspendX(ID3D12CommandQueue*) { hw::panicf("directx: ID3D12CommandQueue::SuspendX is only available on Xbox"); }
void _ResumeX(ID3D12CommandQueue*) { hw::panicf("directx: ID3D12CommandQueue::ResumeX is only available on Xbox"); }

void _CreateDepthStencilView(ID3D12Device* d, ID3D12Resource* r, const D3D12_DEPTH_STENCIL_VIEW_DESC* desc,
                             D3D12_CPU_DESCRIPTOR_HANDLE handle) {
    // A description is treated as a programming mistake and panics, rather than coming back as an
    // error.
    if (desc != nullptr) {
        hw::panicf("directx: D3D12_DEPTH_STENCIL_VIEW_DESC is not implemented yet (especially for 32bit machine)");
    }
    // With a null description the view takes the format and dimension from the resource and
    // targets its first mip level.
    d->CreateDepthStencilView(r, nullptr, handle);
}

hw::Result<D3D12_CPU_DESCRIPTOR_HANDLE> _GetCPUDescriptorHandleForHeapStart(ID3D12DescriptorHeap* h) {
    return heapStart(h->GetCPUDescriptorHandleForHeapStart(),
                     "directx: ID3D12DescriptorHeap::GetCPUDescriptorHandleForHeapStart failed: %w");
}

// A heap that is not shader-visible has a zero GPU handle, so asking for one here ends in the
// error.
hw::Result<D3D12_GPU_DESCRIPTOR_HANDLE> _GetGPUDescriptorHandleForHeapStart(ID3D12DescriptorHeap* h) {
    return heapStart(h->GetGPUDescriptorHandleForHeapStart(),
                     "directx: ID3D12DescriptorHeap::GetGPUDescriptorHandleForHeapStart failed: %w");
}

}  // namespace drovik::directx
