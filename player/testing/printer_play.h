// Journals played through GDI and the generator on an installed printer of
// the package, their jobs rendered by Ghostscript: the tests where the
// printer's own output is the judge.
#pragma once

#include "testing/player_fixture.h"

#include <functional>
#include <string>

namespace player_test {

inline constexpr char16_t kPackagePrinter[] = u"NORVA VX-T710 PS";

// The printer's own DEVMODE for A4 portrait, marked as the recorder marks it.
Bytes printerDevmode();
// A document header for the package's printer with that DEVMODE.
journal::DocumentHeader printerDocumentHeader(std::u16string_view document, std::u16string_view output);

// A grey page: one byte a pixel, rows from the top.
struct GreyPage {
    int width = 0, height = 0;
    std::string pixels;
    int at(int x, int y) const { return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x]); }
    bool dark(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && at(x, y) < 128; }
};

// The PostScript part of the job in a file of the machine root (a Windows
// path); empty when it has none.
std::string jobPostScript(const std::u16string& output);
// The PostScript rendered by Ghostscript (-dSAFER) at dpi, every page: its
// first page, width 0 when Ghostscript fails. messages receives what
// Ghostscript said.
GreyPage renderFirstPage(const std::string& postScript, int dpi, std::string& messages);

class PrinterPlayTest : public PlayerTest {
protected:
    // Installs the package's printers.
    void SetUp() override;
    // Plays the journal on the system's GDI, calling beforeRecord before
    // each record; answers the error code, -1 when it did not open.
    int playOnPrinter(const Bytes& journal, const std::function<void(player::PlayerContext&)>& beforeRecord = {});
};

}  // namespace player_test
