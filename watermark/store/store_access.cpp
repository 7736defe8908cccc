/*
 * Gathers the lookups and checks needed around the watermark file: section and key names, file
 * name, language strings, and the limits a stored value is parsed with. An empty file name or
 * section stops a read or write before the profile functions are called; a read then gives an
 * empty value and a write fails with a last error. parseWithDefaults joins the parts, laying the
 * stored fields over a built-in record that carries the language's face.
 */
#include "store/store_access.h"

#include "params/model_params.h"
#include "params/module_state.h"
#include "store/ini_location.h"
#include "store/record_text.h"

#include <win/errors.h>
#include <win/ini.h>
#include <win/resources.h>
#include <win/strings.h>

#include <algorithm>

namespace wm {

const WCHAR* sectionOf(const ds::HostObject* host) noexcept {
    // Gives an empty string and not null when the row is missing, because readValue and writeValue
    // look at section[0] unchecked.
    return host != nullptr && host->pModelRow != nullptr ? host->pModelRow->name : u"";
}

// The longest key, "Item4294967295", takes 14 characters and a terminator, within the 16 of `key`.
void itemKey(UINT n, WCHAR* key) noexcept { wsprintfW(key, u"Item%u", n); }

LONG hostIniName(const ds::HostObject* host, WCHAR* name, LONG length) noexcept {
    return wmGetIniName(host != nullptr ? host->hLangModule : nullptr, name, length, host, nullptr);
}

LONG sheetIniName(const ds::HostObject* host, WCHAR* name, LONG length) noexcept {
    return wmGetIniName(wmSheetLanguage(host), name, length, host, nullptr);
}

LONG positionReach(const ds::HostObject* host) noexcept {
    if (host == nullptr || host->pModelRecord == nullptr) return 0;
    const ds::Extent& largest = host->pModelRecord->largestPaper;
    const long long side = std::max<long long>({largest.width, largest.height, 0});
    // Halved before scaling, so an odd unit is dropped: 5100 and 5101 both give 255000. The
    // product is formed in long long and capped before it is narrowed to LONG.
    return static_cast<LONG>(std::min<long long>(side / 2 * 100, 0x7fffffff));
}

void loadText(HINSTANCE instance, UINT id, WCHAR* out, int length) noexcept {
    out[0] = 0;
    if (LoadStringW(instance, id, out, length) <= 0) out[0] = 0;
}

void readValue(const WCHAR* section, const WCHAR* key, const WCHAR* iniName, WCHAR* value) noexcept {
    value[0] = 0;
    if (iniName == nullptr || iniName[0] == 0 || section[0] == 0) return;
    GetPrivateProfileStringW(section, key, u"", value, kValueChars, iniName);
}

BOOL writeValue(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* iniName) noexcept {
    if (iniName == nullptr || iniName[0] == 0 || section[0] == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WritePrivateProfileStringW(section, key, value, iniName);
}

bool parseWithDefaults(const ds::HostObject* host, HINSTANCE language, const WCHAR* value,
                       WatermarkRecord& out) noexcept {
    WCHAR face[kRecordFaceChars + 1];
    loadText(language, kDefaultFaceString, face, kRecordFaceChars + 1);
    // Parsed into a local copy, so `out` stays as it was when the value is no watermark.
    WatermarkRecord parsed = wmBuiltInRecord(face);
    if (!wmParseRecord(value, positionReach(host), wmGetSizeLimit(host), parsed)) return false;
    out = parsed;
    return true;
}

}  // namespace wm
