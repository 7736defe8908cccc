// Colour tables: one record each, written once a job; bitmaps name them by
// the offset of that record.
#include "reader/file_access.h"
#include "drawing/journal_bitmaps.h"
#include "reader/journal_reader.h"

#include <journal/record_parts.h>

#include <algorithm>
#include <new>

namespace player {
namespace {

// The most entries a table holds: its byte count fits 16 bits.
constexpr WORD kMaxColorEntries = 16383;

const ColorTableNode* findTable(const PlayerContext& ctx, DWORD key) {
    for (const ColorTableNode& node : ctx.drawing.colorTables)
        if (node.key == key) return &node;
    return nullptr;
}

}  // namespace

int jpPlayColorTable(PlayerContext& ctx) {
    journal::ColorTableHead head;
    if (!jpReadPart(ctx, head)) return ctx.fail();
    // 16383 entries take 65532 bytes; one more would make 65536, past 16 bits.
    if (head.count > kMaxColorEntries) return ctx.fail();
    std::vector<BYTE> bytes;
    if (!jpReadBytes(ctx, std::size_t{head.count} * 4, bytes)) return ctx.error();
    // Checked only after the entries are read, so a table already loaded on demand is still passed
    // over whole in the stream.
    if (findTable(ctx, head.ownOffset)) return ctx.error();
    try {
        ColorTableNode node{head.ownOffset, head.count, head.masks, std::vector<DWORD>(head.count)};
        journal::ByteReader in(bytes);
        for (DWORD& entry : node.entries) in(entry);
        // Added only once complete, so a failed allocation leaves no partial table to be found.
        ctx.drawing.colorTables.push_front(std::move(node));
    } catch (const std::bad_alloc&) {
        return ctx.fail();
    }
    return ctx.error();
}

const ColorTableNode* jpLoadColorTable(DWORD key, PlayerContext& ctx) {
    if (const ColorTableNode* known = findTable(ctx, key)) return known;
    const std::int64_t back = jpTell(ctx.journal, &ctx);
    // The key is the offset of the record's type byte, and the head starts one byte later.
    // Widening first keeps the largest key from wrapping.
    if (back < 0 || jpSeek(ctx.journal, &ctx, std::int64_t{key} + 1, FILE_BEGIN) != 0) return nullptr;
    jpPlayColorTable(ctx);
    // The lookup decides, not the answer of the read: a record whose own offset differs from the
    // key gives null.
    const ColorTableNode* table = findTable(ctx, key);
    // Play goes on from the old position, so failing to return is an error even when the table was
    // found.
    if (jpSeek(ctx.journal, &ctx, back, FILE_BEGIN) != 0) {
        ctx.fail();
        return nullptr;
    }
    return table;
}

// Pointers from jpLoadColorTable are invalid afterwards.
void jpFreeColorTables(PlayerContext& ctx) { ctx.drawing.colorTables.clear(); }

}  // namespace player
