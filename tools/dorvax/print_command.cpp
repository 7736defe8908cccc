// dorvax print: the sample document through the installed package.
#include "commands.h"
#include "devmode_settings.h"
#include "package_printers.h"
#include "sample_document.h"

#include "dx/paths.h"
#include "dx/text.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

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

// The printer's model: the package names each printer after its model.
INT modelIndexOf(const std::u16string& printer) {
    std::vector<PrinterSetup> printers = packagePrinters();
    for (std::size_t i = 0; i < printers.size(); ++i)
        if (printers[i].name == printer) return static_cast<INT>(i);
    return -1;
}

// The job goes to a file of the machine's temp directory, then to FILE.
std::u16string temporaryJobPath() {
    return std::u16string(dx::kTempDirectory) + u"\\dorvax-print-" + dx::utf8ToUtf16(std::to_string(getpid())) + u".prn";
}

bool moveJobFile(const std::u16string& windowsPath, const std::string& target, std::string& error) {
    std::optional<std::string> host = dx::hostPath(windowsPath);
    std::error_code ec;
    if (!host || !fs::exists(*host, ec)) {
        error = "the job wrote no output file";
        return false;
    }
    fs::path to = fs::absolute(target, ec);
    if (to.has_parent_path()) fs::create_directories(to.parent_path(), ec);
    fs::copy_file(*host, to, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "cannot write " + target + ": " + ec.message();
        return false;
    }
    fs::remove(*host, ec);
    return true;
}

}  // namespace

int print(const std::vector<std::string>& args, const Options& options) {
    PrintArguments parsed;
    parsed.options = options;
    std::string error;
    if (!parsePrintArguments(args, parsed, error)) return fail(error);
    INT model = modelIndexOf(parsed.printer);
    if (model < 0) return fail("'" + dx::utf16ToUtf8(parsed.printer) + "' is not a printer of the package");
    if (!selectMachineRoot(parsed.options)) return fail("no machine root: give --root DIR or set DORVAX_ROOT");
    CheckedSettings checked;
    if (!checkFieldSettings(model, parsed.printer, parsed.settings, checked, error)) return fail(error);
    for (const std::string& warning : checked.warnings) std::fprintf(stderr, "dorvax: warning: %s\n", warning.c_str());
    std::u16string job = temporaryJobPath();
    if (!printSampleDocument(parsed.printer, checked.devmode, job, error)) return fail("printing failed: " + error);
    if (!moveJobFile(job, parsed.output, error)) return fail(error);
    std::printf("printed %d pages on %s into %s\n", kSamplePages, dx::utf16ToUtf8(parsed.printer).c_str(),
                parsed.output.c_str());
    return 0;
}

}  // namespace dorvax
