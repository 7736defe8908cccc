// Windows base types with their Windows sizes, for the 64-bit Linux build.
// Handles are pointer-typed like STRICT Windows, but every value the platform
// hands out fits in 32 bits (see dx/handles.h), so a handle survives a
// round trip through a 32-bit setting slot.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using INT = std::int32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = std::int32_t;
using BOOLEAN = std::uint8_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using DWORDLONG = std::uint64_t;
using DWORD64 = std::uint64_t;
using FLONG = std::uint32_t;
using CHAR = char;
using UCHAR = std::uint8_t;
using WCHAR = char16_t;
using FLOAT = float;
using LCID = DWORD;
using LANGID = WORD;
using ATOM = WORD;
using COLORREF = DWORD;
using HRESULT = LONG;

using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using SSIZE_T = std::ptrdiff_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;

using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using PBYTE = BYTE*;
using LPBYTE = BYTE*;
using PDWORD = DWORD*;
using LPDWORD = DWORD*;
using PLONG = LONG*;
using LPLONG = LONG*;
using PBOOL = BOOL*;
using LPBOOL = BOOL*;
using LPWORD = WORD*;
using PULONG = ULONG*;
using PSTR = char*;
using LPSTR = char*;
using PCSTR = const char*;
using LPCSTR = const char*;
using PWSTR = WCHAR*;
using LPWSTR = WCHAR*;
using PCWSTR = const WCHAR*;
using LPCWSTR = const WCHAR*;
using PWCHAR = WCHAR*;

// Gives each handle kind its own pointer type, so passing an HDC where an HWND is wanted fails to
// compile. The structure is only a tag and its member carries no data. The macro leaves off the
// final semicolon for the user to write.
#define DX_DECLARE_HANDLE(name) \
    struct name##__ {           \
        int unused;             \
    };                          \
    using name = name##__*

using HANDLE = void*;
using PHANDLE = HANDLE*;
using LPHANDLE = HANDLE*;
DX_DECLARE_HANDLE(HINSTANCE);
using HMODULE = HINSTANCE;
DX_DECLARE_HANDLE(HKEY);
using PHKEY = HKEY*;
DX_DECLARE_HANDLE(HWND);
DX_DECLARE_HANDLE(HDC);
using HGDIOBJ = void*;
DX_DECLARE_HANDLE(HFONT);
// Converts to HGDIOBJ without a cast because that is void*; coming back from HGDIOBJ needs one.
DX_DECLARE_HANDLE(HBITMAP);
DX_DECLARE_HANDLE(HBRUSH);
DX_DECLARE_HANDLE(HPEN);
DX_DECLARE_HANDLE(HPALETTE);
DX_DECLARE_HANDLE(HRGN);
DX_DECLARE_HANDLE(HICON);
using HCURSOR = HICON;
DX_DECLARE_HANDLE(HMENU);
DX_DECLARE_HANDLE(HRSRC);
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
DX_DECLARE_HANDLE(HMETAFILE);
DX_DECLARE_HANDLE(HENHMETAFILE);
DX_DECLARE_HANDLE(HIMAGELIST);

#ifndef TRUE
// Test a BOOL against zero rather than against TRUE, since it is a 32-bit integer and any nonzero
// value counts as true.
#define TRUE 1
#define FALSE 0
#endif

// Counts the terminator, so a buffer of this size holds at most 259 characters of path.
#define MAX_PATH 260

// All 64 bits are set, so a null test does not catch it. It is also the value of the current
// process pseudo-handle.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

// A Windows calling convention has no meaning on x86-64 Linux; the names stay
// so that declarations read as the interfaces they stand for.
#define WINAPI
#define APIENTRY
#define CALLBACK
#define WINAPIV

namespace dx::detail {
// LOWORD and HIWORD take integers and, as Windows code uses them on resource
// names and message parameters, pointers.
template <class T>
constexpr DWORD_PTR wordSource(T v) {
    // Widening a negative signed value extends its sign, which leaves the low 32 bits that LOWORD
    // and HIWORD read unchanged.
    return static_cast<DWORD_PTR>(v);
}
// Chosen for pointers as the more specialised overload. It is separate because static_cast cannot
// turn a pointer into an integer, and it is not constexpr because reinterpret_cast is barred from
// constant expressions.
template <class T>
inline DWORD_PTR wordSource(T* v) {
    return reinterpret_cast<DWORD_PTR>(v);
}
}  // namespace dx::detail
// The result is unsigned, so a packed coordinate of -5 reads as 65531; cast it to SHORT to get the
// sign back.
#define LOWORD(l) (static_cast<WORD>(dx::detail::wordSource(l) & 0xffff))
// Reads bits 16 to 31 only: 0x12345678 gives 0x1234, and the upper half of a 64-bit value is
// dropped.
#define HIWORD(l) (static_cast<WORD>((dx::detail::wordSource(l) >> 16) & 0xffff))
// Unlike LOWORD, this casts directly and so does not accept a pointer.
#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xff))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xff))
// The low byte comes first: MAKEWORD(0x34, 0x12) is 0x1234.
#define MAKEWORD(a, b) (static_cast<WORD>((static_cast<BYTE>(a)) | (static_cast<WORD>(static_cast<BYTE>(b)) << 8)))
// The high word becomes a DWORD before the shift, so 0x8000 and above do not overflow an int. The
// result is signed: MAKELONG(0, 0x8000) is negative.
#define MAKELONG(a, b) (static_cast<LONG>((static_cast<WORD>(a)) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
// The step through DWORD stops sign extension: MAKEWPARAM(0, 0x8000) is 0x80000000, not
// 0xFFFFFFFF80000000.
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
// Packs a 16-bit id into a pointer that must not be dereferenced; higher bits of the id are cut
// off.
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
// True for any pointer value below 0x10000, null included, so test for null first where it has its
// own meaning.
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
// Red sits in the low byte: RGB(0x11, 0x22, 0x33) is 0x00332211.
#define RGB(r, g, b) (static_cast<COLORREF>((static_cast<BYTE>(r)) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))

// The platform's exported functions, and every function a package module
// exports, use C linkage and never let an exception escape.
#define DX_API extern "C" __attribute__((visibility("default")))

struct RECT {
    LONG left;
    LONG top;
    // Exclusive by Windows convention, like bottom: the width is right - left, with no one added.
    LONG right;
    LONG bottom;
};
using PRECT = RECT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct POINT {
    LONG x;
    LONG y;
};
using PPOINT = POINT*;
using LPPOINT = POINT*;

struct SIZE {
    LONG cx;
    LONG cy;
};
using PSIZE = SIZE*;
using LPSIZE = SIZE*;

// A count of 100-nanosecond steps since 1601, split in two. It is aligned to 4 bytes only, so copy
// the halves into a ULARGE_INTEGER instead of casting the pointer to a 64-bit one.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
using PFILETIME = FILETIME*;
using LPFILETIME = FILETIME*;

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    // Sits between month and day, which matters for positional initialisers; Sunday is 0, whereas
    // months count from 1.
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
using PSYSTEMTIME = SYSTEMTIME*;
using LPSYSTEMTIME = SYSTEMTIME*;

struct SECURITY_ATTRIBUTES {
    // The caller sets this to the structure's size, 24.
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using PSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Both views share the same eight bytes, low half first as on little-endian x86-64: LowPart 0 with
// HighPart 1 reads as 4294967296. The halves are reached through u only.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;

union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};
using PULARGE_INTEGER = ULARGE_INTEGER*;

static_assert(sizeof(WORD) == 2 && sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(BOOL) == 4);
static_assert(sizeof(WCHAR) == 2 && sizeof(LONGLONG) == 8);
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8 && sizeof(SYSTEMTIME) == 16 && sizeof(FILETIME) == 8);
// 4 bytes, 4 of padding, an 8-byte pointer, 4 bytes and 4 more of padding make 24.
static_assert(sizeof(SECURITY_ATTRIBUTES) == 24);
