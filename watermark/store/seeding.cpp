// A model section without watermarks gets the language's seeds.
#include "params/module_state.h"
#include "store/store_access.h"
#include "store/record_text.h"
#include "store/watermark_store.h"

namespace wm {

void wmSeedDefaults(const ds::HostObject* host, BYTE* settings) noexcept {
    if (host == nullptr) return;
    WCHAR name[kIniNameChars];
    const HINSTANCE language = wmSheetLanguage(host);
    sheetIniName(host, name, kIniNameChars);
    WCHAR key[16];
    itemKey(1, key);
    WCHAR value[kValueChars];
    readValue(sectionOf(host), key, name, value);
    if (value[0] != 0) {
        // Seeded before, maybe by a sheet that could not list the file among
        // the printer's data files (one opened for use only): the first sheet
        // that can lists it. Listed already, or still unable, nothing changes.
        wmRegisterIniFile(host, settings, name);
        return;
    }
    for (UINT i = 1; i <= kMaxSeeds; ++i) {
        loadText(language, kFirstSeedString + i - 1, value, kValueChars);
        if (value[0] == 0) break;
        itemKey(i, key);
        if (!writeValue(sectionOf(host), key, value, name)) return;
    }
    wmAfterIniWrite(host, settings, name);
}

}  // namespace wm
