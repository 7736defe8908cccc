// The job identity: who prints what, from where, and when. At StartDoc it
// is filled into the job's settings, which the model's PJL job header
// passes to the printer; the job control dialog lets the user edit it, from
// the Main page or when the document starts; a ResetDC after StartDoc keeps
// it. The PIN and the account number travel only in the job's own settings:
// never in debug text, a message or a stored default.
#pragma once

#include <settings/document_participants.h>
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

inline constexpr DWORD kNameField = 164;
inline constexpr int kUserNameBytes = 16;
inline constexpr int kJobNameBytes = 80;

// The creation parameter of dialog 8600. Mode 0: opened from the property
// sheet; 1: at StartDoc; 2: at StartDoc with a document name holding a
// double-byte character. `doc` is null from the sheet. `view` says where
// the blocks of `settings` lie when they are not the HostObject's (the
// rendering side's copy at StartDoc); null: the HostObject's layout.
struct JobControlRecord {
    const ds::HostObject* host;
    const DOCINFOW* doc;
    BYTE* settings;
    LONG mode;
    const ds::SettingsView* view = nullptr;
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

// --- Filling the identity ---------------------------------------------------

void piFillJobIdentity(const ds::HostObject* host, const DOCINFOW* doc, BYTE* settings) noexcept;
// The same on a view of the settings (the rendering side's own layout).
void fillJobIdentity(const ds::HostObject& host, const DOCINFOW* doc, BYTE* settings, const ds::SettingsView& s);
// CRC-16/MCRF4XX: reflected 0x8408, initial 0xFFFF, no final XOR. 0 with
// the checksum stored, -1 for no data, -2 for a length below 1.
void piBuildCrc16Table(WORD* table) noexcept;
LONG piCrc16(WORD* result, const BYTE* bytes, LONG length, const WORD* table) noexcept;
// Where a printer name's bytes are cut before the checksum suffix: 27, or
// 26 when a double-byte character starts at byte 26.
std::size_t cutOfDriverName(const std::string& bytes);
// The PJL line of the spool time, now, in the bias in force.
std::string spoolTimeLine();

// --- The client's address from the companion program --------------------------

// 1 when both texts arrived. The address keeps only digits, dots and
// colons, the PC name letters, digits and "-": anything else fails.
LONG piQueryClientAddress(std::u16string& address, std::u16string& pcName) noexcept;
// Mode 1 waits until neither window exists, mode 2 until both do, then
// reads their texts and closes them. 1 or 0 (the wait ran out).
LONG piWaitHelperWindows(const WCHAR* ipClass, const WCHAR* pcClass, std::u16string* ipText, std::u16string* pcText,
                         DWORD timeout, LONG mode) noexcept;

// --- The hand-off at StartDoc and ResetDC ---------------------------------------

// How the settings of a DC are asked, fetched and stored: the private
// escapes of the rendering side, or a test's stand-in.
struct SettingsChannel {
    LONG (*size)(HDC dc) noexcept;
    bool (*fetch)(HDC dc, BYTE* out, LONG size) noexcept;
    bool (*store)(HDC dc, const BYTE* in, LONG size) noexcept;
};
const SettingsChannel& escapeChannel() noexcept;
// The channel in use; null sets the escapes again. Answers the one before.
const SettingsChannel* setSettingsChannel(const SettingsChannel* channel) noexcept;

// piSendJobIdentity, piMarkStartDocPost and piKeepJobIdentityOnResetDC are
// declared in <settings/document_participants.h>.

}  // namespace ps
