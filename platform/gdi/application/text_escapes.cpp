// The font escapes, answered by the driver's DrvFontManagement with the
// DC's selected font.
#include "font_object.h"
#include "printer_dc.h"
#include "text_out.h"

#include "win/errors.h"

namespace dx::gdi {

bool isFontEscape(DWORD escape) { return escape == DOWNLOADFACE || escape == GETEXTENDEDTEXTMETRICS || escape == GETFACENAME; }

int fontManagement(PrinterDc& dc, DWORD escape, int cjInput, LPCSTR in, int cjOutput, LPSTR out) {
    auto fn = dc.function<PFN_DrvFontManagement>(INDEX_DrvFontManagement);
    if (!fn) return 0;
    auto font = realizeSelectedFont(dc);
    if (!font) return 0;
    return static_cast<int>(fn(dc.surface(), &font->fo, escape, static_cast<ULONG>(cjInput), const_cast<char*>(in),
                               static_cast<ULONG>(cjOutput), out));
}

}  // namespace dx::gdi
