// Windows metafiles as enhanced metafiles: a picture played into a memory
// DC draws what the same calls draw directly, the DC's state comes back,
// and bytes that lie about their sizes are refused or skipped.
#include "dxtest/memory_canvas.h"
#include "printer_fixture.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_text.h"
#include "win/metafiles.h"
#include "win/regions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using dx::test::MemoryCanvas;

// A Windows metafile written record by record; bytes() closes it with
// META_EOF and fills in the header.
class MetafileWriter {
public:
    // The count goes into the header as the size of the picture's object table, so it must cover
    // the slots in use at once: four for the instruction picture, one for the hostile one.
    explicit MetafileWriter(WORD objects) : objects_(objects) {}
    // Appends one record: a 32-bit size, low word first, then the function and its parameters. The
    // size counts words and includes its own three-word head, so a record with one parameter says
    // 4. Parameters are stored as given, so the caller must pass them in the file's order.
    MetafileWriter& record(WORD function, std::vector<WORD> params) {
        DWORD words = static_cast<DWORD>(3 + params.size());
        put(WORD(words & 0xffff));
        put(WORD(words >> 16));
        put(function);
        for (WORD w : params) put(w);
        max_ = std::max(max_, words);
        return *this;
    }
    // The two text records lay out the same data differently: META_TEXTOUT has the count, the
    // characters, then y and x, while META_EXTTEXTOUT has y, x, the count and the options before
    // the characters.
    MetafileWriter& text(WORD function, int x, int y, const std::string& s) {
        std::vector<WORD> params;
        // Characters are packed two to a word, the first in the low byte, and an odd last one is
        // padded with zero: "M" becomes 0x004d. The count still tells the unpadded length.
        auto chars = [&] {
            for (size_t i = 0; i < s.size(); i += 2)
                params.push_back(WORD(BYTE(s[i]) | (i + 1 < s.size() ? BYTE(s[i + 1]) : 0) << 8));
        };
        if (function == META_TEXTOUT) {
            params.push_back(WORD(s.size()));
            chars();
            params.push_back(WORD(y));
            params.push_back(WORD(x));
        } else {
            // The zero is the options word; with no option set, no rectangle stands between it and
            // the characters.
            params = {WORD(y), WORD(x), WORD(s.size()), 0};
            chars();
        }
        return record(function, params);
    }
    // Writes a 16-bit LOGFONT: five words from height to weight, four words holding the eight
    // one-byte fields, then 32 bytes of face name.
    MetafileWriter& font(SHORT height, const char* face) {
        std::vector<WORD> params = {WORD(height), 0, 0, 0, 400, 0, 0, 0, 0};
        char name[32]{};
        // Copying at most 31 characters into the zeroed array keeps the name terminated, however
        // long the face is.
        std::strncpy(name, face, 31);
        for (int i = 0; i < 32; i += 2) params.push_back(WORD(BYTE(name[i]) | BYTE(name[i + 1]) << 8));
        return record(META_CREATEFONTINDIRECT, params);
    }
    // Works on a copy of the records, so the writer is unchanged and can go on after a call. The
    // end record is three words long, which is why the largest record is never given as less than
    // 3, even for an empty picture.
    std::vector<BYTE> bytes() const {
        std::vector<BYTE> body = body_;
        const WORD eof[] = {3, 0, META_EOF};
        for (WORD w : eof) body.insert(body.end(), {BYTE(w), BYTE(w >> 8)});
        // The header's sizes are in words: 9 for the 18-byte header itself, and half the byte
        // count for the whole file.
        METAHEADER h{1, 9, 0x0300, static_cast<DWORD>((sizeof(METAHEADER) + body.size()) / 2), objects_, std::max<DWORD>(max_, 3), 0};
        std::vector<BYTE> out(sizeof h + body.size());
        std::memcpy(out.data(), &h, sizeof h);
        std::copy(body.begin(), body.end(), out.begin() + sizeof h);
        return out;
    }

private:
    void put(WORD w) { body_.insert(body_.end(), {BYTE(w), BYTE(w >> 8)}); }
    WORD objects_;
    DWORD max_ = 0;
    std::vector<BYTE> body_;
};

// A COLORREF takes two parameter words, low word first: 0x00a000 is written as 0xa000, 0x0000.
WORD lo(DWORD v) { return WORD(v & 0xffff); }
WORD hi(DWORD v) { return WORD(v >> 16); }

// A picture as the instruction pages draw theirs: a window of 1000 x 800,
// a pen, a brush and a font, polygons, shapes and text placed a character
// at a time.
std::vector<BYTE> instructionPicture() {
    // Objects are named by table slot, in order of creation: pen 0, green brush 1, font 2, and
    // later the grey brush 3. The green brush is deleted only once the grey one has replaced it in
    // the DC.
    MetafileWriter w(4);
    // Most parameters stand in the reverse order of the GDI call's arguments: the window extent
    // {800, 1000} is 1000 wide and 800 high, and the rectangle {750, 950, 600, 700} is
    // Rectangle(700, 600, 950, 750). Polygon points keep their x, y order. Any change here needs
    // the same change in drawDirectly, or the pixel comparison fails.
    w.record(META_SETMAPMODE, {MM_ANISOTROPIC})
        .record(META_SETWINDOWORG, {0, 0})
        .record(META_SETWINDOWEXT, {800, 1000})
        .record(META_SETBKMODE, {TRANSPARENT})
        .record(META_SETPOLYFILLMODE, {WINDING})
        .record(META_CREATEPENINDIRECT, {PS_SOLID, 20, 0, lo(0x0000ff), hi(0x0000ff)})
        .record(META_CREATEBRUSHINDIRECT, {BS_SOLID, lo(0x00a000), hi(0x00a000), 0})
        .font(-120, "Arial")
        .record(META_SELECTOBJECT, {0})
        .record(META_SELECTOBJECT, {1})
        .record(META_SELECTOBJECT, {2})
        .record(META_POLYGON, {5, 100, 100, 500, 60, 900, 300, 600, 700, 150, 500})
        .record(META_RECTANGLE, {750, 950, 600, 700})
        .record(META_ELLIPSE, {780, 400, 520, 80})
        .record(META_POLYPOLYGON, {2, 3, 4, 50, 50, 250, 50, 150, 250, 300, 300, 400, 300, 400, 400, 300, 400})
        .record(META_MOVETO, {20, 20})
        .record(META_LINETO, {780, 980})
        .record(META_SETTEXTCOLOR, {lo(0xff0000), hi(0xff0000)})
        .text(META_TEXTOUT, 120, 600, "M")
        .text(META_EXTTEXTOUT, 220, 600, "D")
        .record(META_CREATEBRUSHINDIRECT, {BS_SOLID, lo(0x808080), hi(0x808080), 0})
        .record(META_SELECTOBJECT, {3})
        .record(META_DELETEOBJECT, {1})
        .record(META_ROUNDRECT, {100, 100, 790, 990, 690, 820})
        .record(META_SETPIXEL, {lo(0x123456), hi(0x123456), 10, 10});
    return w.bytes();
}

// The same picture's calls made directly, mapped as PlayEnhMetaFile maps it.
void drawDirectly(HDC dc, const RECT& rect) {
    int level = SaveDC(dc);
    // The mapping mode comes first because the extents set below take effect only in a mode that
    // lets them be changed.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1000, 800, nullptr);
    SetViewportOrgEx(dc, rect.left, rect.top, nullptr);
    // With the test's 200 x 160 rectangle, the 1000 x 800 window maps five units to one pixel on
    // both axes.
    SetViewportExtEx(dc, rect.right - rect.left, rect.bottom - rect.top, nullptr);
    SetBkMode(dc, TRANSPARENT);
    SetPolyFillMode(dc, WINDING);
    HPEN pen = CreatePen(PS_SOLID, 20, 0x0000ff);
    HBRUSH green = CreateSolidBrush(0x00a000), grey = CreateSolidBrush(0x808080);
    LOGFONTW lf{};
    lf.lfHeight = -120;
    lf.lfWeight = 400;
    std::memcpy(lf.lfFaceName, u"Arial", sizeof u"Arial");
    HFONT font = CreateFontIndirectW(&lf);
    SelectObject(dc, pen);
    SelectObject(dc, green);
    SelectObject(dc, font);
    const POINT polygon[] = {{100, 100}, {500, 60}, {900, 300}, {600, 700}, {150, 500}};
    Polygon(dc, polygon, 5);
    Rectangle(dc, 700, 600, 950, 750);
    Ellipse(dc, 80, 520, 400, 780);
    const POINT many[] = {{50, 50}, {250, 50}, {150, 250}, {300, 300}, {400, 300}, {400, 400}, {300, 400}};
    const INT counts[] = {3, 4};
    PolyPolygon(dc, many, counts, 2);
    MoveToEx(dc, 20, 20, nullptr);
    LineTo(dc, 980, 780);
    SetTextColor(dc, 0xff0000);
    TextOutW(dc, 120, 600, u"M", 1);
    ExtTextOutW(dc, 220, 600, 0, nullptr, u"D", 1, nullptr);
    SelectObject(dc, grey);
    RoundRect(dc, 820, 690, 990, 790, 100, 100);
    SetPixel(dc, 10, 10, 0x123456);
    RestoreDC(dc, level);
    // RestoreDC has put the DC's former objects back by now, so none of these is still selected
    // when it is deleted.
    for (HGDIOBJ o : {HGDIOBJ(pen), HGDIOBJ(green), HGDIOBJ(grey), HGDIOBJ(font)}) DeleteObject(o);
}

// With DORVAX_FUZZ_SEEDS set to the corpus folder, the test's metafiles
// become the seeds of dxgdi_metafile_fuzz.
void keepSeed(const std::string& name, const std::vector<BYTE>& bytes) {
    // Without the variable, or with an empty one, nothing is written and the tests touch no files.
    const char* corpus = std::getenv("DORVAX_FUZZ_SEEDS");
    if (!corpus || !*corpus) return;
    auto folder = std::filesystem::path(corpus) / "dxgdi_metafile_fuzz";
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement; a
    // seed of the same name is overwritten.
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(Metafiles, APlayedPictureDrawsWhatItsCallsDrawDirectly) {
    std::vector<BYTE> bytes = instructionPicture();
    keepSeed("instruction_picture.wmf", bytes);
    MemoryCanvas played(240, 200), direct(240, 200);
    HENHMETAFILE emf = SetWinMetaFileBits(UINT(bytes.size()), bytes.data(), played.dc(), nullptr);
    ASSERT_NE(emf, nullptr);
    EXPECT_EQ(GetObjectType(emf), DWORD{OBJ_ENHMETAFILE});
    const RECT rect{20, 10, 220, 170};
    // The DC's own state before and after.
    SetTextColor(played.dc(), 0x010203);
    // Kept to compare after playing: the picture selects a pen of its own, which must not stay in
    // the DC.
    HGDIOBJ pen = GetCurrentObject(played.dc(), OBJ_PEN);
    ASSERT_TRUE(PlayEnhMetaFile(played.dc(), emf, &rect));
    drawDirectly(direct.dc(), rect);
    std::vector<DWORD> a = played.pixels(), b = direct.pixels();
    // Counts every differing pixel but reports only the first five, so a shifted picture doesn't
    // flood the log. Dividing the index by the canvas width of 240 gives the row, the remainder
    // the column.
    int differ = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && differ++ < 5) ADD_FAILURE() << "pixel " << i % 240 << "," << i / 240 << ": " << a[i] << " vs " << b[i];
    EXPECT_EQ(differ, 0);
    // The thresholds prove that something was drawn; two blank canvases would pass the comparison
    // above.
    EXPECT_GT(played.count(0x00a000), 1000);
    EXPECT_GT(played.count(0xff0000), 100);  // the pen
    EXPECT_GT(played.count(0x0000ff), 10);  // the text
    // The picture sets its pixel at (10, 10); at a fifth of the size that is (2, 2), and the
    // rectangle's corner at (20, 10) moves it to (22, 12).
    EXPECT_EQ(played.at(22, 12), 0x563412u);  // COLORREF's bytes the other way round
    RECT ink = played.ink();
    EXPECT_GE(ink.left, rect.left);
    EXPECT_LE(ink.right, rect.right + 2);
    // From here on the DC must be as it was before playing: mapping mode, text colour, pen and
    // viewport origin were all changed by the picture or by its mapping.
    EXPECT_EQ(GetMapMode(played.dc()), MM_TEXT);
    EXPECT_EQ(GetTextColor(played.dc()), 0x010203u);
    EXPECT_EQ(GetCurrentObject(played.dc(), OBJ_PEN), pen);
    POINT origin{};
    GetViewportOrgEx(played.dc(), &origin);
    EXPECT_EQ(origin.x, 0);
    // Played again into another rectangle, the picture scales with it.
    MemoryCanvas half(240, 200);
    const RECT small{0, 0, 100, 80};
    ASSERT_TRUE(PlayEnhMetaFile(half.dc(), emf, &small));
    EXPECT_LE(half.ink().right, 102);
    EXPECT_LE(half.ink().bottom, 82);
    EXPECT_TRUE(DeleteEnhMetaFile(emf));
    // The first delete ends the handle, so deleting it again and playing it both have to fail.
    EXPECT_FALSE(DeleteEnhMetaFile(emf));
    EXPECT_FALSE(PlayEnhMetaFile(played.dc(), emf, &rect));
}

TEST(Metafiles, TheHeaderTellsTheReferenceDevice) {
    std::vector<BYTE> bytes = instructionPicture();
    MemoryCanvas reference(8, 8);
    HENHMETAFILE emf = SetWinMetaFileBits(UINT(bytes.size()), bytes.data(), reference.dc(), nullptr);
    ASSERT_NE(emf, nullptr);
    // A null buffer asks for the size only.
    EXPECT_EQ(GetEnhMetaFileHeader(emf, 0, nullptr), sizeof(ENHMETAHEADER));
    ENHMETAHEADER h{};
    ASSERT_EQ(GetEnhMetaFileHeader(emf, sizeof h, &h), sizeof h);
    EXPECT_EQ(h.iType, DWORD{EMR_HEADER});
    EXPECT_EQ(h.dSignature, ENHMETA_SIGNATURE);
    // One more than the picture's four objects, since slot 0 of an enhanced metafile's handle
    // table is reserved.
    EXPECT_EQ(h.nHandles, 5);
    int width = GetDeviceCaps(reference.dc(), HORZRES), dpi = GetDeviceCaps(reference.dc(), LOGPIXELSX);
    EXPECT_EQ(h.szlDevice.cx, width);
    // Without a METAFILEPICT the frame covers the whole reference device, in hundredths of a
    // millimetre, 2540 to the inch. Its edge is inclusive, hence the minus one: 1920 pixels at 96
    // dpi would give 50799.
    EXPECT_EQ(h.rclFrame.right, width * 2540 / dpi - 1);
    // A short buffer gets what fits and no more.
    BYTE part[12];
    std::memset(part, 0xee, sizeof part);
    // Only 8 of the 12 bytes are offered, so the ninth must keep the 0xee written before the call.
    EXPECT_EQ(GetEnhMetaFileHeader(emf, 8, reinterpret_cast<ENHMETAHEADER*>(part)), 8u);
    EXPECT_EQ(part[8], 0xee);
    // A METAFILEPICT with a size gives the frame.
    METAFILEPICT pict{MM_ANISOTROPIC, 5000, 4000, nullptr};
    HENHMETAFILE sized = SetWinMetaFileBits(UINT(bytes.size()), bytes.data(), nullptr, &pict);
    ASSERT_NE(sized, nullptr);
    GetEnhMetaFileHeader(sized, sizeof h, &h);
    // The METAFILEPICT's 5000 x 4000 is already in hundredths of a millimetre, and the inclusive
    // edges are one less.
    EXPECT_EQ(h.rclFrame.right, 4999);
    EXPECT_EQ(h.rclFrame.bottom, 3999);
    DeleteEnhMetaFile(emf);
    DeleteEnhMetaFile(sized);
}

TEST(Metafiles, BytesThatLieAreRefusedOrSkipped) {
    std::vector<BYTE> good = instructionPicture();
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    std::vector<Case> refused;
    // Answers a copy of the good picture with some bytes overwritten and its length unchanged.
    // Offsets 0, 2 and 4 are the header's type, header size and version; 18 is the size field of
    // the first record.
    auto with = [&](size_t offset, std::vector<BYTE> patch) {
        std::vector<BYTE> b = good;
        std::copy(patch.begin(), patch.end(), b.begin() + std::ptrdiff_t(offset));
        return b;
    };
    refused.push_back({"wrong type", with(0, {7, 0})});
    refused.push_back({"wrong header size", with(2, {10, 0})});
    refused.push_back({"wrong version", with(4, {0, 2})});
    refused.push_back({"record past the end", with(18, {0xff, 0xff, 0, 0})});
    // Two words is less than a record's own three-word head.
    refused.push_back({"record of two words", with(18, {2, 0, 0, 0})});
    // Doubled to bytes in 32 bits, this size would wrap around, so it tests more than the plain
    // overrun above.
    refused.push_back({"huge record", with(18, {0xff, 0xff, 0xff, 0xff})});
    // 30 bytes hold the header, the first record of 8 bytes and only the size field of the second.
    refused.push_back({"cut short", std::vector<BYTE>(good.begin(), good.begin() + 30)});
    // One byte less than the 18-byte header.
    refused.push_back({"header only, cut", std::vector<BYTE>(good.begin(), good.begin() + 17)});
    for (const Case& c : refused) {
        // Cleared so that the error checked below can only come from this call.
        SetLastError(0);
        EXPECT_EQ(SetWinMetaFileBits(UINT(c.bytes.size()), c.bytes.data(), nullptr, nullptr), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_DATA}) << c.name;
    }
    // Index 3 is the "record past the end" case, so the order of the list above matters here.
    keepSeed("record_past_the_end.wmf", refused[3].bytes);
    // Records too short for their kind, indexes past the table, restores
    // past the picture's saves and unknown kinds are skipped.
    MetafileWriter w(1);
    // The sizes of these records are sound, so the bytes are accepted and the faults show only in
    // playing: 40 points claimed with two given, 500 characters with two given, slots 9 and 7 in a
    // table of one.
    w.record(META_POLYGON, {40, 0, 0, 10, 10})
        .record(META_POLYPOLYGON, {3, 100, 100, 100})
        .record(META_TEXTOUT, {500, 0x4141})
        .record(META_EXTTEXTOUT, {0, 0, 300, ETO_OPAQUE})
        .record(META_SELECTOBJECT, {9})
        .record(META_DELETEOBJECT, {7})
        .record(META_CREATEPENINDIRECT, {PS_SOLID})
        .record(META_CREATEBRUSHINDIRECT, {BS_SOLID, 0, 0, 0})
        .record(META_RESTOREDC, {WORD(-5)})
        .record(META_RESTOREDC, {1})
        .record(0x0F43, {1, 2, 3})
        .record(META_RECTANGLE, {5, 5, 1, 1})
        .record(META_SETMAPMODE, {MM_TEXT});
    std::vector<BYTE> hostile = w.bytes();
    keepSeed("hostile_records.wmf", hostile);
    MemoryCanvas canvas(16, 16);
    HDC dc = canvas.dc();
    // The caller's save is level 1, the very level that one of the picture's META_RESTOREDC
    // records names. The colour is set after the save, so a restore that reached it would bring
    // the old colour back and fail the check below.
    ASSERT_EQ(SaveDC(dc), 1);
    SetTextColor(dc, 0x445566);
    HENHMETAFILE emf = SetWinMetaFileBits(UINT(hostile.size()), hostile.data(), dc, nullptr);
    ASSERT_NE(emf, nullptr);
    const RECT rect{0, 0, 16, 16};
    ASSERT_TRUE(PlayEnhMetaFile(dc, emf, &rect));
    EXPECT_EQ(GetTextColor(dc), 0x445566u);
    EXPECT_TRUE(RestoreDC(dc, -1));  // the caller's own save is still there
    EXPECT_FALSE(PlayEnhMetaFile(dc, emf, nullptr));
    DeleteEnhMetaFile(emf);
    // A metafile without META_EOF ends with its last record.
    std::vector<BYTE> open(good.begin(), good.end() - 6);
    // The six bytes cut off are the three words of the end record.
    emf = SetWinMetaFileBits(UINT(open.size()), open.data(), nullptr, nullptr);
    EXPECT_NE(emf, nullptr);
    DeleteEnhMetaFile(emf);
    EXPECT_EQ(SetWinMetaFileBits(10, nullptr, nullptr, nullptr), nullptr);
}

// On a printer DC the picture's drawing reaches the driver.
class MetafilePage : public dxgdi_test::PageTest {
protected:
    // The hooks name the drawing calls the test's driver takes itself.
    MetafilePage() : PageTest(HOOK_FILLPATH | HOOK_STROKEPATH | HOOK_BITBLT | HOOK_TEXTOUT) {}
};

TEST_F(MetafilePage, APictureDrawsThroughTheDriver) {
    std::vector<BYTE> bytes = instructionPicture();
    HENHMETAFILE emf = SetWinMetaFileBits(UINT(bytes.size()), bytes.data(), dc, nullptr);
    ASSERT_NE(emf, nullptr);
    // The rectangle is 1000 x 800, so one picture unit is one device unit.
    const RECT rect{100, 100, 1100, 900};
    // A failed ASSERT_TRUE leaves only the lambda; the test goes on with the lines logged so far.
    dxgdi_test::Log lines = drawn([&] { ASSERT_TRUE(PlayEnhMetaFile(dc, emf, &rect)); });
    auto has = [&](const char* call) {
        // Matches any part of a line, so a longer call name that contains the text counts too.
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(call) != std::string::npos; });
    };
    EXPECT_TRUE(has("FillPath")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("StrokePath"));
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    DeleteEnhMetaFile(emf);
}

}  // namespace
