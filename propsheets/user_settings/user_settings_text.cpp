// The text of a user settings set: the first string's 53 numbers and the
// three texts behind it, built from the working settings or the model's
// defaults, and read back within the bytes the registry gave. The account
// number and PIN never go into a set.
#include "items/model_items.h"
#include "user_settings_slots.h"

#include <settings/setting_codes.h>
#include <settings/text_helpers.h>
#include <settings/watermark_block.h>
#include <win/resources.h>

#include <cstring>
#include <string>
#include <vector>

namespace ps {

// Copies the fixed-size byte field into its own string before converting it, so a field filled to
// its last byte, with no terminator, is still read only within fieldBytes. An address of null
// gives an empty text.
std::u16string narrowText(const ds::SettingsView& s, DWORD code, DWORD fieldBytes, int maxChars) {
    const BYTE* at = s.address(code, fieldBytes);
    if (at == nullptr) return {};
    std::string bytes(reinterpret_cast<const char*>(at), fieldBytes);
    // The string keeps a terminator of its own behind the copied bytes, so strlen stops at the
    // field's first zero or, in a full field, at fieldBytes.
    bytes.resize(std::strlen(bytes.c_str()));
    std::u16string wide(static_cast<std::size_t>(maxChars) + 1, u'\0');
    dsAnsiToWide(wide.data(), bytes.c_str(), maxChars + 1);
    wide.resize(std::char_traits<char16_t>::length(wide.c_str()));
    return wide;
}

// The counterpart of narrowText: cuts the text to maxChars, converts it in a buffer of its own and
// only then touches the field. With no address for the code nothing is written.
void writeNarrowText(const ds::SettingsView& s, DWORD code, DWORD fieldBytes, std::u16string_view text, int maxChars) {
    BYTE* at = s.address(code, fieldBytes);
    if (at == nullptr) return;
    std::u16string wide(text.substr(0, static_cast<std::size_t>(maxChars)));
    // Room for two bytes a character and a terminator, but never more than the field: maxChars 10
    // in a 32-byte field gives 21, in a 16-byte field 16.
    const int capacity = std::min<int>(static_cast<int>(fieldBytes), maxChars * 2 + 1);
    std::string bytes(static_cast<std::size_t>(capacity), '\0');
    dsWideToAnsi(bytes.data(), wide.c_str(), capacity);
    // The whole field is cleared first, so a shorter name leaves no tail of the longer one it
    // replaces.
    std::memset(at, 0, fieldBytes);
    std::memcpy(at, bytes.data(), std::strlen(bytes.c_str()));
}

// Gives the watermark block only if the module table lists its module with at least
// kWatermarkWordBytes; callers index the words without a check of their own and rely on this.
BYTE* watermarkWords(const ds::HostObject& host, BYTE* settings) noexcept {
    BYTE* block = ds::piFindWatermarkBlock(host, settings);
    if (block == nullptr) return nullptr;
    // The words 0-4 must lie inside the block the module declared.
    for (const ds::ModuleEntry& entry : ds::hostModules(host)) {
        // The first entry with the module's id decides; later ones are not looked at.
        if (entry.pFuncTable && entry.pFuncTable->iModuleId == ds::kWatermarkModuleId)
            return entry.pFuncTable->iDevmodeBlockSize >= kWatermarkWordBytes ? block : nullptr;
    }
    return nullptr;
}

// Words are 4 bytes each, so word 2 is bytes 8 to 11. The copy by memcpy needs no alignment of the
// block.
LONG blockWord(const BYTE* block, int word) {
    LONG v = 0;
    std::memcpy(&v, block + 4 * word, sizeof v);
    return v;
}
void setBlockWord(BYTE* block, int word, LONG v) { std::memcpy(block + 4 * word, &v, sizeof v); }

// Fills the slots from the settings being edited. Without a usable watermark block it returns
// false before out is touched.
bool workingSlots(const ds::HostObject& host, BYTE* settings, SlotValues& out) {
    const BYTE* block = watermarkWords(host, settings);
    if (block == nullptr) return false;
    const ds::SettingsView s = ds::hostView(host, settings);
    for (int i = 0; i < kSetSlots; ++i) {
        const SlotSource& slot = kSlots[i];
        // A setting code wins, then a watermark word, then the constant. Code 0 means there is
        // none, but word 0 is a real word, hence the test for >= 0.
        out.numbers[i] = slot.code ? s.read32(slot.code) : slot.word >= 0 ? blockWord(block, slot.word) : slot.constant;
    }
    // An empty name reads as the text shown for it, as the built-in entry's
    // names are: empty names are no difference from that entry.
    out.userName = narrowText(s, kUserNameCode, kNameFieldBytes, kUserNameChars);
    if (out.userName.empty()) out.userName = languageString(host.hLangModule, kDefaultUserString, kUserNameChars);
    out.jobName = narrowText(s, kJobNameCode, kNameFieldBytes, kJobNameChars);
    if (out.jobName.empty()) out.jobName = languageString(host.hLangModule, kDefaultJobString, kJobNameChars);
    return true;
}

LONG outputOfFinisher(LONG finisher) { return finisher == 1 ? 6 : finisher == 2 ? 2 : 0; }

// The same slots as workingSlots, with the numbers read from host.pDefaults and kBuiltInWords. The
// working settings are used for one thing only, the finisher unit.
void builtInSlots(const ds::HostObject& host, BYTE* settings, SlotValues& out) {
    const ds::SettingsView d = ds::hostView(host, host.pDefaults);
    const ds::SettingsView s = ds::hostView(host, settings);
    for (int i = 0; i < kSetSlots; ++i) {
        const SlotSource& slot = kSlots[i];
        out.numbers[i] = slot.code ? d.read32(slot.code) : slot.word >= 0 ? kBuiltInWords[slot.word] : slot.constant;
    }
    // These two slots are derived, so they are set after the loop and replace what it stored
    // there.
    out.numbers[kPaperOutputSlot] = outputOfFinisher(s.read32(ds::printerCode("iFinisherUnit")));
    out.numbers[kMultiPaperSlot] = d.read32(ds::devmodeCode("iPaperSize"));
    out.userName = languageString(host.hLangModule, kDefaultUserString, kUserNameChars);
    out.jobName = languageString(host.hLangModule, kDefaultJobString, kJobNameChars);
}

// Every number is followed by a comma. The closing ",." then adds two empty slots, and its full
// stop is where parseUserSettingsValue stops, so the names behind it are not read from this
// string.
std::u16string firstString(const SlotValues& v) {
    std::u16string text;
    for (int i = 0; i < kSetSlots; ++i) {
        const std::string n = std::to_string(v.numbers[i]);
        text.append(n.begin(), n.end());
        text += u',';
    }
    // The account number and the PIN: never kept in a set.
    text += u",.";
    text += v.userName + u'.' + v.jobName + u'.';
    return text;
}

// Takes the first string as given and puts the three texts behind it, each with its terminator.
// The names are read straight from the settings, without the default texts workingSlots falls back
// to.
std::u16string userSettingsValue(const ds::HostObject& host, BYTE* settings, const std::u16string& first) {
    const ds::SettingsView s = ds::hostView(host, settings);
    std::u16string value = first;
    value += u'\0';
    value += narrowText(s, kUserNameCode, kNameFieldBytes, kUserNameChars) + u'\0';
    value += narrowText(s, kJobNameCode, kNameFieldBytes, kJobNameChars) + u'\0';
    value += s.wideText(ds::devmodeCode("szMacro")) + u'\0';
    value += u'\0';
    return value;
}

namespace {

// The UTF-16 strings of a REG_MULTI_SZ value; a last string without its
// terminator ends at the value's end.
std::vector<std::u16string> multiStrings(const BYTE* value, DWORD bytes) {
    // Starts with one empty string, so strings[0] exists even for a value of no bytes.
    std::vector<std::u16string> strings(1);
    // Takes whole 16-bit units only: of 5 bytes, the units at 0 and 2 are read and the odd last
    // byte is ignored.
    for (DWORD at = 0; at + 1 < bytes; at += 2) {
        char16_t c;
        std::memcpy(&c, value + at, 2);
        if (c != 0) {
            strings.back() += c;
            continue;
        }
        if (strings.back().empty()) break;  // the empty string ends the list
        strings.emplace_back();
    }
    return strings;
}

}  // namespace

ParsedSet parseUserSettingsValue(const BYTE* value, DWORD bytes) {
    ParsedSet set;
    if (value == nullptr) return set;
    const std::vector<std::u16string> strings = multiStrings(value, bytes);
    std::u16string slot;
    bool open = false;
    for (char16_t c : strings[0]) {
        if (c == u'.' || c == u',') {
            // At most 60 slots are kept; further ones are scanned but dropped.
            if (set.slotCount < 60) set.slots[set.slotCount++] = slot;
            slot.clear();
            open = false;
            if (c == u'.') break;
            continue;
        }
        open = true;
        if (slot.size() < 9) slot += c;
    }
    // A last slot without a separator still counts: "1,2" and "1,2," both give two slots.
    if (open && set.slotCount < 60) set.slots[set.slotCount++] = slot;
    if (strings.size() > 1) set.userName = strings[1];
    if (strings.size() > 2) set.jobName = strings[2];
    if (strings.size() > 3) set.macro = strings[3];
    return set;
}

// Skips blanks, takes one sign and reads digits up to the first other character: " -12x" gives
// -12, and an empty text gives 0.
LONG slotNumber(const std::u16string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    long long n = 0;  // at most 9 digits: no overflow
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) n = n * 10 + (text[i] - u'0');
    return static_cast<LONG>(negative ? -n : n);
}

}  // namespace ps
