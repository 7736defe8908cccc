// The little of COM the shell calls need: the task allocator and the
// apartment calls. Interfaces are classes of pure virtual functions in
// the order of their vtables, with no virtual destructor, so the layout is
// the interface's.
#pragma once

#include "win/types.h"

#define S_OK 0L
#define S_FALSE 1L
#define E_NOTIMPL static_cast<HRESULT>(0x80004001u)
#define E_NOINTERFACE static_cast<HRESULT>(0x80004002u)
#define E_POINTER static_cast<HRESULT>(0x80004003u)
#define E_FAIL static_cast<HRESULT>(0x80004005u)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000Eu)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057u)
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
static_assert(sizeof(GUID) == 16);
using IID = GUID;
using REFIID = const IID&;

class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) noexcept = 0;
    virtual ULONG AddRef() noexcept = 0;
    virtual ULONG Release() noexcept = 0;

protected:
    ~IUnknown() = default;
};

class IMalloc : public IUnknown {
public:
    virtual void* Alloc(SIZE_T cb) noexcept = 0;
    virtual void* Realloc(void* pv, SIZE_T cb) noexcept = 0;
    virtual void Free(void* pv) noexcept = 0;
    virtual SIZE_T GetSize(void* pv) noexcept = 0;
    virtual INT DidAlloc(void* pv) noexcept = 0;
    virtual void HeapMinimize() noexcept = 0;

protected:
    ~IMalloc() = default;
};
using LPMALLOC = IMalloc*;

// The first call of a thread answers S_OK, each further one S_FALSE; every
// successful call is matched by a CoUninitialize.
DX_API HRESULT CoInitialize(LPVOID pvReserved) noexcept;
DX_API HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit) noexcept;
DX_API void CoUninitialize() noexcept;

// The task allocator: what the shell's item lists are allocated with.
DX_API LPVOID CoTaskMemAlloc(SIZE_T cb) noexcept;
DX_API LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb) noexcept;
DX_API void CoTaskMemFree(LPVOID pv) noexcept;
DX_API HRESULT CoGetMalloc(DWORD dwMemContext, LPMALLOC* ppMalloc) noexcept;
