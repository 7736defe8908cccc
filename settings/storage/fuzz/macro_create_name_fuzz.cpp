// Feeds any registry value as a printer's "MacroCreateName" (the first byte
// its type) to the reader the sheets, the rendering host and the output
// hooks share, and checks the name it gives against the overlay
// directory: the name ends inside its block, and a name the check takes
// is a canonical file below C:\PAGEOVER. The same name taken as a stored
// overlay directory is one of its own only when it is canonical, no
// drive's root and clear of the Windows folder.
#include "settings/macro_info.h"

#include <dx/paths.h>
#include <dx/text.h>
#include <win/errors.h>
#include <win/memory.h>
#include <win/registry.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

HKEY key = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string root = (std::filesystem::temp_directory_path() / "dorvax-create-name-fuzz-XXXXXX").string();
    if (!mkdtemp(root.data())) std::abort();
    dx::setMachineRoot(root);
    WCHAR path[314] = {};
    if (piMacroInfoKeyPath(u"Fuzz", path, 314) != 0) std::abort();
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    const DWORD type = data[0] % 12;
    if (RegSetValueExW(key, u"MacroCreateName", 0, type, data + 1, static_cast<DWORD>(size - 1)) != ERROR_SUCCESS)
        return 0;
    LPWSTR name = piGetMacroCreateName(u"Fuzz");
    if (name == nullptr) return 0;
    const std::size_t units = (size - 1 + 1) / 2 + 1;
    std::size_t length = 0;
    while (length < units && name[length] != 0) ++length;
    if (length == units) std::abort();  // no NUL inside the block
    const std::u16string text(name, length);
    GlobalFree(name);
    const std::optional<std::u16string> checked = ds::checkedOverlayPath(nullptr, text);
    if (checked && (checked->size() > 259 || !dx::equalsNoCase(checked->substr(0, 12), u"C:\\PAGEOVER\\")))
        std::abort();
    if (const std::optional<std::u16string> own = ds::ownOverlayDirectory(text)) {
        const std::u16string windows = dx::toLower(dx::kWindowsDirectory);
        const std::u16string lower = dx::toLower(*own) + u"\\";
        const bool climbs = text.find(u"\\..\\") != std::u16string::npos || text.ends_with(u"\\..");
        if (own->size() > 259 || own->size() <= 3 || dx::canonicalWindowsPath(*own) != own ||
            lower.rfind(windows + u"\\", 0) == 0 || climbs)
            std::abort();
    }
    return 0;
}
