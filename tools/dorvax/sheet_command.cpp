// dorvax sheet: a printer's printing preferences (or printer properties) as
// an application shows them, each page saved as a picture, then cancelled so
// that nothing changes.
#include "commands.h"

#include <dx/text.h>
#include <dx/window_system.h>
#include <win/commctrl.h>
#include <win/prsht.h>
#include <win/spooler.h>
#include <win/sysinfo.h>
#include <win/user.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace dorvax {
namespace {

constexpr char16_t kDefaultPrinter[] = u"NORVA VX-T710 PS";

struct SheetArguments {
    std::u16string printer = kDefaultPrinter;
    std::string prefix = "sheet";
    bool properties = false;
    bool legacyLook = false;  // as on a system without the extended version query
    Options options;
};

bool parseSheetArguments(const std::vector<std::string>& args, SheetArguments& parsed, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--properties" || a == "--legacy-look") {
            (a == "--properties" ? parsed.properties : parsed.legacyLook) = true;
            continue;
        }
        if (a != "--printer" && a != "--output" && a != "--root") {
            error = "unexpected argument '" + a + "' for sheet";
            return false;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        if (a == "--root") parsed.options.root = value;
        else if (a == "--printer") parsed.printer = dx::utf8ToUtf16(value);
        else parsed.prefix = value;
    }
    return true;
}

// While the sheet waits: each page in turn is selected and saved; then the
// sheet is left alone, which cancels it.
struct PagePictures {
    std::string prefix;
    std::vector<std::string> written;
    std::string failed;
    int next = 0;

    bool operator()(HWND sheet) {
        auto tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        const int pages = tab ? static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)) : 0;
        if (next >= pages || !failed.empty()) return false;
        SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(next), 0);
        const std::string path = prefix + "-page-" + std::to_string(next + 1) + ".png";
        if (dx::saveWindowPng(sheet, path)) written.push_back(path);
        else failed = path;
        ++next;
        return true;
    }
};

}  // namespace

int sheet(const std::vector<std::string>& args, const Options& options) {
    SheetArguments parsed;
    parsed.options = options;
    std::string error;
    if (!parseSheetArguments(args, parsed, error)) return fail(error);
    if (!selectMachineRoot(parsed.options, false, error)) return fail(error);
    // The core reads the version query when it is loaded, which the first
    // call below does.
    if (parsed.legacyLook) dx::setVersionQueryFails(true);
    const std::string printerName = dx::utf16ToUtf8(parsed.printer);
    std::u16string name = parsed.printer;
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW rights{nullptr, nullptr, parsed.properties ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE};
    if (!OpenPrinterW(name.data(), &printer, &rights)) return fail("'" + printerName + "' is not a printer of this root");
    // Without a UI control core the interface DLL has no settings to show.
    const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
    if (size <= 0) {
        ClosePrinter(printer);
        return fail(printerName + ": the printer's interface DLL answers no settings (no UI control core installed)");
    }
    auto pictures = std::make_shared<PagePictures>();
    pictures->prefix = parsed.prefix;
    dx::ModalIdleHook before = dx::setModalIdleHook([pictures](HWND sheet) { return (*pictures)(sheet); });
    if (parsed.properties) {
        PrinterProperties(nullptr, printer);
    } else {
        std::vector<BYTE> out(static_cast<std::size_t>(size));
        DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                            DM_IN_PROMPT | DM_OUT_BUFFER);
    }
    dx::setModalIdleHook(before);
    ClosePrinter(printer);
    if (!pictures->failed.empty()) return fail("could not write " + pictures->failed);
    if (pictures->written.empty()) return fail(printerName + ": no page yet");
    for (const std::string& path : pictures->written) std::printf("wrote %s\n", path.c_str());
    return 0;
}

}  // namespace dorvax
