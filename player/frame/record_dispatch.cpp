// The record dispatcher: one record a call, by its type byte.
#include "drawing/brushes_pens.h"
#include "drawing/clip_selection.h"
#include "escapes/escapes.h"
#include "reader/file_access.h"
#include "text/fonts.h"
#include "drawing/journal_bitmaps.h"
#include "reader/journal_reader.h"
#include "reader/object_tables.h"
#include "sheets/page_stepping.h"
#include "drawing/path_drawing.h"
#include "text/text_output.h"

#include <journal/records.h>

namespace player {
namespace {

using namespace journal;

// Plays the journal one record at a time: jpPlayNextRecord steps to the next page when none is
// open, reads a type byte and calls the handler that the table gives for it. A handler starts with
// the file just after the type byte and must leave it at the next record's type byte, since
// nothing else marks where a record ends. Each returns the context's error, and a nonzero one ends
// the worker's loop.
int nothing(PlayerContext& ctx) { return ctx.error(); }

// A document settings record in the stream is skipped by its own layout.
int skipSettings(PlayerContext& ctx) {
    const std::int64_t start = jpTell(ctx.journal, &ctx);
    std::vector<BYTE> rest;
    // The record's length is known only once it is parsed, so all the remaining bytes are read and
    // the file is then set back to where the parser stopped: from 1000, with 300 bytes used, to
    // 1300.
    if (start < 0 || !jpReadBytes(ctx, jpBytesLeft(ctx), rest)) return ctx.fail();
    ByteReader in(rest);
    DocumentSettings settings;
    if (!readDocumentSettings(in, settings)) return ctx.fail();
    if (jpSeek(ctx.journal, &ctx, start + static_cast<std::int64_t>(in.position()), FILE_BEGIN) != 0) return ctx.fail();
    return ctx.error();
}

int cosmeticPen(PlayerContext& ctx) { return jpPlayPen(ctx, kRecordCosmeticPen); }
int lineAttrs(PlayerContext& ctx) { return jpPlayPen(ctx, kRecordLineAttrs); }

int endPage(PlayerContext& ctx) { return jpEndPage(ctx); }

int defaultFont(PlayerContext& ctx) { return jpPlayFont(ctx, kRecordDefaultFont); }
int font(PlayerContext& ctx) { return jpPlayFont(ctx, kRecordFont); }

int header(PlayerContext& ctx) {
    // One document, one DC: a second header would lose the job already started.
    if (ctx.printerDC) return ctx.fail();
    return jpPlayDocumentHeader(ctx);
}

// A type the journal does not define: its body cannot be found.
int unknown(PlayerContext& ctx) { return ctx.fail(); }

struct TypeRow {
    BYTE type;
    RecordHandler handler;
};

// Types mapped to nothing have no body to skip here: the next byte is already another type.
constexpr TypeRow kTypeTable[] = {
    {kRecordDebugText, jpSkipDebugText},
    {kRecordDocumentHeader, header},
    {kRecordPageDevmode, nothing},
    {kRecordPageEntry, nothing},
    {kRecordDocumentSettings, skipSettings},
    {kRecordEndPage, endPage},
    {kRecordDefaultFont, defaultFont},
    {kRecordFont, font},
    {kRecordReserved12, jpSkipReserved},
    {kRecordReserved13, jpSkipReserved},
    {kRecordReserved14, jpSkipReserved},
    {kRecordBrush, jpPlayBrush},
    {kRecordCosmeticPen, cosmeticPen},
    {kRecordLineAttrs, lineAttrs},
    {kRecordText, jpPlayText},
    {kRecordBlit, jpPlayBlit},
    {kRecordColorTable, jpPlayColorTable},
    {kRecordPath, jpPlayPath},
    {kRecordTrueTypeFile, jpSkipTrueTypeFile},
    {kRecordGradient, jpPlayGradient},
    {kRecordNop39, jpPlayNop},
    {kRecordEscape, jpPlayEscape},
    {kRecordClip, jpPlayClip},
    {kRecordNop42, nothing},
};

}  // namespace

RecordHandler jpRecordHandler(BYTE type) {
    // The first match wins, so a type should have one row; a type without a row fails the
    // playback.
    for (const TypeRow& row : kTypeTable)
        if (row.type == type) return row.handler;
    return unknown;
}

int jpSkipDebugText(PlayerContext& ctx) {
    DebugTextHead head;
    std::vector<BYTE> text;
    // Widened before the addition, so that two large lengths cannot wrap to a small one.
    if (jpReadPart(ctx, head)) jpReadBytes(ctx, std::uint64_t{head.first} + head.second, text);
    return ctx.error();
}

int jpPlayNextRecord(PlayerContext& ctx) {
    // Before the header has made a DC, records play without a page. After that, running out of
    // pages is the normal end: the flag stops the loop and the code returned is still 0 unless an
    // error was set.
    if (ctx.printerDC && ctx.pageOpen == 0 && !jpStepToNextPage(ctx)) {
        ctx.stopFlag = 1;
        return ctx.error();
    }
    if (ctx.error() != 0) return ctx.error();
    BYTE type = 0;
    if (!jpReadValue(ctx, type)) return ctx.fail();
    return jpRecordHandler(type)(ctx);
}

}  // namespace player
