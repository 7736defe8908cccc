// The generator's output encoding stack: each pushed stage encodes what it is
// given and writes the result into the stage below it; the bottom stage is
// the device sink over the spool stream.
#pragma once

#include "pdev/pdl_pdev.h"
#include <win/types.h>

namespace pscore {

enum FilterKind : DWORD {
    kFilterDeviceSink = 0,
    kFilterRunLength = 1,
    kFilterAscii85 = 2,
    kFilterControlQuoting = 4,
    kFilterLzw = 8,
    kFilterStringEscape = 16,
    kFilterAsciiHex = 32,
    kFilterDct = 64,
    kFilterFlate = 128,
    kFilterCallbackSink = 4096,
};

using FilterWriteFn = BOOL (*)(PdlPdev* pdev, FilterStage* stage, const BYTE* bytes, DWORD count) noexcept;
using FilterOpFn = BOOL (*)(PdlPdev* pdev, FilterStage* stage) noexcept;
using FilterConstructFn = BOOL (*)(PdlPdev* pdev, FilterStage* stage, const void* argument) noexcept;

struct FilterStage {
    DWORD kind;
    FilterStage* next;  // null under the device sink
    FilterWriteFn write;
    FilterConstructFn construct;
    FilterOpFn flush;  // push buffered data down and flush the stage below
    FilterOpFn close;  // write what is left and the end-of-data mark, free the state
    void* state;
};

// The operations of one stage kind; a kind without an entry pushes a stage
// with no operations.
struct FilterKindOps {
    DWORD kind;
    FilterConstructFn construct;
};

// Pushes a stage; answers the top as it was (the mark to pop back to). When
// the record or the constructor fails nothing is pushed, and the answer is
// still the old top: compare it with pdev->pFilterTop to see the push fail.
FilterStage* pdlPushFilter(PdlPdev* pdev, DWORD kind, const void* argument) noexcept;
// True when the last push made a new top above mark.
inline bool pdlPushed(const PdlPdev* pdev, const FilterStage* mark) { return pdev->pFilterTop != mark; }
// Closes and frees stages from the top down to mark; false when a close failed.
BOOL pdlPopFilters(PdlPdev* pdev, FilterStage* mark) noexcept;
BOOL pdlPopAllFilters(PdlPdev* pdev) noexcept;
// Frees stages from the top down to mark with what their closes write
// thrown away: for stages that took no data because what was to come before
// it failed, whose end-of-data marks would otherwise stand alone in the job.
BOOL pdlDropFilters(PdlPdev* pdev, FilterStage* mark) noexcept;
// Writes into the stage directly below the top (the DCT stage's output path).
BOOL pdlFilterWrite(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept;
// Writes into the top stage; an empty stack fails.
BOOL pdlTopWrite(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept;
// Flushes the whole stack from the top.
BOOL pdlFlushFilters(PdlPdev* pdev) noexcept;

// Helpers for the stages: write into / flush the stage below.
BOOL filterWriteNext(PdlPdev* pdev, FilterStage* stage, const BYTE* bytes, DWORD count) noexcept;
BOOL filterFlushNext(PdlPdev* pdev, FilterStage* stage) noexcept;

// Constructors of each kind, one file each.
BOOL constructDeviceSink(PdlPdev*, FilterStage*, const void*) noexcept;
BOOL constructRunLength(PdlPdev*, FilterStage*, const void*) noexcept;
BOOL constructAscii85(PdlPdev*, FilterStage*, const void*) noexcept;
BOOL constructControlQuoting(PdlPdev*, FilterStage*, const void*) noexcept;
BOOL constructLzw(PdlPdev*, FilterStage*, const void*) noexcept;
BOOL constructStringEscape(PdlPdev*, FilterStage*, const void*) noexcept;
BOOL constructAsciiHex(PdlPdev*, FilterStage*, const void*) noexcept;
BOOL constructDct(PdlPdev*, FilterStage*, const void*) noexcept;
BOOL constructFlate(PdlPdev*, FilterStage*, const void*) noexcept;
BOOL constructCallbackSink(PdlPdev*, FilterStage*, const void*) noexcept;

// Constructor argument of the callback sink.
using FilterCallbackFn = void (*)(void* user, PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept;
struct FilterCallback {
    FilterCallbackFn callback;
    void* user;
};

// Constructor argument of the Flate stage: the iFlateCompressionLevel value;
// outside 1-9 (or a null argument) zlib's default level is used.
struct FlateParams {
    LONG level;
};

// Constructor argument of the DCT stage.
struct DctParams {
    DWORD width;
    DWORD height;
    DWORD colour;  // 1: three components RGB; 0: one component grey
    LONG quality;  // 0-100
    DWORD fastDct;
    LONG smoothing;
};

// The ASCII85 group writer: five characters, or "z" when zeroShortcut is set
// and the group is four zero bytes. Answers the characters written.
DWORD pdlAscii85Group(const BYTE group[4], CHAR* out, BOOL zeroShortcut) noexcept;

}  // namespace pscore
