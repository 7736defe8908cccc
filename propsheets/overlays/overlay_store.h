// What the form overlay support keeps outside a property sheet, and the
// jobs it prints: the printer's overlay list and default directory in
// printer data, the overlay the next job creates (settings/macro_info.h),
// an overlay file's title, the one-page "Downloading" jobs, the job's
// settings fetched from and sent back to the rendering half, and the owner
// of the questions asked while a document starts.
#pragma once

#include <settings/host_object.h>
#include <settings/macro_list.h>
#include <settings/macro_model.h>
#include <settings/setting_access.h>
#include <win/gdi.h>
#include <win/types.h>

#include <optional>
#include <string>
#include <vector>

namespace ps {

// The model's overlay support, or null (no model record, or no entries).
const ds::MacroModelRecord* macroSupport(const ds::HostObject& host) noexcept;

// --- The overlay list ("MacroData" under "MacroInfo") -----------------------

// 1 when read; the list is empty otherwise.
LONG piReadMacroList(HANDLE printer, ds::MacroList& list) noexcept;
// 1 when the list's whole bytes were written (REG_BINARY).
LONG piWriteMacroList(HANDLE printer, const ds::MacroList& list) noexcept;

// --- The default overlay directory ("MacroDefaultDir") ----------------------

std::optional<std::u16string> piReadMacroDefaultDir(HANDLE printer) noexcept;
LONG piWriteMacroDefaultDir(HANDLE printer, const std::u16string& directory) noexcept;

// --- Overlay files -----------------------------------------------------------

// The title from a file's head (ESC "%0BCOM" and a quoted description), else
// its file name; none when the file cannot be opened.
std::optional<std::u16string> piMacroFileTitle(const std::u16string& path) noexcept;
// piMacroFileTitle for printer classes 1 and 2; empty for the others.
std::u16string piMacroTitleForClass(const std::u16string& path, INT printerClass) noexcept;
// The file is one the printer's overlay store knows (its list or the name
// the next job creates), lies below the printer's overlay directory and is
// reached through no link.
bool overlayStoreKnows(HANDLE printer, LPCWSTR printerName, const std::u16string& path) noexcept;
// 1 when the file exists and is not empty: writes its byte size into
// iMacroFileSize. Only a file the store knows is measured.
LONG piSetMacroFileSize(HANDLE printer, LPCWSTR printerName, const ds::SettingsView& settings,
                        const std::u16string& path) noexcept;
// The file name part of a path (behind the last "\", "/" or ":").
std::u16string overlayFileName(const std::u16string& path);

// --- Jobs ----------------------------------------------------------------------

// Prints the one-page "Downloading" job whose settings carry an overlay
// operation; 1 when printed, 0 without a printer DC or when the document
// did not start. While it starts, the
// job is marked as the driver's own, so StartDoc keeps its operation.
LONG piPrintMacroJob(const ds::HostObject& host, LPCWSTR printerName, const BYTE* settings) noexcept;
// True while this thread starts one of the driver's own overlay jobs.
bool inOwnOverlayJob() noexcept;

// The job's SettingsBuffer from the rendering half (escapes 15002, 15000);
// none when it has none.
std::optional<std::vector<BYTE>> fetchJobSettings(HDC dc) noexcept;
// The settings back (15001), then the keep-macro escape (15030) with the
// same bytes, so a later reset of the device keeps the overlay settings.
void sendJobSettingsKeepingOverlay(HDC dc, const std::vector<BYTE>& settings) noexcept;

// The language library's string, at most `maxChars` characters.
std::u16string macroString(const ds::HostObject& host, UINT id, int maxChars = 255);

}  // namespace ps

// The owner of a question asked while a document starts: the calling
// thread's last visible window (with *ownThread 1), else the active,
// foreground or focus window; walked up to a window that is no child.
extern "C" HWND piFindOwnerWindow(BOOL* ownThread) noexcept;
// The owner for an error box: null when the window is the thread's own (its
// input is attached instead), else that window.
extern "C" HWND piGetErrorOwner() noexcept;
