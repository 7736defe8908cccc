/*
 * Replaces the font and text rows of a GDI table with functions that log the calls changing the DC
 * and do the font work on one memory DC. addTextCalls remembers the table's former select and
 * delete functions, to which objects other than fonts are passed on. The script, the font names
 * and those two functions are shared by the whole process, so a change made for one table reaches
 * the others.
 */
#include "testing/text_calls.h"

#include <win/bitmaps.h>
#include <win/gdi_drawing.h>
#include <win/gdi_text.h>

#include <cstdio>
#include <map>
#include <mutex>

namespace player_test {
namespace {

// Guards the script and the font names. It is not recursive: code that holds it must not call
// fontName, which takes it again.
std::mutex lock;
TextScript* script = nullptr;
// An entry stays after its font is deleted, and is overwritten when a new font gets the same
// handle value. Numbers run on for the life of the process, so F1 is the first font of the process
// and not of each test.
std::map<HGDIOBJ, int> names;
int created = 0;
HGDIOBJ (*otherSelect)(HDC, HGDIOBJ) noexcept = nullptr;
BOOL (*otherDelete)(HGDIOBJ) noexcept = nullptr;

// One memory DC stands for the printer DC in every font call.
HDC fontDc() {
    // Created on first use and kept. The font selected here stays selected between calls, and the
    // metric functions measure whichever font that is.
    static HDC dc = CreateCompatibleDC(nullptr);
    return dc;
}

// Stops at count or at a null character, whichever comes first. Characters outside printable ASCII
// are written as hex to keep the log plain: U+00E9 becomes \x00E9.
std::string narrow(const WCHAR* text, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count && text[i]; ++i) {
        const char16_t c = text[i];
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[12];
            std::snprintf(hex, sizeof hex, "\\x%04X", static_cast<unsigned>(c));
            out += hex;
        }
    }
    return out;
}

bool isFont(HGDIOBJ object) { return object && GetObjectType(object) == OBJ_FONT; }

void record(const std::string& line) {
    // The call log is the shared one: ExtEscape and the frame's calls land in it too.
    recordCall(line);
}

}  // namespace

namespace recorded {

// The lock is released before the call is recorded. A font that could not be created is logged as
// "none", takes no number and is returned as null.
HFONT createFontIndirect(const LOGFONTW* lf) noexcept {
    HFONT font = CreateFontIndirectW(lf);
    std::string name = "none";
    if (font) {
        std::lock_guard guard(lock);
        names[font] = ++created;
        name = "F" + std::to_string(created);
    }
    record("CreateFontIndirectW " + name + " " + narrow(lf->lfFaceName, LF_FACESIZE) + " height=" +
           std::to_string(lf->lfHeight) + " escapement=" + std::to_string(lf->lfEscapement) + " orientation=" +
           std::to_string(lf->lfOrientation) + " charset=" + std::to_string(lf->lfCharSet) + " out=" +
           std::to_string(lf->lfOutPrecision) + " clip=" + std::to_string(lf->lfClipPrecision));
    return font;
}

// A null object is no font and goes to the table's own function. For a font, the answer is what
// the memory DC held before, so the caller can select it back. The first such font is the DC's
// stock font, which has no number and is logged as "font?".
HGDIOBJ selectObject(HDC dc, HGDIOBJ object) noexcept {
    if (!isFont(object)) return otherSelect ? otherSelect(dc, object) : nullptr;
    HGDIOBJ previous = SelectObject(fontDc(), object);
    record("SelectObject " + fontName(object));
    return previous;
}

BOOL deleteObject(HGDIOBJ object) noexcept {
    if (!isFont(object)) return otherDelete ? otherDelete(object) : FALSE;
    record("DeleteObject " + fontName(object));
    return DeleteObject(object);
}

// The metric calls leave the DC unchanged and are not logged. The DC passed in is ignored; a font
// must have gone through selectObject first to be the one measured.
UINT getOutlineTextMetrics(HDC, UINT bytes, LPOUTLINETEXTMETRICW metrics) noexcept {
    return GetOutlineTextMetricsW(fontDc(), bytes, metrics);
}
BOOL getTextMetrics(HDC, LPTEXTMETRICW metrics) noexcept { return GetTextMetricsW(fontDc(), metrics); }
int getTextFace(HDC, int count, LPWSTR face) noexcept { return GetTextFaceW(fontDc(), count, face); }

// Scripted device faces are reported before the real fonts, with zeroed metrics and a match that
// heeds case. When proc answers 0, the enumeration ends there and the real fonts are not visited.
// For scripted faces proc runs with the lock held, so it must not create fonts or call fontName.
int enumFonts(HDC, LPCWSTR face, FONTENUMPROCW proc, LPARAM data) noexcept {
    {
        std::lock_guard guard(lock);
        if (script && face) {
            for (const auto& device : script->deviceFaces) {
                if (device != face) continue;
                LOGFONTW lf{};
                TEXTMETRICW tm{};
                // The structure was zeroed, which supplies the terminator, so a scripted face must
                // be shorter than LF_FACESIZE.
                std::copy(device.begin(), device.end(), lf.lfFaceName);
                if (proc(&lf, &tm, DEVICE_FONTTYPE, data) == 0) return 0;
            }
        }
    }
    return EnumFontsW(fontDc(), face, proc, data);
}

// Two characters at (10, 20) are logged as "ExtTextOutW 10 20 options=0 text=AB dx=5,6". The text
// ends at a null character, but count advances are read regardless. The call is logged even when
// the script makes it fail.
BOOL extTextOut(HDC, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                const INT* advances) noexcept {
    std::string line = "ExtTextOutW " + std::to_string(x) + " " + std::to_string(y) + " options=" +
                       std::to_string(options);
    if (rect)
        line += " rect=" + std::to_string(rect->left) + "," + std::to_string(rect->top) + "," +
                std::to_string(rect->right) + "," + std::to_string(rect->bottom);
    line += " text=" + (text ? narrow(text, count) : std::string("null"));
    if (advances) {
        line += " dx=";
        for (UINT i = 0; i < count; ++i) line += (i ? "," : "") + std::to_string(advances[i]);
    }
    record(line);
    std::lock_guard guard(lock);
    return script && script->extTextOutFails ? FALSE : TRUE;
}

// The setters log and answer a fixed previous value instead of keeping state, so a caller that
// restores what it was given logs that constant.
int setBkMode(HDC, int mode) noexcept { return record("SetBkMode " + std::to_string(mode)), 1; }
// A COLORREF holds red in its lowest byte, so the log reads blue, green, red: pure red is 0000FF.
COLORREF setBkColor(HDC, COLORREF c) noexcept {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(c));
    return record(std::string("SetBkColor ") + hex), 0;
}
COLORREF setTextColor(HDC, COLORREF c) noexcept {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(c));
    return record(std::string("SetTextColor ") + hex), 0;
}
UINT setTextAlign(HDC, UINT align) noexcept { return record("SetTextAlign " + std::to_string(align)), 0; }
BOOL setTextJustification(HDC, int extra, int count) noexcept {
    return record("SetTextJustification " + std::to_string(extra) + " " + std::to_string(count)), TRUE;
}
int setTextCharacterExtra(HDC, int extra) noexcept {
    return record("SetTextCharacterExtra " + std::to_string(extra)), 0;
}

}  // namespace recorded

// The comparisons matter when a table already has these rows: saving selectObject as its own
// fallback would make it call itself without end for a brush or pen. The saved functions come from
// the table added last.
void addTextCalls(player::PlayerGdi& table) {
    using namespace recorded;
    {
        std::lock_guard guard(lock);
        if (table.selectObject != selectObject) otherSelect = table.selectObject;
        if (table.deleteObject != deleteObject) otherDelete = table.deleteObject;
    }
    table.selectObject = selectObject;
    table.deleteObject = deleteObject;
    table.createFontIndirect = createFontIndirect;
    table.getOutlineTextMetrics = getOutlineTextMetrics;
    table.getTextMetrics = getTextMetrics;
    table.getTextFace = getTextFace;
    table.enumFonts = enumFonts;
    table.extTextOut = extTextOut;
    table.setBkMode = setBkMode;
    table.setBkColor = setBkColor;
    table.setTextColor = setTextColor;
    table.setTextAlign = setTextAlign;
    table.setTextJustification = setTextJustification;
    table.setTextCharacterExtra = setTextCharacterExtra;
}

// Built once from a copy, so the plain recording table keeps its own rows.
const player::PlayerGdi& recordingGdiWithText() {
    static const player::PlayerGdi table = [] {
        player::PlayerGdi t = recordingGdi();
        addTextCalls(t);
        return t;
    }();
    return table;
}

// The script is borrowed, not owned; pass null before it is destroyed.
void useTextScript(TextScript* s) {
    std::lock_guard guard(lock);
    script = s;
}

std::string fontName(HGDIOBJ font) {
    if (!font) return "none";
    std::lock_guard guard(lock);
    auto found = names.find(font);
    return found == names.end() ? "font?" : "F" + std::to_string(found->second);
}

}  // namespace player_test
