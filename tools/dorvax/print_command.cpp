// dorvax print: the sample document through the installed package.
#include "commands.h"
#include "devmode_settings.h"
#include "error_text.h"
#include "job_file.h"
#include <dorvax/package_printers.h>
#include "sample_document.h"

#include <dx/paths.h>
#include <dx/text.h>
#include <win/errors.h>
#include <win/modules.h>
#include <win/spooler.h>

#include <cstdio>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <system_error>

namespace fs = std::filesystem;

namespace dorvax {
namespace {

constexpr char16_t kDefaultPrinter[] = u"NORVA VX-T710 PS";

struct PrintArguments {
    std::u16string printer = kDefaultPrinter;
    std::string output = "job.prn";
    std::vector<FieldSetting> settings;
    Options options;
};

bool parsePrintArguments(const std::vector<std::string>& args, PrintArguments& parsed, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool takesValue = a == "--printer" || a == "--output" || a == "--set" || a == "--root";
        if (!takesValue) {
            error = "unexpected argument '" + a + "' for print";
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
        } else if (a == "--output") {
            parsed.output = value;
        } else {
            FieldSetting setting;
            if (!parseFieldSetting(value, setting, error)) return false;
            parsed.settings.push_back(setting);
        }
    }
    return true;
}

std::u16string text(const WCHAR* value) { return value ? std::u16string(dx::wideView(value)) : std::u16string(); }

// The driver's files as the printer's driver names them.
std::vector<std::u16string> driverFilesOf(const std::u16string& printer) {
    std::vector<std::u16string> files;
    std::u16string name = printer;
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.data(), &handle, nullptr)) return files;
    DWORD needed = 0;
    GetPrinterDriverW(handle, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed && GetPrinterDriverW(handle, nullptr, 3, buffer.data(), needed, &needed)) {
        DRIVER_INFO_3W info;
        std::memcpy(&info, buffer.data(), sizeof info);
        files = {text(info.pDriverPath), text(info.pConfigFile)};
        for (const WCHAR* p = info.pDependentFiles; p && *p; p += dx::wideLength(p) + 1) files.push_back(text(p));
    }
    ClosePrinter(handle);
    return files;
}

// A job recorded for layout work is printed by the player after EndDoc,
// in a process of its own; its job file appears whole once it is done.
constexpr auto kPlayerWait = std::chrono::seconds(60);

bool waitForJobFile(const std::string& hostPath) {
    const auto until = std::chrono::steady_clock::now() + kPlayerWait;
    std::error_code ec;
    while (!fs::exists(hostPath, ec)) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

std::string missingFileText(const std::string& name) {
    return "the package file " + name + " is missing ('dorvax install' puts it back)";
}

bool isModuleName(const std::u16string& file) {
    return file.size() > 4 && dx::equalsNoCase(std::u16string_view(file).substr(file.size() - 4), u".DLL");
}

// After a failed job: the first of the driver's files that is missing or no
// loadable module, named for the user; empty when all are sound.
std::string packageFileProblem(const std::u16string& printer) {
    for (const std::u16string& file : driverFilesOf(printer)) {
        std::string name = dx::utf16ToUtf8(file);
        std::optional<std::string> host = dx::hostPath(file);
        std::error_code ec;
        // Only files the package ships are missed: the others are optional.
        bool shipped = packageShips(name.substr(name.find_last_of('\\') + 1));
        if (!host || !fs::is_regular_file(*host, ec)) {
            if (!shipped) continue;
            return missingFileText(name);
        }
        if (!isModuleName(file)) continue;
        HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (module) {
            FreeLibrary(module);
            continue;
        }
        DWORD code = GetLastError();
        if (code == ERROR_BAD_EXE_FORMAT)
            return "the package file " + name + " is damaged: " + systemErrorText(code, name) +
                   " ('dorvax install' puts it back)";
    }
    return {};
}

// Page layout work needs the recorder, which the driver skips when it is
// missing (the job prints plain sheets), and the player, which fails to
// start without its program (the journal would wait for it): before such a
// job, the first of the two the driver directory lacks, named for the user.
std::string missingLayoutFile(const std::u16string& printer) {
    for (const std::u16string& file : driverFilesOf(printer)) {
        std::string name = dx::utf16ToUtf8(file);
        std::string base = name.substr(name.find_last_of('\\') + 1);
        if (!dx::equalsNoCase(dx::utf8ToUtf16(base), u"DORVAXJ.DLL") &&
            !dx::equalsNoCase(dx::utf8ToUtf16(base), u"DORVAXQ.EXE"))
            continue;
        std::optional<std::string> host = dx::hostPath(file);
        std::error_code ec;
        if (!host || !fs::is_regular_file(*host, ec)) return missingFileText(name);
    }
    return {};
}

}  // namespace

int print(const std::vector<std::string>& args, const Options& options) {
    PrintArguments parsed;
    parsed.options = options;
    std::string error;
    if (!parsePrintArguments(args, parsed, error)) return fail(error);
    INT model = packageModelIndex(parsed.printer);
    if (model < 0) return fail("'" + dx::utf16ToUtf8(parsed.printer) + "' is not a printer of the package");
    CheckedSettings checked;
    if (!checkFieldSettings(model, parsed.printer, parsed.settings, checked, error)) return fail(error);
    if (!selectMachineRoot(parsed.options, false, error)) return fail(error);
    if (!storeTakesWrites(error)) return fail(error);
    if (!checkOutputPath(parsed.output, error)) return fail(error);
    std::vector<BYTE> devmode(reinterpret_cast<const BYTE*>(&checked.devmode),
                              reinterpret_cast<const BYTE*>(&checked.devmode) + sizeof checked.devmode);
    if (!checked.privateSettings.empty()) {
        devmode = privateDevmode(parsed.printer, checked.devmode, checked.privateSettings, error);
        if (devmode.empty()) return fail(error);
    }
    // Warned as the installed printer changes the values, not as the model's defaults would.
    if (!printerChanges(model, parsed.printer, parsed.settings, devmode, checked, error)) return fail(error);
    for (const std::string& warning : checked.warnings) std::fprintf(stderr, "dorvax: warning: %s\n", warning.c_str());
    if (checked.layoutAsked) {
        std::string missing = missingLayoutFile(parsed.printer);
        if (!missing.empty()) return fail("cannot print the layout asked for: " + missing);
    }
    TemporaryJobFile job;
    if (!printSampleDocument(parsed.printer, *reinterpret_cast<const DEVMODEW*>(devmode.data()), job.windowsPath(), error)) {
        std::string problem = packageFileProblem(parsed.printer);
        return fail("printing failed: " + (problem.empty() ? error : problem));
    }
    if (!waitForJobFile(job.hostPath())) {
        std::string problem = packageFileProblem(parsed.printer);
        return fail("printing failed: " + (problem.empty() ? "the journal player printed no job within 60 seconds" : problem));
    }
    if (!deliverJobFile(job.hostPath(), parsed.output, error)) return fail(error);
    std::printf("printed %d pages on %s into %s\n", kSamplePages, dx::utf16ToUtf8(parsed.printer).c_str(),
                parsed.output.c_str());
    return 0;
}

}  // namespace dorvax
