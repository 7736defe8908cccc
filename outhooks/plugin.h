// The optional spooler plug-in: a DLL named by string 1000 of this module
// and loaded from its directory, which receives the document's calls and
// may use the spooler functions of the table it is handed.
#pragma once

#include <win/spooler.h>
#include <win/types.h>

namespace outhooks {

// The spooler functions a plug-in is handed at SPLStartDoc: a size word, then
// the functions in this order. The table lives for that call only.
struct SpoolerPluginTable {
    DWORD size;  // sizeof(SpoolerPluginTable)
    decltype(&AbortPrinter) abortPrinter;
    decltype(&AddFormW) addForm;
    decltype(&AddJobW) addJob;
    decltype(&ClosePrinter) closePrinter;
    decltype(&DeleteFormW) deleteForm;
    decltype(&DeletePrinter) deletePrinter;
    decltype(&DeletePrinterDataW) deletePrinterData;
    decltype(&EndDocPrinter) endDocPrinter;
    decltype(&EndPagePrinter) endPagePrinter;
    decltype(&EnumFormsW) enumForms;
    decltype(&EnumJobsW) enumJobs;
    decltype(&EnumPrinterDataW) enumPrinterData;
    decltype(&GetFormW) getForm;
    decltype(&GetJobW) getJob;
    decltype(&GetPrinterW) getPrinter;
    decltype(&GetPrinterDataW) getPrinterData;
    decltype(&GetPrinterDriverW) getPrinterDriver;
    decltype(&ReadPrinter) readPrinter;
    decltype(&ResetPrinterW) resetPrinter;
    decltype(&ScheduleJob) scheduleJob;
    decltype(&SetFormW) setForm;
    decltype(&SetJobW) setJob;
    decltype(&SetPrinterDataW) setPrinterData;
    decltype(&StartDocPrinterW) startDocPrinter;
    decltype(&StartPagePrinter) startPagePrinter;
    decltype(&WaitForPrinterChange) waitForPrinterChange;
    decltype(&WritePrinter) writePrinter;
};
static_assert(sizeof(SpoolerPluginTable) == sizeof(void*) + 27 * sizeof(void*), "a size word, then 27 functions");
static_assert(offsetof(SpoolerPluginTable, writePrinter) == sizeof(void*) + 26 * sizeof(void*));

// The seven entry points a plug-in may export, by these names.
using SplStartDoc = HANDLE (*)(HANDLE printer, DWORD jobId, SpoolerPluginTable* table) noexcept;
using SplHandleCall = BOOL (*)(HANDLE handle) noexcept;  // SPLEndDoc, SPLAbortDoc, SPLStartPage, SPLEndPage
using SplWritePrinter = BOOL (*)(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD written) noexcept;
using SplGetPrinter = BOOL (*)(HANDLE handle, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) noexcept;

struct PluginBinding {
    HMODULE module;  // null: no plug-in, every write goes to WritePrinter
    SplStartDoc startDoc;
    SplHandleCall endDoc;
    SplHandleCall abortDoc;
    SplHandleCall startPage;
    SplHandleCall endPage;
    SplWritePrinter writePrinter;
    SplGetPrinter getPrinter;  // looked up, never called
};

// The value of string 1000 that means "no plug-in".
inline constexpr char16_t kNoPlugin[] = u"XXXXXXXX.XXX";
inline constexpr UINT kPluginNameString = 1000;

// Binds the plug-in once per process, under a lock: later documents share
// the binding and take no further reference on the library. self is this
// module, whose directory and string table name the plug-in.
const PluginBinding& bindPlugin(HMODULE self) noexcept;

// The binding as it stands, without binding.
PluginBinding currentPlugin() noexcept;

// Releases the binding (the one library reference) at process detach.
void releasePlugin() noexcept;

// The output function: the plug-in's SPLWritePrinter, else WritePrinter.
BOOL pluginOutput(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD written) noexcept;

// A table of the spooler's own functions, for SPLStartDoc.
SpoolerPluginTable spoolerTable() noexcept;

}  // namespace outhooks
