// What the sheets learn from the status monitor and ask of it: whether the
// printer can print, the reasons it cannot, the monitor's start (refused:
// the program it names is none of the package's), the trays' papers and the
// automatic configuration of the installed units.
#include "items/model_items.h"
#include "status_monitor.h"
#include "user_settings/user_settings_slots.h"

#include "propsheets/sheet_session.h"

#include <settings/ui_func_table.h>

#include <settings/interlock_checks.h>
#include <settings/setting_codes.h>
#include <win/errors.h>
#include <win/files.h>
#include <win/handleapi.h>
#include <win/sync.h>
#include <win/sysinfo.h>
#include <win/time.h>
#include <win/user.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace ps {
namespace {

// Turns what the status monitor publishes for a printer port (printability, status codes, tray
// papers, installed options) into messages, list texts and settings. Tray papers run from
// piReadTrayStatus through trayPaperIndex into the iSetStatus settings, which the tray dialog's
// handlers change and traySourceEntry shows. A monitor start is built as a program with arguments
// and handed to a replaceable starter, which by default records and refuses it. The item handlers
// at the end answer 0 for events they leave alone, and set the event's result to kChanged where
// the page must be refreshed.
constexpr DWORD kNumberBytes = 40;
constexpr LONG kChanged = -1;  // the result word: settings changed, refresh the page

// refuseStart, refusedMonitorStarts and clearRefusedMonitorStarts each take this lock before they
// touch the vector behind refusedStarts.
std::mutex startsLock;
std::vector<MonitorStart>& refusedStarts() {
    static std::vector<MonitorStart> starts;
    return starts;
}

LONG refuseStart(const MonitorStart& start) noexcept {
    OutputDebugStringW(u"DORVAXU: the status monitor is not started: its program is not part of the package\n");
    {
        const std::lock_guard<std::mutex> hold(startsLock);
        refusedStarts().push_back(start);
    }
    // Set last, because the calls above could change the thread's error and the caller would then
    // not see the refusal.
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
}

// Atomic, so that setMonitorStarter can swap the function while another thread launches. It is
// never null: a null replacement becomes refuseStart, and piLaunchMonitorProgram calls it
// untested.
std::atomic<MonitorStarter> starter{&refuseStart};

// A name that could change what the monitor is told: a quotation mark or a
// control character.
bool unsafeName(std::u16string_view text) {
    // A backslash passes this test, because piEscapeMonitorName rewrites it afterwards.
    for (char16_t c : text)
        if (c == u'"' || c < 0x20 || c == 0x7f) return true;
    return false;
}

std::u16string text(const ds::HostObject& host, UINT id) { return languageString(host.hLangModule, id); }

}  // namespace

// --- Printability -------------------------------------------------------------

LONG piCheckPrintable(const ds::HostObject& host, BYTE* settings) noexcept {
    // The answer is 1 for printable, -1 for not printable and 0 for unknown: no usable port, no
    // monitor running for the user, or a value that cannot be read. Callers have to keep 0 apart
    // from -1.
    const LONG port = piFindMonitorPort(ds::hostView(host, settings));
    if (port < 0 || port > 999 || !piMonitorRunsForUser()) return 0;
    const std::u16string status = piPortPath(port) + u"\\Status";
    LONG writing = 0;
    if (!piReadMonitorKeyInt(status, u"IsWriting", &writing)) return 0;
    if (writing == 1) {
        // The monitor is rewriting the status: give it a second. The wait
        // sleeps rather than dispatching, so the application's own posted
        // messages stay queued for its loop.
        Sleep(1000);
        // If the monitor is still writing after the wait, the state counts as unknown, so that
        // IsPrintable is not taken from a half-written status.
        if (!piReadMonitorKeyInt(status, u"IsWriting", &writing) || writing == 1) return 0;
    }
    LONG printable = 0;
    if (!piReadMonitorKeyInt(status, u"IsPrintable", &printable)) return 0;
    return printable == 1 ? 1 : -1;
}

std::u16string piStatusReasons(HMODULE language, std::u16string_view detected) {
    struct Reason {
        LONG code;
        UINT id;
    };
    // Pairs a monitor code with its language string. A word that is no number, or a code without a
    // row such as 3, keeps kUnknownReasonString.
    static constexpr Reason kReasons[] = {{2, 7376},  {11, 7367}, {12, 7368}, {13, 7369}, {14, 7370},
                                          {15, 7371}, {16, 7372}, {17, 7373}, {18, 7374}, {30, 7375}};
    std::u16string joined;
    std::size_t start = 0;
    // The text "11 30" gives strings 7367 and 7375 joined by a comma. With <= an empty text still
    // gets one pass, so the answer has at least one entry.
    while (start <= detected.size()) {
        const std::size_t space = detected.find(u' ', start);
        const std::u16string_view word = detected.substr(start, space == std::u16string_view::npos ? space : space - start);
        LONG code = -1;
        UINT id = kUnknownReasonString;
        if (parseDecimal(word, &code))
            for (const Reason& r : kReasons)
                if (r.code == code) id = r.id;
        if (!joined.empty()) joined += u", ";
        joined += languageString(language, id);
        if (space == std::u16string_view::npos) break;
        start = space + 1;
    }
    return joined;
}

LONG piShowPrinterStatus(const ds::HostObject& host, BYTE* settings, LONG mode) noexcept {
    const ds::SettingsView s = ds::hostView(host, settings);
    std::u16string name;
    const LONG port = piFindMonitorPort(s);
    // An answer of 2 means go on and 1 means stop. Without a port or a printer name there is
    // nothing to ask about, so this gives the same 2 as OK in the question below.
    if (port < 0 || port > 999 || !piGetPrinterNames(s, &name, nullptr, nullptr) || name.empty()) return 2;
    // Mode 1 only tells the user that the monitor was started and answers 1. It neither reads the
    // status nor asks a question.
    if (mode == 1) {
        const std::u16string message = text(host, kMonitorStartedString) + text(host, kMonitorStartedMoreString);
        MessageBoxW(GetFocus(), message.c_str(), name.c_str(), MB_ICONWARNING | MB_OK);
        return 1;
    }
    std::u16string detected;
    // DetectedStatus is read with 40 bytes: at most 19 characters.
    const std::u16string reasons = piReadMonitorKey(piPortPath(port) + u"\\Status", u"DetectedStatus", detected, kNumberBytes)
                                       ? piStatusReasons(host.hLangModule, detected)
                                       : text(host, kUnknownReasonString);
    const std::u16string message = text(host, kNotPrintableString) + reasons + u"\n\n" + text(host, kPrintAnywayString);
    const int answer = MessageBoxW(GetFocus(), message.c_str(), name.c_str(), MB_ICONWARNING | MB_OKCANCEL);
    return answer == IDOK ? 2 : 1;
}

// --- The monitor's start ------------------------------------------------------

LONG piEscapeMonitorName(std::u16string_view textIn, std::u16string& out, LONG limit) noexcept {
    // The start arguments use backslashes as delimiters, so none may remain inside a name: a\b|c
    // becomes a*|b||c. The marks * and | are doubled, which keeps them apart from the *| that
    // stands for a backslash.
    out.clear();
    for (char16_t c : textIn) {
        if (c == u'*') out += u"**";
        else if (c == u'\\') out += u"*|";
        else if (c == u'|') out += u"||";
        else out.push_back(c);
    }
    return static_cast<LONG>(out.size()) <= limit ? 1 : 0;
}

LONG piEscapeNameInPlace(std::u16string& textInOut) noexcept {
    std::u16string escaped;
    const LONG fits = piEscapeMonitorName(textInOut, escaped, kMonitorNameLimit);
    // Replaced even when the result is too long, so after a 0 the caller no longer has the
    // unescaped name. A second call on the same text would escape it twice.
    textInOut = escaped;
    return fits;
}

// Hands back the starter that was in use, so that the caller can restore it later. Null brings the
// refusing default back.
MonitorStarter setMonitorStarter(MonitorStarter next) noexcept { return starter.exchange(next ? next : &refuseStart); }

std::vector<MonitorStart> refusedMonitorStarts() {
    const std::lock_guard<std::mutex> hold(startsLock);
    // The copy is made while the lock is held, so later refusals do not change what the caller
    // got.
    return refusedStarts();
}

void clearRefusedMonitorStarts() noexcept {
    const std::lock_guard<std::mutex> hold(startsLock);
    refusedStarts().clear();
}

bool piBuildMonitorStart(const ds::SettingsView& s, LONG mode, MonitorStart& out) noexcept {
    std::u16string name;
    if (!piGetPrinterNames(s, &name, nullptr, nullptr)) return false;
    if (unsafeName(name)) {
        OutputDebugStringW(u"DORVAXU: a printer name holding a quotation mark or a control character is not passed on\n");
        return false;
    }
    if (!piEscapeNameInPlace(name)) return false;
    if (!piMonitorProgramPath(out.program)) return false;
    out.arguments = {u"-N\\" + name + u"\\"};
    if (mode == 0) out.arguments.push_back(u"-M");
    if (mode == 1) out.arguments.push_back(u"-C");
    if (mode == 2) {
        std::u16string job = narrowText(s, ds::devmodeCode("szJobName"), kNameFieldBytes, kMonitorJobLimit);
        if (unsafeName(job)) {
            OutputDebugStringW(u"DORVAXU: a job name holding a quotation mark or a control character is not passed on\n");
            return false;
        }
        std::u16string escaped;
        piEscapeMonitorName(job, escaped, kMonitorJobLimit);
        escaped.resize(std::min<std::size_t>(escaped.size(), kMonitorJobLimit));
        out.arguments.push_back(u"-I\\" + escaped + u"\\");
    }
    return true;
}

LONG piLaunchMonitorProgram(DWORD, const ds::SettingsView& s, LONG mode) noexcept {
    MonitorStart start;
    // A start that cannot be built gives 0 without reaching the starter, so it does not show up
    // among the refused starts either.
    if (!piBuildMonitorStart(s, mode, start)) return 0;
    return starter.load()(start);
}

// --- Trays --------------------------------------------------------------------

LONG piReadTrayInfo(LONG port, std::u16string_view tray, TrayRecord* out) noexcept {
    const std::u16string path = piPortPath(port) + u"\\Status\\Input Tray Info\\" + std::u16string(tray);
    TrayRecord r;
    // The chain stops at the first value that cannot be read, and the partly filled record is then
    // replaced by a default one. Size, type and amount arrive together or not at all.
    const bool all = piReadMonitorKeyInt(path, u"Paper Size", &r.size) && piReadMonitorKeyInt(path, u"Paper Type", &r.type) &&
                     piReadMonitorKeyInt(path, u"Paper Amount", &r.amount);
    *out = all ? r : TrayRecord{};
    return all ? 1 : 0;
}

LONG piReadTrayStatus(LONG kind, TrayRecord* out, LONG port) noexcept {
    // Indexed by kind - 1, so kind 1 is the bypass and kind 6 the LCT. This order differs from the
    // file's other kTrays, which has a separate entry for manual feed.
    static constexpr const char16_t* kTrays[] = {u"Bypass", u"Tray1", u"Tray2", u"Tray3", u"Tray4", u"LCT"};
    // Kind 0, the automatic source, has no tray of its own: each field gets -10, and the port is
    // not looked at.
    if (kind == 0) {
        *out = TrayRecord{-10, -10, -10};
        return 1;
    }
    if (kind < 1 || kind > 6 || port < 0 || port > 999) {
        *out = TrayRecord{};
        return 0;
    }
    const LONG read = piReadTrayInfo(port, kTrays[kind - 1], out);
    // The first tray's sensor reports a full tray as 90 per cent or more.
    if (read && kind == 2 && out->amount >= 90 && out->amount <= 100) out->amount = 100;
    return read;
}

LONG trayPaperIndex(LONG code) noexcept {
    struct Row {
        LONG first, last, index;
        UINT id;
    };
    // Each row maps an inclusive range of codes to one index: 72 and 73 both give 3. The codes -1
    // and -10 have rows of their own, and a code without a row, -2 among them, gives 99. The
    // ranges do not overlap, so the order of the rows does not matter.
    static constexpr Row kRows[] = {
        {68, 69, 0, 7069},   {70, 70, 1, 7070},   {71, 71, 2, 7071},   {72, 73, 3, 7073},   {78, 79, 4, 7074},
        {80, 80, 5, 7075},   {81, 81, 6, 7076},   {4, 5, 7, 7077},     {10, 10, 8, 7078},   {11, 11, 9, 7079},
        {6, 7, 10, 7080},    {14, 15, 11, 7082},  {12, 13, 12, 7085},  {8, 9, 13, 7086},    {96, 97, 14, 7087},
        {98, 98, 15, 7088},  {99, 99, 16, 7089},  {196, 197, 17, 7090}, {200, 201, 18, 7091}, {216, 217, 19, 7092},
        {194, 195, 20, 7093}, {132, 133, 21, 7094}, {206, 207, 22, 7095}, {-1, -1, 23, 7096}, {-10, -10, 98, 7067}};
    for (const Row& r : kRows)
        if (code >= r.first && code <= r.last) return r.index;
    return 99;
}

UINT paperSizeString(LONG code) noexcept {
    // Parallel to indexes 0 to 23 of trayPaperIndex. A row added or moved there needs the same
    // change here, or sizes get the wrong name.
    static constexpr UINT kIds[] = {7069, 7070, 7071, 7073, 7074, 7075, 7076, 7077, 7078, 7079, 7080, 7082,
                                    7085, 7086, 7087, 7088, 7089, 7090, 7091, 7092, 7093, 7094, 7095, 7096};
    const LONG index = trayPaperIndex(code);
    if (index >= 0 && index < 24) return kIds[index];
    // Index 98 stands for code -10, and what remains is 99, a code that trayPaperIndex does not
    // know.
    return index == 98 ? 7067 : 7066;
}

UINT paperTypeString(LONG code) noexcept {
    // The names of types 0 to 10 are consecutive strings, so type 3 is string 7140.
    if (code >= 0 && code <= 10) return static_cast<UINT>(7137 + code);
    return code == -10 ? 7149 : 7148;
}

// --- The automatic configuration ------------------------------------------------

LONG memoryChoice(LONG kilobytes) noexcept {
    static constexpr LONG kMegabytes[] = {64, 96, 128, 160, 192, 288, 320};
    // Only exact sizes from the table count: 131072 KB is 128 MB, the third entry, and gives 3. A
    // size that is not whole megabytes or not listed gives 0.
    if (kilobytes < 0 || kilobytes % 1024 != 0) return 0;
    for (LONG i = 0; i < 7; ++i)
        if (kilobytes / 1024 == kMegabytes[i]) return i + 1;
    return 0;
}

AutoConfiguration unitsOfOptionList(std::u16string_view list) noexcept {
    // One flag for each code from 0 to 20. The range test below keeps other codes from writing
    // outside the array. Collecting the codes first makes their order and repeats in the list
    // irrelevant.
    bool present[21] = {};
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = list.find(u',', start);
        LONG code = -1;
        if (parseDecimal(list.substr(start, comma == std::u16string_view::npos ? comma : comma - start), &code) &&
            code >= 0 && code <= 20)
            present[code] = true;
        if (comma == std::u16string_view::npos) break;
        start = comma + 1;
    }
    AutoConfiguration c;
    // Codes are taken in ascending order, so the higher one wins where two set the same field. The
    // list "2,8,11,13" sets drawer to 3 and then to 1, saddle to 1 and punch to 13 - 11 = 2.
    for (LONG code = 2; code <= 16; ++code) {
        if (!present[code]) continue;
        switch (code) {
            case 2: c.drawer = 3; break;
            case 3: c.drawer = 2; break;
            case 4: c.duplex = 1; break;
            case 5: c.duplex = 1, c.bypass = 1; break;
            case 6: c.finisher = 2; break;
            case 7: c.finisher = 1; break;
            case 8: c.drawer = 1; break;
            case 9:
            case 10: c.scanner = 1; break;
            case 11: c.saddle = 1; break;
            case 16: c.copier = 1; break;
            default: c.punch = code - 11; break;  // 12-15: punch unit kinds 1-4
        }
    }
    // A punch unit counts only together with the saddle unit: code 13 without code 11 gives punch
    // 2 in the loop and 0 here.
    if (c.saddle == 0) c.punch = 0;
    return c;
}

LONG piReadAutoConfiguration(AutoConfiguration* out, LONG port) noexcept {
    std::u16string memory, options;
    LONG kilobytes = 0;
    // Both values are read, and the memory size parsed, before out is written. A 0 therefore
    // leaves the caller's structure as it was.
    if (!piReadMibValue(port, 1, 1, memory, 1026) || !parseDecimal(memory, &kilobytes)) return 0;
    if (!piReadMibValue(port, 0, 1, options, 1026)) return 0;
    *out = unitsOfOptionList(options);
    // Has to follow the assignment above, which replaces the whole structure and would overwrite
    // the memory choice.
    out->memory = memoryChoice(kilobytes);
    return 1;
}

LONG piApplyAutoConfiguration(LONG port, const ds::SettingsView& s) noexcept {
    TrayRecord trays[6];
    // The answers are not tested: a tray that cannot be read has the default record, and the other
    // trays still count.
    for (LONG kind = 1; kind <= 6; ++kind) piReadTrayStatus(kind, &trays[kind - 1], port);
    AutoConfiguration c;
    // No setting has been written up to this point, so a failure here leaves them all unchanged.
    if (!piReadAutoConfiguration(&c, port)) return 0;
    // A size of -2 is kept as it is, because trayPaperIndex would turn it into 99. It is also the
    // value the tray dialog stores when paper 0 is chosen. A size of 72 becomes index 3.
    const auto mapped = [&](int i) { return trays[i].size == -2 ? -2 : trayPaperIndex(trays[i].size); };
    // Bypass and manual feed share one report, so both settings get the first record.
    s.write32(ds::printerCode("iSetStatusBypass"), mapped(0));
    s.write32(ds::printerCode("iSetStatusBypassManual"), mapped(0));
    s.write32(ds::printerCode("iSetStatusTray1"), mapped(1));
    s.write32(ds::printerCode("iSetStatusTray2"), mapped(2));
    s.write32(ds::printerCode("iSetStatusTray3"), mapped(3));
    s.write32(ds::printerCode("iSetStatusTray4"), mapped(4));
    s.write32(ds::printerCode("iSetStatusLCT"), mapped(5));
    s.write32(ds::printerCode("iSetStatusPaperSize"), mapped(1) + 1);
    // In the order of the settings codes in kTrays, 2 is tray 1, the tray whose paper the line
    // above uses.
    s.write32(ds::printerCode("iSetStatusPaperSource"), 2);
    s.write32(ds::printerCode("iDrawerUnit"), c.drawer);
    s.write32(ds::printerCode("fBypassUnit"), c.bypass);
    s.write32(ds::printerCode("fSaddleUnit"), c.saddle);
    s.write32(ds::printerCode("fPunchUnit"), c.punch);
    s.write32(ds::printerCode("iDuplexUnit"), c.duplex);
    s.write32(ds::printerCode("iPrinterMemory"), c.memory);
    s.write32(ds::printerCode("fCopierUnit"), c.copier);
    s.write32(ds::printerCode("fScannerUnit"), c.scanner);
    // The comparison needs the old iFinisherUnit, so that setting is written last in the block.
    // Only a changed finisher resets output, staple and punch, and the same finisher keeps the
    // user's choices. Finisher 1 gives output 6, finisher 2 gives 2, and any other gives 0.
    if (c.finisher != s.read32(ds::printerCode("iFinisherUnit"))) {
        s.write32(ds::devmodeCode("iPaperOutput"), c.finisher == 1 ? 6 : c.finisher == 2 ? 2 : 0);
        s.write32(ds::devmodeCode("iStaple"), 0);
        s.write32(ds::devmodeCode("iPunch"), 0);
        s.write32(ds::printerCode("iFinisherUnit"), c.finisher);
    }
    // Called after the writes above, so that it works on the complete new set of units.
    ds::piDropUnavailableOptions(s);
    return 1;
}

LONG piPrepareMibQuery(LONG port, const ds::SettingsView&) noexcept {
    // The steps run from left to right and stop at the first failure. The answer is 1 only when
    // all three succeeded.
    return piClearMibOids(port) && piWriteMibFlags(port, 0) && piWriteMibFlags(port, 1) ? 1 : 0;
}

// --- The update lock --------------------------------------------------------------

namespace {
// Guards the two variables below. A valid lockHandle means that this process holds the update
// lock, and lockPath then names the file to delete on release.
std::mutex lockGuard;
HANDLE lockHandle = INVALID_HANDLE_VALUE;
std::u16string lockPath;
}  // namespace

LONG piMonitorLockPath(std::u16string& out) noexcept {
    if (!piMonitorInstalled()) return 0;
    WCHAR temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    // On success n is the length without the terminator. A value above MAX_PATH is the size that
    // would have been needed, and temp then holds no usable path.
    if (n == 0 || n > MAX_PATH) return 0;
    out.assign(temp, n);
    // GetTempPathW ends its path with a backslash, so the file name can follow directly.
    out += u"norvasmon.tmp";
    return 1;
}

LONG piLockMonitorUpdate() noexcept {
    const std::lock_guard<std::mutex> hold(lockGuard);
    // An answer of 0 means an update is already under way, 1 lets the caller go on. The lock does
    // not nest: a second call in the same process gets 0 until piUnlockMonitorUpdate has run.
    if (lockHandle != INVALID_HANDLE_VALUE) return 0;
    std::u16string path;
    // This 1 comes without a lock. lockHandle stays invalid, so the matching piUnlockMonitorUpdate
    // does nothing.
    if (!piMonitorLockPath(path)) return 1;
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const HANDLE made = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (made == INVALID_HANDLE_VALUE) return 1;  // no lock can be had: the update runs unguarded
        CloseHandle(made);
    }
    // The open handle is the lock, not the file's existence. Share mode 0 makes a second open fail
    // while the handle is held, whereas a file left behind by a process that has ended can be
    // opened and taken over.
    const HANDLE held = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 0;
    lockHandle = held;
    lockPath = path;
    return 1;
}

void piUnlockMonitorUpdate() noexcept {
    const std::lock_guard<std::mutex> hold(lockGuard);
    if (lockHandle == INVALID_HANDLE_VALUE) return;
    // Closed before the deletion: the handle was opened without delete sharing, so DeleteFileW
    // would fail while it is open.
    CloseHandle(lockHandle);
    lockHandle = INVALID_HANDLE_VALUE;
    DeleteFileW(lockPath.c_str());
}

// --- The subclassed lists ------------------------------------------------------

namespace {

// The paper-source kind of a source name: 0 automatic, 1 bypass or manual
// feed, 2-5 trays 1-4, 6 LCT; -1 for other texts.
LONG sourceKind(HMODULE language, std::u16string_view entry) {
    static constexpr struct {
        UINT id;
        LONG kind;
    } kNames[] = {{7127, 0}, {7128, 1}, {7129, 1}, {7130, 2}, {7131, 3}, {7132, 4}, {7133, 5}, {7134, 6}};
    // Sources are recognised by their displayed text, so the list must have been filled from the
    // same language library. Strings 7128 and 7129, bypass and manual feed, both give kind 1.
    for (const auto& n : kNames)
        if (entry == languageString(language, n.id)) return n.kind;
    return -1;
}

// The reported paper of each paper source: 0 bypass, 1 manual feed, 2-5
// trays 1-4, 6 LCT.
constexpr DWORD kTrays[] = {ds::printerCode("iSetStatusBypass"), ds::printerCode("iSetStatusBypassManual"),
                            ds::printerCode("iSetStatusTray1"),  ds::printerCode("iSetStatusTray2"),
                            ds::printerCode("iSetStatusTray3"),  ds::printerCode("iSetStatusTray4"),
                            ds::printerCode("iSetStatusLCT")};

std::u16string decimal(LONG v) {
    std::u16string out;
    // std::to_string yields only ASCII digits and a minus sign, so widening each char gives the
    // right UTF-16 text.
    for (char c : std::to_string(v)) out.push_back(static_cast<char16_t>(c));
    return out;
}

}  // namespace

std::u16string trayStatusEntry(const ds::HostObject& host, BYTE* settings, std::u16string_view entry) {
    const LONG kind = sourceKind(host.hLangModule, entry);
    // A text that names no paper source goes into the list unchanged.
    if (kind < 0) return std::u16string(entry);
    const LONG port = piFindMonitorPort(ds::hostView(host, settings));
    TrayRecord r;
    // The automatic source needs no port. For the other kinds a port outside 0 to 999 leaves the
    // default record in r.
    if (kind == 0 || (port >= 0 && port <= 999)) piReadTrayStatus(kind, &r, port);
    if (kind == 0) r = TrayRecord{-10, -10, -10};
    std::u16string amount;
    // The order of the tests matters. The bypass shows string 7154 for an amount above 0 and never
    // reaches the percentage with one, while an empty bypass falls through to it and shows 0.
    // Amounts outside 0 to 100 end at string 7151.
    if (r.amount == -10) amount = text(host, 7152);
    else if (kind == 1 && r.amount > 0) amount = text(host, 7154);
    else if (r.amount >= 0 && r.amount <= 100) amount = decimal(r.amount) + text(host, 7153);
    else amount = text(host, 7151);
    // Three tabs separate four columns, matching the three tab stops that trayStatusListHook sets
    // on the list.
    return std::u16string(entry) + u"\t" + text(host, paperSizeString(r.size)) + u"\t" + text(host, paperTypeString(r.type)) +
           u"\t" + amount;
}

std::u16string traySourceEntry(const ds::HostObject& host, BYTE* settings, std::u16string_view entry) {
    // Not the same table as in paperSizeString: entries 21 and 23 are 7097 and 7098 here, so the
    // two cannot be merged.
    static constexpr UINT kPapers[] = {7069, 7070, 7071, 7073, 7074, 7075, 7076, 7077, 7078, 7079, 7080, 7082,
                                       7085, 7086, 7087, 7088, 7089, 7090, 7091, 7092, 7093, 7097, 7095, 7098};
    // Strings 7128 to 7134 run parallel to kTrays. String 7131 is entry 3, the setting of tray 2.
    for (UINT id = 7128; id <= 7134; ++id) {
        if (entry != languageString(host.hLangModule, id)) continue;
        const LONG paper = ds::hostView(host, settings).read32(kTrays[id - 7128]);
        // Only indexes 0 to 23 have a name in kPapers. Values such as -2, 98 or 99 leave the
        // source name without a paper.
        if (paper < 0 || paper > 23) break;
        return std::u16string(entry) + u" (" + text(host, kPapers[paper]) + u")";
    }
    return std::u16string(entry);
}

// --- The item events ----------------------------------------------------------------

// 2000: the Paper page is created. Where the monitor's per-user part cannot
// be written, the sheet remembers it.
LONG statusMonitorPaperPage(const ItemCall& c) noexcept {
    if (c.event->code != uic::IE_CREATED) return 0;
    if (piSettingsRootWritable() == 0) {
        ds::hostView(*c.host, c.settings).write32(ds::systemCode("bCheckSMON"), 10000);
        c.event->result = kChanged;
    }
    return 1;
}

namespace {

// The note is the sheet's own state, not a change of the printer's or the
// job's settings: the copy the sheet saves takes it too, so that OK without
// a change by the user stores nothing.
void noteMonitorMissing(const ItemCall& c) {
    constexpr DWORD kNote = ds::systemCode("fSmonCheck");
    ds::hostView(*c.host, c.settings).write32(kNote, 1);
    // The page object comes back untyped, so the tag that piInitSheetSession set is checked before
    // pWorking is used. The comparison with c.settings avoids writing the same copy twice.
    auto* s = c.event->control ? static_cast<SheetSession*>(dsUiGetPageObject(c.event->control, c.host)) : nullptr;
    if (s != nullptr && s->iTag == kSheetSessionTag && s->pWorking != nullptr && s->pWorking != c.settings)
        ds::hostView(*c.host, s->pWorking).write32(kNote, 1);
}

}  // namespace

// 2417 and 5023: Get tray status and automatic configuration. Without the
// monitor installed the sheet notes it on creation; a click asks the
// monitor for an update.
LONG statusMonitorUpdateButton(const ItemCall& c) noexcept {
    if (c.event->code == uic::IE_VALUECHANGED && c.event->value == 0) return statusMonitorUpdateClick(c);
    if (c.event->code != uic::IE_CREATED) return 0;
    if (!piMonitorInstalled()) {
        noteMonitorMissing(c);
        c.event->result = kChanged;
    }
    return 1;
}

namespace {

HWND controlAbove(const ItemCall& c) {
    const HWND parent = c.event->control ? GetParent(c.event->control) : nullptr;
    // A hook item serves the control whose id is one higher than its own, so the two ids must stay
    // neighbours in the dialog.
    return parent ? GetDlgItem(parent, c.event->controlId + 1) : nullptr;
}

// The process address slot of a subclass stays 0: the previous procedure is
// kept beside the settings.
void clearSlot(const ItemCall& c, DWORD code) {
    // The slot holds an 8-byte address, so all 8 bytes are cleared. Nothing is written when the
    // settings have no place for it.
    if (BYTE* at = ds::hostView(*c.host, c.settings).address(code, 8)) std::memset(at, 0, 8);
}

LONG hookList(const ItemCall& c, Subclass kind, DWORD slot) {
    const HWND target = controlAbove(c);
    if (c.event->code == uic::IE_DESTROY) {
        // Gives the control its previous procedure back, so that it stops working on c.settings. A
        // target that no longer exists is no problem, as unsubclassControl ignores a window it has
        // no entry for.
        unsubclassControl(target);
        return 1;
    }
    if (c.event->code != uic::IE_CREATED) return 0;
    // A missing control or a refused subclass still counts as handled: the list then shows its
    // plain texts.
    if (target) subclassControl(kind, target, *c.host, c.settings);
    clearSlot(c, slot);
    return 1;
}

LONG hookSourceCombo(const ItemCall& c, LONG mode, DWORD slot) {
    const LONG answer = hookList(c, Subclass::TraySourceCombo, slot);
    // hookList also answers 1 on destroy, so the event is tested again to keep these settings from
    // being written then.
    if (answer && c.event->code == uic::IE_CREATED) {
        const ds::SettingsView s = ds::hostView(*c.host, c.settings);
        s.write32(ds::devmodeCode("iProcFlag"), mode);
        // Only the Paper page's box is recorded, for trayDialogOk to find. Window handles have 32
        // significant bits on 64-bit Windows, so a 32-bit setting can hold one.
        if (mode == 0)
            s.write32(ds::systemCode("hPaperSource"),
                      static_cast<LONG>(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(controlAbove(c)))));
    }
    return answer;
}

}  // namespace

namespace {

LONG selectedData(HWND box) {
    const LRESULT selection = box ? SendMessageW(box, CB_GETCURSEL, 0, 0) : CB_ERR;
    // A missing box and a box without a selection both give -1, which the callers take as nothing
    // to do.
    if (selection == CB_ERR) return -1;
    return static_cast<LONG>(SendMessageW(box, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0));
}

HWND sibling(const ItemCall& c, LONG offset) {
    const HWND parent = c.event->control ? GetParent(c.event->control) : nullptr;
    return parent ? GetDlgItem(parent, c.event->controlId + offset) : nullptr;
}

}  // namespace

// 5105: the tray status dialog's paper combo box. The chosen paper goes to
// the chosen source's tray; the source list three ids lower is refilled.
LONG trayDialogPaper(const ItemCall& c) noexcept {
    uic::ItemEvent& e = *c.event;
    if (e.code != uic::IE_VALUECHANGED || (e.value != 8 && e.value != 9)) return 0;
    const LONG data = selectedData(e.control);
    if (data < 0) return 1;
    const ds::SettingsView s = ds::hostView(*c.host, c.settings);
    // The paper number is in the low 16 bits of the item's data.
    const LONG paper = data & 0xffff;
    s.write32(ds::printerCode("iSetStatusPaperSize"), paper);
    const LONG source = s.read32(ds::printerCode("iSetStatusPaperSource"));
    // The dialog counts papers from 1 and uses 0 for none, while the tray settings count from 0
    // and use -2. Paper 4 is stored as 3 and paper 0 as -2. The range test keeps the index inside
    // the seven entries of kTrays.
    if (source >= 0 && source <= 6) s.write32(kTrays[source], paper == 0 ? -2 : paper - 1);
    if (const HWND sources = sibling(c, -3)) SendMessageW(sources, CB_RESETCONTENT, 0, 0);
    e.result = kChanged;
    return 1;
}

// 5111: the hook behind the dialog's source combo box: the chosen source and
// its tray's paper.
LONG trayDialogSource(const ItemCall& c) noexcept {
    if (c.event->code != uic::IE_QUERYLOAD) return 0;
    const LONG source = selectedData(sibling(c, -1));
    if (source < 0) return 1;
    const ds::SettingsView s = ds::hostView(*c.host, c.settings);
    s.write32(ds::printerCode("iSetStatusPaperSource"), source);
    // The reverse of the step in trayDialogPaper: a stored 3 shows as paper 4 and -2 as 0. A
    // source above 6 has no tray setting and is treated as -2. Negative ones were turned away
    // above.
    const LONG paper = source <= 6 ? s.read32(kTrays[source]) : -2;
    s.write32(ds::printerCode("iSetStatusPaperSize"), paper == -2 ? 0 : paper + 1);
    return 1;
}

// 5107: the tray status dialog's OK: the Paper page's source list is
// refilled with the new reports and the tray match follows them.
LONG trayDialogOk(const ItemCall& c) noexcept {
    if (c.event->code != uic::IE_DESTROY) return 0;
    const ds::SettingsView s = ds::hostView(*c.host, c.settings);
    const auto box = reinterpret_cast<HWND>(static_cast<UINT_PTR>(static_cast<DWORD>(s.read32(ds::systemCode("hPaperSource")))));
    // The handle was stored when the Paper page's box was created and is not cleared when the box
    // goes, hence the IsWindow test.
    if (box && IsWindow(box)) SendMessageW(box, CB_RESETCONTENT, 0, 0);
    // With the fit-to-page box ticked, the tray match follows iMultiPaperInd, otherwise
    // iPaperSize. The line picks the setting's code, and the value is read in the call below.
    const DWORD paper = s.read32(ds::devmodeCode("fFitToPageCheckBox")) ? ds::devmodeCode("iMultiPaperInd")
                                                                         : ds::devmodeCode("iPaperSize");
    ds::piUpdateTrayMatch(s.read32(paper), s);
    return 1;
}

// 2415: the hook of the tray status list: three tab stops for its columns,
// each under its column's label (the labels stand 100, 175 and 250 dialog
// units right of the list's left edge).
LONG trayStatusListHook(const ItemCall& c) noexcept {
    const LONG answer = hookList(c, Subclass::TrayStatusList, ds::systemCode("lpfnDetailPaperSource"));
    if (answer && c.event->code == uic::IE_CREATED) {
        // hookList answers 1 even when the list is missing, so the window is tested again before
        // the message is sent.
        if (const HWND list = controlAbove(c)) {
            const INT stops[] = {100, 175, 250};
            SendMessageW(list, LB_SETTABSTOPS, 3, reinterpret_cast<LPARAM>(stops));
        }
    }
    return answer;
}

// 2501: the Paper page's source combo box; 5110: the tray status dialog's.
LONG paperSourceComboHook(const ItemCall& c) noexcept { return hookSourceCombo(c, 0, ds::systemCode("lpfnPaperSource")); }
// Mode 1 leaves hPaperSource alone, so it still names the Paper page's box when trayDialogOk reads
// it.
LONG trayDialogSourceHook(const ItemCall& c) noexcept { return hookSourceCombo(c, 1, ds::systemCode("lpfnSetPaperSource")); }

}  // namespace ps
