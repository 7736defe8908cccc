/*
 * Installs the driver package into a machine root, drives its preferences sheet by simulated
 * input, and reads the results back. SetUp opens the printer and learns its DEVMODE size; script()
 * queues steps on the modal idle hook; preferences() then blocks in the sheet while the steps run.
 * So script() has to come before preferences(), and expectScriptRan() after it. The free functions
 * serve the steps and the checks that follow.
 */
#include "testing/printer_sheet.h"

#include <dx/paths.h>
#include <dx/text.h>
#include <dx/window_system.h>
#include <dxtest/command.h>

#include <settings/setting_codes.h>
#include <win/bitmaps.h>
#include <win/devmode.h>
#include <win/errors.h>
#include <win/gdi.h>
#include <win/prsht.h>
#include <win/spooler.h>
#include <win/user.h>
#include <win/user_input.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace dorvax::test {

HWND currentPage(HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }

void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

void clickAt(POINT screen) {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    for (DWORD flags : {DWORD{MOUSEEVENTF_LEFTDOWN}, DWORD{MOUSEEVENTF_LEFTUP}}) {
        INPUT in{};
        in.type = INPUT_MOUSE;
        // Absolute coordinates span 0 to 65535 over the screen, and the division rounds down, so
        // 32 is added to land inside the pixel. On a screen 1920 wide, x = 100 gives 3413, which
        // maps back to 99.99; 3445 maps back to 100.9.
        in.mi.dx = screen.x * 65536 / w + 32;
        in.mi.dy = screen.y * 65536 / h + 32;
        in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
        SendInput(1, &in, sizeof(INPUT));
        // Pumping inside the loop lets the press be handled before the release is sent.
        pump();
    }
}

void clickControl(HWND sheet, int id) {
    HWND control = GetDlgItem(currentPage(sheet), id);
    // A failed assertion leaves only this function; the step that called it goes on.
    ASSERT_NE(control, nullptr) << id;
    RECT r{};
    GetWindowRect(control, &r);
    clickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

LONG wordAt(const std::vector<BYTE>& bytes, DWORD code) {
    LONG v = 0;
    const DWORD offset = ds::codeOffset(code);
    // All four bytes must fit: in 10 bytes, offset 6 is read and offset 7 gives 0. The copy also
    // spares the offset from having to be aligned.
    if (offset + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

std::vector<BYTE> printerData(HANDLE printer) {
    std::vector<BYTE> all;
    for (int chunk = 0;; ++chunk) {
        std::u16string value = u"PrinterData";
        if (chunk > 0) value += u"_" + dx::utf8ToUtf16(std::to_string(chunk));
        DWORD type = 0, needed = 0;
        // With no buffer the call only reports the size. The first absent or empty chunk ends the
        // loop; the others are joined in order, so offsets run on across chunks.
        if (GetPrinterDataW(printer, value.data(), &type, nullptr, 0, &needed) == ERROR_FILE_NOT_FOUND || needed == 0)
            break;
        std::vector<BYTE> data(needed);
        GetPrinterDataW(printer, value.data(), &type, data.data(), needed, &needed);
        all.insert(all.end(), data.begin(), data.end());
    }
    return all;
}

std::vector<DWORD> windowPixels(HWND window, LONG width, LONG height, UINT flags) {
    std::vector<DWORD> pixels;
    if (width <= 0 || height <= 0) return pixels;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run top down, so pixel (x, y) is at y * width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PrintWindow(window, dc, flags);
    if (bits) {
        const auto* first = static_cast<const DWORD*>(bits);
        // The pixels are copied out here because DeleteObject frees the memory behind bits.
        pixels.assign(first, first + static_cast<size_t>(width) * static_cast<size_t>(height));
    }
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return pixels;
}

std::filesystem::path pictureDir() {
    namespace fs = std::filesystem;
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    auto dir = bin ? fs::path(bin).parent_path() / "test-output" : fs::temp_directory_path() / "dorvax-test-output";
    fs::create_directories(dir);
    return dir;
}

void savePicture(HWND window, const std::string& file) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ASSERT_TRUE(dx::saveWindowPng(window, (pictureDir() / file).string())) << file;
}

void InstalledPrinterSheet::SetUp() {
    int status = 0;
    const std::string output = dxtest::runProgram("dorvax", "install --root '" + root.path().string() + "'", status);
    ASSERT_EQ(status, 0) << output;
    dx::setMachineRoot(root.path().string());
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &rights));
    // Mode 0 shows nothing and returns the bytes a full DEVMODE needs, private part included;
    // preferences() sizes its buffer by it.
    size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
    ASSERT_GT(size, 0) << "the package's core answers";
}

void InstalledPrinterSheet::TearDown() {
    dx::setModalIdleHook(nullptr);
    if (printer) ClosePrinter(printer);
}

void InstalledPrinterSheet::script(std::vector<Step> steps) {
    steps.push_back([](HWND s) { SendMessageW(s, PSM_PRESSBUTTON, PSBTN_OK, 0); });
    auto shared = std::make_shared<std::vector<Step>>(std::move(steps));
    // The hook outlives this call, so it shares ownership of the steps and of the counter, which
    // expectScriptRan() reads through ran_.
    auto next = std::make_shared<std::size_t>(0);
    dx::setModalIdleHook([shared, next](HWND s) {
        if (*next >= shared->size()) return false;
        (*shared)[(*next)++](s);
        return true;
    });
    ran_ = next;
    total_ = shared->size();
}

void InstalledPrinterSheet::expectScriptRan() const {
    EXPECT_EQ(ran_ ? *ran_ : 0, total_) << "every step ran before the sheet closed";
}

std::vector<BYTE> InstalledPrinterSheet::preferences() {
    std::vector<BYTE> out(static_cast<size_t>(size));
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                                  DM_IN_PROMPT | DM_OUT_BUFFER),
              IDOK);
    return out;
}

}  // namespace dorvax::test
