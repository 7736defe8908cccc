// The shell's folders: the special folders as item lists, their paths, and
// the shell's allocator (the task allocator) that frees the lists.
#pragma once

#include "win/com.h"

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_PERSONAL 0x0005
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_DRIVES 0x0011
#define CSIDL_FONTS 0x0014
#define CSIDL_APPDATA 0x001A
#define CSIDL_LOCAL_APPDATA 0x001C
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026

// An item list: items of cb bytes (cb counting itself), ended by a cb of 0.
#pragma pack(push, 1)
struct SHITEMID {
    WORD cb;
    BYTE abID[1];
};
struct ITEMIDLIST {
    SHITEMID mkid;
};
#pragma pack(pop)
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

DX_API HRESULT SHGetMalloc(LPMALLOC* ppMalloc) noexcept;
// The item list of a special folder, allocated with the shell's allocator;
// the folders of the file system are made when missing, as a user's
// profile has them. An unknown folder answers E_INVALIDARG.
DX_API HRESULT SHGetSpecialFolderLocation(HWND hwndOwner, INT nFolder, LPITEMIDLIST* ppidl) noexcept;
// The Windows path of a list into MAX_PATH characters; FALSE for a folder
// that is no directory (My Computer).
DX_API BOOL SHGetPathFromIDListW(LPCITEMIDLIST pidl, LPWSTR pszPath) noexcept;
DX_API void ILFree(LPITEMIDLIST pidl) noexcept;
