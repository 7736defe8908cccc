// The per-user key of the printer interface, "Software\NORVA\<model>\PrinterUI"
// under HKEY_CURRENT_USER: the user settings sets and "UseAlwaysThisID". The
// model part comes from the settings' device name, which an application's
// DEVMODE can carry: a name that would leave its own key (a backslash, or
// none at all) opens nothing.
#include "items/model_items.h"

#include <settings/setting_codes.h>
#include <win/errors.h>
#include <win/registry.h>

namespace ps {
namespace {

constexpr char16_t kKeyHead[] = u"Software\\NORVA\\";
constexpr char16_t kKeyTail[] = u"\\PrinterUI";

bool userKeyPath(const ds::SettingsView& s, std::u16string& path) {
    const std::u16string model = s.wideText(ds::devmodeCode("szDeviceName"));
    // A backslash separates registry keys, so a name holding one would lead to another key than
    // the model's.
    if (model.empty() || model.find(u'\\') != std::u16string::npos) return false;
    path = kKeyHead + model + kKeyTail;
    return true;
}

// Returns an open handle the caller must close, or null on any failure. With create set, an
// existing key is opened and a missing one made; without it a missing key stays missing.
HKEY openUserKey(const ds::SettingsView& s, REGSAM access, bool create) {
    std::u16string path;
    if (!userKeyPath(s, path)) return nullptr;
    HKEY key = nullptr;
    const LSTATUS status = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, access, nullptr,
                                                    &key, nullptr)
                                  : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, &key);
    return status == ERROR_SUCCESS ? key : nullptr;
}

}  // namespace

// Returns 1 when the value was stored, else 0. Null data is accepted only with a length of 0. This
// is the one function here that creates the key.
LONG piWriteUserUiValue(const ds::SettingsView& s, const WCHAR* name, const BYTE* data, DWORD bytes, DWORD type) noexcept {
    if (name == nullptr || (data == nullptr && bytes != 0)) return 0;
    HKEY key = openUserKey(s, KEY_WRITE, true);
    if (key == nullptr) return 0;
    const LSTATUS status = RegSetValueExW(key, name, 0, type, data, bytes);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? 1 : 0;
}

// On entry bytes is the buffer's capacity, on return the value's size. A null buffer asks for the
// size alone and succeeds; a buffer too small returns 0, with the needed size left in bytes.
LONG piReadUserUiValue(const ds::SettingsView& s, const WCHAR* name, BYTE* buffer, DWORD* bytes, DWORD* type) noexcept {
    if (name == nullptr || bytes == nullptr) return 0;
    HKEY key = openUserKey(s, KEY_QUERY_VALUE, false);
    if (key == nullptr) return 0;
    DWORD kind = REG_NONE;
    const LSTATUS status = RegQueryValueExW(key, name, nullptr, &kind, buffer, bytes);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return 0;
    // The type is handed out only on success, so the caller's variable is unchanged after a
    // failure.
    if (type) *type = kind;
    return 1;
}

// A missing key or value counts as failure and gives 0.
LONG piDeleteUserUiValue(const ds::SettingsView& s, const WCHAR* name) noexcept {
    if (name == nullptr) return 0;
    HKEY key = openUserKey(s, KEY_SET_VALUE, false);
    if (key == nullptr) return 0;
    const LSTATUS status = RegDeleteValueW(key, name);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? 1 : 0;
}

// Unlike its neighbours it returns the Windows status, where 0 means a value was found. Callers
// count index up from 0 until the status is an error; a missing key reads as ERROR_FILE_NOT_FOUND.
LONG piEnumUserUiValues(const ds::SettingsView& s, WCHAR* name, DWORD nameCapacity, DWORD* type, DWORD index) noexcept {
    if (name == nullptr || nameCapacity == 0) return 0;
    HKEY key = openUserKey(s, KEY_QUERY_VALUE, false);
    if (key == nullptr) return ERROR_FILE_NOT_FOUND;
    // The capacity in characters includes the terminator.
    DWORD chars = nameCapacity, kind = REG_NONE;
    const LSTATUS status = RegEnumValueW(key, index, name, &chars, nullptr, &kind, nullptr, nullptr);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) name[0] = 0;
    if (type) *type = kind;
    return status;
}

// Answers 1 if the UsersEnable key's default value is exactly "1"; otherwise opening HKLM\SOFTWARE
// for writing decides. That key is only opened and closed, nothing is written.
LONG piSettingsRootWritable() noexcept {
    WCHAR enable[8] = {};
    LONG bytes = sizeof enable;
    if (RegQueryValueW(HKEY_LOCAL_MACHINE, u"Software\\Norva\\Lumvisor\\3.0\\Application\\UsersEnable", enable, &bytes) ==
            ERROR_SUCCESS &&
        enable[0] == u'1' && enable[1] == 0)
        return 1;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_WRITE, &key) != ERROR_SUCCESS) return 0;
    RegCloseKey(key);
    return 1;
}

}  // namespace ps
