// The lists of the package's modules shown by the module list items and the
// About box: which file each module is, its display name and its product
// version, or, with Ctrl and Shift held, the identification lines the
// module itself answers.
#pragma once

#include "controls/page_data.h"

namespace uic {

inline constexpr int kModulePathLength = 260;
inline constexpr int kVersionTextLength = 512;
inline constexpr int kModuleLineLength = 4096;
inline constexpr UINT kDebugBuildText = 706;
inline constexpr UINT kNoVersionText = 707;
inline constexpr UINT kOwnNameText = 760;
inline constexpr WORD kModuleInfoOrdinal = 2000;

// One listed module, built for each fill and freed after it.
struct ModuleListEntry {
    WCHAR path[kModulePathLength];  // empty: not found
    INT nameId;                     // -1: the module names itself (its string 760)
    INT noLoad;                     // never loaded for identification
};

// Where a module of the package lies: on NT 5 the driver directory's
// subfolder "3", then its "2", the directory itself, the system directory.
// A name that is empty, or a path that would not fit, is not found.
void locateModuleFile(LPCWSTR name, WCHAR* path) noexcept;

// The product version of a file (kVersionTextLength units): its special
// build and the debug mark appended; string 707 without version data.
void moduleVersionText(PageData* d, LPCWSTR path, WCHAR* out) noexcept;

// The host's list as entries (PoolFree them); null with *count 0 when the
// host lists none or there is no memory.
ModuleListEntry* buildModuleEntries(PageData* d, LONG* count) noexcept;

// Where the lines of a listing go.
enum class ModuleListKind { listBox, comboBox, aboutList };

// The listing of the entries into the control: version lines, or the
// identification lines while Ctrl and Shift are down.
void listModules(PageData* d, const ModuleListEntry* entries, LONG count, HWND control, ModuleListKind kind) noexcept;

// Both keys down, read once for a fill.
bool identificationKeysDown() noexcept;

}  // namespace uic
