// Every record type written and read back equal, the fixed sizes, and the
// rules both sides keep.
#include <journaltest/journal_test_data.h>

#include <journal/records.h>

#include <gtest/gtest.h>

namespace {

using namespace journal;
using journal_test::serialise;

// The header names its size only by index, so `bytes` must equal the entry at that index in the
// size table the reader gets. The tests that read everyRecord() use {5, 9, 3}, hence bitmap(0, 5),
// bitmap(1, 9) and bitmap(2, 3). The i * 7 pattern makes neighbouring bytes differ, so a shifted
// read shows up.
Bitmap bitmap(DWORD index, std::size_t bytes) {
    Bitmap b;
    b.header = {index, 0x40, 3, -2, 8, kBitmapTiled};
    for (std::size_t i = 0; i < bytes; ++i) b.data.push_back(static_cast<BYTE>(i * 7));
    return b;
}

// Each count in the head must agree with the part that follows it: 5 for "Arial", 2 substitutions,
// 1 for the transform and 3 for "A B". Change a part and its count together.
Font font() {
    Font f;
    f.head.ownOffset = 300;
    f.head.emHeight = 42;
    f.head.weight = 700;
    f.head.familyChars = 5;
    f.head.substitutionCount = 2;
    f.head.hasTransform = 1;
    f.head.uniqueNameChars = 3;
    f.family = u"Arial";
    f.substitutions = {0x8140, 0x8145};
    f.transform = {1.5f, 0.25f, -0.25f, 1.5f};
    f.uniqueName = u"A B";
    return f;
}

// Holds filled samples for the round trip and the cut-short test. A new record type is covered by
// both once a sample is added here; a sample with a bitmap also needs its length in the size table
// of both tests.
std::vector<Record> everyRecord() {
    std::vector<Record> records;
    DocumentHeader h;
    h.flags = kHeaderHidePlayer;
    h.strings[kStringPrinter] = {'P', 0};
    h.strings[kStringPort] = {'L', 0, 'P', 0};
    h.strings[kStringDocument] = {'D', 0};
    h.devmode = journal_test::markedDevmode(230);
    h.escapes.push_back({false, 4115, {1, 2, 3}});
    // A downloaded face takes two escape entries: one with the 12-byte DownloadFaceData, then a
    // raw one with the captured font record. The length in the first is taken from the captured
    // bytes, so the two agree even if font() changes.
    const Bytes captured = serialise(font());
    Bytes face(12);
    ByteWriter fw(face);
    writeFixed(fw, DownloadFaceData{0, 1, 0, static_cast<DWORD>(captured.size())});
    h.escapes.push_back({false, kEscapeDownloadFace, face});
    h.escapes.push_back({true, 0, captured});
    records.push_back(h);
    records.push_back(PageDevmode{journal_test::markedDevmode(240)});
    records.push_back(PageEntry{2, 77, 3, 0, {}, 1000, 9, 2});
    DocumentSettings s;
    // Each "follows" flag goes with a part filled in below: the order word and tables, the duplex
    // text and the repeat count. The 2 by 3 grid matches the order word 6 and the six entries of
    // each table.
    s.config.setFlag(kFlagNup | kFlagPrintOrderFollows | kFlagDuplexTextFollows | kFlagRepeatFollows, true);
    s.config.setWord(cfg::kNupOrder, 4);
    s.config.setWord(cfg::kGridFirst, 2);
    s.config.setWord(cfg::kGridSecond, 3);
    s.printOrderWord = 6;
    s.orderTables = {std::vector<DWORD>{1, 2, 3, 4, 5, 6}, std::vector<DWORD>{6, 5, 4, 3, 2, 1}};
    s.duplexText = {'T', 0, 0, 0};
    s.repeatCount = 2;
    s.covers = {{1, 1, 0, 1}, {-1, -1, 1, 0}};
    records.push_back(s);
    records.push_back(EndPage{});
    records.push_back(DebugText{2, {'a', 'b', 'c'}});
    for (BYTE t : {kRecordDefaultFont, kRecordNop39, kRecordNop42}) records.push_back(EmptyRecord{t});
    for (BYTE t : {kRecordReserved12, kRecordReserved13, kRecordReserved14}) records.push_back(ReservedRecord{t, 0xA5A5});
    records.push_back(font());
    Brush hatch;
    hatch.head = {500, kBrushHatch, 0};
    hatch.foreground = 0xFF;
    hatch.background = 0xFFFFFF;
    hatch.hatchStyle = 3;
    records.push_back(hatch);
    Brush pattern;
    pattern.head = {600, kBrushPattern, 0};
    pattern.pattern = bitmap(1, 9);
    records.push_back(pattern);
    Brush none;
    none.head = {700, kBrushNull, 0};
    records.push_back(none);
    records.push_back(CosmeticPen{800, 1, 0x11, -3, 0x123456});
    LineAttrs l;
    // The last value of the head is the style count, 3 here, and must match the styles listed
    // next.
    l.head = {900, 0x80FF0000, 0x12000, 5, 0x40800000, 1, 3};
    l.styles = {3, 1, 3};
    l.transform = {1, 0, 0, 1, 5, 6};
    records.push_back(l);
    Text t;
    t.head.font = 300;
    t.head.count = 3;
    // Every flag set here has its own field filled below, and the count of 3 covers both the
    // characters and the advances.
    t.head.flags = kTextAdvances | kTextFixedPitch | kTextExtraRects | kTextOpaqueRect;
    t.opaque = {1, 2, 3, 4};
    t.characters = u"abc";
    t.advances = {10, 10, 12};
    t.characterIncrement = 10;
    t.extras = {{5, 6, 7, 8}};
    records.push_back(t);
    Blit b;
    b.head.rop4 = 0xCCAA;
    // The source and mask flags each call for a bitmap. The two use different size indexes, 0 and
    // 2, so mixing up their lengths would not go unnoticed.
    b.head.flags = 3 | kBlitSource | kBlitMask | kBlitColorAdjust | (3 << kBlitStretchModeShift);
    b.colorAdjustment[0] = 24;
    b.source = bitmap(0, 5);
    b.mask = bitmap(2, 3);
    b.mask.header.bitsPerPixel = 1;
    records.push_back(b);
    records.push_back(ColorTable{{1100, 3, 1}, {0xF800, 0x7E0, 0x1F}});
    records.push_back(Path{{kPathStroke | kPathFill, 0x0D0D, 900, 0x80000000, 0, 2},
                           {{kPathBeginSubpath | kPathCloseFigure, {{16, 16}, {160, 16}, {160, 160}}}}});
    // The stored length is one more than the number of data bytes: 4 for the three bytes here.
    records.push_back(TrueTypeFile{{1200, 4, 1}, {0, 1, 0}});
    Gradient g;
    // The counts say 3 vertices and 1 mesh element; a triangle element takes three vertex indexes,
    // so the mesh holds 0, 1, 2.
    g.head = {3, 1, kGradientTriangles, 0, 1};
    g.origin[0] = 4;
    g.vertices = {{0, 0, 0xFF00, 0, 0, 0}, {10, 0, 0, 0xFF00, 0, 0}, {0, 10, 0, 0, 0xFF00, 0}};
    g.mesh = {0, 1, 2};
    records.push_back(g);
    records.push_back(Escape{4096, {}});
    records.push_back(Clip{{kClipRect, 1300}, {{0, 0, 100, 100}}, {}});
    records.push_back(Clip{{kClipRects, 1400}, {{0, 0, 1, 1}, {2, 2, 3, 3}}, {}});
    records.push_back(Clip{{kClipPath, 1500}, {}, {{kPathBeginSubpath | kPathCloseFigure, {{0, 0}, {16, 0}}}}});
    return records;
}

// Equality alone would miss bytes the reader left behind, so the test also asks that the reader
// stands at the end. Failures print the record type.
TEST(JournalRecords, EveryTypeReadsBackEqual) {
    const std::vector<DWORD> sizes = {5, 9, 3};
    for (const Record& record : everyRecord()) {
        const Bytes bytes = serialise(record);
        ByteReader in(bytes);
        Record back;
        ASSERT_TRUE(readRecord(in, {sizes}, back)) << int(recordType(record));
        EXPECT_TRUE(in.atEnd()) << int(recordType(record));
        EXPECT_EQ(back, record) << int(recordType(record));
    }
}

// Tries every proper prefix, from no bytes at all to one byte short. No trailing part may
// therefore be treated as optional: a reader that accepts a missing tail fails here.
TEST(JournalRecords, EveryCutShortRecordFails) {
    const std::vector<DWORD> sizes = {5, 9, 3};
    for (const Record& record : everyRecord()) {
        const Bytes bytes = serialise(record);
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            ByteReader in(std::span<const BYTE>(bytes).first(cut));
            Record back;
            EXPECT_FALSE(readRecord(in, {sizes}, back)) << int(recordType(record)) << " cut at " << cut;
        }
    }
}

TEST(JournalRecords, FixedPartsKeepTheirOffsets) {
    // The clip's kind comes before its own offset.
    EXPECT_EQ(serialise(Clip{{kClipRect, 0x01020304}, {{0, 0, 0, 0}}, {}})[1], kClipRect);
    // Byte 0 is the record type and byte 1 the kind, so the offset begins at byte 2, low byte
    // first: 0x01020304 puts 0x04 there.
    EXPECT_EQ(serialise(Clip{{kClipRect, 0x01020304}, {{0, 0, 0, 0}}, {}})[2], 0x04);
    // DOWNLOADFACE data: u32 reference at 0, u16 at 4, u32 length at 8.
    Bytes face(12);
    ByteWriter w(face);
    // Four different byte patterns would hide nothing: a swapped field or byte order changes the
    // expected array below. The third field is 0 and fills bytes 6 and 7.
    writeFixed(w, DownloadFaceData{0x11223344, 0x5566, 0, 0x778899AA});
    EXPECT_EQ(face, (Bytes{0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0, 0, 0xAA, 0x99, 0x88, 0x77}));
    // The recorder's {reference, 1, length} reads as value 1.
    const Bytes recorded = {1, 0, 0, 0, 1, 0, 0, 0, 60, 0, 0, 0};
    ByteReader in(recorded);
    DownloadFaceData d;
    readFixed(in, d);
    EXPECT_EQ(d, (DownloadFaceData{1, 1, 0, 60}));
}

TEST(JournalRecords, TextCharactersFollowExactlyWhenCounted) {
    // A text call without a font writes a count of 0: nothing follows.
    Text noFont;
    noFont.head.flags = kTextAdvances;
    // One type byte and a fixed head of 33. The advances flag is set, yet with a count of 0 no
    // advances are written either.
    EXPECT_EQ(serialise(noFont).size(), 1u + 33u);
    // A count given without its characters is not written.
    Text missing;
    missing.head.count = 2;
    // The advances do match the count of 2, which leaves the absent characters as the mismatch.
    missing.advances = {1, 1};
    ByteWriter counter;
    EXPECT_FALSE(writeRecord(counter, missing));
}

TEST(JournalRecords, UnknownTypesAndKindsAreErrors) {
    // The zero bytes after the type keep the input from being just a lone type byte.
    for (BYTE type : {6, 9, 18, 21, 27, 33, 38, 43, 255}) {
        const Bytes bytes = {type, 0, 0, 0, 0};
        ByteReader in(bytes);
        Record r;
        EXPECT_FALSE(readRecord(in, {}, r)) << int(type);
    }
    // Each entry starts with its type byte, and the fields after it are little-endian.
    const std::vector<Bytes> bad = {
        {kRecordBrush, 0, 0, 0, 0, 4, 0},                          // brush kind 4
        {kRecordClip, 2, 0, 0, 0, 0},                              // clip kind 2
        {kRecordTrueTypeFile, 0, 0, 0, 0, 0, 0, 0, 0, 1},          // length 0 has no "+ 1"
        {kRecordBrush, 0, 0, 0, 0, 3, 0, 19, 0, 0, 0},             // a pattern shorter than its header
        {kRecordDocumentHeader, 9, 0, 2, 3},                       // another version
    };
    for (const Bytes& b : bad) {
        ByteReader in(b);
        Record r;
        EXPECT_FALSE(readRecord(in, {}, r)) << int(b[0]);
    }
    // A blit bitmap whose size index is outside the size table.
    Blit blit;
    blit.head.flags = kBlitSource;
    // Index 3 lies outside a table of one entry, so there is no size to look up, although the
    // bitmap byte itself is present.
    blit.source = bitmap(3, 1);
    const Bytes bytes = serialise(blit);
    ByteReader in(bytes);
    Record r;
    const std::vector<DWORD> sizes = {1};
    EXPECT_FALSE(readRecord(in, {sizes}, r));
}

TEST(JournalRecords, CountsAreBoundedByTheBytesLeft) {
    // A colour table of 65535 entries in 14 bytes, a style count of 2^32 - 1.
    const Bytes table = {kRecordColorTable, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 1, 2, 3, 4};
    ByteReader a(table);
    Record r;
    EXPECT_FALSE(readRecord(a, {}, r));
    Bytes line = {kRecordLineAttrs};
    // The type byte and 21 zero bytes bring the writer up to the style count, the last field of
    // the head; the four 0xFF bytes then fill it.
    line.resize(1 + 21, 0);
    for (int i = 0; i < 4; ++i) line.push_back(0xFF);
    ByteReader b(line);
    EXPECT_FALSE(readRecord(b, {}, r));
}

TEST(JournalRecords, RawEscapeEntriesMustBeWholeFontRecords) {
    DocumentHeader h;
    h.devmode = journal_test::markedDevmode();
    Bytes face(12);
    ByteWriter fw(face);
    writeFixed(fw, DownloadFaceData{0, 1, 0, 20});
    h.escapes.push_back({false, kEscapeDownloadFace, face});
    // The length agrees with the 20 announced above and the first byte is the font type, so only
    // reading the content as a font record can reject it.
    h.escapes.push_back({true, 0, Bytes(20, kRecordFont)});
    const Bytes bytes = serialise(h);
    ByteReader in(bytes);
    Record r;
    EXPECT_FALSE(readRecord(in, {}, r));
}

}  // namespace

namespace {

// A cover list of another entry size is of no layout the reader knows: its
// bytes are passed over and no cover is read; the bytes must be there.
TEST(JournalRecords, CoverListsOfAnotherEntrySizeAreSkipped) {
    // Builds a list with a body of any length, whatever count and entry size claim. The writer
    // overwrites the first four bytes in place; the rest stays 0xAB.
    const auto list = [](WORD count, WORD entryBytes, std::size_t body) {
        Bytes bytes(4 + body, 0xAB);
        ByteWriter w(bytes);
        w(count);
        w(entryBytes);
        return bytes;
    };
    std::vector<CoverEntry> covers;
    const Bytes twelve = list(2, 12, 24);
    ByteReader a(twelve);
    EXPECT_TRUE(readCoverList(a, covers));
    EXPECT_TRUE(covers.empty());
    EXPECT_EQ(a.remaining(), 0u);
    // Two entries of 12 bytes need 24, so 23 is one short and must fail even though the entries
    // would only be skipped.
    const Bytes short12 = list(2, 12, 23);
    ByteReader b(short12);
    EXPECT_FALSE(readCoverList(b, covers));
    Bytes sixteen = list(1, 16, 16);
    // Entries of 16 bytes are the known layout. The real entry replaces the 0xAB filler after the
    // four bytes of count and entry size.
    ByteWriter entry(std::span<BYTE>(sixteen).subspan(4));
    writeFixed(entry, CoverEntry{-1, -1, 1, 0});
    ByteReader c(sixteen);
    EXPECT_TRUE(readCoverList(c, covers));
    EXPECT_EQ(covers, (std::vector<CoverEntry>{{-1, -1, 1, 0}}));
}

}  // namespace
