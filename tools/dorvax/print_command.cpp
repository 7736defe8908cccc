// dorvax print: the sample document through the installed package.
#include "commands.h"
#include "devmode_settings.h"
#include "error_text.h"
#include "job_file.h"
#include "print_answers.h"
#include "package_files.h"
#include "printer_files.h"
#include "stored_watermarks.h"
#include <dorvax/package_printers.h>
#include "sample_document.h"

#include <dx/common_dialogs.h>
#include <dx/debug_text.h>
#include <dx/paths.h>
#include <dx/processes.h>
#include <dx/text.h>
#include <win/errors.h>
#include <win/modules.h>
#include <win/spooler.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <system_error>

namespace fs = std::filesystem;

namespace dorvax {

namespace {

constexpr char16_t kDefaultPrinter[] = u"NORVA VX-T710 PS";

struct PrintArguments {
    std::u16string printer = kDefaultPrinter;
    std::string output = "job.prn";
    std::u16string title = kSampleTitle;
    std::u16string saveAs;  // a to-file job: the file the save dialog is answered with
    std::vector<FieldSetting> settings;
    PrintAnswers answers;  // the job control dialog's and the overlay questions'
    Options options;
};

bool parsePrintArguments(const std::vector<std::string>& args, PrintArguments& parsed, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool takesValue = a == "--printer" || a == "--output" || a == "--set" || a == "--root" || a == "--title" ||
                          a == "--save-as" || isAnswerOption(a);
        if (!takesValue) {
            error = "unexpected argument " + quotedValue(a) + " for print";
            return false;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        if (isAnswerOption(a)) {
            if (!parseAnswerOption(a, value, parsed.answers, error)) return false;
        } else if (a == "--root") {
            parsed.options.root = value;
        } else if (a == "--printer") {
            parsed.printer = dx::utf8ToUtf16(value);
        } else if (a == "--output") {
            parsed.output = value;
        } else if (a == "--title") {
            parsed.title = dx::utf8ToUtf16(value);
        } else if (a == "--save-as") {
            if (value.empty()) {
                error = "--save-as needs a file name, such as C:\\OUTPUT\\job.eps";
                return false;
            }
            parsed.saveAs = dx::utf8ToUtf16(value);
        } else {
            FieldSetting setting;
            if (!parseFieldSetting(value, setting, error)) return false;
            parsed.settings.push_back(setting);
        }
    }
    return true;
}


// The driver's files as the printer's driver names them.

// A job recorded for layout work is printed by the player after EndDoc,
// in a process of its own; its job file appears whole once it is done.
constexpr auto kPlayerWait = std::chrono::seconds(60);
// The sides the player's job printed: the count its DSC trailer gives
// ("%%Pages: N"). The spooler drops the player's job from the queue as soon
// as it is printed, so the job file is the one record of it that stays.
DWORD playedSheets(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::string line;
    DWORD sheets = 0;
    while (std::getline(in, line)) {
        if (line.rfind("%%Pages: ", 0) != 0) continue;
        const char* digits = line.c_str() + std::strlen("%%Pages: ");
        if (*digits >= '0' && *digits <= '9') sheets = static_cast<DWORD>(std::strtoul(digits, nullptr, 10));
    }
    return sheets;
}

// Waits for the player (any program the job started) to end, and for the
// job file: a job without the player has written it by now.
bool waitForJobFile(const std::string& hostPath) {
    const auto until = std::chrono::steady_clock::now() + kPlayerWait;
    dx::waitForStartedProcesses(static_cast<DWORD>(std::chrono::milliseconds(kPlayerWait).count()));
    std::error_code ec;
    while (!fs::exists(hostPath, ec)) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// Whether the job's PJL header asks the printer to make the booklet
// itself (the two-in-one booklet): the journal player then sends the pages
// as they are, and the printer folds them four to a sheet.
bool printerMakesBooklet(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("@PJL SET JOBBOOKLET=ON", 0) == 0) return true;
        if (line.rfind("%!PS", 0) == 0) return false;  // the header ends where the PostScript starts
    }
    return false;
}

constexpr DWORD kBookletPagesToASheet = 4;

std::string sheetsText(DWORD sheets) { return std::to_string(sheets) + (sheets == 1 ? " sheet" : " sheets"); }

// "printed 8 pages[ on 2 sheets by the journal player] on PRINTER into FILE",
// or for a booklet the printer makes "printed 8 pages on PRINTER into FILE:
// the printer makes them a booklet of 2 sheets".
std::string countLine(bool played, DWORD sheets, const std::u16string& printer, const std::string& output,
                      bool printerBooklet = false) {
    std::string line = "printed " + std::to_string(kSamplePages) + " pages";
    if (played && !printerBooklet) line += " on " + sheetsText(sheets) + " by the journal player";
    line += " on " + dx::utf16ToUtf8(printer) + " into " + output;
    if (printerBooklet)
        line += ": the printer makes them a booklet of " +
                sheetsText((sheets + kBookletPagesToASheet - 1) / kBookletPagesToASheet);
    return line;
}

// A job sent to a file is an EPS, which holds one page (or one sheet of a
// laid out job) however many the document has: the line says what the file
// holds, as its DSC trailer counts it.
std::string fileCountLine(bool played, const std::u16string& printer, const std::string& hostPath,
                          const std::string& output) {
    std::ifstream in(hostPath, std::ios::binary);
    std::string first;
    std::getline(in, first);
    const bool eps = first.rfind("%!PS-Adobe-3.0 EPSF-", 0) == 0;
    const DWORD held = playedSheets(hostPath);
    if (!eps || held == 0 || (!played && held >= static_cast<DWORD>(kSamplePages))) {
        return countLine(played && held > 0, played ? held : 0, printer, output);
    }
    const std::string where = " on " + dx::utf16ToUtf8(printer) + " into " + output;
    if (played) {
        return "printed " + std::to_string(held) + (held == 1 ? " sheet" : " sheets") + " of the " +
               std::to_string(kSamplePages) + " pages laid out by the journal player" + where +
               ": an EPS file holds one sheet";
    }
    return "printed " + std::to_string(held) + " of " + std::to_string(kSamplePages) + " pages" + where +
           ": an EPS file holds one page";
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

// A failure, with the package file whose loss caused it when one is
// missing or damaged.
std::string withPackageProblem(const std::u16string& printer, const std::string& error) {
    const std::string problem = packageFileProblem(printer);
    return problem.empty() ? error : error + ": " + problem;
}

// The driver says in one line of debug text when it cannot start the
// journal player after EndDoc (the job then printed nothing, and its
// journal is deleted): the watch keeps that line for the job's failure.
class PlayerStartWatch {
public:
    PlayerStartWatch()
        : before_(dx::setDebugTextListener([this](std::u16string_view text) {
              if (before_) before_(text);
              const std::string line = dx::utf16ToUtf8(text);
              constexpr std::string_view kSaid = "DORVAXU: the journal player ";
              if (failure_.empty() && line.rfind(kSaid, 0) == 0) {
                  failure_ = line.substr(std::strlen("DORVAXU: "));
                  while (!failure_.empty() && (failure_.back() == '\n' || failure_.back() == '\r')) failure_.pop_back();
              }
          })) {}
    ~PlayerStartWatch() { dx::setDebugTextListener(before_); }
    PlayerStartWatch(const PlayerStartWatch&) = delete;
    PlayerStartWatch& operator=(const PlayerStartWatch&) = delete;
    const std::string& failure() const { return failure_; }

private:
    dx::DebugTextListener before_;
    std::string failure_;
};

// The DEVMODE the job is printed with: the printer's default with the
// settings given over it, its changed values warned of; empty
// with a one-line error, also when the layout asked for cannot be made.
std::vector<BYTE> jobDevmode(INT model, const PrintArguments& parsed, CheckedSettings& checked, std::string& error) {
    error = refuseWatermarkItem(parsed.printer, model, checked.privateSettings);
    if (!error.empty()) return {};
    // An application's print starts from the printer's default DEVMODE (the
    // one its printing preferences store) and changes only what it sets.
    std::vector<BYTE> devmode = privateDevmode(parsed.printer, checked.devmode, checked.privateSettings, error);
    if (devmode.empty()) return {};
    // Warned as the installed printer changes the values, not as the model's defaults would.
    if (!printerChanges(model, parsed.printer, parsed.settings, devmode, checked, error)) return {};
    for (const std::string& warning : checked.warnings) std::fprintf(stderr, "dorvax: warning: %s\n", warning.c_str());
    if (checked.layoutAsked) {
        std::string missing = missingLayoutFile(parsed.printer);
        if (!missing.empty()) {
            error = "cannot print the layout asked for: " + missing;
            return {};
        }
    }
    return devmode;
}

// The host file of --save-as, checked as the driver checks the name the
// save dialog gives (a file of the machine root, no link, no device name,
// within MAX_PATH) and as the save dialog checks it (its folder exists, it
// is no folder, and an existing file only when the dialog's question
// whether to replace it is answered yes); none with the cause in the
// system's words.
std::optional<std::string> saveAsFile(const std::u16string& saveAs, bool replace, std::string& error) {
    const std::string named = "--save-as " + quotedValue(dx::utf16ToUtf8(saveAs));
    const std::optional<std::u16string> checked = dx::checkedFilePath(saveAs);
    const DWORD refusal = GetLastError();
    std::optional<std::string> host = checked ? dx::hostPath(*checked) : std::nullopt;
    if (!host) {
        error = refusal == ERROR_PATH_NOT_FOUND
                    ? "--save-as needs a path inside the machine root, such as C:\\OUTPUT\\job.eps"
                    : describeError(named, refusal);
        return std::nullopt;
    }
    std::error_code ec;
    if (fs::is_directory(*host, ec)) {
        error = named + ": it is a folder, not a file (" + systemErrorText(ERROR_ACCESS_DENIED) + ")";
        return std::nullopt;
    }
    if (!fs::is_directory(fs::path(*host).parent_path(), ec)) {
        error = describeError(named, ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    if (!replace && fs::exists(*host, ec)) {
        error = named + ": the file exists; --answer yes replaces it (the save dialog asks)";
        return std::nullopt;
    }
    return host;
}

}  // namespace

int print(const std::vector<std::string>& args, const Options& options) {
    PrintArguments parsed;
    parsed.options = options;
    std::string error;
    if (!parsePrintArguments(args, parsed, error)) return fail(error);
    INT model = packageModelIndex(parsed.printer);
    if (model < 0) return fail(quotedValue(dx::utf16ToUtf8(parsed.printer)) + " is not a printer of the package");
    CheckedSettings checked;
    if (!checkFieldSettings(model, parsed.printer, parsed.settings, checked, error))
        return fail(withPackageProblem(parsed.printer, error));
    if (!selectMachineRoot(parsed.options, false, error)) return fail(error);
    if (!storeTakesWrites(error)) return fail(error);
    if (!checkOutputPath(parsed.output, error)) return fail(error);
    if (!parsed.saveAs.empty()) {
        parsed.settings.push_back(FieldSetting{"iOutputDestination", 1});
        checked = CheckedSettings{};
        if (!checkFieldSettings(model, parsed.printer, parsed.settings, checked, error)) return fail(error);
    }
    std::optional<std::string> saveAsHost;
    if (!parsed.saveAs.empty()) {
        saveAsHost = saveAsFile(parsed.saveAs, parsed.answers.question == QuestionAnswer::yes, error);
        if (!saveAsHost) return fail(error);
    }
    if (!prepareAnswers(parsed.printer, parsed.answers, checked.privateSettings, error)) return fail(error);
    std::vector<BYTE> devmode = jobDevmode(model, parsed, checked, error);
    if (devmode.empty()) return fail(withPackageProblem(parsed.printer, error));
    if (!checkJobIdentity(parsed.printer, parsed.answers, devmode, error)) return fail(error);
    // A to-file job names no output of its own: the driver asks for the file
    // in the save dialog, which is answered as a user would (or dismissed).
    bool toFile = !parsed.saveAs.empty();
    for (const FieldSetting& f : parsed.settings) toFile = toFile || (f.field == "iOutputDestination" && f.value != 0);
    if (toFile) {
        dx::CommonDialogAnswer answer;
        answer.cancel = parsed.saveAs.empty();
        answer.fileName = parsed.saveAs;
        dx::scriptCommonDialogAnswers({answer});
    }
    TemporaryJobFile job;
    PrintTimeAnswers answering(parsed.printer, parsed.answers);
    PlayerStartWatch player;
    const bool printed = printSampleDocument(parsed.printer, *reinterpret_cast<const DEVMODEW*>(devmode.data()),
                                             toFile ? std::u16string() : job.windowsPath(), error, parsed.title);
    if (!player.failure().empty()) return fail(withPackageProblem(parsed.printer, "printing failed: " + player.failure()));
    if (!printed) {
        if (!answering.cancelledBy().empty()) return fail("printing failed: " + answering.cancelledBy());
        if (toFile && parsed.saveAs.empty()) return fail("printing failed: the job goes to a file and --save-as names none");
        // A box the job showed and nobody could answer says why it stopped.
        if (!answering.unansweredBoxes().empty())
            return fail("printing failed: the job stopped at the message " +
                        quotedValue(answering.unansweredBoxes().front()));
        std::string problem = packageFileProblem(parsed.printer);
        return fail("printing failed: " + (problem.empty() ? error : problem));
    }
    if (!answering.error().empty()) return fail("printing failed: " + answering.error());
    if (const std::u16string overlay = answering.capturedInto(); !overlay.empty()) {
        std::printf("captured the form overlay into %s\n", dx::utf16ToUtf8(overlay).c_str());
        return 0;
    }
    if (saveAsHost) {
        if (!waitForJobFile(*saveAsHost)) return fail(withPackageProblem(parsed.printer, "printing failed: nothing was written into " + quotedValue(dx::utf16ToUtf8(parsed.saveAs))));
        std::printf("%s\n",
                    fileCountLine(checked.layoutAsked, parsed.printer, *saveAsHost, dx::utf16ToUtf8(parsed.saveAs)).c_str());
        return 0;
    }
    if (!waitForJobFile(job.hostPath())) {
        std::string problem = packageFileProblem(parsed.printer);
        return fail("printing failed: " + (problem.empty() ? "the journal player printed no job within 60 seconds" : problem));
    }
    const DWORD sheets = checked.layoutAsked ? playedSheets(job.hostPath()) : 0;
    // A played job without sides is no job: the player printed nothing.
    if (checked.layoutAsked && sheets == 0) {
        std::string problem = packageFileProblem(parsed.printer);
        return fail("printing failed: " + (problem.empty() ? "the journal player printed no sheet" : problem));
    }
    if (!deliverJobFile(job.hostPath(), parsed.output, error)) return fail(error);
    const bool printerBooklet = sheets > 0 && printerMakesBooklet(job.hostPath());
    std::printf("%s\n", countLine(sheets > 0, sheets, parsed.printer, parsed.output, printerBooklet).c_str());
    return 0;
}

}  // namespace dorvax
