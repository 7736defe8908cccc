/*
 * Checks the device-font record readers against records that buildRecord assembles from a
 * RecordSpec. One test runs the validity check and then reads the fields back, as the readers
 * require, one walks the code ranges of the width lookup, and the last attaches a hand-made font
 * state to a PDEV to test the face numbering.
 */
#include "fonts/device_font_record.h"

#include <gtest/gtest.h>

#include <finishing/private_heap.h>
#include "fonts/font_state.h"
#include "fonts/fonts_test_support.h"

namespace pscore {
namespace {

using namespace pscore::testing;

RecordSpec spaced() {
    RecordSpec spec;
    spec.psName = "Courier-Oblique";
    // Only four widths, so that most single-byte codes fall past the table and the glyph count is
    // what stops the read.
    spec.widths = {0, 600, 250, 333};
    spec.kerns = {{u'A', u'V', -80}, {u'T', u'o', -40}};
    spec.flags = kDeviceFontFixedPitch | kDeviceFontVertical;
    spec.modelBit = 3;
    // Byte i holds i + 1, so reading 1 at the start and 52 at index 51 proves both the offset and
    // the extent of the copied block.
    for (DWORD i = 0; i < kExtTextMetricSize; ++i) spec.etm[i] = static_cast<BYTE>(i + 1);
    spec.ifi.fwdMaxCharInc = 1000;
    spec.ifi.jWinCharSet = SHIFTJIS_CHARSET;
    return spec;
}

TEST(DeviceFontRecord, TheFieldsReadAsBuilt) {
    const ByteVector r = buildRecord(spaced());
    ASSERT_TRUE(pdlDeviceFontRecordValid(r.data(), static_cast<DWORD>(r.size())));
    EXPECT_STREQ(pdlRecordPsName(r.data()), "Courier-Oblique");
    EXPECT_EQ(pdlRecordField(r.data(), kRecordModelBitField), 3u);
    EXPECT_EQ(pdlRecordField(r.data(), kRecordFlagsField), kDeviceFontFixedPitch | kDeviceFontVertical);
    EXPECT_EQ(pdlRecordIfi(r.data())->jWinCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pdlRecordIfi(r.data())) % 4, 0u);
    EXPECT_EQ(pdlRecordExtTextMetric(r.data())[0], 1);
    EXPECT_EQ(pdlRecordExtTextMetric(r.data())[51], 52);
    DWORD count = 0;
    const DeviceKerningPair* pairs = pdlRecordKerningPairs(r.data(), &count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(pairs[1].wcFirst, u'T');
    EXPECT_EQ(pairs[1].fwdKern, -40);
    const ByteVector plain = deviceFontRecord("Plain");
    // count still holds 2 from the previous record, so the 0 expected next shows that it is
    // written even when null is returned.
    EXPECT_EQ(pdlRecordKerningPairs(plain.data(), &count), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST(DeviceFontRecord, GlyphWidthsReadOnlyTheTableTheRecordHas) {
    RecordSpec spec = spaced();
    const ByteVector r = buildRecord(spec);
    // The flag is set only after the first record is built, so the two records differ in nothing
    // else and 0x8140 goes from 0 to fwdMaxCharInc, 1000.
    spec.ifi.flInfo = FM_INFO_DBCS_FIXED_PITCH;
    const ByteVector fixedDbcs = buildRecord(spec);
    struct Case {
        const ByteVector* record;
        HGLYPH code;
        WORD width;
    };
    const Case cases[] = {
        {&r, 0, 0},          {&r, 1, 600},        {&r, 3, 333},         // in the table
        {&r, 4, 0},          {&r, 255, 0},                              // past the glyph count
        {&r, 0x0288, 250},   {&r, 0x0388, 333},   {&r, 0x8140, 0},      // double-byte: its high byte
        {&r, 0x10188, 600},                                             // only the low 16 bits count
        {&fixedDbcs, 0x8140, 1000}, {&fixedDbcs, 2, 250},               // one fixed double-byte width
    };
    for (const Case& c : cases) EXPECT_EQ(pdlGlyphWidth(c.record->data(), c.code), c.width) << std::hex << c.code;
    EXPECT_EQ(pdlGlyphWidth(nullptr, 1), 0);
}

TEST(DeviceFontRecord, DeviceFontsAreNumberedFromOne) {
    jfHeapInit();
    PdlPdev pdev{};
    EXPECT_EQ(pdlDeviceFont(&pdev, 1), nullptr) << "no font state";
    EXPECT_EQ(pdlDeviceFontCount(&pdev), 0u);
    PdlFontState fonts{};
    const ByteVector a = deviceFontRecord("A"), b = deviceFontRecord("B");
    // The list borrows the bytes of a and b, so both vectors must stay alive and unresized while
    // the font state points at them.
    const BYTE* list[] = {a.data(), b.data()};
    fonts.ppDeviceFonts = list;
    fonts.cDeviceFonts = 2;
    pdev.pFontState = &fonts;
    EXPECT_EQ(pdlDeviceFont(&pdev, 0), nullptr);
    EXPECT_EQ(pdlDeviceFont(&pdev, 1), a.data());
    EXPECT_EQ(pdlDeviceFont(&pdev, 2), b.data());
    EXPECT_EQ(pdlDeviceFont(&pdev, 3), nullptr);
    // The largest face number must fail the range check rather than wrap into a valid index.
    EXPECT_EQ(pdlDeviceFont(&pdev, 0xFFFFFFFF), nullptr);
    EXPECT_EQ(pdlDeviceFontCount(&pdev), 2u);
}

}  // namespace
}  // namespace pscore
