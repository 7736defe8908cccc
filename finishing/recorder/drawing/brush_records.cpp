// jfRealizeBrush and the brush reference: the realised brush keeps what
// its record needs (hatch colours, or the pattern's colour table and coded
// bitmap), and which documents registered and used it.
#include "drawing/brush_records.h"

#include "drawing/bitmap_writer.h"
#include "drawing/colour_tables.h"
#include "drawing/drawing_entries.h"
#include "job/journal_output.h"

#include <journal/record_parts.h>
#include <win/errors.h>

#include <cstring>

namespace jf {
namespace {

// Hatch indices below this are the engine's hatch styles; the others name
// pattern brushes.
constexpr ULONG kHatchStyles = 6;

// The head of the realised brush, in the engine's brush object; a pattern
// brush's colour-table entries and coded bitmap (header first) follow it.
struct RealizedBrush {
    DWORD reference;         // of its brush record, 0 before its first use
    DWORD useDocument;       // the document that wrote that record
    DWORD registerDocument;  // the document whose size list holds the bitmap's entry
    DWORD foreground;        // the colour of pattern index 1
    DWORD background;        // the colour of pattern index 0
    DWORD hatch;
    DWORD tableCount;
    DWORD tableMasks;
    DWORD bitmapBytes;  // header and coded data
};
constexpr std::size_t kHeaderBytes = journal::fixedSize<journal::BitmapHeader>();

RealizedBrush headOf(const BYTE* realization) {
    RealizedBrush head;
    std::memcpy(&head, realization, sizeof head);
    return head;
}
void storeHead(BYTE* realization, const RealizedBrush& head) { std::memcpy(realization, &head, sizeof head); }

BYTE* bitmapOf(BYTE* realization, const RealizedBrush& head) {
    return realization + sizeof(RealizedBrush) + head.tableCount * sizeof(DWORD);
}

void tableOf(const BYTE* realization, const RealizedBrush& head, ColourTable& table) {
    table.count = head.tableCount;
    table.masks = head.tableMasks;
    std::memcpy(table.entries, realization + sizeof(RealizedBrush), head.tableCount * sizeof(DWORD));
}

DWORD writeHatch(const Recording& r, const RealizedBrush& head, DWORD& own) {
    const journal::HatchBrush hatch{{0, journal::kBrushHatch, 0},
                                    deviceColour(*r.state, head.foreground),
                                    deviceColour(*r.state, head.background),
                                    static_cast<WORD>(head.hatch)};
    std::array<BYTE, journal::fixedSize<journal::HatchBrush>()> body{};
    journal::ByteWriter w(body);
    journal::writeFixed(w, hatch);
    return appendObject(r, journal::kRecordBrush, body, 0, own);
}

// The pattern's record: its colour table first (through the page's cache),
// then the brush with the bitmap. A bitmap registered by an earlier
// document gets an entry in this document's size list.
DWORD writePattern(const Recording& r, BYTE* realization, RealizedBrush& head, DWORD& own) {
    ColourTable table;
    tableOf(realization, head, table);
    DWORD tableReference = 0;
    if (DWORD error = writeColourTable(r, table, tableReference)) return error;
    BYTE* bitmap = bitmapOf(realization, head);
    if (head.registerDocument != r.state->documentStamp) {
        DWORD index = 0;
        if (DWORD error = appendBitmapSize(*r.state, head.bitmapBytes - static_cast<DWORD>(kHeaderBytes), index))
            return error;
        storeDword({bitmap, kHeaderBytes}, 0, index);
        head.registerDocument = r.state->documentStamp;
    }
    std::array<BYTE, kHeaderBytes> header{};
    std::memcpy(header.data(), bitmap, kHeaderBytes);
    storeDword(header, 4, tableReference);

    std::array<BYTE, journal::fixedSize<journal::BrushHead>() + sizeof(DWORD)> body{};
    journal::ByteWriter w(body);
    journal::writeFixed(w, journal::BrushHead{0, journal::kBrushPattern, 0});
    w(head.bitmapBytes);
    if (DWORD error = appendObject(r, journal::kRecordBrush, body, 0, own)) return error;
    if (DWORD error = appendBytes(r, header.data(), header.size())) return error;
    return appendBytes(r, bitmap + kHeaderBytes, head.bitmapBytes - kHeaderBytes);
}

BOOL realizeHatch(BRUSHOBJ* brush, XLATEOBJ* translation, ULONG hatch, DWORD document) {
    RealizedBrush head{};
    head.registerDocument = document;
    head.hatch = hatch;
    head.foreground = translation ? XLATEOBJ_iXlate(translation, 1) : 0x000000;
    head.background = translation ? XLATEOBJ_iXlate(translation, 0) : 0xFFFFFF;
    auto* realization = static_cast<BYTE*>(BRUSHOBJ_pvAllocRbrush(brush, sizeof head));
    if (realization == nullptr) return FALSE;
    storeHead(realization, head);
    return TRUE;
}

// The pattern's colour table and its bitmap, coded in memory; its size
// entry is registered now.
BOOL realizePattern(const Recording& r, BRUSHOBJ* brush, const SURFOBJ& pattern, XLATEOBJ* translation, ULONG hatch) {
    if (!bitmapWritable(pattern)) return FALSE;
    ColourTable table;
    buildColourTable(*r.state, translation, pattern.iBitmapFormat, table);
    MemoryStream bitmap(*r.state);
    if (writeBitmap(r, pattern, translation, 0, &bitmap, nullptr) != 0) return FALSE;
    const std::size_t tableBytes = table.count * sizeof(DWORD);
    const std::size_t size = sizeof(RealizedBrush) + tableBytes + bitmap.length();
    if (size > 0xFFFFFFFFu) return FALSE;
    auto* realization = static_cast<BYTE*>(BRUSHOBJ_pvAllocRbrush(brush, static_cast<ULONG>(size)));
    if (realization == nullptr) return FALSE;
    RealizedBrush head{};
    head.registerDocument = r.state->documentStamp;
    head.hatch = hatch;
    head.tableCount = table.count;
    head.tableMasks = table.masks;
    head.bitmapBytes = static_cast<DWORD>(bitmap.length());
    storeHead(realization, head);
    std::memcpy(realization + sizeof head, table.entries, tableBytes);
    std::memcpy(realization + sizeof head + tableBytes, bitmap.content().data(), bitmap.length());
    return TRUE;
}

}  // namespace

DWORD brushReference(const Recording& r, BRUSHOBJ* brush, DWORD& reference) noexcept {
    reference = 0;
    if (brush == nullptr) return 0;
    if (brush->iSolidColor != 0xFFFFFFFFu) {
        reference = journal::solidBrushReference(deviceColour(*r.state, brush->iSolidColor));
        return 0;
    }
    auto* realization = static_cast<BYTE*>(BRUSHOBJ_pvGetRbrush(brush));
    if (realization == nullptr) return kBrushUnrealised;
    RealizedBrush head = headOf(realization);
    const DWORD document = r.state->documentStamp;
    if (head.reference != 0 && head.useDocument == document) return reference = head.reference, 0;
    DWORD own = 0;
    const DWORD error = head.hatch < kHatchStyles ? writeHatch(r, head, own) : writePattern(r, realization, head, own);
    if (error != 0) return error;
    head.reference = own;
    head.useDocument = document;
    storeHead(realization, head);
    reference = own;
    return 0;
}

}  // namespace jf

extern "C" BOOL jfRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* translation,
                               ULONG hatch) noexcept {
    jf::Recording r;
    if (brush == nullptr || !jf::recordingOf(target, r)) return FALSE;
    if (hatch < jf::kHatchStyles) return jf::realizeHatch(brush, translation, hatch, r.state->documentStamp);
    if (pattern == nullptr) return FALSE;
    return jf::realizePattern(r, brush, *pattern, translation, hatch);
}
