// The steps of document events that talk to the rendering side or start
// something: device fonts, the instruction page, the page-mark query, the
// add-on modules' turn and the status monitor.
#pragma once

#include "settings/host_object.h"
#include <win/gdi.h>
#include <win/types.h>

// STARTDOCPOST: the system's TrueType fonts, one entry per font, when the
// rendering side takes the list.
extern "C" void dsSendDeviceFonts(HDC dc, const ds::HostObject* host) noexcept;
// STARTPAGE of a journalled job's first page: the instruction page.
extern "C" void dsInstructionPage(HDC dc, const ds::HostObject* host) noexcept;
// DOCUMENTEVENT_ESCAPE: the page-mark query of HOSTESC_QUERYEX; 1 when the
// render query asked for further marks, else 0.
extern "C" int dsPlaybackEscape(HDC dc, const ds::HostObject* host, ULONG cbIn, PVOID in, ULONG cbOut, PVOID out) noexcept;
// The event to each add-on module with a document-event entry, while its
// activation rule holds and no module failed; the last non-zero answer.
extern "C" int dsAddOnDocumentEvent(const ds::HostObject* host, HANDLE printer, HDC dc, int event, ULONG cbIn, PVOID in,
                                    ULONG cbOut, PVOID out) noexcept;
// STARTDOC: starts the status monitor (DependentFileTable entry 20) while
// the printer's "Autorun Lumvisor" value is set. Always 0.
extern "C" int dsLumvisorAutorun(HANDLE printer, const ds::HostObject* host) noexcept;
