// The property sheets' part in StartDoc and ResetDC, which the interface
// module binds to its document events: the job identity goes into the
// rendering side's settings at StartDoc, and a ResetDC after StartDoc
// keeps it. The property sheets define them; DORVAXU links both.
#pragma once

#include "settings/host_object.h"
#include <win/gdi.h>
#include <win/types.h>

// STARTDOC: 1 go on, -1 cancel the document.
extern "C" int piSendJobIdentity(HANDLE printer, HDC dc, const ds::HostObject* host, DOCINFOW* doc) noexcept;
// Marks the job's settings as started; always 1.
extern "C" LONG piMarkStartDocPost(HDC dc) noexcept;
// RESETDCPRE / RESETDCPOST: 1, 0 or -1 as DrvDocumentEvent answers.
extern "C" int piKeepJobIdentityOnResetDC(const ds::HostObject* host, HANDLE printer, HDC dc, int event, ULONG cbIn,
                                          PVOID in, ULONG cbOut, PVOID out) noexcept;
