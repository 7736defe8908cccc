// The UxTheme.dll double that tests place in a machine root's system
// directory: the five theme calls, recorded, with visual styles on or off.
// Its export "dxThemeDouble" answers the state below.
#pragma once

#include "win/types.h"

#include <string>
#include <vector>

namespace dxtest {

struct ThemeCall {
    std::string function;
    HWND window = nullptr;
    std::u16string first, second;  // the class list, or the sub-app name and id list
    HANDLE theme = nullptr;
};

struct ThemeDouble {
    bool active = true;        // what IsThemeActive answers
    bool giveHandles = true;   // whether OpenThemeData answers a handle
    // DrawThemeParentBackground fills the rectangle with this COLORREF, so a
    // picture shows where it drew; kParentErase: the parent erases instead.
    DWORD parentFill = kParentErase;
    static constexpr DWORD kParentErase = 0xFFFFFFFFu;
    std::vector<ThemeCall> calls;
};

using ThemeDoubleFunction = ThemeDouble* (*)() noexcept;

}  // namespace dxtest
