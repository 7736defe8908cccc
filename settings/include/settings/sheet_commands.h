// The property sheets' item-command handlers, which the interface module
// binds as the HostObject's UI command handlers, and the halftone UI
// library they keep, which it releases when it detaches. The property
// sheets define them; DORVAXU links both.
#pragma once

#include "settings/host_object.h"
#include <win/gdi.h>
#include <win/types.h>

// The generic dispatcher: 1 when the model layer or a generic handler took
// the event, a handler's non-zero answer, else 0 (also for a missing
// ItemEvent or HostObject).
extern "C" LONG piHandleItemCommand(HWND page, void* itemEvent, const ds::HostObject* host, BYTE* settings) noexcept;

// The form overlay items' handler, asked before the dispatcher: *handled
// says whether it took the event.
extern "C" LONG piMacroItemEvent(HWND page, void* itemEvent, const ds::HostObject* host, BYTE* settings,
                                 BOOL* handled) noexcept;

// The form overlays in document events: CREATEDCPRE answers 1, STARTDOC
// runs piMacroStartDoc; 0 for other events and for a model without them.
extern "C" int piMacroDocumentEvent(HDC dc, int event, const ds::HostObject* host, HANDLE printer,
                                    LPCWSTR printerName, ULONG cbIn, PVOID in) noexcept;
// The overlay handling at StartDoc: 1 go on, -1 cancel the document.
extern "C" int piMacroStartDoc(const ds::HostObject* host, HDC dc, HANDLE printer, LPCWSTR printerName) noexcept;

// Printing to a file at STARTDOC: the save dialog names the file when the
// settings send the job to one and the application chose no output of its
// own; 1 go on, -1 cancel. The output name copy it puts into the DOCINFO is
// the document's until piPrintToFileEndDoc (end, abort or deletion of the DC).
extern "C" int piPrintToFileStartDoc(HANDLE printer, HDC dc, const ds::HostObject* host, DOCINFOW* doc) noexcept;
extern "C" void piPrintToFileEndDoc(HDC dc) noexcept;
// The save dialog of a file output: 1 with the path (at most 259 characters,
// terminated) in `destination` (260 characters), 0 when cancelled or failed.
extern "C" LONG piAskOutputFile(const ds::HostObject* host, WCHAR* destination) noexcept;

// The HostObject's render query: kind 1 with fInstructionPage draws the
// instruction page on the printer DC and answers 1 (*out = 1); anything
// else, or nothing drawn, answers 0.
extern "C" LONG piRenderQuery(const ds::HostObject* host, void* reserved, BYTE* settings, HDC dc, LONG kind,
                              void* out) noexcept;

// Releases the halftone UI library once the sheets are done with it.
extern "C" void piFreeHalftoneUi() noexcept;
