#pragma once

// The Direct3D 12 call layer: the three functions of "d3d12.dll", found at
// run time, and the methods whose failures the driver reports, each with
// its fixed text and the result code as the cause.

// Methods that return a structure take a pointer to the result, as the
// Windows x64 convention for COM methods has it; without this the header
// declares them as returning by value, which calls them wrongly.
#ifndef WIDL_EXPLICIT_AGGREGATE_RETURNS
#define WIDL_EXPLICIT_AGGREGATE_RETURNS
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <d3d12.h>
#include <d3d12sdklayers.h>

#include <cstdint>
#include <span>
#include <vector>

#include "fork/drovik/internal/graphicsdriver/directx/api_win32.hpp"

namespace drovik::directx {

// ---- d3d12.dll ----

// Loads the library and its entry points once; the failure when it is not there.
hw::Result<void> loadD3D12();
// As a probe (wantDevice false) S_FALSE is success and no device comes back.
hw::Result<ID3D12Device*> _D3D12CreateDevice(IUnknown* adapter, D3D_FEATURE_LEVEL level, bool wantDevice);
hw::Result<ID3D12Debug*> _D3D12GetDebugInterface();
hw::Result<ID3DBlob*> _D3D12SerializeRootSignature(const D3D12_ROOT_SIGNATURE_DESC& desc,
                                                   D3D_ROOT_SIGNATURE_VERSION version);

// ---- methods ----

hw::Result<void> _Reset(ID3D12CommandAllocator* a);
hw::Result<void> _Signal(ID3D12CommandQueue* q, ID3D12Fence* fence, std::uint64_t value);
hw::Result<ID3D12CommandAllocator*> _CreateCommandAllocator(ID3D12Device* d, D3D12_COMMAND_LIST_TYPE type);
hw::Result<ID3D12GraphicsCommandList*> _CreateCommandList(ID3D12Device* d, UINT nodeMask, D3D12_COMMAND_LIST_TYPE type,
                                                          ID3D12CommandAllocator* a, ID3D12PipelineState* initial);
hw::Result<ID3D12Resource*> _CreateCommittedResource(ID3D12Device* d, const D3D12_HEAP_PROPERTIES& heap,
                                                     D3D12_HEAP_FLAGS flags, const D3D12_RESOURCE_DESC& desc,
                                                     D3D12_RESOURCE_STATES initial, const D3D12_CLEAR_VALUE* clear);
hw::Result<ID3D12CommandQueue*> _CreateCommandQueue(ID3D12Device* d, const D3D12_COMMAND_QUEUE_DESC& desc);
hw::Result<ID3D12DescriptorHeap*> _CreateDescriptorHeap(ID3D12Device* d, const D3D12_DESCRIPTOR_HEAP_DESC& desc);
hw::Result<ID3D12Fence*> _CreateFence(ID3D12Device* d, std::uint64_t initial, D3D12_FENCE_FLAGS flags);
hw::Result<ID3D12PipelineState*> _CreateGraphicsPipelineState(ID3D12Device* d,
                                                              const D3D12_GRAPHICS_PIPELINE_STATE_DESC& desc);
hw::Result<ID3D12RootSignature*> _CreateRootSignature(ID3D12Device* d, UINT nodeMask, const void* bytes,
                                                      std::size_t length);
hw::Result<void> _SetEventOnCompletion(ID3D12Fence* f, std::uint64_t value, HANDLE event);
hw::Result<void> _Close(ID3D12GraphicsCommandList* l);
hw::Result<void> _Reset(ID3D12GraphicsCommandList* l, ID3D12CommandAllocator* a, ID3D12PipelineState* initial);
hw::Result<void*> _Map(ID3D12Resource* r, UINT subresource, const D3D12_RANGE* readRange);
// The device's compiled form of a pipeline state.
hw::Result<std::vector<std::uint8_t>> _GetCachedBlob(ID3D12PipelineState* p);
hw::Result<D3D12_CPU_DESCRIPTOR_HANDLE> _GetCPUDescriptorHandleForHeapStart(ID3D12DescriptorHeap* h);
hw::Result<D3D12_GPU_DESCRIPTOR_HANDLE> _GetGPUDescriptorHandleForHeapStart(ID3D12DescriptorHeap* h);

// The Xbox's queue operations: the desktop driver never calls them, and
// reaching one is a broken build.
[[noreturn]] void _PresentX(ID3D12CommandQueue* q);
[[noreturn]] void _SuspendX(ID3D12CommandQueue* q);
[[noreturn]] void _ResumeX(ID3D12CommandQueue* q);
// Only the default view (no description) is offered; the driver draws
// without depth or stencil.
void _CreateDepthStencilView(ID3D12Device* d, ID3D12Resource* r, const D3D12_DEPTH_STENCIL_VIEW_DESC* desc,
                             D3D12_CPU_DESCRIPTOR_HANDLE handle);

inline D3D12_CPU_DESCRIPTOR_HANDLE offset(D3D12_CPU_DESCRIPTOR_HANDLE h, std::uint64_t n, std::uint32_t increment) {
    h.ptr += static_cast<SIZE_T>(n * increment);
    return h;
}
inline D3D12_GPU_DESCRIPTOR_HANDLE offset(D3D12_GPU_DESCRIPTOR_HANDLE h, std::uint64_t n, std::uint32_t increment) {
    h.ptr += n * increment;
    return h;
}

}  // namespace drovik::directx
