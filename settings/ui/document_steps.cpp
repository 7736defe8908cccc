#include "ui/document_steps.h"

#include "settings/driver_module.h"
#include "settings/rule_interpreter.h"
#include "settings/setting_codes.h"
#include "ui/document_hooks.h"
#include "ui/package_programs.h"
#include "ui/printer_facts.h"
#include "ui/rendering_settings.h"
#include <dx/text.h>
#include <journal/byte_io.h>
#include <recorder/private_escapes.h>
#include <render/private_escapes.h>
#include <win/gdi_text.h>
#include <win/resources.h>
#include <win/spooler.h>
#include <win/sysinfo.h>
#include <win/winddi.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <vector>

namespace ds {
namespace {

constexpr UINT kFontExclusionString = 850;
constexpr INT kFontExclusionMax = 260;
constexpr BYTE kTrueTypePitch = 0x04;
constexpr LONG kQueryInstructionPage = 1;
constexpr int kJobFinishTypeId = 3106;
constexpr DWORD kJournalled = 1;
constexpr char16_t kAutorunValue[] = u"Autorun Lumvisor";

using DeviceFontBytes = std::array<BYTE, jf::kDeviceFontEntryBytes>;

struct FontWalk {
    HDC dc = nullptr;
    std::vector<std::u16string> excluded;
    std::vector<std::u16string> families;
    std::vector<DeviceFontBytes> entries;
};

std::vector<std::u16string> words(std::u16string_view text) {
    std::vector<std::u16string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find(u' ', start), text.size());
        if (end > start) out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

int familyProc(const LOGFONTW* font, const TEXTMETRICW* metric, DWORD, LPARAM context) {
    auto& walk = *reinterpret_cast<FontWalk*>(context);
    if (font == nullptr || metric == nullptr || !(metric->tmPitchAndFamily & kTrueTypePitch)) return 1;
    const std::u16string face(dx::wideView(font->lfFaceName));
    for (const std::u16string& word : walk.excluded) {
        if (face.find(word) != std::u16string::npos) return 1;
    }
    if (std::find(walk.families.begin(), walk.families.end(), face) == walk.families.end()) walk.families.push_back(face);
    return 1;
}

int fontProc(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM context) {
    auto& walk = *reinterpret_cast<FontWalk*>(context);
    if (font == nullptr) return 1;
    jf::DeviceFontEntry entry;
    static_assert(std::size(entry.face) == LF_FACESIZE);
    std::copy(std::begin(font->lfFaceName), std::end(font->lfFaceName) - 1, entry.face);  // the 32nd ends the name
    entry.weight = static_cast<WORD>(font->lfWeight & 0xffff);
    entry.charSet = font->lfCharSet;
    entry.pitchAndFamily = font->lfPitchAndFamily;
    entry.flags =
        static_cast<BYTE>((font->lfItalic ? 1 : 0) | (font->lfUnderline ? 2 : 0) | (font->lfStrikeOut ? 4 : 0));
    walk.entries.push_back(journal::fixedBytes(entry));
    return 1;
}



// "Autorun Lumvisor", created as 1 when the printer has none.
DWORD autorunValue(HANDLE printer) {
    std::u16string name(kAutorunValue);
    DWORD type = 0, value = 0, needed = 0;
    if (GetPrinterDataW(printer, name.data(), &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &needed) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && needed == sizeof value)
        return value;
    value = 1;
    SetPrinterDataW(printer, name.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&value), sizeof value);
    return value;
}

std::u16string driverVersionDirectory() {
    WCHAR directory[MAX_PATH] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory, &needed))
        return {};
    OSVERSIONINFOW os{};
    os.dwOSVersionInfoSize = sizeof os;
    const bool old = GetVersionExW(&os) && os.dwMajorVersion < 5;
    return std::u16string(dx::wideView(directory)) + (old ? u"\\2\\" : u"\\3\\");
}

}  // namespace
}  // namespace ds

extern "C" void dsSendDeviceFonts(HDC dc, const ds::HostObject*) noexcept {
    if (ds::escapeSupport(dc, jf::JFESC_DEVICEFONTS) <= 0) return;
    try {
        ds::FontWalk walk;
        walk.dc = dc;
        WCHAR exclusions[ds::kFontExclusionMax] = {};
        if (LoadStringW(dsGetDriverModule(), ds::kFontExclusionString, exclusions, ds::kFontExclusionMax) > 0)
            walk.excluded = ds::words(dx::wideView(exclusions));
        LOGFONTW all{};
        all.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesExW(dc, &all, ds::familyProc, reinterpret_cast<LPARAM>(&walk), 0);
        for (const std::u16string& family : walk.families) {
            LOGFONTW one{};
            one.lfCharSet = DEFAULT_CHARSET;
            std::memcpy(one.lfFaceName, family.data(), std::min(family.size(), std::size_t{LF_FACESIZE - 1}) * 2);
            EnumFontFamiliesExW(dc, &one, ds::fontProc, reinterpret_cast<LPARAM>(&walk), 0);
        }
        std::vector<BYTE> list;
        list.reserve(walk.entries.size() * jf::kDeviceFontEntryBytes);
        for (const ds::DeviceFontBytes& e : walk.entries) list.insert(list.end(), e.begin(), e.end());
        ExtEscape(dc, jf::JFESC_DEVICEFONTS, static_cast<int>(list.size()), reinterpret_cast<LPCSTR>(list.data()), 0,
                  nullptr);
    } catch (...) {
        // Out of memory: the rendering side keeps its list.
    }
}

extern "C" void dsInstructionPage(HDC dc, const ds::HostObject* host) noexcept {
    if (host == nullptr) return;
    const ds::RenderQueryFn query = ds::renderQuery(*host);
    if (query == nullptr) return;
    try {
        std::optional<std::vector<BYTE>> blob = ds::readRenderingSettings(dc);
        if (!blob) return;
        const ds::SettingsView settings = ds::blobView(*blob);
        if (static_cast<DWORD>(settings.read32(dsGetSettingCode(ds::kJobFinishTypeId))) != ds::kJournalled) return;
        ExtEscape(dc, jf::JFESC_STARTPAGE, 0, nullptr, 0, nullptr);
        DWORD pages = 0;
        query(host, nullptr, blob->data(), dc, ds::kQueryInstructionPage, &pages);
        if (pages != 0)
            ExtEscape(dc, jf::JFESC_SENDPAGE, sizeof pages, reinterpret_cast<LPCSTR>(&pages), 0, nullptr);
    } catch (...) {
    }
}

extern "C" int dsPlaybackEscape(HDC dc, const ds::HostObject* host, ULONG cbIn, PVOID in, ULONG cbOut, PVOID out) noexcept {
    if (host == nullptr || in == nullptr || cbIn < sizeof(DOCEVENT_ESCAPE)) return 0;
    DOCEVENT_ESCAPE escape;
    std::memcpy(&escape, in, sizeof escape);
    if (escape.iEscape != rk::HOSTESC_QUERYEX || out == nullptr || escape.pvInData == nullptr || escape.cjInput < 0 ||
        static_cast<ULONG>(escape.cjInput) != cbOut || cbOut < journal::fixedSize<rk::PageMarkHead>())
        return 0;
    journal::ByteReader block({static_cast<const BYTE*>(escape.pvInData), cbOut});
    rk::PageMarkHead head;
    journal::readFixed(block, head);
    const ds::RenderQueryFn query = ds::renderQuery(*host);
    if (head.head.kind != rk::kQueryExPageMarks || query == nullptr) return 0;
    try {
        std::optional<std::vector<BYTE>> blob = ds::readRenderingSettings(dc);
        if (!blob) return 0;
        const DWORD answer =
            static_cast<DWORD>(query(host, nullptr, blob->data(), dc, rk::kQueryExPageMarks, escape.pvInData));
        // The answer travels back in the escape's own output.
        std::memcpy(static_cast<BYTE*>(out) + rk::kPageMarkAnswerAt, &answer, sizeof answer);
        return answer == 1 ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

namespace {

// An add-on module's activation rule over a blob of its own layout; the
// HostObject's rule override, when set, answers instead as dsEvalRule does.
bool activationHolds(const ds::HostObject& host, const ds::RuleProgram& rule, const ds::SettingsView& settings) {
    if (host.pfnRuleOverride != nullptr)
        return host.pfnRuleOverride(&host, &rule, settings.data(), nullptr, 0) != 0;
    return ds::evalRule(&rule, settings, ds::SettingsView(), 0) != 0;
}

}  // namespace

extern "C" int dsAddOnDocumentEvent(const ds::HostObject* host, HANDLE printer, HDC dc, int event, ULONG cbIn, PVOID in,
                                    ULONG cbOut, PVOID out) noexcept {
    // The escapes this step and the modules send (the settings fetched for a
    // rule, the watermark's own) come back here as escape events of the DC:
    // they are the driver's own, passed to no module, or each would fetch
    // the settings again without end.
    thread_local bool inside = false;
    if (host == nullptr || inside) return 0;
    inside = true;
    struct Leave {
        ~Leave() { inside = false; }
    } leave;
    using ModuleEventFn = int (*)(const ds::HostObject*, HANDLE, HDC, int, ULONG, PVOID, ULONG, PVOID) noexcept;
    int answer = 0;
    try {
        std::optional<std::vector<BYTE>> blob;
        bool settingsRead = false;
        ds::SettingsView settings;
        for (const ds::ModuleEntry& module : ds::hostModules(*host)) {
            if (answer == -1) break;
            void* entry = ds::moduleEntry(module.pFuncTable, &ds::ModuleFuncTable::pfnDocumentEvent);
            if (entry == nullptr) continue;
            if (module.pActivationRule != nullptr) {
                if (!settingsRead) {
                    // The rendering side's blob is read at its own layout;
                    // one that cannot be read calls no module with a rule,
                    // so a recorded job and its replay never both draw.
                    blob = ds::readRenderingSettings(dc);
                    settingsRead = true;
                    if (blob) settings = ds::blobView(*blob);
                }
                if (!settings.present() || !activationHolds(*host, *module.pActivationRule, settings)) continue;
            }
            const auto call = reinterpret_cast<ModuleEventFn>(entry);
            if (const int result = call(host, printer, dc, event, cbIn, in, cbOut, out); result != 0) answer = result;
        }
    } catch (...) {
    }
    return answer;
}

extern "C" int dsLumvisorAutorun(HANDLE printer, const ds::HostObject* host) noexcept {
    if (host == nullptr) return 0;
    const WCHAR* monitor = ds::dependentFile(*host, ds::kFileStatusMonitor);
    if (monitor == nullptr) return 0;
    try {
        const std::vector<BYTE> info = ds::printerInfo2(printer);
        if (info.empty() || ds::autorunValue(printer) == 0) return 0;
        const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
        std::u16string_view printerName = dx::wideView(p->pPrinterName);
        std::u16string tail;
        const std::u16string_view server = dx::wideView(p->pServerName);
        if (!server.empty()) {
            const std::size_t start = server.find_first_not_of(u'\\');
            const std::optional<std::u16string> quotedServer =
                ds::quotedArgument(start == std::u16string_view::npos ? std::u16string_view() : server.substr(start));
            const std::size_t cut = printerName.find_last_of(u'\\');
            if (cut != std::u16string_view::npos) printerName = printerName.substr(cut + 1);
            if (!quotedServer) return 0;
            tail = u"/S" + *quotedServer + u" ";
        }
        const std::optional<std::u16string> quotedPrinter = ds::quotedArgument(printerName);
        if (!quotedPrinter) return 0;
        tail += u"/A " + *quotedPrinter;
        ds::startPackageProgramLine(*host, ds::driverVersionDirectory(), dx::wideView(monitor), tail, ds::ProgramStart{});
    } catch (...) {
    }
    return 0;
}
