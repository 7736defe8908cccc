// The user settings sets of the Main page: named snapshots of job settings
// kept per user and model, listed in a combo box behind the built-in entry
// (the model's defaults), applied, saved, asked about on a clash and
// deleted. While the settings match no entry the list ends with the
// "untitled" entry.
#include "items/model_items.h"
#include "user_settings_slots.h"

#include <settings/interlock_checks.h>
#include <settings/job_secrets.h>
#include <settings/stored_checks.h>
#include <dx/text.h>
#include <win/errors.h>
#include <win/registry.h>
#include <win/strings.h>
#include <win/sysinfo.h>
#include <win/user.h>
#include <win/user_controls.h>

#include <string>
#include <vector>

namespace ps {
namespace {

constexpr char16_t kSetPrefix[] = u"UserSettings_";
constexpr std::size_t kSetPrefixChars = 13;
constexpr DWORD kNameCapacity = 70;
constexpr DWORD kEnumeratedValues = 27;
// Far more than the largest set this builder writes: a value that claims
// more is not one of ours and is read no further.
constexpr DWORD kSetReadLimit = 16384;

constexpr DWORD kHook = ds::devmodeCode("iUserSettingsHook");
constexpr DWORD kUntitled = ds::devmodeCode("bUntitledFlag");

LRESULT send(HWND combo, UINT message, WPARAM w = 0, LPARAM l = 0) { return SendMessageW(combo, message, w, l); }
LPARAM textParam(const std::u16string& t) { return reinterpret_cast<LPARAM>(t.c_str()); }

std::u16string entryText(HWND combo, LONG index) {
    const LRESULT n = send(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
    if (n == CB_ERR || n < 0) return {};
    std::u16string text(static_cast<std::size_t>(n) + 1, u'\0');
    const LRESULT got = send(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

LONG entryCount(HWND combo) {
    const LRESULT n = send(combo, CB_GETCOUNT);
    return n == CB_ERR ? 0 : static_cast<LONG>(n);
}

bool isUntitled(const ds::HostObject& host, HWND combo, LONG index) {
    if (index < 0 || index >= entryCount(combo)) return false;
    return entryText(combo, index) == languageString(host.hLangModule, kUntitledString);
}

LONG addUntitled(const ds::HostObject& host, HWND combo) {
    const std::u16string untitled = languageString(host.hLangModule, kUntitledString);
    return static_cast<LONG>(send(combo, CB_ADDSTRING, 0, textParam(untitled)));
}

std::u16string valueName(const std::u16string& setName) { return kSetPrefix + setName; }

// The stored value of a set: its bytes, within what the registry gave;
// none (and true) for a value stored empty or of another type, which is
// no set of ours.
bool readSet(const ds::SettingsView& s, const std::u16string& setName, std::vector<BYTE>& value) {
    value.clear();
    if (setName.empty()) return false;
    const std::u16string name = valueName(setName);
    DWORD bytes = 0, type = REG_NONE;
    if (!piReadUserUiValue(s, name.c_str(), nullptr, &bytes, &type)) return false;
    if (type != REG_MULTI_SZ || bytes == 0) return true;
    bytes = std::min(bytes, kSetReadLimit);
    value.assign(bytes, 0);
    DWORD got = bytes;
    if (!piReadUserUiValue(s, name.c_str(), value.data(), &got, &type) || type != REG_MULTI_SZ) return false;
    value.resize(got);
    return true;
}

// The set's numbers are stored registry data: they are taken only when the
// DEVMODE checks keep each of them as it is.
bool slotsPass(const ds::HostObject& host, const BYTE* settings, const ParsedSet& set) {
    std::vector<BYTE> copy(settings, settings + host.iSettingsSize);
    const ds::SettingsView s = ds::hostView(host, copy.data());
    std::vector<DWORD> codes;
    for (int i = 0; i < kSetSlots; ++i) {
        if (kSlots[i].code == 0) continue;
        s.write32(kSlots[i].code, slotNumber(set.slots[i]));
        codes.push_back(kSlots[i].code);
    }
    return ds::storedFieldsPass(host, copy.data(), codes);
}

void applySlots(const ds::HostObject& host, BYTE* settings, const ParsedSet& set) {
    const ds::SettingsView s = ds::hostView(host, settings);
    BYTE* block = watermarkWords(host, settings);
    for (int i = 0; i < kSetSlots; ++i) {
        const SlotSource& slot = kSlots[i];
        const LONG n = slotNumber(set.slots[i]);
        if (slot.code) s.write32(slot.code, n);
        else if (slot.word >= 0 && block) setBlockWord(block, slot.word, n);
    }
    // A set never restores an account number or PIN, whatever it holds.
    ds::clearJobSecrets(settings, host.iPrinterBlockOffset);
    writeNarrowText(s, kUserNameCode, kNameFieldBytes, set.userName, kUserNameChars);
    writeNarrowText(s, kJobNameCode, kNameFieldBytes, set.jobName, kJobNameChars);
    s.writeWide(ds::devmodeCode("szMacro"), set.macro);
}

// The built-in entry: the model's defaults of the set's settings.
void applyBuiltIn(const ds::HostObject& host, BYTE* settings) {
    const ds::SettingsView s = ds::hostView(host, settings);
    const ds::SettingsView d = ds::hostView(host, host.pDefaults);
    for (const SlotSource& slot : kSlots) {
        if (slot.code) s.write32(slot.code, d.read32(slot.code));
    }
    s.write32(ds::devmodeCode("iMultiPaperInd"), d.read32(ds::devmodeCode("iPaperSize")));
    s.write32(ds::devmodeCode("iPaperOutput"), outputOfFinisher(s.read32(ds::printerCode("iFinisherUnit"))));
    ds::clearJobSecrets(settings, host.iPrinterBlockOffset);
    if (BYTE* block = watermarkWords(host, settings)) {
        for (int w : {0, 2, 3, 4}) setBlockWord(block, w, kBuiltInWords[w]);
    }
    // The built-in entry's names are the texts shown for no name: it leaves
    // both empty, so that a job takes the login and its document's name.
    writeNarrowText(s, kUserNameCode, kNameFieldBytes, u"", kUserNameChars);
    writeNarrowText(s, kJobNameCode, kNameFieldBytes, u"", kJobNameChars);
    s.writeWide(ds::devmodeCode("szMacro"), u"");
}

void afterApply(const ds::HostObject& host, BYTE* settings) {
    const ds::SettingsView s = ds::hostView(host, settings);
    ds::piUpdateTrayMatch(s.read32(ds::devmodeCode("iMultiPaperInd")), s);
    const std::string n = std::to_string(s.read32(ds::devmodeCode("iUseIDAlways")));
    const std::u16string text(n.begin(), n.end());
    piWriteUserUiValue(s, u"UseAlwaysThisID", reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)), REG_SZ);
}

std::u16string settingName(const ds::SettingsView& s) {
    return narrowText(s, kSettingNameCode, kSettingNameFieldBytes, kSettingNameChars);
}

}  // namespace

bool piBuildUserSettingsString(const ds::HostObject& host, BYTE* settings, std::u16string& out, HWND combo,
                               LONG mode) noexcept {
    SlotValues values;
    if (mode == 0) {
        if (!workingSlots(host, settings, values)) return false;
        out = firstString(values);
        return true;
    }
    const ds::SettingsView s = ds::hostView(host, settings);
    const LONG hook = s.read32(kHook);
    if (hook != 0 && combo && send(combo, CB_GETCURSEL) != CB_ERR) {
        std::vector<BYTE> value;
        if (!readSet(s, entryText(combo, hook), value) || value.empty()) return false;
        // The first string as stored, up to its terminator.
        out.clear();
        for (std::size_t at = 0; at + 1 < value.size(); at += 2) {
            const char16_t c = static_cast<char16_t>(value[at] | value[at + 1] << 8);
            if (c == 0) break;
            out += c;
        }
        return true;
    }
    builtInSlots(host, settings, values);
    out = firstString(values);
    return true;
}

LONG piUserSettingsDiffer(const ds::HostObject& host, BYTE* settings, HWND combo) noexcept {
    std::u16string working, reference;
    if (!piBuildUserSettingsString(host, settings, working, combo, 0)) return 0;
    if (!piBuildUserSettingsString(host, settings, reference, combo, 1)) return 0;
    return working != reference ? 1 : 0;
}

LONG piApplyUserSettingsSet(const ds::HostObject& host, BYTE* settings, HWND combo) noexcept {
    const ds::SettingsView s = ds::hostView(host, settings);
    LONG selection = static_cast<LONG>(send(combo, CB_GETCURSEL));
    if (selection == CB_ERR || selection == s.read32(kHook)) return 0;
    if (isUntitled(host, combo, s.read32(kHook))) {
        send(combo, CB_DELETESTRING, static_cast<WPARAM>(s.read32(kHook)));
        s.write32(kUntitled, 0);
        s.write32(kHook, s.read32(kHook) - 1);
    }
    // The selection is the set chosen even when its value cannot be read:
    // the hook never names the entry just deleted, nor one not chosen.
    s.write32(kHook, selection);
    if (selection == 0) {
        applyBuiltIn(host, settings);
    } else {
        std::vector<BYTE> value;
        const std::u16string setName = entryText(combo, selection);
        if (!readSet(s, setName, value)) return 0;
        const ParsedSet set = parseUserSettingsValue(value.data(), static_cast<DWORD>(value.size()));
        if (set.slotCount > 0 && slotsPass(host, settings, set)) {
            applySlots(host, settings, set);
        } else {
            // A damaged or empty set opens as the built-in entry, said in one line.
            const std::string line = "DORVAXU: the user settings set '" + dx::utf16ToUtf8(setName) +
                                     "' did not pass the checks; the model's defaults are used\n";
            OutputDebugStringW(dx::utf8ToUtf16(line).c_str());
            s.write32(kHook, 0);
            applyBuiltIn(host, settings);
        }
    }
    send(combo, CB_SETCURSEL, static_cast<WPARAM>(s.read32(kHook)));
    afterApply(host, settings);
    return 1;
}

LONG piSaveUserSettingsSet(const ds::HostObject& host, BYTE* settings, HWND combo, LONG position) noexcept {
    const ds::SettingsView s = ds::hostView(host, settings);
    const std::u16string name = settingName(s);
    std::u16string first;
    if (name.empty() || !piBuildUserSettingsString(host, settings, first, combo, 0)) return 0;
    const std::u16string value = userSettingsValue(host, settings, first);
    const std::u16string registryName = valueName(name);
    if (!piWriteUserUiValue(s, registryName.c_str(), reinterpret_cast<const BYTE*>(value.data()),
                            static_cast<DWORD>(value.size() * sizeof(char16_t)), REG_MULTI_SZ))
        return 0;
    const LONG hook = s.read32(kHook);
    if (isUntitled(host, combo, hook)) {
        send(combo, CB_DELETESTRING, static_cast<WPARAM>(hook));
        s.write32(kUntitled, 0);
    }
    const LRESULT index = position < 0 ? send(combo, CB_ADDSTRING, 0, textParam(name))
                                       : send(combo, CB_INSERTSTRING, static_cast<WPARAM>(position), textParam(name));
    // The hook first: the subclassed box selects the entry it names.
    if (index >= 0) {
        s.write32(kHook, static_cast<LONG>(index));
        send(combo, CB_SETCURSEL, static_cast<WPARAM>(index));
    }
    return 1;
}

LONG piConfirmSetOverwrite(const ItemCall& call, HWND combo, LONG* position) noexcept {
    const ds::SettingsView s = ds::hostView(*call.host, call.settings);
    if (position) *position = -1;
    const std::u16string name = settingName(s);
    const LONG count = std::min<LONG>(entryCount(combo), kSaveLimit);
    for (LONG i = 0; i < count; ++i) {
        // Registry value names ignore case: "Office" would overwrite "office".
        if (lstrcmpiW(entryText(combo, i).c_str(), name.c_str()) != 0) continue;
        const HWND owner = call.event ? call.event->control : nullptr;
        const LONG answer = piMessageBox(owner, call.host->hLangModule, kOverwriteString, 2);
        if (answer == 0) return 0;
        send(combo, CB_DELETESTRING, static_cast<WPARAM>(i));
        if (s.read32(kHook) > i) s.write32(kHook, s.read32(kHook) - 1);
        if (position) *position = i;
        return answer;
    }
    return 1;
}

LONG piDeleteUserSettingsSet(const ds::HostObject& host, BYTE* settings, HWND combo) noexcept {
    const ds::SettingsView s = ds::hostView(host, settings);
    const LONG hook = s.read32(kHook);
    if (hook <= 0 || hook >= entryCount(combo)) return 0;
    const std::u16string name = entryText(combo, hook);
    if (name.empty() || isUntitled(host, combo, hook)) return 0;
    const std::u16string registryName = valueName(name);
    if (!piDeleteUserUiValue(s, registryName.c_str())) return 0;
    send(combo, CB_DELETESTRING, static_cast<WPARAM>(hook));
    const LONG untitled = addUntitled(host, combo);
    s.write32(kUntitled, 1);
    if (untitled >= 0) {
        s.write32(kHook, untitled);
        send(combo, CB_SETCURSEL, static_cast<WPARAM>(untitled));
    }
    return 1;
}

LONG piFillUserSettingsCombo(const ds::HostObject& host, BYTE* settings, HWND combo) noexcept {
    const ds::SettingsView s = ds::hostView(host, settings);
    std::vector<std::u16string> names;
    for (DWORD index = 0; index < kEnumeratedValues && names.size() < kStoredSetNames; ++index) {
        WCHAR name[kNameCapacity] = {};
        DWORD type = REG_NONE;
        const LONG status = piEnumUserUiValues(s, name, kNameCapacity, &type, index);
        // A name longer than the capacity is no set of ours; anything else
        // (the end, a missing key) ends the list.
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) break;
        const std::u16string text(name);
        if (type != REG_MULTI_SZ || text.size() <= kSetPrefixChars || text.compare(0, kSetPrefixChars, kSetPrefix) != 0)
            continue;
        names.push_back(text.substr(kSetPrefixChars));
    }
    send(combo, CB_RESETCONTENT);
    send(combo, CB_ADDSTRING, 0, textParam(languageString(host.hLangModule, kBuiltInEntryString)));
    for (const std::u16string& n : names) send(combo, CB_ADDSTRING, 0, textParam(n));
    const auto listed = static_cast<LONG>(names.size());
    if (s.read32(kHook) > listed) {
        s.write32(kUntitled, 1);
        s.write32(kHook, listed + 1);
    }
    if (s.read32(kUntitled) == 1) addUntitled(host, combo);
    send(combo, CB_SETCURSEL, static_cast<WPARAM>(s.read32(kHook)));
    return 1;
}

}  // namespace ps
