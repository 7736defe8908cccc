// Colour tables from colour translations, the page's cache of them, and
// the bit-field probe.
#include "drawing/colour_tables.h"

#include "job/journal_output.h"

#include <finishing/private_heap.h>
#include <journal/record_parts.h>
#include <win/errors.h>

#include <array>
#include <cstring>
#include <new>

namespace jf {
namespace {

// A table written on this page.
struct ColourTableNode {
    // Must stay the first member: findTable casts a list link straight to its node.
    ListNode link;
    // The sum of the entries, compared first so that most different tables are passed over without
    // comparing bytes.
    DWORD sum;
    // Stays 0 until the record is written; a node joins the list only after that.
    DWORD reference;
    DWORD count;
    DWORD entries[1];  // count of them
};
// Nodes are allocated as this head plus 4 bytes an entry, so a two-entry table takes kNodeHead + 8
// bytes.
constexpr std::size_t kNodeHead = offsetof(ColourTableNode, entries);

constexpr DWORD kPureRed = 0x0000FF, kPureGreen = 0x00FF00, kPureBlue = 0xFF0000;
// Masks in red, green, blue order. A bitmap whose masks equal the set for its depth gets no table.
constexpr DWORD kMasks555[3] = {0x7C00, 0x03E0, 0x001F};
constexpr DWORD kMasks888[3] = {0xFF0000, 0x00FF00, 0x0000FF};
// Bit-field masks lie in the low 24 bits of a pixel: the probe stops there.
constexpr int kProbeBits = 24;

// A device colour (red in the low byte) as a table entry (0x00RRGGBB).
DWORD tableEntry(DWORD device) {
    // For example 0x112233 becomes 0x332211; the top byte is dropped.
    return ((device & 0xFF) << 16) | (device & 0xFF00) | ((device >> 16) & 0xFF);
}

// 0 means the format is not treated as bit fields, and buildColourTable goes on to the palette
// cases.
DWORD bitsOf(ULONG format) {
    switch (format) {
    case BMF_16BPP: return 16;
    case BMF_32BPP: return 32;
    default: return 0;
    }
}

bool sameMasks(const DWORD a[3], const DWORD b[3]) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

DWORD sumOf(const ColourTable& table) {
    DWORD sum = 0;
    // The sum may wrap and ignores order, so equal sums prove nothing; findTable still compares
    // the entries.
    for (DWORD i = 0; i < table.count; ++i) sum += table.entries[i];
    return sum;
}

const ColourTableNode* findTable(const JfJobState& state, const ColourTable& table, DWORD sum) {
    for (const ListNode* n = state.colourTables; n != nullptr; n = n->next) {
        const auto* node = reinterpret_cast<const ColourTableNode*>(n);
        if (node->count == table.count && node->sum == sum &&
            std::memcmp(node->entries, table.entries, table.count * sizeof(DWORD)) == 0)
            return node;
    }
    return nullptr;
}

// The node is not linked yet: the caller links it or frees it. On null the sticky error is already
// set.
ColourTableNode* newNode(JfJobState& state, const ColourTable& table, DWORD sum) {
    void* memory = jfHeapAlloc(kNodeHead + table.count * sizeof(DWORD));
    if (memory == nullptr) return setStickyError(state, ERROR_OUTOFMEMORY), nullptr;
    auto* node = static_cast<ColourTableNode*>(memory);
    node->link.next = nullptr;
    node->sum = sum;
    node->reference = 0;
    node->count = table.count;
    std::memcpy(node->entries, table.entries, table.count * sizeof(DWORD));
    return node;
}

}  // namespace

// Finds each mask by growing a run of bits until it translates to a pure primary. With 555 pixels,
// 0x01 to 0x0F give darker blues and 0x1F gives pure blue, so the next run starts at bit 5 and
// ends as 0x03E0. On false, masks is left untouched.
bool probeColourMasks(XLATEOBJ* translation, DWORD masks[3]) noexcept {
    DWORD found[3] = {};
    int bit = 0;
    while (bit < kProbeBits) {
        DWORD run = 1u << bit;
        int last = bit;
        DWORD colour = XLATEOBJ_iXlate(translation, run);
        // A run that never becomes pure grows to bit 23 and ends the probe, as the unused bits
        // above 0x7C00 do.
        while (colour != kPureRed && colour != kPureGreen && colour != kPureBlue && last + 1 < kProbeBits) {
            run |= 1u << ++last;
            colour = XLATEOBJ_iXlate(translation, run);
        }
        if (colour == kPureRed) found[0] = run;
        else if (colour == kPureGreen) found[1] = run;
        else if (colour == kPureBlue) found[2] = run;
        bit = last + 1;
    }
    if (found[0] != 0 && found[1] != 0 && found[2] != 0) {
        std::memcpy(masks, found, sizeof found);
        return true;
    }
    // If a primary is missing, the translation's own bit fields are asked for instead, and all
    // three must come back.
    ULONG own[3] = {};
    if (XLATEOBJ_cGetPalette(translation, XO_SRCBITFIELDS, 3, own) != 3) return false;
    for (int i = 0; i < 3; ++i) masks[i] = own[i];
    return true;
}

// A count of 0 tells writeColourTable that no table is needed; each early return relies on it.
void buildColourTable(const JfJobState& state, XLATEOBJ* translation, ULONG format, ColourTable& table) noexcept {
    table.count = 0;
    table.masks = 0;
    if (translation == nullptr) return;
    if (const DWORD bits = bitsOf(format)) {
        DWORD masks[3] = {};
        if (!probeColourMasks(translation, masks) || sameMasks(masks, bits == 16 ? kMasks555 : kMasks888)) return;
        // Masks go in as they are, without the red and blue swap of tableEntry: 565 pixels give
        // 0xF800, 0x07E0, 0x001F.
        std::memcpy(table.entries, masks, sizeof masks);
        table.count = 3;
        table.masks = 1;
        return;
    }
    if ((translation->flXlate & XO_TABLE) && translation->cEntries != 0 && translation->pulXlate != nullptr) {
        // The limit keeps a longer translation from running past the entries array.
        table.count = translation->cEntries < kMaxColourEntries ? translation->cEntries : kMaxColourEntries;
        for (DWORD i = 0; i < table.count; ++i)
            table.entries[i] = tableEntry(deviceColour(state, translation->pulXlate[i]));
        return;
    }
    // A trivial translation leaves indices unchanged, so there is no vector to read and the two
    // colours come from the source palette.
    if ((translation->flXlate & XO_TRIVIAL) && state.monochromePalette) {
        ULONG source[2] = {};
        if (XLATEOBJ_cGetPalette(translation, XO_SRCPALETTE, 2, source) != 2) return;
        table.count = 2;
        table.entries[0] = tableEntry(source[0]);
        table.entries[1] = tableEntry(source[1]);
    }
}

// Looks in the page's list first and appends a record only on a miss. Mask tables bypass the list
// both ways, which is why findTable needn't compare masks.
DWORD writeColourTable(const Recording& r, const ColourTable& table, DWORD& reference) noexcept {
    reference = 0;
    if (table.count == 0) return 0;
    JfJobState& state = *r.state;
    const DWORD sum = sumOf(table);
    if (!table.masks)
        if (const ColourTableNode* hit = findTable(state, table, sum)) return reference = hit->reference, 0;

    // Allocated before the record is appended, so running out of memory leaves no record behind.
    ColourTableNode* node = table.masks ? nullptr : newNode(state, table, sum);
    if (!table.masks && node == nullptr) return state.stickyError;
    std::array<BYTE, journal::fixedSize<journal::ColorTableHead>() + kMaxColourEntries * sizeof(DWORD)> body{};
    journal::ByteWriter w(body);
    journal::writeFixed(w, journal::ColorTableHead{0, static_cast<WORD>(table.count), table.masks});
    for (DWORD i = 0; i < table.count; ++i) w(table.entries[i]);
    DWORD own = 0;
    // Only the part of the body actually filled is appended. A failure frees the node, which
    // nothing else refers to yet.
    if (DWORD error = appendObject(r, journal::kRecordColorTable, std::span<BYTE>(body).first(w.position()), 0, own)) {
        if (node != nullptr) jfHeapFree(node);
        return error;
    }
    reference = own;
    if (node != nullptr) {
        // Linked last, so a table found in the list has a written record and a valid reference.
        node->reference = own;
        node->link.next = state.colourTables;
        state.colourTables = &node->link;
    }
    return 0;
}

DWORD colourTableReference(const Recording& r, XLATEOBJ* translation, ULONG format, DWORD& reference) noexcept {
    ColourTable table;
    buildColourTable(*r.state, translation, format, table);
    return writeColourTable(r, table, reference);
}

}  // namespace jf
