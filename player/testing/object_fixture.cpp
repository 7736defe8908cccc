#include "testing/object_fixture.h"

#include "testing/drawing_fixture.h"

#include "reader/file_access.h"
#include "reader/journal_reader.h"
#include "frame/player_frame.h"
#include "drawing/turning.h"

#include <dx/handles.h>
#include <journal/bitmap_code.h>

namespace player_test {

using namespace journal;

DWORD ObjectJournal::define(const Record& record, DWORD ownAt) {
    const DWORD at = builder_.add(record);
    own_.push_back({at + ownAt, at});
    return at;
}

Bytes ObjectJournal::finish(const DocumentSettings& settings) {
    Bytes bytes = builder_.finish(settings);
    for (const auto& [field, offset] : own_) bytes = patched32(bytes, field, offset);
    return bytes;
}

Brush hatchBrush(DWORD foreground, DWORD background, WORD style) {
    Brush b;
    b.head.kind = kBrushHatch;
    b.foreground = foreground;
    b.background = background;
    b.hatchStyle = style;
    return b;
}

Brush nullBrush() {
    Brush b;
    b.head.kind = kBrushNull;
    return b;
}

Brush patternBrush(ObjectJournal& journal, WORD bitsPerPixel, LONG width, LONG height, std::vector<BYTE> rows,
                   DWORD colorTable) {
    const std::size_t stride = player::jpDibStride(width, bitsPerPixel);
    if (rows.empty()) rows.assign(stride * static_cast<DWORD>(height < 0 ? -height : height), 0x55);
    Brush b;
    b.head.kind = kBrushPattern;
    if (isTiledDepth(bitsPerPixel)) {
        b.pattern = codedBitmap(width, height, bitsPerPixel, rows, 0, colorTable);
    } else {
        b.pattern.header = {0, colorTable, width, height, bitsPerPixel, kBitmapTiled};
        b.pattern.data = std::move(rows);
    }
    b.pattern.header.sizeIndex = journal.addBitmapSize(static_cast<DWORD>(b.pattern.data.size()));
    return b;
}

CosmeticPen cosmeticPen(BYTE style, BYTE flags, SHORT width, DWORD colour) {
    CosmeticPen p;
    p.style = style;
    p.flags = flags;
    p.width = width;
    p.colour = colour;
    return p;
}

LineAttrs lineAttrs(DWORD brush, DWORD penStyle, LONG width, std::vector<LONG> styles) {
    LineAttrs l;
    l.head.brush = brush;
    l.head.penStyle = penStyle;
    l.head.width = width;
    l.head.styleCount = static_cast<DWORD>(styles.size());
    l.styles = std::move(styles);
    return l;
}

ObjectTest::ObjectTest() : handlesBefore(dx::handleCount()) { resetObjects(); }

ObjectTest::~ObjectTest() {
    if (ctx) shutdown();
}

player::PlayerContext& ObjectTest::start(const Bytes& journal) {
    ctx = context(writeTemp(journal));
    EXPECT_TRUE(player::jpOpenJournal(*ctx));
    player::jpSetProcessPlayer(ctx.get());
    EXPECT_EQ(player::jpPlayNextRecord(*ctx), 0);
    EXPECT_NE(ctx->printerDC, nullptr);
    takeCalls();
    return *ctx;
}

int ObjectTest::playAt(DWORD offset) {
    BYTE type = 0;
    if (player::jpSeek(ctx->journal, ctx.get(), offset, FILE_BEGIN) != 0 || !player::jpReadValue(*ctx, type))
        return -1;
    return player::jpRecordHandler(type)(*ctx);
}

std::int64_t ObjectTest::position() { return player::jpTell(ctx->journal, ctx.get()); }

void ObjectTest::shutdown() {
    player::jpShutdownPlayer(*ctx, true);
    player::jpSetProcessPlayer(nullptr);
    ctx.reset();
}

}  // namespace player_test
