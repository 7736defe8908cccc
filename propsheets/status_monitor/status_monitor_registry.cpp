// The status monitor's registry tree: where its parts live, its default
// values read strictly (a value too long, of another type or not a number is
// no information), and the port numbers of the printers' ports.
#include "status_monitor.h"

#include <win/errors.h>
#include <win/registry.h>
#include <win/spooler.h>

#include <atomic>
#include <charconv>
#include <cstring>
#include <vector>

namespace ps {
namespace {

// Both hives hold the tree under this same path, so moving between per-user and machine-wide data
// changes only the root handle, never the path.
constexpr char16_t kMonitorKey[] = u"Software\\Norva\\Lumvisor\\3.0";
constexpr char16_t kMibKey[] = u"\\Configuration\\Specified MIB";
// mibObjectPath picks one of these with object & 1, so the array must keep exactly two entries.
constexpr const char16_t* kObjects[] = {u"1.3.6.1.4.1.99117.1.1.1.2.1.14.1", u"1.3.6.1.2.1.25.2.2.0"};
constexpr int kPortCount = 1000;
// Byte limits count the terminator: 40 bytes are 20 UTF-16 units, so a number may have up to 19
// characters, ample for the 11 of the longest LONG.
constexpr DWORD kNumberBytes = 40;
constexpr DWORD kTextBytes = 512;

// 0 undecided, else 1 for HKEY_CURRENT_USER and 2 for HKEY_LOCAL_MACHINE.
std::atomic<int> rootChoice{0};

// Empty parts are skipped together with their backslash, so no path ends in one or holds two in a
// row. For example, (u"Application", u"UsersEnable") gives the monitor's key followed by
// \Application\UsersEnable, and two empty parts give the monitor's key itself.
std::u16string fullPath(std::u16string_view path, std::u16string_view subkey) {
    std::u16string full(kMonitorKey);
    if (!path.empty()) full.append(u"\\").append(path);
    if (!subkey.empty()) full.append(u"\\").append(subkey);
    return full;
}

// A key's default value: REG_SZ within `bytes` bytes, terminated.
bool readDefault(HKEY hive, const std::u16string& key, std::u16string& out, DWORD bytes) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(hive, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    // The extra unit keeps the buffer large enough for an odd byte count and non-empty for a limit
    // of 0.
    std::vector<WCHAR> buffer(bytes / sizeof(WCHAR) + 1, 0);
    DWORD type = 0, got = bytes;
    // The null value name selects the key's default value. Data larger than the limit makes the
    // query fail, so a long text is refused rather than cut.
    const LSTATUS r = RegQueryValueExW(k, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got);
    RegCloseKey(k);
    if (r != ERROR_SUCCESS || type != REG_SZ || got > bytes) return false;
    const std::size_t chars = got / sizeof(WCHAR);
    std::size_t length = 0;
    while (length < chars && buffer[length] != 0) ++length;
    // A value that fills its buffer with no terminator did not fit.
    if (length == bytes / sizeof(WCHAR)) return false;
    // Reached only when every check has passed, so a failed read leaves the caller's string as it
    // was.
    out.assign(buffer.data(), length);
    return true;
}

// Creates the key and any absent parents first, so callers can write below a port that has no
// subkeys yet.
bool writeDefault(HKEY hive, const std::u16string& key, std::u16string_view text) {
    HKEY k = nullptr;
    if (RegCreateKeyExW(hive, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS) return false;
    // The view need not end in a null, and the size passed below includes one, so the text is
    // copied into a string that has it.
    const std::u16string value(text);
    const LSTATUS r = RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                     static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(k);
    return r == ERROR_SUCCESS;
}

std::u16string mibObjectPath(LONG port, LONG object) {
    return piPortPath(port) + kMibKey + u"\\MIB OIDs\\" + kObjects[object & 1];
}

}  // namespace

// A decimal number, optionally negative, and nothing else.
bool parseDecimal(std::u16string_view text, LONG* out) noexcept {
    std::string narrow;
    for (char16_t c : text) {
        if (c > 0x7f) return false;
        narrow.push_back(static_cast<char>(c));
    }
    LONG value = 0;
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    if (error != std::errc() || end != narrow.data() + narrow.size() || narrow.empty()) return false;
    *out = value;
    return true;
}

// Only the exact text "1" selects HKEY_CURRENT_USER; a missing or different entry means
// HKEY_LOCAL_MACHINE. The switch is read straight from the machine hive, since piReadMonitorKey
// would call back into this function.
HKEY piMonitorRoot() noexcept {
    int choice = rootChoice.load();
    if (choice == 0) {
        std::u16string enable;
        const bool perUser =
            readDefault(HKEY_LOCAL_MACHINE, fullPath(u"Application", u"UsersEnable"), enable, kTextBytes) && enable == u"1";
        choice = perUser ? 1 : 2;
        int expected = 0;
        // Two threads may decide at the same time. The first to store wins, and the loser finds
        // the stored choice in expected, so both use the same hive.
        if (!rootChoice.compare_exchange_strong(expected, choice)) choice = expected;
    }
    return choice == 1 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

void piForgetMonitorRoot() noexcept { rootChoice.store(0); }

// The program's path is looked up in the machine hive whatever piMonitorRoot has chosen.
LONG piMonitorInstalled() noexcept {
    std::u16string path;
    return readDefault(HKEY_LOCAL_MACHINE, fullPath(u"Application", u"LongPathName"), path, kTextBytes) && !path.empty()
               ? 1
               : 0;
}

LONG piMonitorProgramPath(std::u16string& out) noexcept {
    return readDefault(HKEY_LOCAL_MACHINE, fullPath(u"Application", u"LongPathName"), out, 1024) && !out.empty() ? 1 : 0;
}

// Reads the current user's hive directly, even when the rest of the tree is taken from the machine
// hive. No entry counts as not running.
LONG piMonitorRunsForUser() noexcept {
    LONG current = 0;
    return piReadMonitorInt(u"Current", &current, HKEY_CURRENT_USER) && current == 1 ? 1 : 0;
}

LONG piWriteMonitorKey(std::u16string_view path, std::u16string_view subkey, std::u16string_view text) noexcept {
    return writeDefault(piMonitorRoot(), fullPath(path, subkey), text) ? 1 : 0;
}

LONG piReadMonitorKey(std::u16string_view path, std::u16string_view subkey, std::u16string& out, DWORD bytes) noexcept {
    return readDefault(piMonitorRoot(), fullPath(path, subkey), out, bytes) ? 1 : 0;
}

// Unlike piReadMonitorKeyInt, the caller names the hive and gives the whole path in one piece.
LONG piReadMonitorInt(std::u16string_view path, LONG* out, HKEY hive) noexcept {
    std::u16string text;
    return readDefault(hive, fullPath(path, u""), text, kNumberBytes) && parseDecimal(text, out) ? 1 : 0;
}

LONG piReadMonitorKeyInt(std::u16string_view path, std::u16string_view subkey, LONG* out) noexcept {
    std::u16string text;
    return readDefault(piMonitorRoot(), fullPath(path, subkey), text, kNumberBytes) && parseDecimal(text, out) ? 1 : 0;
}

// A tree that does not exist answers 0, so a caller for whom absence is fine must test for it
// first, as piClearMibOids does.
LONG piDeleteKeyTree(HKEY parent, std::u16string_view name) noexcept {
    const std::u16string key(name);
    if (RegDeleteTreeW(parent, key.c_str()) != ERROR_SUCCESS) return 0;
    // The tree's call may leave the emptied key itself behind.
    HKEY left = nullptr;
    if (RegOpenKeyExW(parent, key.c_str(), 0, KEY_READ, &left) != ERROR_SUCCESS) return 1;
    RegCloseKey(left);
    return RegDeleteKeyW(parent, key.c_str()) == ERROR_SUCCESS ? 1 : 0;
}

// Port keys are always three digits: 7 gives Printers\Ports\007. The port must be 0 to 999,
// because 1000 would wrap to 000 and the -1 of a failed lookup yields a character that is no
// digit. Check the answer of piFindMonitorPort before using it here.
std::u16string piPortPath(LONG port) {
    char16_t digits[4] = {static_cast<char16_t>(u'0' + port / 100 % 10), static_cast<char16_t>(u'0' + port / 10 % 10),
                          static_cast<char16_t>(u'0' + port % 10), 0};
    return std::u16string(u"Printers\\Ports\\") + digits;
}

LONG piClearMibOids(LONG port) noexcept {
    HKEY mib = nullptr;
    const std::u16string key = fullPath(piPortPath(port) + kMibKey, u"");
    if (RegOpenKeyExW(piMonitorRoot(), key.c_str(), 0, KEY_ALL_ACCESS, &mib) != ERROR_SUCCESS) return 1;  // nothing to clear
    HKEY oids = nullptr;
    LONG answer = 1;
    // Opened only to learn whether the key exists, because piDeleteKeyTree would report a missing
    // one as a failure.
    if (RegOpenKeyExW(mib, u"MIB OIDs", 0, KEY_READ, &oids) == ERROR_SUCCESS) {
        RegCloseKey(oids);
        answer = piDeleteKeyTree(mib, u"MIB OIDs");
    }
    RegCloseKey(mib);
    return answer;
}

// Writing the flags also creates the object's key again after piClearMibOids has removed it.
LONG piWriteMibFlags(LONG port, LONG object) noexcept {
    const std::u16string path = mibObjectPath(port, object);
    return piWriteMonitorKey(path, u"List", u"0") && piWriteMonitorKey(path, u"Second", u"0") ? 1 : 0;
}

LONG piReadMibValue(LONG port, LONG object, LONG k, std::u16string& out, DWORD bytes) noexcept {
    const std::u16string value = mibObjectPath(port, object) + u"\\Value";
    std::u16string whole;
    // Only a stored "-1" stops here; when the Value key has no readable text of its own, the
    // numbered subkey still decides.
    if (piReadMonitorKey(value, u"", whole, kTextBytes) && whole == u"-1") return 0;  // the monitor could not read it
    std::u16string kth;
    for (char16_t c : std::to_string(k)) kth.push_back(c);
    return piReadMonitorKey(value, kth, out, bytes);
}

LONG piSetUpdateRequest(LONG port, LONG on) noexcept {
    return piWriteMonitorKey(piPortPath(port), u"IsRequired", on ? u"1" : u"0");
}

// -1 stands for no information, so callers must tell it apart from the 0 and 1 that
// piSetUpdateRequest writes.
LONG piGetUpdateRequest(LONG port) noexcept {
    LONG v = 0;
    return piReadMonitorKeyInt(piPortPath(port), u"IsRequired", &v) ? v : -1;
}

// No information is -2 here, not the -1 of piGetUpdateRequest.
LONG piGetUpdating(LONG port) noexcept {
    LONG v = 0;
    return piReadMonitorKeyInt(piPortPath(port), u"IsRequired\\IsUpdating", &v) ? v : -2;
}

LONG piSetConfigChanged(LONG port, LONG on) noexcept {
    return piWriteMonitorKey(piPortPath(port), u"Status\\IsConfigurationChanged", on ? u"1" : u"0");
}

// The whole model name must match, case included; an unreadable name counts as no match.
LONG piMonitorModelMatches(LONG port) noexcept {
    static constexpr const char16_t* kModels[] = {
        u"NORVA VX-K710",  u"NORVA VX-K810",  u"NORVA VX-T710",  u"NORVA VX-T810",  u"NORVA QL-6100",
        u"NORVA QL-6101",  u"NORVA QL-6161",  u"NORVA QL-7100",  u"NORVA QL-7101",  u"NORVA QL-7161",
        u"NORVA VX-710T",  u"NORVA VX-810T",  u"NORVA VX-710JQ", u"NORVA VX-810JQ", u"NORVA VX-610T",
        u"NORVA VX-T610",  u"NORVA VX-610H",  u"NORVA VX-710H",  u"NORVA VX-810H",  u"NORVA VX-610R",
        u"NORVA VX-710R",  u"NORVA VX-810R",  u"NORVA VX-T710E", u"NORVA VX-T810E", u"NORVA VX-T710W",
        u"NORVA VX-T810W", u"NORVA VX-T520",  u"NORVA VX-T520E", u"NORVA VX-T520W", u"NORVA VX-T590",
        u"NORVA VX-T590E", u"NORVA VX-K590"};
    std::u16string model;
    if (!piReadMonitorKey(piPortPath(port), u"Printer Model Name", model, kTextBytes)) return 0;
    for (const char16_t* name : kModels)
        if (model == name) return 1;
    return 0;
}

LONG piGetPrinterNames(const ds::SettingsView& s, std::u16string* name, std::u16string* port, DWORD* attributes) noexcept {
    // The handle is kept as a 32-bit setting. Going through DWORD widens it with zeros; a direct
    // cast would extend the sign of a value such as 0x80000000.
    const auto printer = reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(static_cast<DWORD>(s.read32(ds::systemCode("hPrinter")))));
    if (printer == nullptr) return 0;
    // Level 5 is the fallback when level 2 cannot be had; both carry the three fields wanted here.
    for (DWORD level : {2u, 5u}) {
        DWORD needed = 0;
        // This call only asks for the size; a size of 0 means the level gave nothing to allocate
        // for.
        GetPrinterW(printer, level, nullptr, 0, &needed);
        if (needed == 0) continue;
        std::vector<BYTE> buffer(needed);
        if (!GetPrinterW(printer, level, buffer.data(), needed, &needed)) continue;
        const WCHAR* printerName = nullptr;
        const WCHAR* portName = nullptr;
        DWORD attrs = 0;
        if (level == 2) {
            const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
            printerName = info->pPrinterName, portName = info->pPortName, attrs = info->Attributes;
        } else {
            const auto* info = reinterpret_cast<const PRINTER_INFO_5W*>(buffer.data());
            printerName = info->pPrinterName, portName = info->pPortName, attrs = info->Attributes;
        }
        // The names point into buffer, which ends with this loop pass, so they are copied out.
        // Callers pass null for what they do not need.
        if (name) name->assign(printerName ? printerName : u"");
        if (port) port->assign(portName ? portName : u"");
        if (attributes) *attributes = attrs;
        return 1;
    }
    return 0;
}

// Reads all subkeys, then answers the match or claims the lowest free number. With 000 holding
// "LPT1:" and 002 holding "USB001", looking up "USB001" gives 2, and a new name is written to 001
// and gives 1.
LONG piFindMonitorPortOf(std::u16string_view portName) noexcept {
    HKEY ports = nullptr;
    const std::u16string key = fullPath(u"Printers\\Ports", u"");
    if (RegCreateKeyExW(piMonitorRoot(), key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &ports, nullptr) !=
        ERROR_SUCCESS)
        return -1;
    bool used[kPortCount] = {};
    // Every subkey is checked before a match counts: one the monitor's tree
    // cannot have makes every lookup fail, whatever the enumeration order.
    LONG answer = -2;  // not found yet
    LONG match = -1;
    for (DWORD index = 0; index < kPortCount; ++index) {
        WCHAR subkey[21] = {};
        // On input this counts the terminator, on output it does not. A name over 20 characters
        // makes the call fail, which ends the lookup with -1.
        DWORD chars = 21;
        const LSTATUS r = RegEnumKeyExW(ports, index, subkey, &chars, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) break;
        LONG number = -1;
        std::u16string value;
        // The range test must come before used[number] is touched. The opened Ports key stands in
        // for the hive, so the subkey's name is path enough.
        if (r != ERROR_SUCCESS || !parseDecimal(std::u16string_view(subkey, chars), &number) || number < 0 ||
            number >= kPortCount || !readDefault(ports, subkey, value, kTextBytes)) {
            answer = -1;
            break;
        }
        used[number] = true;
        // If two subkeys hold the same port name, the first one enumerated is kept.
        if (value == portName && match < 0) match = number;
    }
    if (answer == -2 && match >= 0) answer = match;
    // Still -2 only when every subkey was sound and none matched; a bad subkey has already set -1,
    // so nothing is written then.
    if (answer == -2) {
        answer = -1;
        for (LONG n = 0; n < kPortCount; ++n) {
            if (used[n]) continue;
            const std::u16string path = piPortPath(n);
            // The handle is already at the Ports key, so only the digits after the last backslash
            // are used. A failed write leaves -1, and no further number is tried.
            if (writeDefault(ports, path.substr(path.rfind(u'\\') + 1), portName)) answer = n;
            break;
        }
    }
    RegCloseKey(ports);
    return answer;
}

// -1 covers both a printer that cannot be queried and a failed lookup. A port seen for the first
// time gets its subkey here, so this call can write to the registry.
LONG piFindMonitorPort(const ds::SettingsView& s) noexcept {
    std::u16string port;
    if (!piGetPrinterNames(s, nullptr, &port, nullptr)) return -1;
    return piFindMonitorPortOf(port);
}

}  // namespace ps
