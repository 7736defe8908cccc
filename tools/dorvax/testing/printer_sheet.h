// What the tests of the installed printer's own sheets share: the package
// installed by `dorvax install` into a fresh machine root, its printer open,
// steps run on the sheet's idles, clicks as the mouse makes them, the
// settings read back from the DEVMODE and the printer data, and the sheet's
// pixels as drawn.
#pragma once

#include <dxtest/root.h>
#include <win/types.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dorvax::test {

HWND currentPage(HWND sheet);
// Dispatches the messages waiting, as the sheet's own loop would.
void pump();
// A left click at a point of the screen, by SendInput.
void clickAt(POINT screen);
// A left click in the middle of a control of the current page.
void clickControl(HWND sheet, int id);

// The 32-bit setting of a DEVMODE or printer-data area at the offset its
// code names; 0 past the end.
LONG wordAt(const std::vector<BYTE>& bytes, DWORD code);
// The printer-settings area: "PrinterData" and its further chunks
// "PrinterData_1", "PrinterData_2", ...
std::vector<BYTE> printerData(HANDLE printer);

// The window drawn by PrintWindow (flags as PrintWindow takes them) into
// width x height 32-bit pixels, rows top down; empty when no bitmap was made.
std::vector<DWORD> windowPixels(HWND window, LONG width, LONG height, UINT flags);

// Where the tests leave their pictures for a person to look at.
std::filesystem::path pictureDir();
// The window redrawn and written as a PNG into pictureDir().
void savePicture(HWND window, const std::string& file);

// The package installed into a fresh root by `dorvax install`, its first
// model's printer open with every right.
class InstalledPrinterSheet : public ::testing::Test {
protected:
    using Step = std::function<void(HWND)>;

    void SetUp() override;
    void TearDown() override;
    // Runs the steps one per idle of the sheet; the last presses OK.
    void script(std::vector<Step> steps);
    void expectScriptRan() const;
    // The printing preferences shown with the printer's settings; the
    // DEVMODE OK hands back.
    std::vector<BYTE> preferences();

    dxtest::MachineRoot root;
    std::u16string name = u"NORVA VX-T710 PS";
    HANDLE printer = nullptr;
    LONG size = 0;

private:
    std::shared_ptr<std::size_t> ran_;
    std::size_t total_ = 0;
};

}  // namespace dorvax::test
