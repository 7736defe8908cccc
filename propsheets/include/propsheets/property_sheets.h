// The interface DLL's property-sheet road: printing preferences (document
// properties) and printer properties. Without the common property sheet
// host a call validates, merges and copies DEVMODEs; with it, a SheetSession
// carries the call while the UI control core's pages are shown, and the
// pages' confirmation stores the settings.
#pragma once

#include "propsheets/sheet_session.h"
#include <settings/host_object.h>
#include <settings/services_table.h>
#include <settings/sheet_cores.h>
#include <win/compstui.h>
#include <win/spooler.h>


// One property-sheet call: 1 done, 2 cancelled or unchanged, -1 failed, -5
// no memory; with fMode 0 the DEVMODE size. cbOut is the capacity of pdmOut.
extern "C" SHORT piRunPropertySheet(const ds::HostObject* host, HWND parent, HANDLE printer, LPCWSTR printerName,
                                    DEVMODEW* pdmOut, DWORD cbOut, const DEVMODEW* pdmIn, DWORD fMode,
                                    HANDLE hComPropSheet, PFNCOMPROPSHEET pfnComPropSheet, LPARAM lParam,
                                    LONG fDeviceSheet, LONG fNoPermission, LONG iSheetVariant) noexcept;

extern "C" void piInitSheetSession(ps::SheetSession* session, const ds::HostObject* host, HWND parent, HANDLE printer,
                                   HANDLE hComPropSheet, PFNCOMPROPSHEET pfnComPropSheet, LPARAM lParam,
                                   LONG fDeviceSheet, LONG fNoPermission, LONG iSheetVariant) noexcept;

// The session's close entry: module close entries, the working copy's
// public fields, then the finish (final: frees the session).
extern "C" SHORT piCloseSheet(ps::SheetSession* session, BYTE* settings, LONG final) noexcept;
// 1 done, 2 cancelled, -1 not ready or not stored, -5 no session.
extern "C" SHORT piFinishSheetSession(ps::SheetSession* session, LONG free, LONG copyOut) noexcept;
// The working copy to pdmOut and, for printer properties, its printer area
// to printer data; FALSE when something could not be stored.
extern "C" BOOL piSavePrinterSettings(ps::SheetSession* session) noexcept;
// Slot 8 (and UIFuncTable entry 8): the session as callers outside hold it.
extern "C" LONG piApplySheet(void* session) noexcept;
extern "C" LONG piDispatchItemEvent(UINT_PTR window, ps::ItemEvent* event, ps::SheetSession* session) noexcept;

extern "C" BOOL piReadPrinterSettings(const ds::HostObject* host, HANDLE printer, BYTE* settings) noexcept;
// GetPrinterW's answer for a level in a zeroed GlobalAlloc block (the caller
// frees it), or null.
extern "C" void* piGetPrinterInfo(HANDLE printer, DWORD level) noexcept;
// The code page of the module's first version translation; 0 without one.
extern "C" DWORD piGetResourceCodePage(HMODULE module) noexcept;

// HostObject thunks.
extern "C" DWORD piCopyDefaultSettings(const ds::HostObject* host, BYTE* destination) noexcept;
extern "C" LONG piMergeDevmode(const ds::HostObject* host, BYTE* settings, const BYTE* devmode) noexcept;
extern "C" LONG piPublicToPrivate(const ds::HostObject* host, BYTE* settings) noexcept;
extern "C" LONG piPrivateToPublic(const ds::HostObject* host, BYTE* settings) noexcept;
// The pointer a model record field holds (fields 17, 18, 19, 20, 22, 79), or
// the driver version for field 1; 0 for any other.
extern "C" const void* piGetModelList(const ds::HostObject* host, INT field) noexcept;
extern "C" LONG piGetDriverVersion(const ds::HostObject* host) noexcept;

namespace ps {

// What the road calls of the UI control core and the add-on modules, which
// hold the session as an untyped pointer.
using CreatePropertySheetFn = LONG (*)(const ds::DriverServicesTable* services, void* session) noexcept;
using ModuleAddPagesFn = LONG (*)(const ds::HostObject* host, void* session, BYTE* settings) noexcept;
// The HostObject's add-pages and close-pages hooks, as the settings core fills them.
using AddPagesHookFn = LONG (*)(const ds::HostObject* host, void* session, BYTE* settings) noexcept;
using ClosePagesHookFn = void (*)(const ds::HostObject* host, void* session, BYTE* settings, LONG final) noexcept;
using ModuleSheetEndFn = LONG (*)(const ds::HostObject* host, void* session, BYTE* settings, LONG final) noexcept;

// The arguments of one property-sheet call.
struct SheetCall {
    HWND parent;
    HANDLE printer;
    LPCWSTR printerName;
    DEVMODEW* pdmOut;
    DWORD cbOut;
    const DEVMODEW* pdmIn;
    DWORD fMode;
    HANDLE hComPropSheet;
    PFNCOMPROPSHEET pfnComPropSheet;
    LPARAM lParam;
    LONG fDeviceSheet;
    LONG fNoPermission;
    LONG iSheetVariant;
};
// piRunPropertySheet with a settings buffer the session owns (freed with
// it, or here when no session is made).
SHORT runSheet(const ds::HostObject* host, const SheetCall& call, BYTE* owned);

// A new zeroed session with its copy pointers set, or null; freed with its
// owned settings buffer by freeSheetSession.
SheetSession* newSheetSession(const ds::HostObject& host);
void freeSheetSession(SheetSession* session);

}  // namespace ps
