// The values `dorvax print --set` accepts, refuses and warns about, checked
// through the settings core against the model description.
#include "devmode_settings.h"
#include <settings/setting_codes.h>
#include <dxtest/command.h>
#include <dxtest/root.h>

#include <gtest/gtest.h>

namespace dorvax {
namespace {

// The expected limits, papers and trays below hold for this model; another index would need its
// own table.
constexpr INT kVxT710 = 2;

// One request with its expected outcome. An empty errorPart is found in any text, so an accepted
// row with "" does not prove that there was no warning.
struct CheckCase {
    std::vector<FieldSetting> settings;
    bool accepted;
    const char* errorPart;    // part of the error, or of the first warning when accepted
};

// Many rows come in pairs on either side of a limit, such as iJFOption 7 and 8, or iScaleFactor 50
// and 49. dmScale=50 is accepted with a warning because this model's defaults do not carry the
// field. In the row with a width of 10, the length of 2000 is the one already accepted in the row
// before, so the refusal comes from the width.
const CheckCase kCheckCases[] = {
    {{{"dmOrientation", 2}}, true, ""},
    {{{"dmOrientation", 3}}, false, "is not between 1 and 2"},
    {{{"dmPaperSize", 9}}, true, ""},
    {{{"dmPaperSize", 999}}, false, "is not one of the model's papers"},
    {{{"dmDefaultSource", 7}}, true, ""},
    {{{"dmDefaultSource", 99}}, false, "is not one of the model's trays"},
    {{{"dmCopies", 5}}, true, ""},
    {{{"dmCopies", 0}}, false, "is not between 1 and"},
    {{{"dmColor", 2}}, false, "black only"},
    {{{"dmTTOption", 7}}, false, "is not between 1 and 4"},
    {{{"dmCollate", 2}}, false, "is not between 0 and 1"},
    {{{"dmScale", 50}}, true, "dmScale has no effect"},
    {{{"dmPaperSize", 256}, {"dmPaperWidth", 1000}, {"dmPaperLength", 2000}}, true, ""},
    {{{"dmPaperSize", 256}, {"dmPaperWidth", 10}, {"dmPaperLength", 2000}}, false, "the model's extents"},
    {{{"dmPaperSize", 256}, {"dmPaperWidth", 1000}}, false, "needs dmPaperWidth and dmPaperLength"},
    {{{"dmPaperWidth", 1000}}, false, "needs dmPaperSize=256"},
    // Job finishing fields, against the FinishingModelTable's maps.
    {{{"iJFOption", 1}, {"iMultiImage", 2}}, true, ""},
    {{{"iJFOption", 7}}, true, ""},
    {{{"iJFOption", 8}}, false, "iJFOption=8 is not between 0 and 7"},
    {{{"iMultiImage", 4}}, true, ""},
    {{{"iMultiImage", 5}}, false, "is not between 0 and 4"},
    {{{"iMultiImage", -1}}, false, "is not between 0 and 4"},
    {{{"iPageLayout", 5}}, true, ""},
    {{{"iPageLayout", 6}}, false, "is not between 0 and 5"},
    {{{"iBorderType", 1}}, true, ""},
    {{{"iBorderType", 2}}, false, "is not between 0 and 1"},
    {{{"iPrnOrder", 3}}, true, ""},
    {{{"iPrnOrder", 4}}, false, "is not between 0 and 3"},
    {{{"iScalePosition", 8}}, true, ""},
    {{{"iScalePosition", 9}}, false, "is not between 0 and 8"},
    {{{"iScaleFactor", 50}}, true, ""},
    {{{"iScaleFactor", 401}}, false, "is not between 50 and 400"},
    {{{"iScaleFactor", 49}}, false, "is not between 50 and 400"},
    {{{"iPosterOverlap", 150}}, true, ""},
    {{{"iPosterOverlap", 151}}, false, "is not between 0 and 150"},
    {{{"iJFWatermarkOnLogical", 1}}, true, ""},
    {{{"iJFWatermarkOnLogical", 2}}, false, "iJFWatermarkOnLogical=2 is not between 0 and 1"},
    {{{"wmItem", 3}, {"wmTransparent", 0}, {"wmOutline", 1}, {"wmFirstPage", 1}}, true, ""},
    {{{"wmOutline", 2}}, false, "wmOutline=2 is not between 0 and 1"},
    // PostScript output fields of the printing preferences, against the values they offer.
    {{{"iDSDownloadFontFmt", 0}}, true, ""},
    {{{"iDSDownloadFontFmt", 1}}, true, ""},
    {{{"iDSDownloadFontFmt", 2}}, true, ""},
    {{{"iDSDownloadFontFmt", 3}}, false, "iDSDownloadFontFmt=3 is not between 0 and 2"},
    {{{"fDSC", 2}}, true, ""},
    {{{"fDSC", 0}}, true, ""},
    {{{"fDSC", 3}}, false, "fDSC=3 is not between 0 and 2"},
    {{{"fDSC", -1}}, false, "is not between 0 and 2"},
    {{{"fPerPage", 1}}, true, ""},
    {{{"fPerPage", 2}}, false, "is not between 0 and 1"},
    {{{"fLZW", 1}}, true, ""},
    {{{"fLZW", 3}}, false, "fLZW=3 is not between 0 and 2"},
    {{{"fCompressBitmaps", 0}}, true, ""},
    {{{"fCompressBitmaps", 2}}, false, "is not between 0 and 1"},
    {{{"iBitmapCompression", 3}}, true, ""},
    {{{"iBitmapCompression", 4}}, false, "iBitmapCompression=4 is not between 0 and 3"},
    {{{"iJPEGCompression", 5}}, true, ""},
    {{{"iJPEGCompression", 6}}, false, "is not between 0 and 5"},
    {{{"iFlateCompressionLevel", 9}}, true, ""},
    {{{"iFlateCompressionLevel", 0}}, false, "is not between 1 and 9"},
    {{{"JPEGQuality", 10}}, true, ""},
    {{{"JPEGQuality", 101}}, false, "is not between 10 and 100"},
    {{{"fSendHeader", 0}, {"fErrHandler", 0}, {"fPassThrough", 0}, {"iTokenisedPS", 1}}, true, ""},
    {{{"iTokenisedPS", 2}}, false, "is not between 0 and 1"},
};

// Each test gets a fixture object of its own, and with it a machine root of its own.
class PrintSettings : public ::testing::Test {
protected:
    dxtest::MachineRoot root;
};

TEST_F(PrintSettings, ValuesAreCheckedAgainstTheModel) {
    for (const CheckCase& c : kCheckCases) {
        // Made anew for each case: checkFieldSettings adds to the warnings it finds, so a shared
        // object would carry the dmScale warning into later rows.
        CheckedSettings checked;
        std::string error;
        bool ok = checkFieldSettings(kVxT710, u"NORVA VX-T710 PS", c.settings, checked, error);
        // Names the first setting of the row only, so the custom-size rows all show as
        // dmPaperSize=256.
        SCOPED_TRACE(c.settings.front().field + "=" + std::to_string(c.settings.front().value));
        EXPECT_EQ(ok, c.accepted) << error;
        // Picks the error of a refused row or the first warning of an accepted one, and an empty
        // text when there is none. The conditional makes a temporary string, which the const
        // reference keeps alive to the end of the loop body.
        const std::string& text = ok ? (checked.warnings.empty() ? std::string() : checked.warnings.front()) : error;
        EXPECT_NE(text.find(c.errorPart), std::string::npos) << text;
        EXPECT_EQ(text.find('\n'), std::string::npos) << "one line";
    }
}

// Checks the header as well as the values: the size is that of the public structure, and no driver
// extra is announced.
TEST_F(PrintSettings, DevmodeCarriesTheFieldsSet) {
    CheckedSettings checked;
    std::string error;
    ASSERT_TRUE(checkFieldSettings(kVxT710, u"NORVA VX-T710 PS", {{"dmOrientation", 2}, {"dmPaperSize", 9}}, checked, error));
    EXPECT_EQ(checked.devmode.dmSize, sizeof(DEVMODEW));
    EXPECT_EQ(checked.devmode.dmDriverExtra, 0);
    // Compared for equality, so a flag set for a field nobody asked for fails the test as surely
    // as a missing one.
    EXPECT_EQ(checked.devmode.dmFields, static_cast<DWORD>(DM_ORIENTATION | DM_PAPERSIZE));
    EXPECT_EQ(checked.devmode.dmOrientation, 2);
    EXPECT_EQ(checked.devmode.dmPaperSize, 9);
    // The name is read up to its terminator, so this also shows that one was written.
    EXPECT_EQ(std::u16string(checked.devmode.dmDeviceName), u"NORVA VX-T710 PS");
}

// Private fields stay out of the public part and are kept by their codes.
TEST_F(PrintSettings, PrivateFieldsAreKeptApart) {
    CheckedSettings checked;
    std::string error;
    ASSERT_TRUE(checkFieldSettings(kVxT710, u"NORVA VX-T710 PS",
                                   {{"iJFOption", 1}, {"dmCopies", 2}, {"iMultiImage", 3}, {"iJFOption", 2}, {"fDSC", 2}},
                                   checked, error))
        << error;
    // Only dmCopies is public here; the four private settings must leave no flag behind.
    EXPECT_EQ(checked.devmode.dmFields, static_cast<DWORD>(DM_COPIES));
    // Five settings go in. The second iJFOption removes the first and is added after iMultiImage,
    // which leaves iMultiImage=3, iJFOption=2 and fDSC=2 in that order. The count is asserted
    // because the lines below index the list.
    ASSERT_EQ(checked.privateSettings.size(), 3u) << "a field set twice is set once, to the last value";
    EXPECT_EQ(checked.privateSettings[0].code, ds::devmodeCode("iMultiImage"));
    EXPECT_EQ(checked.privateSettings[0].value, 3);
    EXPECT_EQ(checked.privateSettings[1].code, ds::devmodeCode("iJFOption"));
    EXPECT_EQ(checked.privateSettings[1].value, 2);
    EXPECT_EQ(checked.privateSettings[2].code, ds::devmodeCode("fDSC"));
    EXPECT_EQ(checked.privateSettings[2].value, 2);
}

// A successful parse leaves the error empty, and those rows look for an empty part in it.
struct ParseCase {
    const char* text;
    bool ok;
    const char* errorPart;
};

// Parsing knows names and the 16-bit range but not the model, so dmCopies=-2 passes here though
// checkFieldSettings would refuse it. 70000 fits a LONG and fails the range test, while the
// twenty-digit number overflows the conversion; both must be called out of range. The iFoo rows
// search for several names in one piece, which fixes their order in the message.
const ParseCase kParseCases[] = {
    {"dmCopies=3", true, ""},
    {"dmCopies=-2", true, ""},
    {"dmFoo=1", false, "unknown field \"dmFoo\""},
    {"dmCopies", false, "FIELD=VALUE"},
    {"=3", false, "FIELD=VALUE"},
    {"dmCopies=three", false, "is not a number"},
    {"dmCopies=3x", false, "is not a number"},
    {"dmCopies=70000", false, "\"70000\" is out of range (-32768 to 32767)"},
    {"dmCopies=32768", false, "\"32768\" is out of range"},
    {"dmCopies=-32769", false, "\"-32769\" is out of range"},
    {"dmCopies=99999999999999999999", false, "is out of range"},
    {"dmCopies=32767", true, ""},
    {"dmCopies=", false, "is not a number"},
    {"iJFOption=1", true, ""},
    {"iMultiImage=x", false, "is not a number"},
    {"iFoo=1", false, "iJFOption iMultiImage iPageLayout iBorderType iPrnOrder iScalePosition iScaleFactor iPosterOverlap iJFWatermarkOnLogical"},
    {"iFoo=1", false, "iDSDownloadFontFmt fDSC fPerPage"},
    {"fDSC=2", true, ""},
};

// Needs no machine root, since parsing takes no model or printer.
TEST(PrintArguments, FieldSettingsParse) {
    for (const ParseCase& c : kParseCases) {
        FieldSetting setting;
        std::string error;
        EXPECT_EQ(parseFieldSetting(c.text, setting, error), c.ok) << c.text;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.text << ": " << error;
    }
}

// A command line for the program, given after --root, and text its output must contain.
struct RefusalCase {
    const char* arguments;
    const char* message;
};

// Messages that run from "dorvax: " to the newline pin down the whole line; the others pin down a
// part of it. Errors found in parsing, such as dmFoo, and those found against the model, such as
// dmPaperSize=999, must reach the user alike.
const RefusalCase kRefusals[] = {
    {"print --set dmCopies", "--set needs FIELD=VALUE"},
    {"print --output x.prn --printer 'NORVA NONE'", "dorvax: \"NORVA NONE\" is not a printer of the package\n"},
    {"print --output x.prn --set dmFoo=1", "unknown field \"dmFoo\""},
    {"print --output x.prn --set dmPaperSize=999", "dmPaperSize=999 is not one of the model's papers"},
    {"print --output x.prn --set iMultiImage=9", "dorvax: iMultiImage=9 is not between 0 and 4\n"},
    {"print --output x.prn --bogus", "dorvax: unexpected argument \"--bogus\" for print\n"},
    {"print --output", "dorvax: --output needs a value\n"},
};

TEST_F(PrintSettings, ProgramRefusesWithOneLine) {
    for (const RefusalCase& c : kRefusals) {
        int status = 0;
        std::string output = dxtest::runProgram("dorvax", "--root " + root.path().string() + " " + c.arguments, status);
        EXPECT_EQ(status, 1) << c.arguments;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.arguments << ": " << output;
        // Exactly one newline: the message ends its line and nothing, such as a usage text,
        // follows it.
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    }
}

}  // namespace
}  // namespace dorvax
