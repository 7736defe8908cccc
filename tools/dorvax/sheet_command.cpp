// dorvax sheet: a printer's printing preferences (or printer properties) as
// an application shows them. Without steps each page is saved as a picture
// and the sheet is cancelled, so nothing changes; --all does that for one
// printer of each model description and writes an index of the pictures.
// With --do the sheet is used by injected input, step by step, and ended by
// OK, Apply or Cancel; a step that cannot be done cancels, storing nothing.
#include "commands.h"
#include "error_text.h"
#include "package_files.h"
#include "sheet_index.h"
#include "sheet_pictures.h"
#include "sheet_steps.h"

#include <dorvax/package_printers.h>
#include <dx/text.h>
#include <dx/window_system.h>
#include <settings/model.h>
#include <win/commctrl.h>
#include <win/prsht.h>
#include <win/errors.h>
#include <win/spooler.h>
#include <win/sysinfo.h>
#include <win/user.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace dorvax {
namespace {

constexpr char16_t kDefaultPrinter[] = u"NORVA VX-T710 PS";

struct SheetArguments {
    std::u16string printer = kDefaultPrinter;
    std::string prefix = "sheet";
    bool outputGiven = false;
    bool properties = false;
    bool all = false;
    std::vector<SheetStep> steps;
    bool stepsGiven = false;
    SheetFinish finish = SheetFinish::cancel;
    bool finishGiven = false;
    bool legacyLook = false;  // as on a system without the extended version query
    Options options;
};

bool parseFinish(const std::string& a, SheetArguments& parsed, std::string& error) {
    if (parsed.finishGiven) {
        error = "only one of --ok, --apply and --cancel";
        return false;
    }
    parsed.finishGiven = true;
    parsed.finish = a == "--ok" ? SheetFinish::ok : a == "--apply" ? SheetFinish::apply : SheetFinish::cancel;
    return true;
}

// --do STEP [STEP ...]: the steps up to the next option.
bool parseSteps(const std::vector<std::string>& args, std::size_t& i, SheetArguments& parsed, std::string& error) {
    parsed.stepsGiven = true;
    if (i + 1 >= args.size() || !isStepVerb(args[i + 1])) {
        error = std::string("--do needs a step (") + stepVerbNames() + ")";
        return false;
    }
    while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
        ++i;
        SheetStep step;
        if (!parseSheetStep(args, i, step, error)) return false;
        parsed.steps.push_back(step);
    }
    return true;
}

bool parseSheetArguments(const std::vector<std::string>& args, SheetArguments& parsed, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--properties" || a == "--all" || a == "--legacy-look") {
            (a == "--all" ? parsed.all : a == "--properties" ? parsed.properties : parsed.legacyLook) = true;
            continue;
        }
        if (a == "--ok" || a == "--apply" || a == "--cancel") {
            if (!parseFinish(a, parsed, error)) return false;
            continue;
        }
        if (a == "--do") {
            if (!parseSteps(args, i, parsed, error)) return false;
            continue;
        }
        if (a != "--printer" && a != "--output" && a != "--root") {
            error = "unexpected argument " + quotedValue(a) + " for sheet";
            return false;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        if (a == "--root") {
            parsed.options.root = value;
        } else if (a == "--printer") {
            parsed.printer = dx::utf8ToUtf16(value);
        } else {
            parsed.prefix = value;
            parsed.outputGiven = true;
        }
    }
    if (parsed.all && parsed.stepsGiven) {
        error = "--do drives one printer's sheet: it does not go with --all";
        return false;
    }
    if (parsed.finishGiven && !parsed.stepsGiven) {
        error = "--ok, --apply and --cancel end the steps of --do";
        return false;
    }
    return true;
}

// While the sheet (or a dialog it opened) waits: the next step, a picture
// of what it left when asked for, then OK or Apply; an error, or the end of
// the steps without OK, leaves the window alone, which cancels it.
struct StepDriver {
    std::vector<SheetStep> steps;
    SheetFinish finish = SheetFinish::cancel;
    std::string prefix;  // empty: no pictures
    std::vector<std::string> written;
    std::string error;
    std::size_t next = 0;
    std::size_t pictured = 0;
    int phase = 0;  // of the step under way
    bool finished = false;

    bool operator()(HWND modal) {
        if (!error.empty() || finished) return false;
        if (!prefix.empty() && pictured < next) {
            const std::string path = prefix + "-step-" + std::to_string(next) + ".png";
            if (!dx::saveWindowPng(modal, path)) {
                error = "could not write " + path;
                return false;
            }
            written.push_back(path);
            pictured = next;
        }
        if (next < steps.size()) {
            bool again = false;
            if (!performStep(modal, steps[next], phase, again, error)) return false;
            phase = again ? phase + 1 : 0;
            if (!again) ++next;
            return true;
        }
        finished = true;
        if (finish == SheetFinish::cancel) return false;
        return pressFinish(modal, finish, error);
    }
};

struct OpenPrinter {
    HANDLE handle = nullptr;
    ~OpenPrinter() {
        if (handle) ClosePrinter(handle);
    }
};

// The sheet's DEVMODE, taken with OK, becomes the printer's default.
bool storeDefaultDevmode(HANDLE printer, const std::vector<BYTE>& devmode, std::string& error) {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed ? needed : 1);
    if (!GetPrinterW(printer, 2, info.data(), needed, &needed)) {
        error = "could not read the printer to store its settings";
        return false;
    }
    auto* level2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    level2->pDevMode = reinterpret_cast<DEVMODEW*>(const_cast<BYTE*>(devmode.data()));
    level2->pSecurityDescriptor = nullptr;
    if (!SetPrinterW(printer, 2, info.data(), 0)) {
        error = "could not store the printer's default settings";
        return false;
    }
    return true;
}

// Opens the printer's sheet with the hook waiting on it; the DEVMODE the
// printing preferences answered, or empty.
int openSheet(const SheetArguments& parsed, const std::u16string& printerName, dx::ModalIdleHook hook,
              std::vector<BYTE>* taken, std::string& error, LONG* answered = nullptr) {
    const std::string name8 = dx::utf16ToUtf8(printerName);
    std::u16string name = printerName;
    OpenPrinter printer;
    const bool writes = parsed.properties || (parsed.stepsGiven && parsed.finish != SheetFinish::cancel);
    PRINTER_DEFAULTSW rights{nullptr, nullptr, writes ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE};
    if (!OpenPrinterW(name.data(), &printer.handle, &rights)) {
        // Only an unknown name is no printer: a full disk, a busy or damaged
        // store or a refused right is told as the system words it.
        const DWORD code = GetLastError();
        error = code == ERROR_INVALID_PRINTER_NAME || code == 0 ? quotedValue(name8) + " is not a printer of this root"
                                                                : describeError("cannot open " + quotedValue(name8), code);
        return -1;
    }
    // Without a UI control core the interface DLL has no settings to show.
    const LONG size = DocumentPropertiesW(nullptr, printer.handle, name.data(), nullptr, nullptr, 0);
    if (size <= 0) {
        // A missing or damaged package file is the cause when there is one.
        const std::string problem = packageFileProblem(printerName);
        error = name8 + ": the printer's interface DLL answers no settings (" +
                (problem.empty() ? std::string("no UI control core installed") : problem) + ")";
        return -1;
    }
    dx::ModalIdleHook before = dx::setModalIdleHook(std::move(hook));
    LONG answer = 0;
    std::vector<BYTE> out(static_cast<std::size_t>(size));
    if (parsed.properties) {
        answer = PrinterProperties(nullptr, printer.handle) ? IDOK : IDCANCEL;
    } else {
        answer = DocumentPropertiesW(nullptr, printer.handle, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                     nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
    }
    dx::setModalIdleHook(before);
    if (answered) *answered = answer;
    if (taken && !parsed.properties && answer == IDOK) *taken = std::move(out);
    return 0;
}

// Runs the sheet with its pictures taken; false with `error`.
bool pictureSheet(const SheetArguments& parsed, const std::u16string& printer, SheetPictures& pictures,
                  std::string& error) {
    if (openSheet(parsed, printer, [&pictures](HWND modal) { return pictures(modal); }, nullptr, error) != 0)
        return false;
    if (!pictures.failed().empty()) {
        error = "could not write " + pictures.failed();
        return false;
    }
    for (const std::string& path : pictures.written()) std::printf("wrote %s\n", path.c_str());
    return true;
}

int picturesOf(const SheetArguments& parsed) {
    SheetPictures pictures(parsed.prefix);
    std::string error;
    if (!pictureSheet(parsed, parsed.printer, pictures, error)) return fail(error);
    if (pictures.pages().empty()) return fail(dx::utf16ToUtf8(parsed.printer) + ": no page yet");
    return 0;
}

int stepsOf(const SheetArguments& parsed) {
    auto driver = std::make_shared<StepDriver>();
    driver->steps = parsed.steps;
    driver->finish = parsed.finish;
    if (parsed.outputGiven) driver->prefix = parsed.prefix;
    std::vector<BYTE> devmode;
    std::string error;
    LONG answer = IDCANCEL;
    if (openSheet(parsed, parsed.printer, [driver](HWND modal) { return (*driver)(modal); }, &devmode, error,
                  &answer) != 0)
        return fail(error);
    for (const std::string& path : driver->written) std::printf("wrote %s\n", path.c_str());
    if (driver->error.empty() && driver->next < driver->steps.size()) {
        const SheetStep& left = driver->steps[driver->next];
        driver->error = "the sheet closed before the step " + quotedValue(left.verb + " " + left.target);
    }
    if (!driver->error.empty()) return fail(driver->error + "; nothing was stored");
    // The last step closed the sheet before OK, Apply or Cancel were pressed.
    if (!driver->finished && !driver->steps.empty()) {
        const SheetStep& last = driver->steps.back();
        const std::string closed = "the step " + quotedValue(last.verb + " " + last.target) + " closed the sheet by " +
                                   (answer == IDOK ? "OK" : "Cancel");
        const bool stored = answer == IDOK && !parsed.properties && !(parsed.finishGiven && parsed.finish == SheetFinish::cancel);
        const char* after = answer != IDOK                              ? "; nothing was stored"
                            : parsed.properties                         ? ", which stored the printer properties"
                            : !stored                                   ? "; --cancel: nothing was stored"
                                                                        : "";
        std::printf("%s%s\n", closed.c_str(), after);
        if (!stored) return 0;
    } else if (parsed.finish != SheetFinish::ok || parsed.properties) {
        return 0;
    }
    if (devmode.empty()) return fail("the sheet did not take OK; nothing was stored");
    OpenPrinter printer;
    std::u16string name = parsed.printer;
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(name.data(), &printer.handle, &rights)) return fail("could not open the printer to store its settings");
    if (!storeDefaultDevmode(printer.handle, devmode, error)) return fail(error);
    std::printf("stored the settings as the printer's default\n");
    return 0;
}

// One printer of each model description: the first in the model table.
std::vector<std::u16string> onePrinterPerDescription() {
    std::vector<std::u16string> printers;
    std::vector<const ds::ModelRecord*> seen;
    const std::vector<PrinterSetup> all = packagePrinters();
    for (std::size_t i = 0; i < all.size() && i < ds::kModelCount; ++i) {
        const ds::ModelRecord* record = ds::kModelTable.rows[i].record;
        bool known = false;
        for (const ds::ModelRecord* r : seen) known = known || r == record;
        if (known) continue;
        seen.push_back(record);
        printers.push_back(all[i].name);
    }
    return printers;
}

// A printer's pictures as the index lists them, by file name beside it.
IndexedSheet indexed(const std::string& printer, const SheetPictures& pictures) {
    const auto beside = [](const std::string& path) { return std::filesystem::path(path).filename().string(); };
    IndexedSheet entry{printer, {}};
    for (const PicturedPage& page : pictures.pages()) {
        IndexedPage listed{beside(page.file), page.title, {}};
        for (const PicturedDialog& dialog : page.dialogs) listed.dialogs.push_back({beside(dialog.file), dialog.caption});
        entry.pages.push_back(std::move(listed));
    }
    return entry;
}

int allPictures(const SheetArguments& parsed) {
    const std::filesystem::path folder = parsed.outputGiven ? parsed.prefix : "sheets";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail("cannot make the folder " + folder.string());
    std::vector<IndexedSheet> sheets;
    for (const std::u16string& printer : onePrinterPerDescription()) {
        SheetPictures pictures((folder / pictureName(printer)).string() + (parsed.properties ? "-properties" : ""));
        SheetArguments one = parsed;
        one.printer = printer;
        std::string error;
        if (!pictureSheet(one, printer, pictures, error)) return fail(error);
        sheets.push_back(indexed(dx::utf16ToUtf8(printer), pictures));
    }
    const std::filesystem::path index = folder / "index.html";
    if (!writeSheetIndex(index, sheets, parsed.properties)) return fail("could not write " + index.string());
    std::printf("wrote %s\n", index.string().c_str());
    return 0;
}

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
    if (parsed.all) return allPictures(parsed);
    if (parsed.stepsGiven) return stepsOf(parsed);
    return picturesOf(parsed);
}

}  // namespace dorvax
