// Papers matched by name, id or size and set in either view: the model
// papers are indexes 0 .. count-1, the user-defined papers count + n.
#pragma once

#include "settings/host_object.h"

namespace ds {

enum PaperDirection : LONG {
    kPaperToPublic = 0,     // iPaperSize -> dmPaperSize, dmFormName, sizes
    kPaperToPrivate = 1,    // public paper fields -> iPaperSize, iPaperWidth, iPaperHeight
    kPaperFromForeign = 2,  // the source's public paper -> the destination's public paper
    kPaperCopyPrivate = 3,  // iPaperSize, iPaperWidth, iPaperHeight copied
};

// Converts the paper of `source` into `destination` (both of the HostObject's
// layout). Answers the destination's dmPaperSize (directions 0 and 2) or
// iPaperSize (1 and 3); *usedFallback is set to 1 when the fallback paper
// index (or, in directions 0 and 2, the destination's previous paper) had to
// be used. destinationSource, when given, is the destination's
// dmDefaultSource, brought in line with the tray/paper compatibility list.
LONG convertPaper(const HostObject& host, const SettingsView& destination, const SettingsView& source,
                  LONG direction, WORD* destinationSource, LONG fallbackPaper, BOOL* usedFallback);

// The paper index of a DEVMODE paper id (model papers, then user papers), or -1.
LONG paperIndexOfId(const HostObject& host, DWORD paperId);

}  // namespace ds

extern "C" LONG dsConvertPaper(const ds::HostObject* host, BYTE* destination, BYTE* source, LONG direction,
                               WORD* destinationSource, LONG fallbackPaper, BOOL* usedFallback) noexcept;
