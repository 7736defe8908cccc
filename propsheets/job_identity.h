// The job identity: who prints what, from where, and when. At StartDoc it
// is filled into the job's settings, which the model's PJL job header
// passes to the printer; the job control dialog lets the user edit it, from
// the Main page or when the document starts; a ResetDC after StartDoc keeps
// it. The PIN and the account number travel only in the job's own settings:
// never in debug text, a message or a stored default.
#pragma once

#include <settings/host_object.h>
#include <settings/setting_access.h>
#include <win/gdi.h>
#include <win/types.h>

#include <string>
#include <string_view>

namespace ps {

// String ids of the dialog and its messages.
inline constexpr UINT kJobControlCaption = 7293;
inline constexpr UINT kUnknownUserString = 7307;
inline constexpr UINT kUnknownJobString = 7308;
inline constexpr UINT kAlwaysAskString = 7312;
inline constexpr UINT kAlwaysAskMoreString = 7313;
inline constexpr UINT kAccountLengthString = 7400;
inline constexpr UINT kPinLengthString = 7401;
inline constexpr UINT kNotifyNeedsMonitorString = 7407;
inline constexpr UINT kRetentionNeedsDiskString = 7418;
inline constexpr WORD kJobControlDialog = 8600;

inline constexpr int kUserNameBytes = 16;
inline constexpr int kJobNameBytes = 80;

// The creation parameter of dialog 8600. Mode 0: opened from the property
// sheet; 1: at StartDoc; 2: at StartDoc with a document name holding a
// double-byte character. `doc` is null from the sheet.
struct JobControlRecord {
    const ds::HostObject* host;
    const DOCINFOW* doc;
    BYTE* settings;
    LONG mode;
};

// Dialog 8600: ends with 1 (OK) or 0 (Cancel, mode 0 only).
INT_PTR CALLBACK piJobControlDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
// Runs dialog 8600 of the language library, owned by `owner`: the dialog's
// answer, -1 when it could not be made.
INT_PTR piRunJobControlDialog(HWND owner, const JobControlRecord& record) noexcept;

// --- Texts in the system code page ------------------------------------------

// The ANSI form of `text`, at most `maxBytes` bytes, never ending inside a
// double-byte character.
std::string narrowTo(std::u16string_view text, std::size_t maxBytes);
std::u16string widen(std::string_view bytes);
// 1 when the ANSI form of `text` (its first `length` units, at most 515
// bytes) holds a lead byte of the system code page.
LONG piHasDoubleByteChar(const WCHAR* text, int length) noexcept;
bool holdsLeadByte(std::string_view bytes) noexcept;
// A single-byte text setting of `fieldBytes` bytes, read up to its NUL and
// written cut to the field (the NUL kept) with the rest of the field zeroed.
std::string readNarrowSetting(const ds::SettingsView& s, DWORD code, DWORD fieldBytes);
void writeNarrowSetting(const ds::SettingsView& s, DWORD code, DWORD fieldBytes, std::string_view bytes);
// An empty single-byte setting receives the language string `id`.
void piFillIfEmpty(const ds::SettingsView& s, DWORD code, DWORD fieldBytes, const ds::HostObject& host, UINT id);
// Puts `previous` back in the edit and sets the caret where the refused
// change left it, moved back by what the change added.
void piRestoreEditText(HWND edit, const WCHAR* previous, int newLength, int previousLength) noexcept;
// The login name, at most 16 bytes in the system code page; empty when
// unavailable.
std::string loginName();

// "UseAlwaysThisID" under the user's model key: 0 when it cannot be read.
LONG readUseAlwaysThisId(const ds::SettingsView& s) noexcept;
void writeUseAlwaysThisId(const ds::SettingsView& s, LONG value) noexcept;

}  // namespace ps
