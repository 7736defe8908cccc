// The instruction page of a journalled job: one of the language library's
// eight Windows metafiles, chosen by orientation, face-up output and the
// binding edge, fitted at 90 % of the printable area with its aspect ratio
// and centred. The application's DC mapping is put back as it was.
#include "instruction_page.h"

#include <settings/setting_codes.h>
#include <win/gdi.h>
#include <win/gdi_drawing.h>
#include <win/metafiles.h>
#include <win/regions.h>
#include <win/resources.h>
#include <win/strings.h>

#include <optional>

namespace ps {
namespace {

// Draws one picture on a printer DC when a render query asks for it. piRenderQuery turns away a
// null host, settings or DC, another kind, settings without a layout and a switched-off setting
// before the DC is touched. piDrawInstructionPage then works between keepMapping and
// restoreMapping: it measures the printable area, picks a resource name, fits a rectangle and has
// playPicture draw there. If nothing was drawn, the answer is 0.
constexpr LONG kQueryInstructionPage = 1;

struct Mapping {
    int mode;
    POINT windowOrg, viewportOrg;
    SIZE windowExt, viewportExt;
};

Mapping keepMapping(HDC dc) {
    Mapping m{};
    // SetMapMode returns the previous mode, so one call saves it and switches. MM_ANISOTROPIC
    // leaves the extents alone, so those read below still belong to the caller's mode.
    m.mode = SetMapMode(dc, MM_ANISOTROPIC);
    GetWindowOrgEx(dc, &m.windowOrg);
    GetViewportOrgEx(dc, &m.viewportOrg);
    GetWindowExtEx(dc, &m.windowExt);
    GetViewportExtEx(dc, &m.viewportExt);
    return m;
}

// Extents before origins, as they were set.
void restoreMapping(HDC dc, const Mapping& m) {
    SetMapMode(dc, m.mode);
    // The mode is already back, since the fixed modes ignore extent calls. Window before viewport
    // matters in MM_ISOTROPIC, where GDI fits the viewport to the window's proportions.
    SetWindowExtEx(dc, m.windowExt.cx, m.windowExt.cy, nullptr);
    SetViewportExtEx(dc, m.viewportExt.cx, m.viewportExt.cy, nullptr);
    SetWindowOrgEx(dc, m.windowOrg.x, m.windowOrg.y, nullptr);
    SetViewportOrgEx(dc, m.viewportOrg.x, m.viewportOrg.y, nullptr);
}

// Plays the metafile resource into the rectangle; false when nothing was drawn.
bool playPicture(HDC dc, HMODULE language, const WCHAR* name, const RECT& rect) {
    const HRSRC found = FindResourceW(language, name, u"METAFILE");
    if (found == nullptr) return false;
    const DWORD size = SizeofResource(language, found);
    const HGLOBAL loaded = LoadResource(language, found);
    const auto* bits = static_cast<const BYTE*>(LockResource(loaded));
    if (bits == nullptr || size == 0) return false;
    // Converts the Windows-format bits to an enhanced metafile, which PlayEnhMetaFile can stretch
    // to a rectangle. The new handle is owned here and deleted below.
    const HENHMETAFILE picture = SetWinMetaFileBits(size, bits, dc, nullptr);
    if (picture == nullptr) return false;
    // RestoreDC brings back the application's clip region, dropped here so that it cannot cut the
    // picture.
    const int saved = SaveDC(dc);
    SelectClipRgn(dc, nullptr);
    const BOOL played = PlayEnhMetaFile(dc, picture, &rect);
    RestoreDC(dc, saved);
    DeleteEnhMetaFile(picture);
    FreeResource(loaded);
    return played != FALSE;
}

}  // namespace

const WCHAR* instructionPictureName(bool portrait, bool faceUp, LONG duplex) noexcept {
    // Keeps duplex - 1 inside the table: landscape, face up, 2 reads [0][1][1], LFaceUpSE.
    if (duplex != 1 && duplex != 2) return nullptr;
    static const WCHAR* const kNames[2][2][2] = {
        {{u"LFaceDnLE", u"LFaceDnSE"}, {u"LFaceUpLE", u"LFaceUpSE"}},
        {{u"PFaceDnLE", u"PFaceDnSE"}, {u"PFaceUpLE", u"PFaceUpSE"}},
    };
    return kNames[portrait ? 1 : 0][faceUp ? 1 : 0][duplex - 1];
}

RECT instructionPictureRect(int w, int h, bool portrait) noexcept {
    RECT r{0, 0, 0, 0};
    if (w <= 0 || h <= 0) return r;
    // The rounded width per thousand of height decides which side limits the picture: 4804 x 6400
    // gives 751, wider than 3:4, so the height becomes 5760 and the width follows as 4320.
    const int ratio = MulDiv(w, 1000, h);
    int width, height;
    if (portrait) {
        if (ratio > 750) {
            height = MulDiv(h, 900, 1000);
            width = MulDiv(height, 3, 4);
        } else {
            width = MulDiv(w, 900, 1000);
            height = MulDiv(width, 4, 3);
        }
    } else if (ratio > 1333) {
        height = MulDiv(h, 900, 1000);
        width = MulDiv(height, 4, 3);
    } else {
        width = MulDiv(w, 900, 1000);
        height = MulDiv(width, 3, 4);
    }
    r.left = (w - width) / 2;
    r.top = (h - height) / 2;
    r.right = r.left + width;
    r.bottom = r.top + height;
    return r;
}

LONG piDrawInstructionPage(HDC dc, const ds::HostObject& host, const ds::SettingsView& s, DWORD* out) noexcept {
    const Mapping kept = keepMapping(dc);
    POINT offset{0, 0}, page{0, 0};
    Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset);
    Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &page);
    // The offset comes off both sides, so opposite margins count as equal: 5100 wide with offset
    // 150 leaves 4800.
    const int w = page.x - 2 * offset.x, h = page.y - 2 * offset.y;
    bool drawn = false;
    if (w > 0 && h > 0) {
        // Equal window and viewport extents make one logical unit one device pixel, so the fitted
        // rectangle needs no conversion.
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetWindowExtEx(dc, w, h, nullptr);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        SetViewportExtEx(dc, w, h, nullptr);
        const bool portrait = s.read16(ds::devmodeCode("dmOrientation")) == 1;
        const WCHAR* name = instructionPictureName(portrait, s.read32(ds::devmodeCode("iFaceUpTray")) != 0,
                                                   s.read32(ds::devmodeCode("iDuplex")));
        const RECT rect = instructionPictureRect(w, h, portrait);
        if (name != nullptr && rect.right > rect.left && rect.bottom > rect.top)
            drawn = playPicture(dc, host.hLangModule, name, rect);
    }
    // Needed even when nothing was drawn, since keepMapping has already switched the mode.
    restoreMapping(dc, kept);
    if (!drawn) return 0;
    if (out != nullptr) *out = 1;
    return 1;
}

}  // namespace ps

extern "C" LONG piRenderQuery(const ds::HostObject* host, void*, BYTE* settings, HDC dc, LONG kind, void* out) noexcept {
    if (host == nullptr || settings == nullptr || kind != ps::kQueryInstructionPage || dc == nullptr) return 0;
    try {
        const std::optional<ds::BufferLayout> layout = ds::selfDescribedLayout(settings, host->iSettingsSize);
        if (!layout) return 0;
        const ds::SettingsView s(settings, *layout);
        if (s.read32(ds::devmodeCode("fInstructionPage")) == 0) return 0;
        return ps::piDrawInstructionPage(dc, *host, s, static_cast<DWORD*>(out));
    } catch (...) {
        return 0;
    }
}
