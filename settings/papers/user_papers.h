// User-defined papers of a printer, loaded once per process and printer and
// given paper ids right above the model's own. The lists are kept per
// printer name (two printers of one model show their own papers), guarded
// by one lock; every call names its HostObject and printer.
#pragma once

#include "settings/host_object.h"
#include "settings/user_paper_record.h"
#include <win/types.h>

namespace ds {

// The first user paper id of a model's paper list: one more than the last
// id above 256 in list order, 257 when there is none.
DWORD firstUserPaperId(const ModelRecord& record);
// Whether the model's paper list has the custom paper (id 256).
bool hasCustomPaper(const ModelRecord& record);

}  // namespace ds

// Loads the printer's user papers once per process (the printer is opened by
// name while they are read, unless a handle is given). 0 for settings that
// are the HostObject's own defaults, a model without the custom paper, or a
// stored value that cannot be read.
extern "C" BOOL dsUpmLoad(const ds::HostObject* host, const BYTE* settings, LPCWSTR printerName,
                          HANDLE printer) noexcept;

// Each accessor loads first and answers as if there were no user papers
// when that fails. Indexes are places in the stored list: the count counts
// every stored record, and the accessors answer 0 (no paper) for the place
// of a record that cannot be used.
extern "C" DWORD dsUpmCount(const ds::HostObject* host, const BYTE* settings, LPCWSTR printerName) noexcept;
// Record index's name, terminated, in at most max units.
extern "C" BOOL dsUpmGetName(const ds::HostObject* host, const BYTE* settings, LPCWSTR printerName, DWORD index,
                             LPWSTR destination, DWORD max) noexcept;
// The 188-byte record with its paper id set to first id + index.
extern "C" BOOL dsUpmGetRecord(const ds::HostObject* host, const BYTE* settings, LPCWSTR printerName, DWORD index,
                               BYTE* destination) noexcept;
// A user paper id maps to its base paper's id; any other value stays.
extern "C" DWORD dsUpmMapPaperId(const ds::HostObject* host, const BYTE* settings, LPCWSTR printerName,
                                 DWORD value) noexcept;
// The first user paper id, 257 when loading fails.
extern "C" DWORD dsUpmFirstId(const ds::HostObject* host, const BYTE* settings, LPCWSTR printerName) noexcept;
// Record index's size block for the settings' orientation (landscape when
// dmOrientation is 2), in the model paper list's layout.
extern "C" BOOL dsUpmGetBlock(const ds::HostObject* host, const BYTE* settings, LPCWSTR printerName, DWORD index,
                              ds::SizeBlock* destination) noexcept;
// Forgets every printer's papers (at process detach).
extern "C" void dsUpmFreeAll() noexcept;
// The ".upm" file path for a base name into destination (capacity in
// units); 0 without a system directory or when it does not fit.
extern "C" BOOL dsUpmFilePath(LPWSTR destination, DWORD capacity, LPCWSTR name) noexcept;
