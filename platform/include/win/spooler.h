// The print spooler's calls: printer drivers, printers, ports, printer data,
// jobs, and the device calls that reach a printer's interface DLL. Layouts
// are those of 64-bit Windows; the spooler packs every string an info level
// points at into the caller's buffer, after the structures.
#pragma once

#include "win/devmode.h"
#include "win/errors.h"
#include "win/registry.h"
#include "win/types.h"

using ACCESS_MASK = DWORD;
using PSECURITY_DESCRIPTOR = void*;

// Errors the spooler answers beyond the common ones.
#define ERROR_SPL_NO_STARTDOC 3004L
#define ERROR_SPL_NO_ADDJOB 3005L
#define ERROR_CAN_NOT_COMPLETE 1003L
#define ERROR_INVALID_ACCESS 12L

// Access rights of server and printer handles.
#define SERVER_ACCESS_ADMINISTER 0x00000001u
#define SERVER_ACCESS_ENUMERATE 0x00000002u
#define PRINTER_ACCESS_ADMINISTER 0x00000004u
#define PRINTER_ACCESS_USE 0x00000008u
#define JOB_ACCESS_ADMINISTER 0x00000010u
#define JOB_ACCESS_READ 0x00000020u
#define PRINTER_ALL_ACCESS 0x000f000cu  // STANDARD_RIGHTS_REQUIRED | administer | use
#define PRINTER_READ 0x00020008u        // READ_CONTROL | use
#define PRINTER_WRITE 0x00020008u
#define PRINTER_EXECUTE 0x00020008u

// EnumPrintersW flags.
#define PRINTER_ENUM_DEFAULT 0x00000001u
#define PRINTER_ENUM_LOCAL 0x00000002u
#define PRINTER_ENUM_CONNECTIONS 0x00000004u
#define PRINTER_ENUM_FAVORITE 0x00000004u
#define PRINTER_ENUM_NAME 0x00000008u
#define PRINTER_ENUM_REMOTE 0x00000010u
#define PRINTER_ENUM_SHARED 0x00000020u
#define PRINTER_ENUM_NETWORK 0x00000040u

// PRINTER_INFO_1W flags.
#define PRINTER_ENUM_ICON8 0x00800000u

// Printer attributes.
#define PRINTER_ATTRIBUTE_QUEUED 0x00000001u
#define PRINTER_ATTRIBUTE_DIRECT 0x00000002u
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004u
#define PRINTER_ATTRIBUTE_SHARED 0x00000008u
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010u
#define PRINTER_ATTRIBUTE_HIDDEN 0x00000020u
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040u
#define PRINTER_ATTRIBUTE_ENABLE_DEVQ 0x00000080u
#define PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS 0x00000100u
#define PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST 0x00000200u
#define PRINTER_ATTRIBUTE_WORK_OFFLINE 0x00000400u
#define PRINTER_ATTRIBUTE_ENABLE_BIDI 0x00000800u
#define PRINTER_ATTRIBUTE_RAW_ONLY 0x00001000u
#define PRINTER_ATTRIBUTE_PUBLISHED 0x00002000u

// Printer status bits, and SetPrinterW level 0 commands.
#define PRINTER_STATUS_PAUSED 0x00000001u
#define PRINTER_STATUS_ERROR 0x00000002u
#define PRINTER_STATUS_PENDING_DELETION 0x00000004u
#define PRINTER_STATUS_INITIALIZING 0x00008000u
#define PRINTER_CONTROL_PAUSE 1u
#define PRINTER_CONTROL_RESUME 2u
#define PRINTER_CONTROL_PURGE 3u
#define PRINTER_CONTROL_SET_STATUS 4u

// Port types.
#define PORT_TYPE_WRITE 0x0001u
#define PORT_TYPE_READ 0x0002u
#define PORT_TYPE_REDIRECTED 0x0004u
#define PORT_TYPE_NET_ATTACHED 0x0008u

struct PRINTER_INFO_1W {
    DWORD Flags;
    LPWSTR pDescription;
    LPWSTR pName;
    LPWSTR pComment;
};

struct PRINTER_INFO_2W {
    LPWSTR pServerName;
    LPWSTR pPrinterName;
    LPWSTR pShareName;
    LPWSTR pPortName;
    LPWSTR pDriverName;
    LPWSTR pComment;
    LPWSTR pLocation;
    DEVMODEW* pDevMode;
    LPWSTR pSepFile;
    LPWSTR pPrintProcessor;
    LPWSTR pDatatype;
    LPWSTR pParameters;
    PSECURITY_DESCRIPTOR pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};

struct PRINTER_INFO_4W {
    LPWSTR pPrinterName;
    LPWSTR pServerName;
    DWORD Attributes;
};

struct PRINTER_INFO_5W {
    LPWSTR pPrinterName;
    LPWSTR pPortName;
    DWORD Attributes;
    DWORD DeviceNotSelectedTimeout;
    DWORD TransmissionRetryTimeout;
};

struct DRIVER_INFO_1W {
    LPWSTR pName;
};

struct DRIVER_INFO_2W {
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
};

struct DRIVER_INFO_3W {
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
    LPWSTR pHelpFile;
    LPWSTR pDependentFiles;  // a list of strings, each ended by a null, the list by another
    LPWSTR pMonitorName;
    LPWSTR pDefaultDataType;
};

struct DOC_INFO_1W {
    LPWSTR pDocName;
    LPWSTR pOutputFile;
    LPWSTR pDatatype;
};

struct PRINTER_DEFAULTSW {
    LPWSTR pDatatype;
    DEVMODEW* pDevMode;
    ACCESS_MASK DesiredAccess;
};

struct PORT_INFO_1W {
    LPWSTR pName;
};

struct PORT_INFO_2W {
    LPWSTR pPortName;
    LPWSTR pMonitorName;
    LPWSTR pDescription;
    DWORD fPortType;
    DWORD Reserved;
};

struct PRINTER_ENUM_VALUESW {
    LPWSTR pValueName;
    DWORD cbValueName;
    DWORD dwType;
    LPBYTE pData;
    DWORD cbData;
};

struct DRIVER_UPGRADE_INFO_1W {
    LPWSTR pPrinterName;
    LPWSTR pOldDriverDirectory;
};

// The header DocumentPropertiesW hands the interface DLL.
struct DOCUMENTPROPERTYHEADER {
    WORD cbSize;
    WORD Reserved;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
    DEVMODEW* pdmIn;
    DEVMODEW* pdmOut;
    DWORD cbOut;
    DWORD fMode;
};

static_assert(sizeof(PRINTER_INFO_1W) == 32 && sizeof(PRINTER_INFO_2W) == 136);
static_assert(sizeof(PRINTER_INFO_4W) == 24 && sizeof(PRINTER_INFO_5W) == 32);
static_assert(sizeof(DRIVER_INFO_2W) == 48 && sizeof(DRIVER_INFO_3W) == 80);
static_assert(sizeof(DOC_INFO_1W) == 24 && sizeof(PRINTER_DEFAULTSW) == 24);
static_assert(sizeof(PORT_INFO_1W) == 8 && sizeof(PORT_INFO_2W) == 32);
static_assert(sizeof(PRINTER_ENUM_VALUESW) == 32 && sizeof(DOCUMENTPROPERTYHEADER) == 48);

// Level 7: the printer's directory-service object and the action asked for it.
struct PRINTER_INFO_7W {
    LPWSTR pszObjectGUID;
    DWORD dwAction;
};
static_assert(sizeof(PRINTER_INFO_7W) == 16);
// Levels 8 and 9: the printer's global default DEVMODE, and the calling
// user's own default (none: null).
struct PRINTER_INFO_8W {
    DEVMODEW* pDevMode;
};
struct PRINTER_INFO_9W {
    DEVMODEW* pDevMode;
};
static_assert(sizeof(PRINTER_INFO_8W) == 8 && sizeof(PRINTER_INFO_9W) == 8);
#define DSPRINT_PUBLISH 0x00000001u
#define DSPRINT_UPDATE 0x00000002u
#define DSPRINT_UNPUBLISH 0x00000004u
#define DSPRINT_REPUBLISH 0x00000008u
#define DSPRINT_PENDING 0x80000000u

// DocumentPropertiesW modes (DM_IN_BUFFER, DM_OUT_BUFFER, ...) are in win/devmode.h.

// DrvConvertDevMode modes.
#define CDM_CONVERT 0x01u
#define CDM_CONVERT351 0x02u
#define CDM_DRIVER_DEFAULT 0x04u

// DrvPrinterEvent events and flags.
#define PRINTER_EVENT_CONFIGURATION_CHANGE 0
#define PRINTER_EVENT_ADD_CONNECTION 1
#define PRINTER_EVENT_DELETE_CONNECTION 2
#define PRINTER_EVENT_INITIALIZE 3
#define PRINTER_EVENT_DELETE 4
#define PRINTER_EVENT_CACHE_REFRESH 5
#define PRINTER_EVENT_CACHE_DELETE 6
#define PRINTER_EVENT_ATTRIBUTES_CHANGED 7
#define PRINTER_EVENT_FLAG_NO_UI 0x00000001u

// DrvDriverEvent events.
#define DRIVER_EVENT_INITIALIZE 0x00000001u
#define DRIVER_EVENT_DELETE 0x00000002u

// AddPrinterDriverExW flags.
#define APD_STRICT_UPGRADE 0x00000001u
#define APD_STRICT_DOWNGRADE 0x00000002u
#define APD_COPY_ALL_FILES 0x00000004u
#define APD_COPY_NEW_FILES 0x00000008u

// Device capabilities asked of DeviceCapabilitiesW (the driver answers them).
#define DC_FIELDS 1
#define DC_PAPERS 2
#define DC_PAPERSIZE 3
#define DC_MINEXTENT 4
#define DC_MAXEXTENT 5
#define DC_BINS 6
#define DC_DUPLEX 7
#define DC_SIZE 8
#define DC_EXTRA 9
#define DC_VERSION 10
#define DC_DRIVER 11
#define DC_BINNAMES 12
#define DC_ENUMRESOLUTIONS 13
#define DC_FILEDEPENDENCIES 14
#define DC_TRUETYPE 15
#define DC_PAPERNAMES 16
#define DC_ORIENTATION 17
#define DC_COPIES 18
#define DC_BINADJUST 19
#define DC_EMF_COMPLIANT 20
#define DC_DATATYPE_PRODUCED 21
#define DC_COLLATE 22
#define DC_MANUFACTURER 23
#define DC_MODEL 24
#define DC_PERSONALITY 25
#define DC_PRINTRATE 26
#define DC_PRINTRATEUNIT 27
#define DC_PRINTERMEM 28
#define DC_MEDIAREADY 29
#define DC_STAPLE 30
#define DC_PRINTRATEPPM 31
#define DC_COLORDEVICE 32
#define DC_NUP 33
#define DC_MEDIATYPENAMES 34
#define DC_MEDIATYPES 35

// The property-sheet host's record; its layout belongs to the property sheets.
struct PROPSHEETUI_INFO;
using PPROPSHEETUI_INFO = PROPSHEETUI_INFO*;

// Entry points of a printer interface DLL the spooler calls when exported.
using PFN_DrvConvertDevMode = BOOL (*)(LPWSTR pPrinterName, DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded,
                                       DWORD fMode) noexcept;
using PFN_DrvPrinterEvent = BOOL (*)(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam) noexcept;
using PFN_DrvDriverEvent = BOOL (*)(DWORD dwDriverEvent, DWORD dwLevel, LPBYTE pDriverInfo, LPARAM lParam) noexcept;
using PFN_DrvUpgradePrinter = BOOL (*)(DWORD dwLevel, LPBYTE pDriverUpgradeInfo) noexcept;
using PFN_DrvDocumentPropertySheets = LONG (*)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) noexcept;
using PFN_DrvDeviceCapabilities = DWORD (*)(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap, void* pvOutput,
                                            DEVMODEW* pDevMode) noexcept;

// Drivers.
DX_API BOOL AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo) noexcept;
DX_API BOOL AddPrinterDriverExW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD dwFileCopyFlags) noexcept;
DX_API BOOL DeletePrinterDriverW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pDriverName) noexcept;
DX_API BOOL EnumPrinterDriversW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                                LPDWORD pcbNeeded, LPDWORD pcReturned) noexcept;
DX_API BOOL GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                              LPDWORD pcbNeeded) noexcept;
DX_API BOOL GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                       DWORD cbBuf, LPDWORD pcbNeeded) noexcept;

// Printers.
DX_API HANDLE AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter) noexcept;
DX_API BOOL DeletePrinter(HANDLE hPrinter) noexcept;
DX_API BOOL EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                          LPDWORD pcReturned) noexcept;
DX_API BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) noexcept;
DX_API BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) noexcept;
// "Printer,Job N" opens a handle on a job of the printer's queue, for ReadPrinter.
// pDefault's data type and DEVMODE are the handle's defaults (see ResetPrinterW).
DX_API BOOL OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, PRINTER_DEFAULTSW* pDefault) noexcept;
DX_API BOOL ClosePrinter(HANDLE hPrinter) noexcept;

// Printer data. A value without a key lives under "PrinterDriverData".
DX_API DWORD GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                             LPDWORD pcbNeeded) noexcept;
DX_API DWORD GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                               DWORD nSize, LPDWORD pcbNeeded) noexcept;
DX_API DWORD SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) noexcept;
DX_API DWORD SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, LPBYTE pData,
                               DWORD cbData) noexcept;
DX_API DWORD DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) noexcept;
DX_API DWORD DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName) noexcept;
DX_API DWORD DeletePrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName) noexcept;
DX_API DWORD EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName,
                              LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData, LPDWORD pcbData) noexcept;
DX_API DWORD EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues, DWORD cbEnumValues,
                                LPDWORD pcbEnumValues, LPDWORD pnEnumValues) noexcept;
DX_API DWORD EnumPrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName, LPWSTR pSubkey, DWORD cbSubkey,
                             LPDWORD pcbSubkey) noexcept;

// Jobs. A job's bytes spool to a file while its record in the printer's queue
// shows it to every handle and process; EndDocPrinter prints it to the output.
DX_API DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) noexcept;
DX_API BOOL StartPagePrinter(HANDLE hPrinter) noexcept;
DX_API BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) noexcept;
DX_API BOOL EndPagePrinter(HANDLE hPrinter) noexcept;
DX_API BOOL EndDocPrinter(HANDLE hPrinter) noexcept;
DX_API BOOL AbortPrinter(HANDLE hPrinter) noexcept;

// Ports.
DX_API BOOL EnumPortsW(LPWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded,
                       LPDWORD pcReturned) noexcept;

// Device calls answered by the printer's interface DLL.
DX_API LONG DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pDevModeOutput,
                                DEVMODEW* pDevModeInput, DWORD fMode) noexcept;
DX_API INT DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability, LPWSTR pOutput,
                               const DEVMODEW* pDevMode) noexcept;
// The printer's properties sheet (DrvDevicePropertySheets through the common
// property sheet host); read-only for a handle without administer access.
// FALSE when no sheet could be shown.
DX_API BOOL PrinterProperties(HWND hWnd, HANDLE hPrinter) noexcept;

// Change notification: the kinds of change WaitForPrinterChange waits for
// and answers.
#define PRINTER_CHANGE_ADD_PRINTER 0x00000001u
#define PRINTER_CHANGE_SET_PRINTER 0x00000002u
#define PRINTER_CHANGE_DELETE_PRINTER 0x00000004u
#define PRINTER_CHANGE_FAILED_CONNECTION_PRINTER 0x00000008u
#define PRINTER_CHANGE_PRINTER 0x000000ffu
#define PRINTER_CHANGE_ADD_JOB 0x00000100u
#define PRINTER_CHANGE_SET_JOB 0x00000200u
#define PRINTER_CHANGE_DELETE_JOB 0x00000400u
#define PRINTER_CHANGE_WRITE_JOB 0x00000800u
#define PRINTER_CHANGE_JOB 0x0000ff00u
#define PRINTER_CHANGE_ADD_FORM 0x00010000u
#define PRINTER_CHANGE_SET_FORM 0x00020000u
#define PRINTER_CHANGE_DELETE_FORM 0x00040000u
#define PRINTER_CHANGE_FORM 0x00070000u
#define PRINTER_CHANGE_ADD_PORT 0x00100000u
#define PRINTER_CHANGE_CONFIGURE_PORT 0x00200000u
#define PRINTER_CHANGE_DELETE_PORT 0x00400000u
#define PRINTER_CHANGE_PORT 0x00700000u
#define PRINTER_CHANGE_ADD_PRINT_PROCESSOR 0x01000000u
#define PRINTER_CHANGE_DELETE_PRINT_PROCESSOR 0x04000000u
#define PRINTER_CHANGE_PRINT_PROCESSOR 0x07000000u
#define PRINTER_CHANGE_ADD_PRINTER_DRIVER 0x10000000u
#define PRINTER_CHANGE_SET_PRINTER_DRIVER 0x20000000u
#define PRINTER_CHANGE_DELETE_PRINTER_DRIVER 0x40000000u
#define PRINTER_CHANGE_PRINTER_DRIVER 0x70000000u
#define PRINTER_CHANGE_TIMEOUT 0x80000000u
#define PRINTER_CHANGE_ALL 0x7777ffffu

// SetJobW commands.
#define JOB_CONTROL_PAUSE 1u
#define JOB_CONTROL_RESUME 2u
#define JOB_CONTROL_CANCEL 3u
#define JOB_CONTROL_RESTART 4u
#define JOB_CONTROL_DELETE 5u
#define JOB_CONTROL_SENT_TO_PRINTER 6u
#define JOB_CONTROL_LAST_PAGE_EJECTED 7u

// Job status bits.
#define JOB_STATUS_PAUSED 0x00000001u
#define JOB_STATUS_ERROR 0x00000002u
#define JOB_STATUS_DELETING 0x00000004u
#define JOB_STATUS_SPOOLING 0x00000008u
#define JOB_STATUS_PRINTING 0x00000010u
#define JOB_STATUS_OFFLINE 0x00000020u
#define JOB_STATUS_PAPEROUT 0x00000040u
#define JOB_STATUS_PRINTED 0x00000080u
#define JOB_STATUS_DELETED 0x00000100u
#define JOB_STATUS_BLOCKED_DEVQ 0x00000200u
#define JOB_STATUS_USER_INTERVENTION 0x00000400u
#define JOB_STATUS_RESTART 0x00000800u
#define JOB_STATUS_COMPLETE 0x00001000u

#define JOB_POSITION_UNSPECIFIED 0u
#define NO_PRIORITY 0u
#define MIN_PRIORITY 1u
#define MAX_PRIORITY 99u
#define DEF_PRIORITY 1u

struct JOB_INFO_1W {
    DWORD JobId;
    LPWSTR pPrinterName;
    LPWSTR pMachineName;
    LPWSTR pUserName;
    LPWSTR pDocument;
    LPWSTR pDatatype;
    LPWSTR pStatus;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD TotalPages;
    DWORD PagesPrinted;
    SYSTEMTIME Submitted;
};

struct JOB_INFO_2W {
    DWORD JobId;
    LPWSTR pPrinterName;
    LPWSTR pMachineName;
    LPWSTR pUserName;
    LPWSTR pDocument;
    LPWSTR pNotifyName;
    LPWSTR pDatatype;
    LPWSTR pPrintProcessor;
    LPWSTR pParameters;
    LPWSTR pDriverName;
    DEVMODEW* pDevMode;
    LPWSTR pStatus;
    PSECURITY_DESCRIPTOR pSecurityDescriptor;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD TotalPages;
    DWORD Size;
    SYSTEMTIME Submitted;
    DWORD Time;  // milliseconds since the job started
    DWORD PagesPrinted;
};

struct JOB_INFO_3 {
    DWORD JobId;
    DWORD NextJobId;
    DWORD Reserved;
};

struct ADDJOB_INFO_1W {
    LPWSTR Path;
    DWORD JobId;
};

static_assert(sizeof(JOB_INFO_1W) == 96 && offsetof(JOB_INFO_1W, Status) == 56 && offsetof(JOB_INFO_1W, Submitted) == 76);
static_assert(sizeof(JOB_INFO_2W) == 160 && offsetof(JOB_INFO_2W, Status) == 104 && offsetof(JOB_INFO_2W, Time) == 148);
static_assert(sizeof(JOB_INFO_3) == 12 && sizeof(ADDJOB_INFO_1W) == 16);

// Forms: sizes and imageable areas in thousandths of a millimetre.
#define FORM_USER 0x00000000
#define FORM_BUILTIN 0x00000001
#define FORM_PRINTER 0x00000002

struct FORM_INFO_1W {
    DWORD Flags;
    LPWSTR pName;
    SIZE Size;
    RECT ImageableArea;
};
static_assert(sizeof(FORM_INFO_1W) == 40, "the 64-bit layout");

DX_API BOOL AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm) noexcept;
DX_API BOOL DeleteFormW(HANDLE hPrinter, LPWSTR pFormName) noexcept;
DX_API BOOL GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded) noexcept;
DX_API BOOL SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm) noexcept;
DX_API BOOL EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                       LPDWORD pcReturned) noexcept;
// Forms above; the job queue, spool files a caller fills (AddJobW, then
// ScheduleJob on the same handle) and reading a job through a job handle.
DX_API BOOL AddJobW(HANDLE hPrinter, DWORD Level, LPBYTE pData, DWORD cbBuf, LPDWORD pcbNeeded) noexcept;
DX_API BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) noexcept;
DX_API BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) noexcept;
DX_API BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                      LPDWORD pcbNeeded, LPDWORD pcReturned) noexcept;
DX_API BOOL ScheduleJob(HANDLE hPrinter, DWORD JobId) noexcept;
DX_API BOOL ReadPrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pNoBytesRead) noexcept;
DX_API BOOL ResetPrinterW(HANDLE hPrinter, PRINTER_DEFAULTSW* pDefault) noexcept;
// Waits until a change of the kinds in Flags happens to the printer (or the
// server's forms); answers the kinds that happened, 0 with the last error
// set when the printer is deleted or the handle closed meanwhile.
DX_API DWORD WaitForPrinterChange(HANDLE hPrinter, DWORD Flags) noexcept;
