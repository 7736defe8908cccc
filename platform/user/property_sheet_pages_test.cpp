// What a page structure asks of the sheet beyond its dialog: the activation
// context its dialog is made in, a title the caller frees at once, icons in
// the tabs and the caption, and right-to-left reading of the caption.
#include "dx/window_system.h"
#include "dxtest/root.h"
#include "win/activation.h"
#include "win/commctrl.h"
#include "win/files.h"
#include "win/handleapi.h"
#include "win/modules.h"
#include "win/prsht.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// One record per page, indexed by the lParam its page structure carries, 0 or 1. recordingProc
// fills activeAtInit and page while the dialog is initialised; run fills pageContext once the page
// is selected. The records outlive a test, so both tests clear them first.
struct Seen {
    HANDLE activeAtInit = nullptr;
    HANDLE pageContext = nullptr;
    HWND page = nullptr;
};
Seen seen[2];

INT_PTR CALLBACK recordingProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    // WM_INITDIALOG hands over a page structure, whose own lParam is the index here, so it must
    // stay within the two records.
    Seen& s = seen[reinterpret_cast<PROPSHEETPAGEW*>(lParam)->lParam];
    s.page = hwnd;
    HANDLE active = nullptr;
    // GetCurrentActCtx adds a reference to the context it returns, hence the release below. The
    // stored handle is afterwards only compared.
    GetCurrentActCtx(&active);
    s.activeAtInit = active;
    if (active) ReleaseActCtx(active);
    return TRUE;
}

// With the variable set to /build/bin the picture goes to /build/test-output, otherwise to a
// folder under the system's temporary directory. The folder is made if it is absent.
std::string picture(const std::string& name) {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    auto dir = bin ? std::filesystem::path(bin).parent_path() / "test-output" : std::filesystem::temp_directory_path() / "dxuser-test-output";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

class SheetPageStructures : public testing::Test {
protected:
    // The hook captures locals of run by reference, so it must not stay set once the test is over.
    void TearDown() override { dx::setModalIdleHook(nullptr); }

    // Returns a context the caller must release, or null on failure. CreateActCtxW reports failure
    // as INVALID_HANDLE_VALUE, which is turned into null so that the caller needs one check.
    HANDLE commonControlsContext() {
        const std::u16string path = u"C:\\WINDOWS\\TEMP\\sheet.manifest";
        const std::string text =
            R"(<?xml version="1.0"?><assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">)"
            R"(<assemblyIdentity name="Sheet.Test" version="1.0.0.0" type="win32"/>)"
            R"(<dependency><dependentAssembly><assemblyIdentity name="Microsoft.Windows.Common-Controls" version="6.0.0.0" publicKeyToken="6595b64144ccf1df" language="*"/></dependentAssembly></dependency>)"
            "</assembly>";
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return nullptr;
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        // The file was opened without sharing, so it has to be closed before CreateActCtxW opens
        // it by its path.
        CloseHandle(file);
        ACTCTXW request{};
        request.cbSize = sizeof request;
        request.lpSource = path.c_str();
        HANDLE context = CreateActCtxW(&request);
        return context == INVALID_HANDLE_VALUE ? nullptr : context;
    }

    PROPSHEETPAGEW page(int index) {
        PROPSHEETPAGEW p{};
        // The V3 size reaches as far as hActCtx, which the context test fills in.
        p.dwSize = PROPSHEETPAGEW_V3_SIZE;
        p.hInstance = GetModuleHandleW(nullptr);
        p.pszTemplate = MAKEINTRESOURCEW(200);
        p.pfnDlgProc = recordingProc;
        p.lParam = index;
        return p;
    }

    // Shows both pages; each idle reads the sheet once more.
    void run(HPROPSHEETPAGE first, HPROPSHEETPAGE second, DWORD flags, HICON icon,
             const std::function<void(HWND)>& look) {
        HPROPSHEETPAGE handles[2] = {first, second};
        int step = 0;
        dx::setModalIdleHook([&](HWND sheet) {
            // The first idle selects page 0, the second selects page 1 and calls look while that
            // page is in front, and the third answers false, which lets the sheet be dismissed.
            if (step == 2) return false;
            // Selecting comes first: a page's dialog, and with it seen[step].page, exists only
            // after the page has been selected.
            SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(step), 0);
            seen[step].pageContext = dx::pageDialogContext(seen[step].page);
            if (++step == 2) look(sheet);
            return true;
        });
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        header.dwFlags = flags;
        header.hIcon = icon;
        header.pszCaption = u"Sheet";
        header.nPages = 2;
        header.phpage = handles;
        PropertySheetW(&header);
    }

    dxtest::MachineRoot root;
};

TEST_F(SheetPageStructures, APagesDialogIsMadeInItsActivationContext) {
    for (Seen& s : seen) s = Seen{};
    HANDLE context = commonControlsContext();
    ASSERT_NE(context, nullptr);
    PROPSHEETPAGEW with = page(0);
    with.dwFlags = PSP_USEFUSIONCONTEXT;
    with.hActCtx = context;
    PROPSHEETPAGEW without = page(1);
    without.hActCtx = context;  // ignored without the flag
    HPROPSHEETPAGE first = CreatePropertySheetPageW(&with);
    HPROPSHEETPAGE second = CreatePropertySheetPageW(&without);
    ReleaseActCtx(context);  // the page holds its own reference
    run(first, second, PSH_DEFAULT, nullptr, [](HWND) {});
    EXPECT_EQ(seen[0].activeAtInit, context);
    EXPECT_EQ(seen[0].pageContext, context);
    EXPECT_EQ(seen[1].activeAtInit, nullptr);
    EXPECT_EQ(seen[1].pageContext, nullptr);
    EXPECT_EQ(dx::pageDialogContext(nullptr), nullptr);
    HANDLE after = nullptr;
    GetCurrentActCtx(&after);
    EXPECT_EQ(after, nullptr) << "deactivated once the dialog stands";
}

TEST_F(SheetPageStructures, TitlesIconsAndReading) {
    for (Seen& s : seen) s = Seen{};
    std::u16string title = u"Copied title";
    PROPSHEETPAGEW titled = page(0);
    titled.dwFlags = PSP_USETITLE | PSP_USEHICON | PSP_RTLREADING;
    titled.pszTitle = title.c_str();
    HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
    titled.hIcon = icon;
    HPROPSHEETPAGE first = CreatePropertySheetPageW(&titled);
    title.assign(title.size(), u'x');  // the caller's string is gone
    PROPSHEETPAGEW plain = page(1);
    HPROPSHEETPAGE second = CreatePropertySheetPageW(&plain);
    std::u16string tabText;
    HIMAGELIST images = nullptr;
    // -2 is neither of the expected results, 0 and -1, so a value that look did not write fails
    // the checks.
    int firstImage = -2, secondImage = -2;
    LRESULT captionIcon = 0;
    LONG exStyle = 0;
    run(first, second, PSH_USEHICON | PSH_RTLREADING, icon, [&](HWND sheet) {
        auto tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        WCHAR text[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(tab, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // Copied at once, because the second TCM_GETITEMW reuses item and writes the other tab's
        // title into the same buffer.
        tabText = text;
        firstImage = item.iImage;
        SendMessageW(tab, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
        secondImage = item.iImage;
        images = reinterpret_cast<HIMAGELIST>(SendMessageW(tab, TCM_GETIMAGELIST, 0, 0));
        captionIcon = SendMessageW(sheet, WM_GETICON, ICON_SMALL, 0);
        exStyle = GetWindowLongW(sheet, GWL_EXSTYLE);
        // Page 1 is in front when look runs, so page 0 is brought back for the picture.
        SendMessageW(sheet, PSM_SETCURSEL, 0, 0);
        EXPECT_TRUE(dx::saveWindowPng(sheet, picture("property_sheet_icons.png")));
    });
    EXPECT_EQ(tabText, u"Copied title");
    EXPECT_NE(images, nullptr);
    EXPECT_EQ(firstImage, 0);
    // Only the first page set PSP_USEHICON: its icon is image 0 of the tab's list, and -1 means
    // the second tab has no image.
    EXPECT_EQ(secondImage, -1);
    EXPECT_EQ(captionIcon, reinterpret_cast<LRESULT>(icon));
    EXPECT_NE(exStyle & static_cast<LONG>(WS_EX_RTLREADING), 0);
}

}  // namespace
