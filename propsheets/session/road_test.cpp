// DocumentPropertiesW and the property-sheet entry points without pages:
// DEVMODEs validated, merged and copied through the real DORVAXU.
#include "testing/sheet_test_fixture.h"

#include <dx/debug_text.h>
#include <win/errors.h>

namespace ps::test {
namespace {

using Road = SheetFixture;

// Checks what property-sheet calls answer and write when no one types into a page: sizes, copies,
// merges, refusals and the host's other reasons. Some tests use the fixture's documentProperties,
// which answers IDOK; others pass a header straight to the exported entries, which answer 1, the
// size, 0 or -1. Results are held against converted(nullptr), the printer's own DEVMODE, or
// against the conversion of the same input. Output buffers start as 0xcc so that untouched bytes
// can be told, and private fields are reached by offsets looked up by name.
LONG privateInt(const Bytes& dm, ds::PlacedField f) { return ds::loadAt<LONG>(dm.data(), f.offset); }
void setPrivateInt(Bytes& dm, ds::PlacedField f, LONG v) { ds::storeAt<LONG>(dm.data(), f.offset, v); }

// Cuts off the driver's private bytes, so that two DEVMODEs can be compared by their public fields
// alone. The input must hold at least a whole DEVMODEW.
Bytes publicPart(const Bytes& dm) { return Bytes(dm.begin(), dm.begin() + sizeof(DEVMODEW)); }

TEST_F(Road, ExportsBothEntriesAndAnswersZeroWithoutAHeaderOrPrinter) {
    // The exported entries answer 0 when they find no header or no HostObject; -1 is kept for
    // calls that reached a HostObject and failed there.
    EXPECT_EQ(documentSheets(nullptr, 0), 0);
    EXPECT_EQ(deviceSheets(nullptr, 0), 0);
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    EXPECT_EQ(documentSheets(&info, 0), 0) << "no header";
    EXPECT_EQ(deviceSheets(&info, 0), 0);
    std::u16string unknown = u"No such printer";
    // Neither the null handle nor the unknown name leads to a printer.
    DOCUMENTPROPERTYHEADER header{sizeof header, 0, nullptr, unknown.data(), nullptr, nullptr, 0, 0};
    EXPECT_EQ(documentSheets(nullptr, reinterpret_cast<LPARAM>(&header)), 0) << "no HostObject";
}

TEST_F(Road, ModeZeroOrNoOutputAnswersTheSize) {
    const LONG size = devmodeSize();
    Bytes defaults = converted(nullptr);
    EXPECT_EQ(size, static_cast<LONG>(defaults.size()));
    EXPECT_EQ(size, publicOf(defaults).dmSize + publicOf(defaults).dmDriverExtra);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, DM_OUT_BUFFER), size);
    // A null pdmOut makes this a question for the size although fMode is not 0. The cbOut of 0 is
    // therefore no error, and it comes back filled.
    DOCUMENTPROPERTYHEADER header{sizeof header, 0, printer, name.data(), nullptr, nullptr, 0, DM_OUT_BUFFER};
    EXPECT_EQ(documentSheets(nullptr, reinterpret_cast<LPARAM>(&header)), size);
    EXPECT_EQ(header.cbOut, static_cast<DWORD>(size)) << "the size is written into cbOut";
}

TEST_F(Road, OutBufferGivesThePrinterDevmode) {
    LONG answer = 0;
    Bytes out = documentProperties(nullptr, DM_OUT_BUFFER, &answer);
    EXPECT_EQ(answer, IDOK);
    const Bytes printerDevmode = converted(nullptr);
    // Compares as far as the printer's DEVMODE goes, because out is longer; the next check covers
    // the first byte beyond.
    EXPECT_TRUE(std::equal(printerDevmode.begin(), printerDevmode.end(), out.begin()));
    EXPECT_EQ(out[printerDevmode.size()], 0xcc) << "nothing past the DEVMODE";
}

TEST_F(Road, ApplicationDevmodeGivesThePublicFieldsConversionGives) {
    DEVMODEW app{};
    app.dmSpecVersion = DM_SPECVERSION;
    app.dmSize = sizeof app;
    // dmFields tells which members the application has set; these three are the ones given values
    // below.
    app.dmFields = DM_ORIENTATION | DM_COPIES | DM_PAPERSIZE;
    app.dmOrientation = DMORIENT_LANDSCAPE;
    app.dmCopies = 5;
    app.dmPaperSize = DMPAPER_A4;
    LONG answer = 0;
    Bytes out = documentProperties(&app, DM_IN_BUFFER | DM_OUT_BUFFER, &answer);
    EXPECT_EQ(answer, IDOK);
    // Public parts only: the application's DEVMODE has no private bytes, so it says nothing about
    // the rest.
    EXPECT_EQ(publicPart(out), publicPart(converted(&app)));
    EXPECT_EQ(publicOf(out).dmCopies, 5);
    EXPECT_EQ(publicOf(out).dmOrientation, DMORIENT_LANDSCAPE);
}

TEST_F(Road, AnotherDriversDevmodeGivesPublicFieldsOnly) {
    // The public part is zeroed right after, so 0x5a remains just in the 64 private bytes, where
    // it would show up if they were copied.
    Bytes foreign(sizeof(DEVMODEW) + 64, 0x5a);
    DEVMODEW& f = publicOf(foreign);
    std::memset(&f, 0, sizeof f);
    const std::u16string other = u"Another printer";
    std::copy(other.begin(), other.end(), f.dmDeviceName);
    f.dmSpecVersion = DM_SPECVERSION;
    // With its own name and version the DEVMODE does not pass for this printer's, so its public
    // fields are laid over the printer copy and the identity is then put back.
    f.dmDriverVersion = 0x0123;
    f.dmSize = sizeof f;
    f.dmDriverExtra = 64;
    f.dmFields = DM_COPIES | DM_ORIENTATION;
    f.dmCopies = 3;
    f.dmOrientation = DMORIENT_LANDSCAPE;
    Bytes out = documentProperties(foreign.data(), DM_IN_BUFFER | DM_OUT_BUFFER);
    const Bytes printerDevmode = converted(nullptr);
    Bytes expected = printerDevmode;
    DEVMODEW& e = publicOf(expected);
    EXPECT_EQ(publicOf(out).dmCopies, 3);
    EXPECT_EQ(publicOf(out).dmOrientation, DMORIENT_LANDSCAPE);
    // Name, versions and sizes, all that lies before dmFields, must be the printer's and not the
    // caller's.
    EXPECT_EQ(publicOf(out).dmSpecVersion, e.dmSpecVersion);
    EXPECT_EQ(publicOf(out).dmDriverVersion, e.dmDriverVersion);
    EXPECT_EQ(publicOf(out).dmSize, e.dmSize);
    EXPECT_EQ(publicOf(out).dmDriverExtra, e.dmDriverExtra);
    EXPECT_EQ(0, std::memcmp(publicOf(out).dmDeviceName, e.dmDeviceName, sizeof e.dmDeviceName));
    // A private field that still equals the printer's shows that the 0x5a bytes were not taken
    // over; they would read as 0x5a5a5a5a.
    EXPECT_EQ(privateInt(out, ds::devmodeField("iPrinterIndex")), privateInt(printerDevmode, ds::devmodeField("iPrinterIndex")));
    EXPECT_EQ(publicPart(out), publicPart(converted(foreign.data())));
}

TEST_F(Road, WithoutInBufferNothingChanges) {
    Bytes own = converted(nullptr);
    publicOf(own).dmCopies = 7;
    publicOf(own).dmOrientation = DMORIENT_LANDSCAPE;
    const Bytes printerDevmode = converted(nullptr);
    Bytes out = documentProperties(own.data(), DM_OUT_BUFFER);
    EXPECT_TRUE(std::equal(printerDevmode.begin(), printerDevmode.end(), out.begin()));
    // Handed in directly, without DM_IN_BUFFER, the input is not merged either.
    Bytes direct(printerDevmode.size(), 0xcc);
    // The input is still laid into the session's input copy, but the merge into the working copy
    // needs DM_IN_BUFFER, so the output stays the printer's DEVMODE.
    DOCUMENTPROPERTYHEADER header{sizeof header, 0, printer, name.data(), reinterpret_cast<DEVMODEW*>(own.data()),
                                  reinterpret_cast<DEVMODEW*>(direct.data()), static_cast<DWORD>(direct.size()), DM_COPY};
    EXPECT_EQ(documentSheets(nullptr, reinterpret_cast<LPARAM>(&header)), 1);
    EXPECT_EQ(direct, printerDevmode);
}

TEST_F(Road, ForgedOffsetsAreHarmless) {
    Bytes own = converted(nullptr);
    // An ordinary choice changed along with the layout fields: it must come through, which proves
    // that the DEVMODE was accepted and not simply dropped.
    setPrivateInt(own, ds::devmodeField("iMultiImage"), 2);
    // These four describe the layout of the private part. The driver writes its own values over
    // them after copying the DEVMODE whole, so the caller's numbers must not reach the output.
    setPrivateInt(own, ds::devmodeField("iOffsetPS"), 0x7ff0);
    setPrivateInt(own, ds::devmodeField("iOffsetSS"), 0x7ff8);
    setPrivateInt(own, ds::devmodeField("iPublicDevmodeSize"), 0x7000);
    setPrivateInt(own, ds::devmodeField("iNumberOfAddOns"), 0x7fffffff);
    const Bytes printerDevmode = converted(nullptr);
    LONG answer = 0;
    Bytes out = documentProperties(own.data(), DM_IN_BUFFER | DM_OUT_BUFFER, &answer);
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(privateInt(out, ds::devmodeField("iMultiImage")), 2) << "the private choice is taken";
    for (ds::PlacedField field : {ds::devmodeField("iOffsetPS"), ds::devmodeField("iOffsetSS"),
                                  ds::devmodeField("iPublicDevmodeSize"), ds::devmodeField("iNumberOfAddOns")})
        EXPECT_EQ(privateInt(out, field), privateInt(printerDevmode, field)) << field.offset;
}

TEST_F(Road, ShortOutputWritesNothing) {
    const Bytes printerDevmode = converted(nullptr);
    Bytes out(printerDevmode.size(), 0xcc);
    DOCUMENTPROPERTYHEADER header{sizeof header, 0, printer, name.data(), nullptr, reinterpret_cast<DEVMODEW*>(out.data()),
                                  static_cast<DWORD>(out.size() - 1), DM_COPY};
    // Cleared so that the error read below must come from this call.
    SetLastError(0);
    EXPECT_EQ(documentSheets(nullptr, reinterpret_cast<LPARAM>(&header)), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](BYTE b) { return b == 0xcc; }));
    // The same header with that one byte added succeeds, so the limit is exactly the DEVMODE's
    // size.
    header.cbOut = static_cast<DWORD>(out.size());
    EXPECT_EQ(documentSheets(nullptr, reinterpret_cast<LPARAM>(&header)), 1);
    EXPECT_EQ(out, printerDevmode);
}

TEST_F(Road, InfoHeaderNamesThePrinterWithoutApply) {
    DOCUMENTPROPERTYHEADER header{sizeof header, 0, printer, name.data(), nullptr, nullptr, 0, DM_PROMPT};
    // lParamInit carries the header the sheet was opened with, while the lParam of each call
    // carries what that reason needs, here the info header to fill.
    PROPSHEETUI_INFO info{sizeof info, PROPSHEETUI_INFO_VERSION, PSUIINFO_UNICODE, PROPSHEETUI_REASON_GET_INFO_HEADER,
                          nullptr, nullptr, reinterpret_cast<LPARAM>(&header), 0, 0};
    PROPSHEETUI_INFO_HEADER out{};
    out.cbSize = sizeof out;
    EXPECT_EQ(documentSheets(&info, reinterpret_cast<LPARAM>(&out)), 1);
    // PSUIHDRF_NOAPPLYNOW is 2 and PSUIHDRF_PROPTITLE is 4, together 6.
    EXPECT_EQ(out.Flags, 6);
    EXPECT_EQ(out.pTitle, name.data());
    EXPECT_EQ(out.hInst, module);
    EXPECT_EQ(out.IconID, 64082u);
    DEVICEPROPERTYHEADER device{sizeof device, 0, printer, name.data()};
    // The device entry reads another header type from lParamInit, so the same info is pointed at a
    // device header for its call.
    info.lParamInit = reinterpret_cast<LPARAM>(&device);
    PROPSHEETUI_INFO_HEADER deviceOut{};
    EXPECT_EQ(deviceSheets(&info, reinterpret_cast<LPARAM>(&deviceOut)), 1);
    EXPECT_EQ(deviceOut.Flags, 6);
    EXPECT_EQ(deviceOut.IconID, 64082u);

    // Destroy answers 1, set-result copies the result, other reasons fail.
    info.lParamInit = reinterpret_cast<LPARAM>(&header);
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    EXPECT_EQ(documentSheets(&info, 0), 1);
    SETRESULT_INFO result{sizeof result, 0, nullptr, CPSUI_OK};
    info.Reason = PROPSHEETUI_REASON_SET_RESULT;
    EXPECT_EQ(documentSheets(&info, reinterpret_cast<LPARAM>(&result)), 1);
    EXPECT_EQ(info.Result, static_cast<ULONG_PTR>(CPSUI_OK));
    // A number that no case of the switch handles, so the default answers -1.
    info.Reason = 77;
    EXPECT_EQ(documentSheets(&info, 0), -1);
    // The missing header is noticed before the reason counts, and the exported entry answers 0,
    // not the -1 of an unknown reason.
    info.lParamInit = 0;
    info.Reason = PROPSHEETUI_REASON_INIT;
    EXPECT_EQ(deviceSheets(&info, 0), 0) << "no header";
}

// The printer's default DEVMODE as PRINTER_INFO_2 holds it (empty: none),
// and a new one set in its place.
Bytes printerDevmode(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    // The first call only asks for the size. If it gives 0, one byte still provides a valid
    // buffer, and the second call then fails and yields an empty result.
    Bytes info(needed ? needed : 1);
    if (!GetPrinterW(printer, 2, info.data(), needed, &needed)) return {};
    const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
    if (dm == nullptr) return {};
    const BYTE* bytes = reinterpret_cast<const BYTE*>(dm);
    // pDevMode points into info, which ends with this function, so public and private bytes are
    // copied out.
    return Bytes(bytes, bytes + dm->dmSize + dm->dmDriverExtra);
}

// The lines of debug text the interface DLL gave.
std::u16string driverLines(const std::u16string& text) {
    std::u16string lines;
    for (std::size_t at = 0; at < text.size();) {
        // A last line without a newline makes find answer npos, which min turns into the text's
        // length; at then passes the end and the loop stops. For "a\nDORVAXU: b" the second line
        // runs from 2 to 12.
        const std::size_t end = std::min(text.find(u'\n', at), text.size());
        // The prefix is nine characters with its space. Each kept line gets a newline again, also
        // one that came without.
        if (text.compare(at, 9, u"DORVAXU: ") == 0) lines += text.substr(at, end - at) + u"\n";
        at = end + 1;
    }
    return lines;
}

// Stored settings that the checks refuse leave the sheet on the model's
// defaults, and a sheet that is shown says so in one line of debug text,
// naming what was refused; a call without a prompt says nothing.
TEST_F(Road, RefusedStoredSettingsAreToldInOneLineWhenTheSheetOpens) {
    std::u16string heard;
    // The listener appends to the local heard by reference, so the previous one is kept here and
    // put back at the end of the test.
    const dx::DebugTextListener before = dx::setDebugTextListener([&](std::u16string_view t) { heard += t; });
    Bytes intact = printerDevmode(printer);
    ASSERT_FALSE(intact.empty());
    Bytes foreign = intact;
    // One version step is enough to have the DEVMODE refused; all else in it stays valid.
    publicOf(foreign).dmDriverVersion += 1;
    // Covers each combination of the two refusals. When both are refused, one line names both;
    // there are not two lines.
    const struct {
        const char* what;
        bool badArea, badDevmode;
        std::u16string line;  // empty: nothing said
    } cases[] = {
        {"intact", false, false, u""},
        {"area", true, false, u"DORVAXU: the printer data \"PrinterData\" of 'Office printer' did not pass the checks; "
                              u"the sheet opens on the model's defaults\n"},
        {"devmode", false, true, u"DORVAXU: the default DEVMODE of 'Office printer' did not pass the checks; "
                                 u"the sheet opens on the model's defaults\n"},
        {"both", true, true, u"DORVAXU: the printer data \"PrinterData\" and the default DEVMODE of 'Office printer' did "
                             u"not pass the checks; the sheet opens on the model's defaults\n"},
    };
    const Bytes area = printerData(u"PrinterData");
    ASSERT_FALSE(area.empty());
    DWORD areaSize = 0;
    std::memcpy(&areaSize, printerData(u"PrinterDataSize").data(), sizeof areaSize);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The area's bytes stay as they are and only the recorded size is made wrong by 4, for
        // example 1000 becomes 1004, so size and data no longer agree.
        DWORD size = c.badArea ? areaSize + 4 : areaSize;
        std::u16string sizeName = u"PrinterDataSize";
        ASSERT_EQ(SetPrinterDataW(printer, sizeName.data(), REG_DWORD, reinterpret_cast<BYTE*>(&size), sizeof size),
                  static_cast<DWORD>(ERROR_SUCCESS));
        // Stored as it is: SetPrinter would have the driver convert it.
        ASSERT_TRUE(root.storeRawDefaultDevmode(name, c.badDevmode ? foreign : intact));
        // Drops text heard during the set-up of this case and in the case before.
        heard.clear();
        Bytes out = documentProperties(nullptr, DM_OUT_BUFFER);
        EXPECT_EQ(driverLines(heard), u"") << "no sheet shown, nothing said";
        // The refused DEVMODE carries a version one higher, so the intact version shows that the
        // output was not taken from it.
        EXPECT_EQ(publicOf(out).dmDriverVersion, publicOf(intact).dmDriverVersion) << "not what was refused";
        // The line is given while the working copy is built, before pages are asked for, so it
        // does not depend on how the sheet ends.
        documentProperties(nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
        EXPECT_EQ(driverLines(heard), c.line);
    }
    dx::setDebugTextListener(before);
}

}  // namespace
}  // namespace ps::test
