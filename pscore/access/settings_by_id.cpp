/*
 * Turns setting ids into codes and reads, writes or locates their values in a settings copy. An id
 * goes through settingCodeOf and the code then through the host's view of the copy. A code of 0
 * stops the path early: reads give 0, writes do nothing and addresses are null. The values read
 * here are raw; remapping is left to the getters.
 */
#include "access/settings_by_id.h"

#include <settings/setting_codes.h>

#include <cstring>

namespace pscore {

DWORD settingCodeOf(const ds::HostObject* host, INT id) noexcept {
    if (host && host->pfnGetSettingCode) return host->pfnGetSettingCode(id);
    return dsGetSettingCode(id);
}

ds::SettingsView settingsView(const SettingsSource& source) noexcept {
    // Without a host the layout is unknown, so the view is empty even when a buffer is given.
    if (!source.host) return {};
    return ds::hostView(*source.host, source.settings);
}

LONG readSettingCode(const SettingsSource& source, DWORD code) noexcept {
    if (code == 0) return 0;
    return settingsView(source).read32(code);
}

LONG readStoredSetting(const SettingsSource& source, INT id) noexcept {
    return readSettingCode(source, settingCodeOf(source.host, id));
}

void writeSetting(const SettingsSource& source, INT id, LONG value) noexcept {
    DWORD code = settingCodeOf(source.host, id);
    if (code != 0) settingsView(source).write32(code, value);
}

BYTE* settingAddress(const SettingsSource& source, INT id, DWORD width) noexcept {
    DWORD code = settingCodeOf(source.host, id);
    return code == 0 ? nullptr : settingsView(source).address(code, width);
}

namespace settings {

void set_hPrinter(const ds::HostObject* host, BYTE* buffer, HANDLE printer) noexcept {
    // The bytes are copied because the field need not be aligned for a handle.
    if (BYTE* at = settingAddress({host, buffer}, 3113, sizeof printer)) std::memcpy(at, &printer, sizeof printer);
}

void set_szFontName(const ds::HostObject* host, BYTE* buffer, std::string_view name) noexcept {
    std::u16string wide(name.begin(), name.end());
    // Where char is signed, widening extends the sign: byte 0xE9 becomes 0xFFE9. Going through
    // unsigned char makes it 0x00E9.
    for (char16_t& c : wide) c = static_cast<char16_t>(static_cast<unsigned char>(c));
    DWORD code = settingCodeOf(host, 3105);
    if (code != 0) settingsView({host, buffer}).writeWide(code, wide);
}

BYTE* iJobFinishTypeAddress(const ds::HostObject* host, BYTE* buffer) noexcept {
    return settingAddress({host, buffer}, 3106, sizeof(LONG));
}
BYTE* devHTInfoAddress(const PdlPdev* pdev, DWORD width) noexcept { return settingAddress(liveSettings(pdev), 2006, width); }
BYTE* colorAdjustmentAddress(const PdlPdev* pdev, DWORD width) noexcept {
    return settingAddress(liveSettings(pdev), 1031, width);
}

}  // namespace settings

bool postScriptEscapesAllowed(PdlPdev* pdev) noexcept {
    if (!pdev) return false;
    // 0 means not read yet. Once 1 or -1 is kept, a later change of fPassThrough goes unseen until
    // the field is 0 again.
    if (pdev->iPostScriptEscape == 0) pdev->iPostScriptEscape = settings::fPassThrough(pdev) ? 1 : -1;
    return pdev->iPostScriptEscape == 1;
}

}  // namespace pscore
