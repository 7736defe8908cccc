// The recording GDI's font and text calls. Fonts are real: they are created,
// selected and measured on a memory DC of the platform, so that face
// matching, metrics and the process's font table behave as on a printer;
// every call that changes the DC is written to the call log. Each font gets
// a name by creation order (F1, F2, ...) for the log.
#pragma once

#include "testing/call_log.h"

#include <string>
#include <vector>

namespace player_test {

struct TextScript {
    std::vector<std::u16string> deviceFaces;  // EnumFontsW finds these besides the real fonts
    bool extTextOutFails = false;
};

// The recording table's rows; fonts selected or deleted go to the memory
// DC (addTextCalls puts these two in a table).
namespace recorded {
HGDIOBJ selectObject(HDC dc, HGDIOBJ object) noexcept;
BOOL deleteObject(HGDIOBJ object) noexcept;
HFONT createFontIndirect(const LOGFONTW* font) noexcept;
UINT getOutlineTextMetrics(HDC dc, UINT bytes, LPOUTLINETEXTMETRICW metrics) noexcept;
BOOL getTextMetrics(HDC dc, LPTEXTMETRICW metrics) noexcept;
int getTextFace(HDC dc, int count, LPWSTR face) noexcept;
int enumFonts(HDC dc, LPCWSTR face, FONTENUMPROCW proc, LPARAM data) noexcept;
BOOL extTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                const INT* advances) noexcept;
int setBkMode(HDC dc, int mode) noexcept;
COLORREF setBkColor(HDC dc, COLORREF colour) noexcept;
COLORREF setTextColor(HDC dc, COLORREF colour) noexcept;
UINT setTextAlign(HDC dc, UINT align) noexcept;
BOOL setTextJustification(HDC dc, int extra, int count) noexcept;
int setTextCharacterExtra(HDC dc, int extra) noexcept;
}  // namespace recorded

// The table's font and text rows, and the object calls with fonts routed to
// the memory DC (other objects go to the table's own).
void addTextCalls(player::PlayerGdi& table);
// The recording table with the text rows: every object it makes it selects
// and deletes, as a whole journal's play needs.
const player::PlayerGdi& recordingGdiWithText();
void useTextScript(TextScript* script);
// The log name of a font handle ("F<n>"), "none" for null.
std::string fontName(HGDIOBJ font);

}  // namespace player_test
