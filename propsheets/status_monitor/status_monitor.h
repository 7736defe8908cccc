// The link to the maker's status monitor: a separate program that watches
// networked printers and keeps what it learns in a registry tree under
// "Software\Norva\Lumvisor\3.0". The sheets read and write that tree and ask
// the program to refresh a port; every missing or malformed entry counts as
// no information.
#pragma once

#include "items/item_handlers.h"

#include <settings/host_object.h>
#include <settings/setting_access.h>
#include <win/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace ps {

inline constexpr UINT kUnknownReasonString = 7366;
inline constexpr UINT kNotPrintableString = 7377;
inline constexpr UINT kPrintAnywayString = 7378;
inline constexpr UINT kMonitorStartedString = 7414;
inline constexpr UINT kMonitorStartedMoreString = 7415;
inline constexpr UINT kNotUpdatedString = 7408;
inline constexpr UINT kNameTooLongString = 7419;
inline constexpr UINT kPowerOffDataString = 7421;

inline constexpr LONG kMonitorNameLimit = 128;
inline constexpr LONG kMonitorJobLimit = 80;

// --- Where the tree lives ---------------------------------------------------

LONG piMonitorInstalled() noexcept;
// LongPathName, read with 1024 bytes; 0 when it is missing or empty.
LONG piMonitorProgramPath(std::u16string& out) noexcept;
// The per-user part's hive, decided once per process from UsersEnable.
HKEY piMonitorRoot() noexcept;
// The decision made again on the next call (a fresh registry in a test).
void piForgetMonitorRoot() noexcept;
LONG piMonitorRunsForUser() noexcept;

// --- Registry primitives on the per-user part -------------------------------
// Paths are relative to the monitor's key; a value is a key's default value.

LONG piWriteMonitorKey(std::u16string_view path, std::u16string_view subkey, std::u16string_view text) noexcept;
// Reads at most `bytes` bytes (the terminator included) into `out`.
LONG piReadMonitorKey(std::u16string_view path, std::u16string_view subkey, std::u16string& out, DWORD bytes) noexcept;
LONG piReadMonitorKeyInt(std::u16string_view path, std::u16string_view subkey, LONG* out) noexcept;
LONG piReadMonitorInt(std::u16string_view path, LONG* out, HKEY hive) noexcept;
// A decimal number, optionally negative, and nothing else.
bool parseDecimal(std::u16string_view text, LONG* out) noexcept;
LONG piDeleteKeyTree(HKEY parent, std::u16string_view name) noexcept;
std::u16string piPortPath(LONG port);
LONG piClearMibOids(LONG port) noexcept;
LONG piWriteMibFlags(LONG port, LONG object) noexcept;
LONG piReadMibValue(LONG port, LONG object, LONG k, std::u16string& out, DWORD bytes) noexcept;
LONG piSetUpdateRequest(LONG port, LONG on) noexcept;
LONG piGetUpdateRequest(LONG port) noexcept;
LONG piGetUpdating(LONG port) noexcept;
LONG piSetConfigChanged(LONG port, LONG on) noexcept;
LONG piMonitorModelMatches(LONG port) noexcept;

// --- The printer and its port -----------------------------------------------

LONG piGetPrinterNames(const ds::SettingsView& s, std::u16string* name, std::u16string* port, DWORD* attributes) noexcept;
// The number of a port name's subkey, made when the port is new; -1 when
// the Ports key is unusable or all 1000 numbers are taken.
LONG piFindMonitorPortOf(std::u16string_view portName) noexcept;
LONG piFindMonitorPort(const ds::SettingsView& s) noexcept;

// --- Printability and the status message ------------------------------------

LONG piCheckPrintable(const ds::HostObject& host, BYTE* settings) noexcept;
LONG piShowPrinterStatus(const ds::HostObject& host, BYTE* settings, LONG mode) noexcept;
// The reasons of a DetectedStatus text, joined by ", ".
std::u16string piStatusReasons(HMODULE language, std::u16string_view detected);

// --- Starting the monitor ---------------------------------------------------

LONG piEscapeMonitorName(std::u16string_view text, std::u16string& out, LONG limit) noexcept;
LONG piEscapeNameInPlace(std::u16string& text) noexcept;
// The program and its arguments, each its own word: never one command line.
struct MonitorStart {
    std::u16string program;
    std::vector<std::u16string> arguments;
};
// The start point: answers 1 when the program started. The package's own
// refuses every program (none of the package's programs is the monitor):
// it answers 0 with ERROR_ACCESS_DENIED and records the refusal.
using MonitorStarter = LONG (*)(const MonitorStart& start) noexcept;
MonitorStarter setMonitorStarter(MonitorStarter starter) noexcept;
std::vector<MonitorStart> refusedMonitorStarts();
void clearRefusedMonitorStarts() noexcept;
// Builds the start of a mode (0 configuration, 1 trays, 2 a job, other the
// printer only); false when a name is refused or does not fit.
bool piBuildMonitorStart(const ds::SettingsView& s, LONG mode, MonitorStart& out) noexcept;
LONG piLaunchMonitorProgram(DWORD unused, const ds::SettingsView& s, LONG mode) noexcept;

// --- Trays and the automatic configuration ----------------------------------

struct TrayRecord {
    LONG size = -2;
    LONG type = -2;
    LONG amount = -2;
};
LONG piReadTrayInfo(LONG port, std::u16string_view tray, TrayRecord* out) noexcept;
// Kind 0 automatic, 1 bypass, 2-5 trays 1-4, 6 LCT.
LONG piReadTrayStatus(LONG kind, TrayRecord* out, LONG port) noexcept;
// The tray paper index of a reported size code, and the string ids shown.
LONG trayPaperIndex(LONG sizeCode) noexcept;
UINT paperSizeString(LONG sizeCode) noexcept;
UINT paperTypeString(LONG typeCode) noexcept;

struct AutoConfiguration {
    LONG memory = 0;
    LONG drawer = 0;
    LONG bypass = 0;
    LONG duplex = 0;
    LONG finisher = 0;
    LONG saddle = 0;
    LONG punch = 0;
    LONG copier = 0;
    LONG scanner = 0;
};
LONG memoryChoice(LONG kilobytes) noexcept;
// The units of an option-unit list ("4,11,13").
AutoConfiguration unitsOfOptionList(std::u16string_view list) noexcept;
LONG piReadAutoConfiguration(AutoConfiguration* out, LONG port) noexcept;
LONG piApplyAutoConfiguration(LONG port, const ds::SettingsView& s) noexcept;
LONG piPrepareMibQuery(LONG port, const ds::SettingsView& s) noexcept;

// --- The update lock --------------------------------------------------------

LONG piMonitorLockPath(std::u16string& out) noexcept;
LONG piLockMonitorUpdate() noexcept;
void piUnlockMonitorUpdate() noexcept;

// The tray status list's entry for a paper-source name: the name, the
// tray's paper size, type and amount, tab-separated; other texts as given.
std::u16string trayStatusEntry(const ds::HostObject& host, BYTE* settings, std::u16string_view text);
// A paper-source combo box's entry for a tray name: the tray's reported
// paper in brackets; other texts as given.
std::u16string traySourceEntry(const ds::HostObject& host, BYTE* settings, std::u16string_view text);

// --- Asking the monitor for an update (dialog 8700) ----------------------------

inline constexpr LONG kTrayStatusEvent = 2417;
inline constexpr LONG kAutoConfigurationEvent = 5023;
inline constexpr UINT kUpdateDialog = 8700;
inline constexpr UINT_PTR kUpdateTimer = 0x7fff;
inline constexpr UINT kUpdatePollMilliseconds = 500;
inline constexpr DWORD kUpdateWaitMilliseconds = 20000;
inline constexpr INT_PTR kUpdateCancelled = -99;

// Dialog 8700; its creation parameter is the run the button starts. It ends
// with 1 (updated), -3 (the printer sleeps: the monitor's stored data), 0
// (not updated) or -99 (cancelled).
INT_PTR CALLBACK piMonitorUpdateDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
// Runs dialog 8700 for the button's call, owned by the focus window.
INT_PTR runMonitorUpdate(const ItemCall& call) noexcept;

// --- The item events --------------------------------------------------------

LONG statusMonitorPaperPage(const ItemCall& call) noexcept;    // 2000
LONG statusMonitorUpdateButton(const ItemCall& call) noexcept;  // 2417, 5023
LONG statusMonitorUpdateClick(const ItemCall& call) noexcept;   // 2417, 5023 clicked
LONG trayStatusListHook(const ItemCall& call) noexcept;          // 2415
LONG paperSourceComboHook(const ItemCall& call) noexcept;        // 2501
LONG trayDialogSourceHook(const ItemCall& call) noexcept;        // 5110
LONG trayDialogPaper(const ItemCall& call) noexcept;             // 5105
LONG trayDialogOk(const ItemCall& call) noexcept;                // 5107
LONG trayDialogSource(const ItemCall& call) noexcept;            // 5111
// The two the paper item events route here.
LONG trayDialogSourceChoice(const ItemCall& call) noexcept;      // 5103
LONG trayDialogDefaults(const ItemCall& call) noexcept;          // 5106

}  // namespace ps
