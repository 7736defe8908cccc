// Filling the job identity at StartDoc: the user and job names (asking with
// the job control dialog when the user wants to be asked or the document's
// name cannot be shown on the printer's panel), the client's address when
// the print server wants it, a short printer name made unique by a
// checksum, and the spool time line of the PJL header.
#include "job_identity.h"
#include "items/model_items.h"
#include "status_monitor/status_monitor.h"

#include <settings/setting_codes.h>
#include <win/errors.h>
#include <win/registry.h>
#include <win/strings.h>
#include <win/time.h>
#include <win/user.h>
#include <win/user_windows.h>

#include <cstdio>

namespace ps {
namespace {

constexpr char16_t kServerPortKey[] = u"Software\\Norva\\KVR\\ServerPort";
constexpr std::size_t kPortChars = 5;
constexpr std::size_t kAddressBytes = 21;
constexpr std::size_t kDriverNameCut = 27;
constexpr LCID kEnglishUs = 1033;

// Names go into quoted PJL lines: a control byte or a quotation mark there
// would end the line or the value early, so neither is kept.
std::string panelText(std::string bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (IsDBCSLeadByte(c) && i + 1 < bytes.size()) {
            out += bytes[i];
            out += bytes[++i];
        } else if (c >= 0x20 && c != '"' && c != 0x7F) {
            out += bytes[i];
        }
    }
    return out;
}

void fillNames(const ds::SettingsView& s, const ds::HostObject& host) {
    piFillIfEmpty(s, ds::devmodeCode("szUserName"), kNameField, host, kUnknownUserString);
    piFillIfEmpty(s, ds::devmodeCode("szJobName"), kNameField, host, kUnknownJobString);
}

// The names of a job whose user is not asked.
void takeNames(const ds::SettingsView& s, const std::string& login, const DOCINFOW* doc) {
    if (!login.empty()) writeNarrowSetting(s, ds::devmodeCode("szUserName"), kNameField, panelText(login));
    if (doc != nullptr && doc->lpszDocName != nullptr && doc->lpszDocName[0] != 0) {
        const std::string name = panelText(narrowTo(doc->lpszDocName, 4 * kJobNameBytes));
        writeNarrowSetting(s, ds::devmodeCode("szJobName"), kNameField, narrowTo(widen(name), kJobNameBytes));
    }
}

// The print server's port: the default value of the key, decimal, not 0,
// at most 5 digits; empty when there is none.
std::u16string serverPort() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kServerPortKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
    WCHAR text[16] = {};
    DWORD bytes = sizeof(text) - sizeof(WCHAR);
    DWORD type = REG_NONE;
    const LSTATUS status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) return {};
    std::u16string port(text);
    if (port.empty() || port.size() > kPortChars) return {};
    LONG value = 0;
    for (const char16_t c : port) {
        if (c < u'0' || c > u'9') return {};
        value = value * 10 + (c - u'0');
    }
    return value == 0 ? std::u16string() : port;
}

void fillAddress(const ds::SettingsView& s) {
    const std::u16string port = serverPort();
    std::u16string address, pcName;
    const bool on = !port.empty() && piQueryClientAddress(address, pcName) == 1;
    s.write32(ds::devmodeCode("iIPAddressEnable"), on ? 1 : 0);
    if (!on) {
        writeNarrowSetting(s, ds::devmodeCode("szIPAddress"), 52, "");
        return;
    }
    writeNarrowSetting(s, ds::devmodeCode("szIPAddress"), 52, narrowTo(address + u":" + port, kAddressBytes));
    writeNarrowSetting(s, ds::devmodeCode("szPCName"), 32, narrowTo(pcName, 15));
}

void fillDriverName(const ds::SettingsView& s) {
    std::u16string name;
    std::string shortName;
    if (piGetPrinterNames(s, &name, nullptr, nullptr) && !name.empty()) {
        const std::string bytes = narrowTo(name, 4 * name.size() + 4);
        WORD table[256];
        piBuildCrc16Table(table);
        WORD crc = 0;
        piCrc16(&crc, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<LONG>(bytes.size()), table);
        shortName = bytes.substr(0, std::min(bytes.size(), cutOfDriverName(bytes)));
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "\\%04X", static_cast<unsigned>(crc));
        shortName += suffix;
    }
    writeNarrowSetting(s, ds::devmodeCode("szDriverName"), 68, shortName);
}

}  // namespace

std::size_t cutOfDriverName(const std::string& bytes) {
    // Byte 26 starting a double-byte character would be split at 27.
    std::size_t i = 0;
    while (i < bytes.size() && i < kDriverNameCut) {
        const bool lead = IsDBCSLeadByte(static_cast<BYTE>(bytes[i]));
        if (lead && i + 1 >= kDriverNameCut) return i;
        i += lead ? 2 : 1;
    }
    return std::min(i, bytes.size());
}

void piBuildCrc16Table(WORD* table) noexcept {
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0x8408u : crc >> 1;
        table[i] = static_cast<WORD>(crc);
    }
}

LONG piCrc16(WORD* result, const BYTE* bytes, LONG length, const WORD* table) noexcept {
    if (bytes == nullptr || result == nullptr || table == nullptr) return -1;
    if (length < 1) return -2;
    unsigned crc = 0xFFFF;
    for (LONG i = 0; i < length; ++i) crc = (crc >> 8) ^ table[(crc ^ bytes[i]) & 0xFF];
    *result = static_cast<WORD>(crc);
    return 0;
}

std::string spoolTimeLine() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    TIME_ZONE_INFORMATION zone{};
    const DWORD kind = GetTimeZoneInformation(&zone);
    // The bias in force now: daylight saving time counts while it runs.
    LONG bias = zone.Bias;
    if (kind == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
    else if (kind == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
    WCHAR date[64] = {}, time[32] = {};
    GetDateFormatW(kEnglishUs, 0, &now, u"ddd, dd MMM yyyy ", date, 64);
    GetTimeFormatW(kEnglishUs, 0, &now, u"HH:mm:ss", time, 32);
    const LONG magnitude = bias < 0 ? -bias : bias;
    char offset[16];
    std::snprintf(offset, sizeof offset, " %s%02ld%02ld", bias < 0 ? "+" : "-", static_cast<long>(magnitude / 60),
                  static_cast<long>(magnitude % 60));
    return "@PJL SET SPOOLTIME=\"" + narrowTo(date, 64) + narrowTo(time, 32) + offset + "\"\r\n";
}

void fillJobIdentity(const ds::HostObject& host, const DOCINFOW* doc, BYTE* settings, const ds::SettingsView& s) {
    fillNames(s, host);
    const std::string login = loginName();
    const std::u16string docName = doc && doc->lpszDocName ? std::u16string(doc->lpszDocName) : std::u16string();
    const LONG mode = piHasDoubleByteChar(docName.c_str(), static_cast<int>(docName.size())) ? 2 : 1;
    const LONG useAlways = readUseAlwaysThisId(s);
    s.write32(ds::devmodeCode("iUseIDAlways"), useAlways);
    if (s.read32(ds::devmodeCode("iQueryConfidential")) == 1 || (mode == 2 && useAlways == 0)) {
        const JobControlRecord record{&host, doc, settings, mode, &s};
        piRunJobControlDialog(GetParent(GetFocus()), record);
        writeNarrowSetting(s, ds::devmodeCode("szUserName"), kNameField,
                           panelText(readNarrowSetting(s, ds::devmodeCode("szUserName"), kNameField)));
        writeNarrowSetting(s, ds::devmodeCode("szJobName"), kNameField,
                           panelText(readNarrowSetting(s, ds::devmodeCode("szJobName"), kNameField)));
    } else if (useAlways != 1) {
        takeNames(s, login, doc);
    }
    fillNames(s, host);
    fillAddress(s);
    fillDriverName(s);
    writeNarrowSetting(s, ds::devmodeCode("szStartTime"), 112, spoolTimeLine());
}

void piFillJobIdentity(const ds::HostObject* host, const DOCINFOW* doc, BYTE* settings) noexcept {
    if (host == nullptr || settings == nullptr) return;
    try {
        fillJobIdentity(*host, doc, settings, ds::hostView(*host, settings));
    } catch (...) {
    }
}

}  // namespace ps
