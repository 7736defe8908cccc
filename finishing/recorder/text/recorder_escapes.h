// The escapes of a recorded job: one call as the handlers see it, the
// support check the standard escapes pass first, and the escape record
// (type 40, or an entry of the header's escape block before the journal runs).
#pragma once

#include "job/job_state.h"

#include <pscore/pdev_prefix.h>
#include <pscore/private_escapes.h>
#include <recorder/private_escapes.h>
#include <win/gdi.h>
#include <win/types.h>
#include <win/winddi.h>

#include <cstring>
#include <optional>
#include <string_view>

namespace jf {

// The answer -1 of an escape.
inline constexpr ULONG kEscapeNotHandled = 0xFFFFFFFFu;

struct EscapeCall {
    SURFOBJ* surface;
    pscore::PdlPdevPrefix* pdev;
    JfJobState* state;
    ULONG escape;
    ULONG inSize;  // 0 without an input
    const BYTE* in;
    ULONG outSize;  // 0 without an output
    BYTE* out;

    // A value at offset of the input, nothing when it does not lie inside.
    template <class T>
    std::optional<T> read(ULONG offset) const {
        if (offset > inSize || inSize - offset < sizeof(T)) return std::nullopt;
        T value;
        std::memcpy(&value, in + offset, sizeof value);
        return value;
    }
};

// ERROR_INVALID_PARAMETER and the answer.
ULONG refused(ULONG answer) noexcept;

// The generator's escape slot with the call's arguments, or with another
// escape and input (the support query).
ULONG generatorEscape(const EscapeCall& call) noexcept;
ULONG generatorEscape(const EscapeCall& call, ULONG escape, ULONG inSize, const void* in) noexcept;

// The standard escapes whose support the generator and the rendering host
// decide (QUERYESCSUPPORT's first list).
bool supportCheckedEscape(ULONG escape) noexcept;
// Whether the escape is to be recorded or passed on: the generator's
// QUERYESCSUPPORT answer, refined once per escape by the rendering host.
ULONG supportCheck(const EscapeCall& call, ULONG escape) noexcept;
// QUERYESCSUPPORT as the recorder answers it.
ULONG queryEscapeSupport(const EscapeCall& call) noexcept;

// Records an escape with its data: type 40 while the journal runs, else an
// entry of the header's escape block (raw: the data alone). Errors become
// the sticky error.
void recordEscape(pscore::PdlPdevPrefix* pdev, JfJobState& state, WORD escape, const void* data, DWORD length,
                  bool raw = false) noexcept;

// The job data escapes: a datum set (the input's characters up to a
// terminator) and get.
ULONG setJobDatumEscape(const EscapeCall& call, JobDatumIndex index) noexcept;
ULONG getJobDatumEscape(const EscapeCall& call, JobDatumIndex index) noexcept;
// A journal path the interface half made: an existing file directly in the
// temporary folder, named as GetTempFileNameW names it with the prefix "TQK".
bool isOwnJournalPath(std::u16string_view path) noexcept;

// SETCOPYCOUNT: the count kept to the model's limits becomes the DEVMODE's.
ULONG setCopyCount(const EscapeCall& call) noexcept;

}  // namespace jf
