// Escapes on a printer DC: the interface DLL sees each first; GDI answers
// its own, the driver's DrvEscape and DrvDrawEscape the rest.
#include "engine/clip_region.h"
#include "engine/rectangles.h"
#include "printer_dc.h"
#include "text_out.h"

#include "win/errors.h"
#include "win/strings.h"

#include <cstring>

using namespace dx::gdi;

namespace {

// The escapes GDI carries out itself through Escape.
bool isGdiEscape(DWORD escape) {
    switch (escape) {
        case QUERYESCSUPPORT:
        case NEWFRAME:
        case ABORTDOC:
        case SETABORTPROC:
        case STARTDOC:
        case ENDDOC:
        case GETPHYSPAGESIZE:
        case GETPRINTINGOFFSET: return true;
        default: return false;
    }
}

// The escape number QUERYESCSUPPORT asks about: a DWORD, or the 16-bit
// number of an older caller.
bool queriedEscape(int cjInput, LPCSTR in, DWORD& escape) {
    // Fewer than 2 bytes cannot hold a number, so the query is refused and escape keeps the
    // caller's value. The bytes are copied with memcpy because a char pointer promises no
    // alignment.
    if (!in || cjInput < 2) return false;
    if (cjInput >= 4) {
        std::memcpy(&escape, in, sizeof(escape));
    } else {
        // 2 or 3 bytes are read as a WORD and widened with zeros, so the bytes 21 00 (hex) ask
        // about escape 0x21.
        WORD small = 0;
        std::memcpy(&small, in, sizeof(small));
        escape = small;
    }
    return true;
}

// A driver without DrvEscape answers 0, the same as an escape it does not support. The size casts
// rely on extEscape having refused negative sizes.
int driverEscape(PrinterDc& dc, DWORD escape, int cjInput, LPCSTR in, int cjOutput, LPSTR out) {
    auto drvEscape = dc.function<PFN_DrvEscape>(INDEX_DrvEscape);
    if (!drvEscape) return 0;
    return static_cast<int>(drvEscape(dc.surface(), escape, static_cast<ULONG>(cjInput), const_cast<char*>(in),
                                      static_cast<ULONG>(cjOutput), out));
}

// The driver gets the whole surface both as clip and as target rectangle. Both are locals, valid
// just until DrvDrawEscape returns.
int driverDrawEscape(PrinterDc& dc, DWORD escape, int cjInput, LPCSTR in) {
    auto drvDrawEscape = dc.function<PFN_DrvDrawEscape>(INDEX_DrvDrawEscape);
    if (!drvDrawEscape) return 0;
    SURFOBJ* so = dc.surface();
    RECTL whole = surfaceBounds(*so);
    ClipRegion clip(whole);
    return static_cast<int>(drvDrawEscape(so, escape, &clip.co, &whole, static_cast<ULONG>(cjInput), const_cast<char*>(in)));
}

// The first nonzero answer wins: GDI's own escapes, then the font escapes, then DrvEscape and last
// DrvDrawEscape. The driver is given the caller's input bytes as they came. Asked about
// GETPHYSPAGESIZE, Escape gets 1 here, while ExtEscape, with gdiEscapes false, leaves the answer
// to the later steps.
int querySupport(PrinterDc& dc, int cjInput, LPCSTR in, bool gdiEscapes) {
    DWORD asked = 0;
    if (!queriedEscape(cjInput, in, asked)) return 0;
    if (asked == QUERYESCSUPPORT || (gdiEscapes && isGdiEscape(asked))) return 1;
    if (isFontEscape(asked)) return fontManagement(dc, QUERYESCSUPPORT, cjInput, in, 0, nullptr);
    if (int answer = driverEscape(dc, QUERYESCSUPPORT, cjInput, in, 0, nullptr)) return answer;
    return driverDrawEscape(dc, QUERYESCSUPPORT, cjInput, in);
}

// The interface DLL's turn; false when it failed the escape.
bool escapeEvent(PrinterDc& dc, int escape, int cjInput, LPCSTR in, int cjOutput, LPSTR out) {
    DOCEVENT_ESCAPE event{escape, cjInput, const_cast<char*>(in)};
    return sendDocumentEvent(dc, DOCUMENTEVENT_ESCAPE, sizeof(event), &event, cjOutput > 0 ? static_cast<ULONG>(cjOutput) : 0,
                             out) != DOCUMENTEVENT_FAILURE;
}

// Runs the call with the DC's lock held, driver included, and turns an exception into SP_ERROR,
// since one leaving a noexcept function would end the process.
template <class F>
int onDc(HDC hdc, F call) noexcept {
    auto dc = printerDcGet(hdc);
    if (!dc) return SP_ERROR;
    std::lock_guard guard(dc->lock);
    // Without a PDEV there is no device to ask. The test comes after the lock, so it holds for the
    // call that follows.
    if (!dc->pdev.dhpdev) {
        SetLastError(ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    try {
        return call(*dc);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return SP_ERROR;
    }
}

// The sizes must be checked first: later casts to ULONG would turn -1 into 4294967295. gdiEscapes
// matters to QUERYESCSUPPORT alone.
int extEscape(PrinterDc& dc, int iEscape, int cjInput, LPCSTR in, int cjOutput, LPSTR out, bool gdiEscapes) {
    if (cjInput < 0 || cjOutput < 0 || (cjInput > 0 && !in)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    // The event goes out before the escape is sorted by kind, so the interface DLL can also stop a
    // support query or a font escape.
    if (!escapeEvent(dc, iEscape, cjInput, in, cjOutput, out)) return SP_ERROR;
    if (iEscape == QUERYESCSUPPORT) return querySupport(dc, cjInput, in, gdiEscapes);
    if (isFontEscape(static_cast<DWORD>(iEscape))) return fontManagement(dc, static_cast<DWORD>(iEscape), cjInput, in, cjOutput, out);
    return driverEscape(dc, static_cast<DWORD>(iEscape), cjInput, in, cjOutput, out);
}

// The page escapes of older programs, answered from what the driver
// reported, as GetDeviceCaps answers PHYSICALWIDTH and PHYSICALOFFSETX.
int pageEscape(PrinterDc& dc, int escape, LPVOID out) {
    // No output size is passed in, so the caller's buffer must have room for a whole POINT.
    if (!out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    const GDIINFO& gi = dc.pdev.gdiInfo;
    const POINT answer = escape == GETPHYSPAGESIZE ? POINT{gi.szlPhysSize.cx, gi.szlPhysSize.cy}
                                                   : POINT{gi.ptlPhysOffset.x, gi.ptlPhysOffset.y};
    std::memcpy(out, &answer, sizeof answer);
    return 1;
}

// STARTDOC through Escape: the input is the document name in the ANSI code page.
int escapeStartDoc(HDC hdc, int cjIn, LPCSTR in) {
    std::u16string name;
    if (in && cjIn > 0) {
        // The name need not be terminated, so strnlen stops at the first null or at cjIn,
        // whichever is nearer: 6 bytes holding "Memo", a null and one more byte convert 4. The
        // first call just counts the characters. As the length is explicit, no terminator is
        // counted; the string supplies its own. A failed count leaves the name empty.
        int n = MultiByteToWideChar(CP_ACP, 0, in, static_cast<int>(strnlen(in, static_cast<size_t>(cjIn))), nullptr, 0);
        name.resize(static_cast<size_t>(n > 0 ? n : 0));
        if (n > 0) MultiByteToWideChar(CP_ACP, 0, in, static_cast<int>(strnlen(in, static_cast<size_t>(cjIn))), name.data(), n);
    }
    DOCINFOW info{static_cast<int>(sizeof(DOCINFOW)), name.c_str(), nullptr, nullptr, 0};
    return StartDocW(hdc, &info);
}

}  // namespace

int ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData) noexcept {
    return onDc(hdc, [&](PrinterDc& dc) { return extEscape(dc, iEscape, cjInput, lpInData, cjOutput, lpOutData, false); });
}

int Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut) noexcept {
    switch (iEscape) {
        // A new frame ends the page and starts the next. If EndPage fails, its own error is
        // returned and no page is started.
        case NEWFRAME: {
            int ended = EndPage(hdc);
            return ended > 0 ? StartPage(hdc) : ended;
        }
        case STARTDOC: return escapeStartDoc(hdc, cjIn, pvIn);
        case ENDDOC: return EndDoc(hdc);
        case ABORTDOC: return AbortDoc(hdc);
        // Here the input pointer is itself the procedure's address and is not read as data.
        case SETABORTPROC: return SetAbortProc(hdc, reinterpret_cast<ABORTPROC>(const_cast<char*>(pvIn)));
        case GETPHYSPAGESIZE:
        case GETPRINTINGOFFSET: return onDc(hdc, [&](PrinterDc& dc) { return pageEscape(dc, iEscape, pvOut); });
        default:
            return onDc(hdc, [&](PrinterDc& dc) {
                // Escape has no parameter for the output size, so 0 is passed along with the
                // pointer. QUERYESCSUPPORT also comes this way, with GDI's own escapes counted as
                // supported.
                return extEscape(dc, iEscape, cjIn, pvIn, 0, static_cast<LPSTR>(pvOut), true);
            });
    }
}

int DrawEscape(HDC hdc, int iEscape, int cjIn, LPCSTR lpIn) noexcept {
    // No escape event is sent on this path; the data goes straight to DrvDrawEscape.
    return onDc(hdc, [&](PrinterDc& dc) {
        if (cjIn < 0 || (cjIn > 0 && !lpIn)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return SP_ERROR;
        }
        return driverDrawEscape(dc, static_cast<DWORD>(iEscape), cjIn, lpIn);
    });
}
