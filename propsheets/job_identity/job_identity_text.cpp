// The job identity's texts: the settings hold them in the system code page
// (the printer's panel shows single bytes), cut where a double-byte
// character would be split, and the user's "always use this ID" choice.
#include "job_identity.h"
#include "items/model_items.h"

#include <win/registry.h>
#include <win/strings.h>
#include <win/sysinfo.h>
#include <win/user_controls.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

#include <cstring>

namespace ps {
namespace {

// Converts text between UTF-16 and the system code page, and moves the narrow form in and out of
// fixed-size settings fields. Narrowing runs through ansiOf; narrowTo adds the byte limit, and
// piFillIfEmpty chains read, narrow and write to supply a default. A failed conversion or a
// missing field ends as empty text or a skipped write, not as an error. Nothing is kept between
// calls.
constexpr std::size_t kDoubleByteProbe = 515;
constexpr char16_t kUseAlwaysValue[] = u"UseAlwaysThisID";

std::string ansiOf(std::u16string_view text) {
    if (text.empty()) return {};
    const int n = static_cast<int>(text.size());
    // The first call only measures. Because the length is passed explicitly, neither count
    // includes a terminator.
    const int need = WideCharToMultiByte(CP_ACP, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
    if (need <= 0) return {};
    std::string out(static_cast<std::size_t>(need), '\0');
    const int got = WideCharToMultiByte(CP_ACP, 0, text.data(), n, out.data(), need, nullptr, nullptr);
    out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return out;
}

}  // namespace

bool holdsLeadByte(std::string_view bytes) noexcept {
    for (const char c : bytes) {
        if (IsDBCSLeadByte(static_cast<BYTE>(c))) return true;
    }
    return false;
}

std::string narrowTo(std::u16string_view text, std::size_t maxBytes) {
    std::string bytes = ansiOf(text);
    // Walk whole characters so that the cut never leaves half of one.
    std::size_t end = 0;
    while (end < bytes.size()) {
        // A lead byte with nothing after it counts as one byte, so the walk stays inside the
        // buffer. With characters of 1, 2 and 2 bytes and a limit of 4, end goes 1, 3 and stops
        // there, since 5 would exceed 4.
        const std::size_t width = IsDBCSLeadByte(static_cast<BYTE>(bytes[end])) && end + 1 < bytes.size() ? 2 : 1;
        if (end + width > maxBytes) break;
        end += width;
    }
    bytes.resize(end);
    return bytes;
}

std::u16string widen(std::string_view bytes) {
    if (bytes.empty()) return {};
    const int n = static_cast<int>(bytes.size());
    const int need = MultiByteToWideChar(CP_ACP, 0, bytes.data(), n, nullptr, 0);
    if (need <= 0) return {};
    std::u16string out(static_cast<std::size_t>(need), u'\0');
    const int got = MultiByteToWideChar(CP_ACP, 0, bytes.data(), n, out.data(), need);
    out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return out;
}

LONG piHasDoubleByteChar(const WCHAR* text, int length) noexcept {
    if (text == nullptr || length <= 0) return 0;
    try {
        std::string bytes = ansiOf(std::u16string_view(text, static_cast<std::size_t>(length)));
        // This cut may split a character, which is harmless here: a lead byte left at the end
        // still counts.
        if (bytes.size() > kDoubleByteProbe) bytes.resize(kDoubleByteProbe);
        return holdsLeadByte(bytes) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

std::string readNarrowSetting(const ds::SettingsView& s, DWORD code, DWORD fieldBytes) {
    const BYTE* at = s.address(code, fieldBytes);
    if (at == nullptr) return {};
    const char* text = reinterpret_cast<const char*>(at);
    // A field filled to its last byte has no terminator, so the field size bounds the scan.
    return std::string(text, strnlen(text, fieldBytes));
}

void writeNarrowSetting(const ds::SettingsView& s, DWORD code, DWORD fieldBytes, std::string_view bytes) {
    BYTE* at = s.address(code, fieldBytes);
    if (at == nullptr || fieldBytes == 0) return;
    // Clearing first removes the old tail and leaves the last byte zero: a 16-byte field takes at
    // most 15 bytes of text. The source must not point into the field itself.
    std::memset(at, 0, fieldBytes);
    std::memcpy(at, bytes.data(), std::min<std::size_t>(bytes.size(), fieldBytes - 1));
}

void piFillIfEmpty(const ds::SettingsView& s, DWORD code, DWORD fieldBytes, const ds::HostObject& host, UINT id) {
    if (!readNarrowSetting(s, code, fieldBytes).empty()) return;
    writeNarrowSetting(s, code, fieldBytes, narrowTo(languageString(host.hLangModule, id, 255), 255));
}

void piRestoreEditText(HWND edit, const WCHAR* previous, int newLength, int previousLength) noexcept {
    DWORD start = 0;
    // Read before the text is replaced, because SetWindowTextW resets the selection.
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    SetWindowTextW(edit, previous ? previous : u"");
    // Keeps the caret's distance from the end of the text: start 3 of 5 new characters, with 4
    // before, gives 4 + (3 - 5) = 2.
    const int caret = std::max(0, previousLength + (static_cast<int>(start) - newLength));
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(caret), caret);
}

std::string loginName() {
    WCHAR name[257] = {};
    DWORD size = 257;
    if (!GetUserNameW(name, &size)) return {};
    return narrowTo(name, kUserNameBytes);
}

LONG readUseAlwaysThisId(const ds::SettingsView& s) noexcept {
    WCHAR text[2] = {};
    DWORD bytes = sizeof(text);
    DWORD type = REG_NONE;
    if (!piReadUserUiValue(s, kUseAlwaysValue, reinterpret_cast<BYTE*>(text), &bytes, &type) || type != REG_SZ)
        return 0;
    // Any single digit is returned as its value, so callers may see 2 to 9 although
    // writeUseAlwaysThisId stores just 0 or 1.
    return text[0] >= u'0' && text[0] <= u'9' ? text[0] - u'0' : 0;
}

void writeUseAlwaysThisId(const ds::SettingsView& s, LONG value) noexcept {
    // Any value but 1 is stored as "0"; the size written includes the terminator.
    const WCHAR text[2] = {static_cast<WCHAR>(u'0' + (value == 1 ? 1 : 0)), 0};
    piWriteUserUiValue(s, kUseAlwaysValue, reinterpret_cast<const BYTE*>(text), sizeof(text), REG_SZ);
}

}  // namespace ps
