// The driver query of the settings core (the HostObject's pfnDriverQuery)
// and the lookup of the current paper's row, model paper or user paper.
#pragma once

#include "settings/driver_query_blocks.h"
#include "settings/host_object.h"

namespace ds {

// A user paper's row and the two size blocks it points at. Not copyable:
// the row points into the scratch itself.
struct PaperRecordScratch {
    PaperRow row{};
    SizeBlock portrait{};
    SizeBlock landscape{};

    PaperRecordScratch() = default;
    PaperRecordScratch(const PaperRecordScratch&) = delete;
    PaperRecordScratch& operator=(const PaperRecordScratch&) = delete;
};

}  // namespace ds

// Kind 2 (UserPaperBlockQuery) and kind 6 (UserPaperRecordQuery) answer 1
// when they name a user paper of the printer the settings belong to, and
// write nothing otherwise; every other kind answers 0. A block without
// settings takes the settings argument.
extern "C" LONG dsDriverQuery(ds::HostObject* host, void* context, BYTE* settings, LONG kind, void* block,
                              LONG reserved) noexcept;

// The row of the settings' iPaperSize: the model's row below the model's
// paper count, else the user paper's row filled into the scratch. Null for a
// negative index and for an index no paper answers (callers read null as
// "no paper").
extern "C" const ds::PaperRow* dsGetPaperRecord(const ds::HostObject* host, BYTE* settings,
                                                ds::PaperRecordScratch* scratch) noexcept;
