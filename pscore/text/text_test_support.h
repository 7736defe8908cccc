// A PDEV for the text tests: the graphics-state test PDEV with a surface,
// device fonts of the database's kind (2048 units an em) built field by
// field, and FONTOBJs of the engine's own font table presented as those
// device fonts.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fonts/font_bits.h"
#include "fonts/fonts_test_support.h"
#include "gstate/gstate_test_support.h"
#include "text/text_output.h"
#include <dxtest/engine_fonts.h>
#include <finishing/private_heap.h>
#include <win/gdi.h>
#include <win/gdi_text.h>

namespace pscore::testing {

// A device-font record with the IFIMETRICS charset and pitch-and-family
// and the record flags given.
inline ByteVector deviceFont(const std::string& name, BYTE charset = ANSI_CHARSET, BYTE pitchFamily = 0x11,
                             DWORD flags = 0) {
    ByteVector r = deviceFontRecord(name, 256);
    DWORD ifiAt = 0;
    std::memcpy(&ifiAt, r.data() + 16, 4);
    r[ifiAt + offsetof(IFIMETRICS, jWinCharSet)] = charset;
    r[ifiAt + offsetof(IFIMETRICS, jWinPitchAndFamily)] = pitchFamily;
    put32(r, 36, flags);
    return r;
}

struct TextPdev : GstatePdev {
    SURFOBJ so{};
    std::vector<ByteVector> records;

    TextPdev() {
        pdev.iIdentifyMode = -1;
        pdev.iPercentage = 100;
        // Past the output mark's steps, so that transcripts hold no mark.
        pdev.dwOutputMark = 0x40000000;
        so.dhpdev = reinterpret_cast<DHPDEV>(&pdev);
    }
    SURFOBJ* surface() { return &so; }

    // The device fonts 1 .. n, all of the database.
    void deviceFonts(std::vector<ByteVector> fonts) {
        records = std::move(fonts);
        PdlFontState* state = pdev.pFontState;
        if (state->ppDeviceFonts) jfHeapFree(state->ppDeviceFonts);
        const DWORD n = static_cast<DWORD>(records.size());
        state->ppDeviceFonts = static_cast<const BYTE**>(jfHeapAlloc(sizeof(const BYTE*) * (n ? n : 1)));
        for (DWORD i = 0; i < n; ++i) state->ppDeviceFonts[i] = records[i].data();
        state->cDeviceFonts = n;
        state->cDatabaseFonts = n;
        state->cResourceFonts = 0;
        pdlBitsFree(state->pNeededFonts);
        pdlBitsFree(state->pIncludedFonts);
        state->pNeededFonts = pdlBitsCreate(n);
        state->pIncludedFonts = pdlBitsCreate(n);
    }
};

// A realised DejaVu Sans (2048 units an em, as the database's fonts) of em
// pixels, handed over as device font iFace.
inline LOGFONTW dejaVuSans(LONG em, LONG escapement) {
    LOGFONTW lf{};
    lf.lfHeight = -em;
    lf.lfWeight = 400;
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    const std::u16string face = u"DejaVu Sans";
    face.copy(lf.lfFaceName, face.size());
    return lf;
}

struct DeviceFontObject {
    DeviceFontObject(LONG em, ULONG iFace, LONG escapement = 0, FLONG simulations = 0)
        : font(dejaVuSans(em, escapement)) {
        if (FONTOBJ* f = font.fo()) {
            f->flFontType = FO_TYPE_DEVICE | simulations;
            f->iFace = iFace;
        }
    }
    FONTOBJ* fo() { return font.fo(); }
    dxtest::EngineFont font;
};

// Glyphs with positions, each its code as the device font's handle.
struct Glyphs {
    std::vector<GLYPHPOS> pos;
    std::u16string text;
    STROBJ so{};

    Glyphs(const std::u16string& chars, std::vector<POINTL> at, FLONG accel = 0) : text(chars) {
        for (size_t i = 0; i < chars.size(); ++i) pos.push_back(GLYPHPOS{chars[i], nullptr, at[i]});
        so.cGlyphs = static_cast<ULONG>(pos.size());
        so.flAccel = accel;
        so.pgp = pos.data();
        so.pwszOrg = reinterpret_cast<LPWSTR>(text.data());
    }
    // Glyphs along a line from x, y, each step further.
    static Glyphs along(const std::u16string& chars, LONG x, LONG y, LONG step, FLONG accel = 0) {
        std::vector<POINTL> at;
        for (size_t i = 0; i < chars.size(); ++i) at.push_back(POINTL{x + static_cast<LONG>(i) * step, y});
        return Glyphs(chars, at, accel);
    }
    STROBJ* str() { return &so; }
};

}  // namespace pscore::testing
