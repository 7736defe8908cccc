// The recorder's per-job record, hung from a recorded PdlPdev. Its first
// member is the merged function table, so that the PDEV's table pointer is
// the job state itself; the other modules see nothing but that head.
#pragma once

#include <journal/job_finishing_config.h>
#include <journal/record_parts.h>
#include <pscore/pdl_slots.h>
#include <win/types.h>
#include <win/winddi.h>

#include <cstddef>
#include <type_traits>

namespace jf {

inline constexpr DWORD kScratchBytes = 4096;

// Job state flags.
enum JobStateFlag : DWORD {
    kDocumentRunning = 1u << 0,  // the journal header has been written
    kDocumentCancelled = 1u << 1,
    kDocumentStarted = 1u << 2,  // the engine's StartDoc has run: the journal path is fixed
};

// A heap-allocated node of one of the job state's lists; every node type of
// these lists starts with it and is one private-heap block.
struct ListNode {
    ListNode* next;
};

// A page of the page list: its directory entry as it grows, and the DEVMODE
// snapshot taken for it (a private-heap block of devmodeBytes), or none.
struct PageNode {
    ListNode link;
    journal::PageEntry entry;
    BYTE* devmode;
    DWORD devmodeBytes;
};

// An escape recorded before the journal header; its data follow the node in
// the same block. A raw entry (a captured font record) is written as its data alone.
struct EarlyEscape {
    ListNode link;
    WORD escape;
    BYTE raw;
    DWORD length;
    BYTE* data() { return reinterpret_cast<BYTE*>(this + 1); }
    const BYTE* data() const { return reinterpret_cast<const BYTE*>(this + 1); }
};

struct CoverNode {
    ListNode link;
    journal::CoverEntry cover;
};

// One of the four object caches, built at its first insertion: entries in
// 89 buckets, newest first.
inline constexpr DWORD kHashBuckets = 89;
struct HashEntry {
    HashEntry* next;
    DWORD key;
    BYTE* data;  // a private-heap copy of the compared data, or null
    DWORD dataBytes;
    DWORD value;
};
struct HashTable {
    HashEntry* buckets[kHashBuckets];
};

// A job datum string: its byte length and a private-heap copy.
struct JobDatum {
    DWORD bytes;
    WCHAR* text;
};

enum JobDatumIndex : int {
    kDatumJournalPath = 0,  // job datum JFESC_SETJOURNALPATH
    kDatumOutputName = 1,
    kDatumDocumentName = 2,
    kDatumPrinterName = 3,  // job datum JFESC_SETDEVICENAME
    kDatumCount = 4,
};

struct OutputSink;

struct JfJobState {
    PFN mergedTable[pscore::kPdlSlotCount];  // JfMergedFuncTable
    DWORD flags;
    DWORD stickyError;
    const WCHAR* journalPath;  // the journal path datum's copy, when set
    DWORD documentStamp;
    HashTable* fontsByFace;
    HashTable* fontsByRecord;
    HashTable* escapeSupport;
    HashTable* clips;
    DWORD deviceFontCount;
    BYTE* deviceFonts;  // 70-byte entries
    DWORD embeddingOverride;
    DWORD embeddedFontCount;
    DWORD embeddedFontCapacity;
    BYTE* embeddedFonts;  // 80-byte entries
    ListNode* colourTables;  // the page's colour tables, newest first
    BYTE* substitutionBuffer;
    BYTE substitutionCapacity;
    BYTE substitutionAllowed;
    DWORD pageOpen;
    DWORD journalOffset;
    DWORD pagesEnded;
    BYTE* devmodeSnapshot;  // for the next page
    DWORD devmodeSnapshotBytes;
    ListNode* pageListHead;
    ListNode* pageListTail;
    DWORD bitmapSizeCapacity;
    DWORD bitmapSizeCount;
    DWORD* bitmapSizes;
    DWORD outputFill;
    BYTE* outputBuffer;
    journal::JobFinishingConfig config;
    JobDatum data[kDatumCount];
    DWORD stopSupportQueries;
    DWORD physicalPage;
    DWORD jobPage;
    DWORD instructionPage;
    ULONG surfaceFormat;  // BMF_1BPP or BMF_24BPP
    DWORD monochromePalette;
    DWORD paletteColours[2];
    DWORD escapeBlockLength;
    ListNode* earlyEscapes;  // escapes recorded before the journal header
    BYTE scratch[kScratchBytes];
    DWORD lineBufferCapacity;
    BYTE* lineBuffer;  // brush and line-attribute records
    HSURF surface;
    HDEV hdev;
    DWORD captureLength;
    BYTE* captureBuffer;
    DWORD captureMode;
    HANDLE journalFile;
    WCHAR* journalTempPath;  // file mode: the new file written until the journal is complete
    DWORD fileMode;
    ListNode* covers;
    const OutputSink* outputSink;  // null: the system's WriteFile and WritePrinter
};
static_assert(std::is_standard_layout_v<JfJobState>);
static_assert(offsetof(JfJobState, mergedTable) == 0);


}  // namespace jf
