/*
 * Exercises the driver's font queries against device-font records built in memory. A RecordSpec
 * from metricsSpec goes through buildRecord into a DeviceFontsPdev, whose dhpdev() handle and list
 * the tests query; a dxtest::EngineFont adds the FONTOBJ, whose face number picks the record and
 * whose transform scales it. With 1000 units to the em, expected values can be worked by hand: at
 * an em of 100 pixels ten units make one pixel, and 28.4 results are sixteen times the pixel
 * count. The glyph-set tests feed resource bytes straight to the parser, and one test compares
 * advances with Ghostscript, skipping where it is absent.
 */
#include "fontqueries/font_queries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include <dxtest/engine_fonts.h>
#include "filters/test_support.h"
#include "fonts/fonts_test_support.h"
#include "fonts/glyph_sets.h"
#include <win/errors.h>

namespace pscore {
namespace {

using namespace pscore::testing;

// A proportional font of 1000 units: box 900 / -250, underscore -100 / 50,
// strike-out 300, widths 600 for codes 0-255 but 'i' (250).
RecordSpec metricsSpec(const std::string& name) {
    RecordSpec spec;
    spec.psName = name;
    IFIMETRICS& ifi = spec.ifi;
    ifi.fwdUnitsPerEm = 1000;
    ifi.fwdWinAscender = 900;
    // The descender is a positive distance here, while the bottom of rclFontBox below is the same
    // 250 units as a negative coordinate, y growing upwards in font space.
    ifi.fwdWinDescender = 250;
    ifi.fwdAveCharWidth = 500;
    ifi.fwdMaxCharInc = 1200;
    ifi.rclFontBox = RECTL{-100, 900, 1100, -250};
    ifi.fwdUnderscorePosition = -100;
    ifi.fwdUnderscoreSize = 50;
    ifi.fwdStrikeoutPosition = 300;
    ifi.fwdStrikeoutSize = 50;
    ifi.jWinPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
    ifi.usWinWeight = 400;
    ifi.jWinCharSet = ANSI_CHARSET;
    // The table length bounds the codes that have a width of their own, so 256 entries cover each
    // single-byte code. The narrow 'i' shows whether the code really indexes the table.
    spec.widths.assign(256, 600);
    spec.widths['i'] = 250;
    return spec;
}

TEST(QueryFont, DeviceFontsAreNumberedFromOne) {
    DeviceFontsPdev t({buildRecord(metricsSpec("A")), buildRecord(metricsSpec("B"))});
    // With two records the valid faces are 1 and 2, so 0 and 3 sit just outside the range and
    // 0xFFFFFFFF catches arithmetic that wraps.
    for (ULONG iFace : {0u, 3u, 0xFFFFFFFFu}) {
        // Cleared first, so that the error read below can only come from this query.
        SetLastError(0);
        ULONG_PTR id = 5;
        EXPECT_EQ(pdlQueryFont(t.dhpdev(), 0, iFace, &id), nullptr) << iFace;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(pdlQueryFontTree(t.dhpdev(), 0, iFace, QFT_GLYPHSET, &id), nullptr) << iFace;
    }
    // The nonzero start value shows that a successful query writes the id, which must come back as
    // 0.
    ULONG_PTR id = 5;
    const IFIMETRICS* first = pdlQueryFont(t.dhpdev(), 0, 1, &id);
    // Pointer equality: the answer is the IFIMETRICS inside the record itself, not a copy, so it
    // lives only as long as the record.
    EXPECT_EQ(first, pdlRecordIfi(t.list[0]));
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(pdlQueryFont(t.dhpdev(), 0, 2, &id), pdlRecordIfi(t.list[1]));
    EXPECT_EQ(pdlQueryFont(nullptr, 0, 1, &id), nullptr);
}

TEST(QueryFontTree, KerningPairsAndTheDefaultGlyphSet) {
    RecordSpec kerned = metricsSpec("K");
    kerned.kerns = {{u'A', u'V', -80}, {u'L', u'T', -60}};
    DeviceFontsPdev t({buildRecord(kerned), buildRecord(metricsSpec("P"))});
    ULONG_PTR id = 0;
    const auto* pairs = static_cast<const DeviceKerningPair*>(pdlQueryFontTree(t.dhpdev(), 0, 1, QFT_KERNPAIRS, &id));
    ASSERT_NE(pairs, nullptr);
    EXPECT_EQ(pairs[0].wcSecond, u'V');
    // Reading the second pair also checks the 6-byte stride of DeviceKerningPair; a padded layout
    // would miss it.
    EXPECT_EQ(pairs[1].fwdKern, -60);
    EXPECT_EQ(pdlQueryFontTree(t.dhpdev(), 0, 2, QFT_KERNPAIRS, &id), nullptr) << "no pairs";
    SetLastError(0);
    EXPECT_EQ(pdlQueryFontTree(t.dhpdev(), 0, 1, QFT_LIGATURES, &id), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    const auto* set = static_cast<const FD_GLYPHSET*>(pdlQueryFontTree(t.dhpdev(), 0, 2, QFT_GLYPHSET, &id));
    ASSERT_NE(set, nullptr);
    // No acceleration flags are set, so handles must be looked up through the runs. They are not
    // the Unicode values: U+20AC has handle 0x80 below.
    EXPECT_EQ(set->flAccel, 0u);
    EXPECT_EQ(set, pdlQueryFontTree(t.dhpdev(), 0, 1, QFT_GLYPHSET, &id)) << "one default set";
    // Flattens the runs into one lookup table. Glyph i of a run belongs to the character wcLow + i
    // and has the handle phg[i], so the checks below do not depend on how the characters are split
    // into runs.
    std::map<WCHAR, HGLYPH> map;
    for (ULONG r = 0; r < set->cRuns; ++r) {
        for (USHORT i = 0; i < set->awcrun[r].cGlyphs; ++i) map[static_cast<WCHAR>(set->awcrun[r].wcLow + i)] = set->awcrun[r].phg[i];
    }
    EXPECT_EQ(map.at(u'A'), 0x41u);
    EXPECT_EQ(map.at(u'\u20AC'), 0x80u) << "the ANSI code page's euro";
    EXPECT_EQ(map.at(u'\u00E9'), 0xE9u);
    pdlFreeGlyphSets(nullptr);
}

// Builds a glyph-set resource: a 16-byte head with the glyph total at 8 and the run count at 12,
// then 8 bytes for each run (first character and glyph count as little-endian words, four zero
// bytes), then the 32-bit handles of the runs in order. Runs of three glyphs and one glyph give 16
// + 2 * 8 + 4 * 4 = 48 bytes.
ByteVector glyphSetResource(std::vector<std::pair<WORD, std::vector<DWORD>>> runs) {
    ByteVector r(16, 0);
    DWORD glyphs = 0;
    for (auto& run : runs) glyphs += static_cast<DWORD>(run.second.size());
    put32(r, 4, 0);
    put32(r, 8, glyphs);
    put32(r, 12, static_cast<DWORD>(runs.size()));
    for (auto& run : runs) {
        const size_t at = r.size();
        r.resize(at + 8, 0);
        r[at] = static_cast<BYTE>(run.first);
        r[at + 1] = static_cast<BYTE>(run.first >> 8);
        r[at + 2] = static_cast<BYTE>(run.second.size());
        r[at + 3] = static_cast<BYTE>(run.second.size() >> 8);
    }
    for (auto& run : runs) {
        // Writing at r.size() appends, so this relies on put32 growing the vector. The handles
        // must follow after the last run head, hence the second loop.
        for (DWORD h : run.second) put32(r, r.size(), h);
    }
    return r;
}

TEST(GlyphSets, ResourcesAreCheckedAgainstTheirSize) {
    // The parsed set is released with jfHeapFree, so the private heap has to be set up before the
    // first parse.
    jfHeapInit();
    const ByteVector good = glyphSetResource({{0x8140, {1, 2, 3}}, {0x8240, {7}}});
    FD_GLYPHSET* set = pdlGlyphSetFromResource(good.data(), static_cast<DWORD>(good.size()));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->cRuns, 2u);
    EXPECT_EQ(set->cGlyphsSupported, 4u);
    EXPECT_EQ(set->awcrun[0].wcLow, 0x8140);
    EXPECT_EQ(set->awcrun[0].cGlyphs, 3);
    // The last handle of the first run and the first of the second show that the second run's
    // handles start where the first run's end.
    EXPECT_EQ(set->awcrun[0].phg[2], 3u);
    EXPECT_EQ(set->awcrun[1].wcLow, 0x8240);
    EXPECT_EQ(set->awcrun[1].phg[0], 7u);
    jfHeapFree(set);
    struct Case {
        const char* what;
        ByteVector bytes;
    };
    ByteVector manyRuns = good;
    // 0x40000000 runs of 8 bytes are 0x200000000 bytes, which is 0 in 32 bits; a size check that
    // wraps would accept this count.
    put32(manyRuns, 12, 0x40000000);
    ByteVector longRun = good;
    // Byte 2 of the first run head is the low byte of its glyph count, so the run now claims 255
    // handles, 1020 bytes, where only 16 bytes follow the run heads.
    longRun[16 + 2] = 0xFF;
    const Case bad[] = {
        {"short head", ByteVector(good.begin(), good.begin() + 12)},
        {"runs past the end", manyRuns},
        {"handles past the end", longRun},
        {"last handle cut", ByteVector(good.begin(), good.end() - 1)},
    };
    for (const Case& c : bad) EXPECT_EQ(pdlGlyphSetFromResource(c.bytes.data(), static_cast<DWORD>(c.bytes.size())), nullptr) << c.what;
    // The claimed size of 100 is large enough for a head, so the null pointer itself has to be
    // what refuses the call.
    EXPECT_EQ(pdlGlyphSetFromResource(nullptr, 100), nullptr);
}

TEST(GlyphSets, TheCharsetNamesTheDoubleByteSet) {
    struct Case {
        BYTE charset;
        DWORD flags;
        DWORD id;
    };
    // The double-byte flag moves Shift-JIS from set 1 to set 2. On its own it selects nothing:
    // ANSI_CHARSET with 0x40, the same bit as kDeviceFontDoubleByte, still gives 0.
    const Case cases[] = {{SHIFTJIS_CHARSET, 0, 1},    {SHIFTJIS_CHARSET, kDeviceFontDoubleByte, 2}, {GB2312_CHARSET, 0, 3},
                          {CHINESEBIG5_CHARSET, 0, 4}, {HANGUL_CHARSET, 0, 5},                       {ANSI_CHARSET, 0x40, 0},
                          {SYMBOL_CHARSET, 0, 0}};
    for (const Case& c : cases) {
        RecordSpec spec = metricsSpec("C");
        spec.ifi.jWinCharSet = c.charset;
        spec.flags = c.flags;
        EXPECT_EQ(pdlGlyphSetId(buildRecord(spec).data()), c.id) << int(c.charset);
    }
    // Without an auxiliary module a double-byte font gets the default set.
    RecordSpec cjk = metricsSpec("J");
    cjk.ifi.jWinCharSet = SHIFTJIS_CHARSET;
    DeviceFontsPdev t({buildRecord(cjk), buildRecord(metricsSpec("L"))});
    ULONG_PTR id = 0;
    // Both queries must return the same pointer, so the Shift-JIS face shares the set of the ANSI
    // one.
    EXPECT_EQ(pdlQueryFontTree(t.dhpdev(), 0, 1, QFT_GLYPHSET, &id), pdlQueryFontTree(t.dhpdev(), 0, 2, QFT_GLYPHSET, &id));
    pdlFreeGlyphSets(nullptr);
}

// ((c x w) >> 12) + 8 in whole pixels, c the 28.4 length of (4096, 0) mapped.
USHORT expectedWidth(FONTOBJ* fo, WORD units) {
    // A vector along the baseline gives the scale whatever the rotation, because only its length
    // is used. At an em of 100 pixels, 4096 units are 409.6 pixels, about 6554 in 28.4.
    POINTL in{4096, 0}, out{};
    XFORMOBJ_bApplyXform(FONTOBJ_pxoGetXform(fo), XF_LTOFX, 1, &in, &out);
    const double exact = std::hypot(static_cast<double>(out.x), static_cast<double>(out.y));
    // The length is rounded up; the tiny subtraction keeps floating-point noise on a whole length
    // from raising it by one.
    const long long c = static_cast<long long>(std::ceil(exact - 1e-9));
    // Adding 8 and clearing the low four bits rounds to the nearest whole pixel. For 600 units and
    // c = 6554 the shift gives 960, then 968, then 960 again, which is 60 pixels.
    return static_cast<USHORT>((((c * units) >> 12) + 8) & 0xFFF0);
}

TEST(QueryAdvanceWidths, ScaledAndTurnedFontsStepInWholePixels) {
    DeviceFontsPdev t({buildRecord(metricsSpec("W"))});
    struct Case {
        LONG em, escapement;
    };
    // Escapements are tenths of a degree, so the cases cover upright text, both vertical
    // directions and two slanted ones; the small and odd em sizes make the rounding matter.
    for (const Case c : {Case{100, 0}, Case{37, 0}, Case{50, 300}, Case{83, 900}, Case{120, 1350}, Case{9, 2700}}) {
        dxtest::EngineFont font(pdlRecordIfi(t.list[0]), 1, c.em, c.escapement);
        ASSERT_NE(font.fo(), nullptr);
        // 300 and 0x1FF lie past the single-byte codes. Both have the high byte 1, whose width
        // pdlGlyphWidth uses unless the font is flagged as having one fixed double-byte width.
        HGLYPH glyphs[] = {'A', 'i', 0x20, 300, 0x1FF};
        USHORT widths[5] = {};
        ASSERT_TRUE(pdlQueryAdvanceWidths(t.dhpdev(), font.fo(), QAW_GETWIDTHS, glyphs, widths, 5));
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(widths[i], expectedWidth(font.fo(), pdlGlyphWidth(t.list[0], glyphs[i]))) << c.em << "/" << c.escapement << " #" << i;
            EXPECT_EQ(widths[i] % 16, 0);
        }
        // An independent check, since expectedWidth repeats the arithmetic of the driver: 'A' is
        // 600 of 1000 units, so an em of 37 should give about 22.2 pixels, and the tolerance
        // covers the rounding.
        EXPECT_NEAR(widths[0] / 16.0, c.em * 0.6, 1.0);
    }
}

TEST(QueryAdvanceWidths, WhatIsAnswered) {
    DeviceFontsPdev t({buildRecord(metricsSpec("W"))});
    dxtest::EngineFont device(pdlRecordIfi(t.list[0]), 1, 100);
    // The metrics are genuine, but the face number 2 has no record in a list of one.
    dxtest::EngineFont notOurs(pdlRecordIfi(t.list[0]), 2, 100);
    HGLYPH glyph = 'A';
    USHORT width = 0;
    EXPECT_TRUE(pdlQueryAdvanceWidths(t.dhpdev(), device.fo(), QAW_GETEASYWIDTHS, &glyph, &width, 1));
    EXPECT_EQ(width, 60 * 16);
    // A count of zero succeeds even for a face without a record, whereas the same font with a
    // count of one fails below.
    EXPECT_TRUE(pdlQueryAdvanceWidths(t.dhpdev(), notOurs.fo(), QAW_GETWIDTHS, &glyph, &width, 0)) << "nothing asked";
    EXPECT_FALSE(pdlQueryAdvanceWidths(t.dhpdev(), device.fo(), 2, &glyph, &width, 1));
    SetLastError(0);
    EXPECT_FALSE(pdlQueryAdvanceWidths(t.dhpdev(), notOurs.fo(), QAW_GETWIDTHS, &glyph, &width, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(pdlQueryAdvanceWidths(t.dhpdev(), device.fo(), QAW_GETWIDTHS, nullptr, &width, 1));
    EXPECT_FALSE(pdlQueryAdvanceWidths(t.dhpdev(), device.fo(), QAW_GETWIDTHS, &glyph, nullptr, 1));
}

// Ghostscript's advance of each character of its resident font at the same
// size, in pixels of a 600 dpi device.
std::vector<double> ghostscriptAdvances(const std::string& font, double points, const std::string& text) {
    // The size is in points. An em of 50 pixels at 600 dpi arrives as 50 * 72 / 600 = 6.
    std::string program = "/" + font + " findfont " + std::to_string(points) + " scalefont setfont\n";
    // stringwidth leaves x and y, pop drops y, and 600 / 72 turns points into pixels. Each
    // character is placed unescaped in a PostScript string, so the text must hold no parentheses
    // or backslashes.
    for (char c : text) program += "(" + std::string(1, c) + ") stringwidth pop 600 mul 72 div =\n";
    const std::string printed = testing::runGhostscript(testing::Bytes(program.begin(), program.end()));
    std::vector<double> advances;
    std::istringstream in(printed);
    // Reading stops at the first token that is not a number, such as an error message, so a failed
    // program yields too few values and the caller's size check reports it.
    for (double v; in >> v;) advances.push_back(v);
    return advances;
}

TEST(QueryAdvanceWidths, WithinAPixelOfGhostscriptsResidentFonts) {
    if (!testing::haveGhostscript()) GTEST_SKIP() << "no Ghostscript";
    const std::string dir = "/usr/share/fonts/type1/urw-base35/";
    struct Face {
        const char* name;
        const char* metrics;
    };
    const Face faces[] = {{"Times-Roman", "NimbusRoman-Regular.afm"},
                          {"Helvetica-Bold", "NimbusSans-Bold.afm"},
                          {"Courier", "NimbusMonoPS-Regular.afm"}};
    const std::string text = "Hamburgefonstiv WMQ 0123 xyz";
    for (const Face& face : faces) {
        RecordSpec spec = metricsSpec(face.name);
        spec.widths = afmWidths(dir + face.metrics);
        // A zero width for 'H' would mean that the metrics gave nothing usable, so the test stops
        // before it compares against an empty table.
        ASSERT_GT(spec.widths['H'], 0) << face.metrics;
        DeviceFontsPdev t({buildRecord(spec)});
        for (LONG em : {50, 83, 200}) {
            for (LONG escapement : {0, 450}) {
                dxtest::EngineFont font(pdlRecordIfi(t.list[0]), 1, em, escapement);
                ASSERT_NE(font.fo(), nullptr);
                // Ghostscript is asked for the unturned font at both escapements, since turning
                // text changes the direction of an advance but not its length.
                const std::vector<double> gs = ghostscriptAdvances(face.name, em * 72.0 / 600, text);
                ASSERT_EQ(gs.size(), text.size()) << face.name;
                for (size_t i = 0; i < text.size(); ++i) {
                    // Going through unsigned char keeps a character above 127 from being
                    // sign-extended into a huge handle.
                    HGLYPH glyph = static_cast<unsigned char>(text[i]);
                    USHORT width = 0;
                    ASSERT_TRUE(pdlQueryAdvanceWidths(t.dhpdev(), font.fo(), QAW_GETWIDTHS, &glyph, &width, 1));
                    EXPECT_NEAR(width / 16.0, gs[i], 1.0) << face.name << " " << em << " '" << text[i] << "'";
                }
            }
        }
    }
}

TEST(QueryFontData, GlyphMetricsWithoutBitmaps) {
    DeviceFontsPdev t({buildRecord(metricsSpec("G"))});
    dxtest::EngineFont font(pdlRecordIfi(t.list[0]), 1, 100);
    GLYPHDATA data{};
    // The return value is the size of the bitmap, and 0 is success here: the metrics are filled in
    // although there are no bits.
    EXPECT_EQ(pdlQueryFontData(t.dhpdev(), font.fo(), QFD_GLYPHANDBITMAP, 'A', &data, nullptr, 0), 0);
    EXPECT_EQ(data.hg, static_cast<HGLYPH>('A'));
    // The ink box is that of the font, 900 and -250 units, since the record holds only a width for
    // each glyph. At ten units to the pixel that is 90 and -25 pixels.
    EXPECT_EQ(data.fxInkTop, 90 * 16);
    EXPECT_EQ(data.fxInkBottom, -25 * 16);
    EXPECT_EQ(data.fxD, 60 * 16);
    EXPECT_EQ(data.fxAB, 60 * 16);
    EXPECT_EQ(data.fxA, 0);
    // ptqD is 28.36 fixed point, so its high part alone is the 28.4 advance and the low part holds
    // only further fraction bits, zero for whole pixels.
    EXPECT_EQ(data.ptqD.x.u.HighPart, 60 * 16);
    EXPECT_EQ(data.ptqD.y.u.HighPart, 0);
    EXPECT_EQ(data.ptqD.x.u.LowPart, 0u);
    EXPECT_EQ(pdlQueryFontData(t.dhpdev(), font.fo(), QFD_GLYPHANDBITMAP, 'A', nullptr, nullptr, 0), 0);

    dxtest::EngineFont upright(pdlRecordIfi(t.list[0]), 1, 100, 900);
    EXPECT_EQ(pdlQueryFontData(t.dhpdev(), upright.fo(), QFD_GLYPHANDBITMAP, 'i', &data, nullptr, 0), 0);
    // fxD is the length of the advance and stays positive when the text is turned; the direction
    // is in ptqD, whose y is negative because device y grows downwards.
    EXPECT_EQ(data.fxD, 25 * 16);
    EXPECT_EQ(data.ptqD.x.u.HighPart, 0);
    EXPECT_EQ(data.ptqD.y.u.HighPart, -25 * 16) << "the baseline runs up the page";
}

TEST(QueryFontData, MaximumExtentsAsComputedByHand) {
    RecordSpec fixed = metricsSpec("F");
    fixed.flags = kDeviceFontFixedPitch;
    fixed.ifi.jWinPitchAndFamily = FF_MODERN | FIXED_PITCH;
    fixed.ifi.flInfo = FM_INFO_CONSTANT_WIDTH;
    DeviceFontsPdev t({buildRecord(metricsSpec("P")), buildRecord(fixed)});
    dxtest::EngineFont proportional(pdlRecordIfi(t.list[0]), 1, 100);
    FD_DEVICEMETRICS m{};
    // A successful call returns the size of FD_DEVICEMETRICS, 124 bytes.
    ASSERT_EQ(pdlQueryFontData(t.dhpdev(), proportional.fo(), QFD_MAXEXTENTS, 0, nullptr, &m, sizeof m), 124);
    EXPECT_EQ(m.flRealizedType, 0u);
    EXPECT_FLOAT_EQ(m.pteBase.x, 1);
    EXPECT_FLOAT_EQ(m.pteBase.y, 0);
    EXPECT_FLOAT_EQ(m.pteSide.x, 0);
    // The side vector points to the ascender side, which is negative y on the device.
    EXPECT_FLOAT_EQ(m.pteSide.y, -1);
    // 100 pixels at 600 dpi are 12 points: a swiss face leads by 2 points
    // (16 pixels), less the internal leading (900 + 250 - 1000) / 10 = 15.
    EXPECT_EQ(m.lNonLinearExtLeading, 16);
    // Both leadings are in 28.4: the external one above is the single pixel left from 16 - 15,
    // this one the full 15 pixels.
    EXPECT_EQ(m.lNonLinearIntLeading, 15 * 16);
    // The maximum increment and the width of the font box are both 1200 units, so 120 whole
    // pixels, not 28.4.
    EXPECT_EQ(m.cxMax, 120u);
    EXPECT_EQ(m.lD, 0);
    EXPECT_EQ(m.fxMaxAscender, 90 * 16);
    EXPECT_EQ(m.fxMaxDescender, 25 * 16);
    EXPECT_EQ(m.ptlUnderline1.x, 0);
    // Line positions are whole pixels with y downwards, so the signs flip: the underline at -100
    // units lies 10 below the baseline, the strike-out at 300 units 30 above it.
    EXPECT_EQ(m.ptlUnderline1.y, 10);
    EXPECT_EQ(m.ptlStrikeOut.y, -30);
    EXPECT_EQ(m.ptlULThickness.y, 5);
    EXPECT_EQ(m.ptlSOThickness.y, 5);

    dxtest::EngineFont mono(pdlRecordIfi(t.list[1]), 2, 100);
    // m still holds the proportional results, so the zero leadings below show that the call
    // overwrites those fields.
    ASSERT_EQ(pdlQueryFontData(t.dhpdev(), mono.fo(), QFD_MAXEXTENTS, 0, nullptr, &m, sizeof m), 124);
    EXPECT_EQ(m.lNonLinearExtLeading, 0) << "fixed pitch";
    EXPECT_EQ(m.lNonLinearIntLeading, 0);
    EXPECT_EQ(m.lD, 120) << "constant width";
    // The descender grows by -250 - 900 + 1000 = -150 units: 100 left.
    EXPECT_EQ(m.fxMaxDescender, 10 * 16);

    // Without a buffer the call only reports the size needed.
    EXPECT_EQ(pdlQueryFontData(t.dhpdev(), proportional.fo(), QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), 124);
}

TEST(QueryFontData, RefusedQueries) {
    DeviceFontsPdev t({buildRecord(metricsSpec("G"))});
    dxtest::EngineFont font(pdlRecordIfi(t.list[0]), 1, 100);
    // Face 7 is far past the single record, though the metrics behind the font are valid.
    dxtest::EngineFont stranger(pdlRecordIfi(t.list[0]), 7, 100);
    constexpr LONG kError = static_cast<LONG>(FD_ERROR);
    GLYPHDATA data{};
    FD_DEVICEMETRICS m{};
    EXPECT_EQ(pdlQueryFontData(t.dhpdev(), font.fo(), QFD_GLYPHANDOUTLINE, 'A', &data, nullptr, 0), kError);
    SetLastError(0);
    EXPECT_EQ(pdlQueryFontData(t.dhpdev(), stranger.fo(), QFD_GLYPHANDBITMAP, 'A', &data, nullptr, 0), kError);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(pdlQueryFontData(t.dhpdev(), nullptr, QFD_MAXEXTENTS, 0, nullptr, &m, sizeof m), kError);
    EXPECT_EQ(pdlQueryFontData(t.dhpdev(), font.fo(), QFD_MAXEXTENTS, 0, nullptr, &m, sizeof m - 1), kError) << "short buffer";
    // The face number is valid, so the record is found and the refusal comes from the transform,
    // which a FONTOBJ not made by the engine lacks.
    FONTOBJ bare{};
    bare.iFace = 1;
    EXPECT_EQ(pdlQueryFontData(t.dhpdev(), &bare, QFD_GLYPHANDBITMAP, 'A', &data, nullptr, 0), kError) << "no transform";
}

}  // namespace
}  // namespace pscore
