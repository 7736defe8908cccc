// The public prefix of the generator's device record. The rendering host and
// the recorder read and write these fields of a PdlPdev without knowing the
// rest of the record, so they are declared once, here, in this order.
#pragma once

#include <win/types.h>

namespace ds {
struct HostObject;
}

namespace pscore {

struct PdlPdev;

// The dword at both ends of a PdlPdev; a record whose first dword differs is refused.
inline constexpr DWORD kPdlPdevMagic = 0x005A454C;
// The document title: at most 158 characters of the name, and an escaped
// last character makes it 159 bytes.
inline constexpr DWORD kPdlTitleChars = 159;

// The write-device function: (PdlPdev, flags, buffer, count).
using PdlWriteDevFn = BOOL (*)(PdlPdev* pdev, DWORD flags, const void* buffer, DWORD count) noexcept;

// Page rectangle in device pixels.
struct PdlPageRect {
    LONG width;
    LONG height;
    LONG imageableWidth;
    LONG imageableHeight;
    LONG leftMargin;
    LONG topMargin;
};

// Values of iPdevJfMode.
enum PdlJfMode : LONG { kJfPlain = 0, kJfRecorded = 1, kJfPlayback = 2 };

struct PdlPdevPrefix {
    DWORD dwMagic;
    ds::HostObject* pHostObject;
    const void* pDdiTable;  // written by the rendering host or the recorder only
    DWORD iSettingsOffset;  // size of the fixed part: the live settings copy starts here
    DWORD iPrinterBlockOffset;
    DWORD iSettingsSize;
    DWORD iSecondCopyOffset;
    PdlPageRect pageRect;
    PdlWriteDevFn pfnWriteDev;
    LONG iPageCount;
    LONG fCancelled;  // set by the recorder, tested by the rendering host; never by the generator
    CHAR szTitle[kPdlTitleChars + 1];
    HANDLE hPdevPrinter;
    void* pJfJobState;
    LONG iPdevJfMode;
    BYTE* pDevmode;  // the live settings copy
    // Rendering-host fields.
    void* pCurrentSurface;
    LONG fInMacroState;
    const DWORD* pWantedHooks;
};

}  // namespace pscore
