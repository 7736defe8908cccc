// The stored form of a watermark read and written: the fields, their
// ranges and what a value that is no watermark reads as.
#include "store/record_text.h"

#include <gtest/gtest.h>

#include <string>

namespace wm {
namespace {

constexpr LONG kReach = 255000;  // half of 5100 units, in hundredths
// The largest size the parser accepts in these tests: 300 is taken and 301 falls back to 72.
constexpr LONG kSizeLimit = 300;

// Makes a string of the buffer so that the expectations compare characters and not addresses.
std::u16string text(const WCHAR* s) { return s; }

// Parses over the built-in record, so a refused field shows up as that record's value: 0 for most
// numbers, 1 for the charset, 72 for the size and Arial for the face.
WatermarkRecord parsed(const std::u16string& value, bool* ok = nullptr) {
    WatermarkRecord r = wmBuiltInRecord(u"Arial");
    const bool answer = wmParseRecord(value.c_str(), kReach, kSizeLimit, r);
    if (ok) *ok = answer;
    return r;
}

// The value holds twelve commas. Splitting has to stop after the eleventh, so the last one stays
// in the text. The angle counts tenths of a degree: 360 - 75 = 285 degrees is stored as 2850.
TEST(WatermarkRecordText, TheNegativeRecordWithACommaInItsText) {
    bool ok = false;
    const WatermarkRecord r = parsed(u"-150,200,0,0,255,2850,700,1,0,48,Times New Roman,A, B", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(r.x, -150);
    EXPECT_EQ(r.y, 200);
    EXPECT_EQ(r.iRed, 0);
    EXPECT_EQ(r.iGreen, 0);
    EXPECT_EQ(r.iBlue, 255);
    EXPECT_EQ(r.iAngle, 2850) << "-75 degrees";
    EXPECT_EQ(r.iWeight, 700);
    EXPECT_EQ(r.fItalic, 1);
    EXPECT_EQ(r.iCharSet, 0);
    EXPECT_EQ(r.iSize, 48);
    EXPECT_EQ(text(r.szFace), u"Times New Roman");
    EXPECT_EQ(text(r.szText), u"A, B");
}

TEST(WatermarkRecordText, WritesTheTwelveFields) {
    WatermarkRecord r{};
    // copy() adds no terminator; the zeroed record supplies it.
    std::u16string(u"Arial").copy(r.szFace, 5);
    r.szText[0] = u'X';
    WCHAR out[kValueChars];
    wmFormatRecord(r, out);
    EXPECT_EQ(text(out), u"0,0,0,0,0,0,0,0,0,0,Arial,X");
    // Each field of this value lies within its range, so parsing and formatting must give back the
    // identical string.
    const WatermarkRecord seed = parsed(u"-150,200,0,0,255,2850,700,1,0,48,Times New Roman,A, B");
    wmFormatRecord(seed, out);
    EXPECT_EQ(text(out), u"-150,200,0,0,255,2850,700,1,0,48,Times New Roman,A, B");
}

// A field that is not a number of its range reads as the built-in default.
struct FieldCase {
    const char* what;
    std::u16string value;
    // A pointer to the member lets one loop check whichever field the row is about.
    LONG WatermarkRecord::*field;
    LONG expected;
};

// The rows sit on both sides of each limit. Charset and size tell the most, because their defaults
// are not 0: a kept default of 1 or 72 differs from a refused field read as zero. The 30 digits
// saturate at 2147483647, which lies past the reach of 255000, so x stays 0.
TEST(WatermarkRecordText, EachFieldStaysWithinItsRange) {
    const FieldCase cases[] = {
        {"30 digits", u"123456789012345678901234567890,0,0,0,0,0,0,0,0,10,Arial,T", &WatermarkRecord::x, 0},
        {"x at the reach", u"-255000,255000,0,0,0,0,0,0,0,10,Arial,T", &WatermarkRecord::x, -255000},
        {"y at the reach", u"-255000,255000,0,0,0,0,0,0,0,10,Arial,T", &WatermarkRecord::y, 255000},
        {"x past the reach", u"255001,0,0,0,0,0,0,0,0,10,Arial,T", &WatermarkRecord::x, 0},
        {"two minus signs", u"--5,0,0,0,0,0,0,0,0,10,Arial,T", &WatermarkRecord::x, 0},
        {"a minus on a colour", u"0,0,-5,0,0,0,0,0,0,10,Arial,T", &WatermarkRecord::iRed, 0},
        {"letters", u"0,0,12a,0,0,0,0,0,0,10,Arial,T", &WatermarkRecord::iRed, 0},
        {"an empty field", u"0,0,0,0,0,0,0,0,,10,Arial,T", &WatermarkRecord::iCharSet, 1},
        {"a colour of 256", u"0,0,0,256,0,0,0,0,0,10,Arial,T", &WatermarkRecord::iGreen, 0},
        {"a colour of 255", u"0,0,0,0,255,0,0,0,0,10,Arial,T", &WatermarkRecord::iBlue, 255},
        {"angle 3599", u"0,0,0,0,0,3599,0,0,0,10,Arial,T", &WatermarkRecord::iAngle, 3599},
        {"angle 3600", u"0,0,0,0,0,3600,0,0,0,10,Arial,T", &WatermarkRecord::iAngle, 0},
        {"weight 1001", u"0,0,0,0,0,0,1001,0,0,10,Arial,T", &WatermarkRecord::iWeight, 0},
        {"italic 2", u"0,0,0,0,0,0,0,2,0,10,Arial,T", &WatermarkRecord::fItalic, 0},
        {"charset 256", u"0,0,0,0,0,0,0,0,256,10,Arial,T", &WatermarkRecord::iCharSet, 1},
        {"size 0", u"0,0,0,0,0,0,0,0,0,0,Arial,T", &WatermarkRecord::iSize, 72},
        {"size at the limit", u"0,0,0,0,0,0,0,0,0,300,Arial,T", &WatermarkRecord::iSize, 300},
        {"size past the limit", u"0,0,0,0,0,0,0,0,0,301,Arial,T", &WatermarkRecord::iSize, 72},
    };
    for (const FieldCase& c : cases) {
        bool ok = false;
        const WatermarkRecord r = parsed(c.value, &ok);
        // One bad field does not spoil the value; the parse as a whole still succeeds.
        EXPECT_TRUE(ok) << c.what;
        EXPECT_EQ(r.*c.field, c.expected) << c.what;
    }
}

// A face of 31 and a text of 100 characters are the longest accepted. One character more drops the
// field whole: the face falls back to Arial and the text to the built-in record's empty one.
TEST(WatermarkRecordText, FaceAndTextKeepTheirLimits) {
    const std::u16string face31(31, u'F'), face32(32, u'F'), face100(100, u'F');
    EXPECT_EQ(text(parsed(u"0,0,0,0,0,0,0,0,0,10," + face31 + u",T").szFace), face31);
    EXPECT_EQ(text(parsed(u"0,0,0,0,0,0,0,0,0,10," + face32 + u",T").szFace), u"Arial");
    EXPECT_EQ(text(parsed(u"0,0,0,0,0,0,0,0,0,10," + face100 + u",T").szFace), u"Arial");
    EXPECT_EQ(text(parsed(u"0,0,0,0,0,0,0,0,0,10,,T").szFace), u"Arial") << "an empty face";
    const std::u16string text100(100, u'T'), text101(101, u'T');
    EXPECT_EQ(text(parsed(u"0,0,0,0,0,0,0,0,0,10,Arial," + text100).szText), text100);
    EXPECT_EQ(text(parsed(u"0,0,0,0,0,0,0,0,0,10,Arial," + text101).szText), u"");
    // The extra character holds the terminator behind a text of full length.
    WCHAR listed[kTextChars + 1];
    wmRecordText((u"0,0,0,0,0,0,0,0,0,10,Arial," + text100).c_str(), listed);
    EXPECT_EQ(text(listed), text100);
}

TEST(WatermarkRecordText, FewerThanElevenCommasIsNoWatermark) {
    // The second value comes closest: its eleven fields have ten commas, one short.
    for (const std::u16string value : {u"", u"0,0,0,0,0,0,0,0,0,10,Arial", u"SECRETO", u",,,,,,,,,"}) {
        WatermarkRecord r = wmBuiltInRecord(u"Arial");
        // Differs from the built-in 0, so a parse that wrote to the record before refusing would
        // be noticed.
        r.x = 77;
        EXPECT_FALSE(wmParseRecord(value.c_str(), kReach, kSizeLimit, r));
        EXPECT_EQ(r.x, 77) << "untouched";
        // Old content shows that wmRecordText empties the buffer even for a value it refuses.
        WCHAR listed[kTextChars + 1] = u"old";
        wmRecordText(value.c_str(), listed);
        EXPECT_EQ(text(listed), u"");
    }
    bool ok = false;
    // Twelve empty fields still make a watermark: the numbers and the face keep their defaults,
    // and the text is empty.
    const WatermarkRecord empty = parsed(u",,,,,,,,,,,", &ok);
    EXPECT_TRUE(ok) << "eleven commas and nothing else";
    EXPECT_EQ(empty.iSize, 72);
    EXPECT_EQ(text(empty.szText), u"");
}

TEST(WatermarkRecordText, BuiltInRecordAndLanguageNumbers) {
    // An empty face name is treated like a missing one and gives Arial.
    const WatermarkRecord r = wmBuiltInRecord(u"");
    EXPECT_EQ(text(r.szFace), u"Arial");
    EXPECT_EQ(r.iSize, 72);
    EXPECT_EQ(r.iCharSet, 1);
    EXPECT_EQ(r.iAngle, 0);
    EXPECT_EQ(text(wmBuiltInRecord(u"Verdana").szFace), u"Verdana");
    EXPECT_EQ(wmParseNumber(u"0"), 0);
    EXPECT_EQ(wmParseNumber(u"1"), 1);
    EXPECT_EQ(wmParseNumber(u"42"), 42);
    EXPECT_EQ(wmParseNumber(u""), 0);
    EXPECT_EQ(wmParseNumber(nullptr), 0);
    // Twenty digits run into the cap at LONG's maximum instead of wrapping around.
    EXPECT_EQ(wmParseNumber(u"99999999999999999999"), 0x7fffffff) << "saturating";
    EXPECT_EQ(wmParseNumber(u"7,8"), 7);
}

TEST(WatermarkRecordText, TheEditorsRecordPartRoundTrips) {
    const WatermarkRecord r = parsed(u"-150,200,1,2,3,2850,700,1,0,48,Times New Roman,A, B");
    WatermarkEditorRecord e{};
    // The file name and the dirty flag lie outside the record part, so they must come through the
    // copy unchanged.
    std::u16string(u"KestoP.INI").copy(e.szIniName, 10);
    e.fDirty = 1;
    wmRecordIntoEditor(r, e);
    EXPECT_EQ(text(e.szIniName), u"KestoP.INI") << "the file name stays";
    EXPECT_EQ(e.fDirty, 1);
    const WatermarkRecord back = wmRecordOfEditor(e);
    // Compared in stored form, which covers all twelve fields and ignores whatever lies behind the
    // strings' terminators.
    WCHAR a[kValueChars], b[kValueChars];
    wmFormatRecord(r, a);
    wmFormatRecord(back, b);
    EXPECT_EQ(text(a), text(b));
}

}  // namespace
}  // namespace wm
