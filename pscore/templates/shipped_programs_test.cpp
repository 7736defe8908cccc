/*
 * Runs the shipped template programs on settings built in memory and compares the text a string
 * host collects with the expected PJL and PostScript. The header tests start from one set of
 * default settings, change a few fields and run the job header with all six sub programs in place.
 * Their expected PJL is the default block with single lines replaced, so a case states only what
 * its settings change. The later tests fill the host's page state by hand and run the page and
 * trailer programs directly, because those depend on what earlier programs would have left in that
 * state.
 */
#include "templates/halftone_thresholds.h"
#include "templates/shipped_programs.h"
#include "templates/test_template_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace pscore {
namespace {

using tpl::at;
using testing::SettingsImage;
using testing::StringHost;

// Both the setting's value and the expected output line: the start time is stored as a complete
// PJL line with its CR LF, and the header writes it unchanged. A stored text of another form makes
// the line disappear, which the last PJL case checks.
const std::string kSpoolTime = "@PJL SET SPOOLTIME=\"Tue, 15 Dec 2026 09:44:27 -0100\"\r\n";

// The model's default settings as far as the job header reads them.
void setDefaults(SettingsImage& s) {
    // Needed for every test that expects PJL: with 0 here the header begins directly with the
    // PostScript line.
    s.set(at("iPJLCommand"), 1);
    s.set(at("iETech"), 1);
    s.set(at("fDSC"), 1);
    s.set(at("fLZW"), 2);
    s.set(at("fOutputProtocol"), 1);
    s.set(at("fSendHeader"), 1);
    s.set(at("fErrHandler"), 1);
    s.set(at("iPaperSize"), 1);
    // Screen frequency and angle are in tenths, since the PostScript divides both by 10: 1060 is
    // 106 lines and 450 is 45 degrees. With these two values the header sends a threshold
    // halftone; the test that changes the frequency to 850 gets setscreen instead.
    s.set(at("iScreenFrequency"), 1060);
    s.set(at("iScreenAngle"), 450);
    // Thousandths: the transfer function divides by 1000 to get its exponent, so 1000 gives
    // exponent 1 and leaves the tones as they are.
    s.set(at("iGammaLevel"), 1000);
    s.set(at("iJobTimeout"), 0);
    s.set(at("iWaitTimeout"), 300);
    s.set(at("iCopies"), 1);
    s.setWord(ds::devmodeField("dmColor").offset, 1);
    s.setText(at("szDriverName"), "NORVA 45 PS");
    // Goes to the PJL JOBNAME line only. The JOB NAME line, the %%Title comment and the statusdict
    // jobname take the host's title instead, which is why the expected text has both "Report" and
    // "Doc".
    s.setText(at("szJobName"), "Report");
    s.setText(at("szUserName"), "anna");
    s.setText(at("szStartTime"), kSpoolTime);
}

// The PJL block of the default settings, one entry per line.
std::vector<std::string> defaultPjl() {
    // The order counts, because the entries are joined and compared as one text. Every entry holds
    // exactly one line feed, and the test on quotes and line feeds relies on that when it compares
    // the number of entries with the line feeds in the output. The first and last entries end in a
    // bare line feed, the others in CR LF.
    return {"\x1b%-12345X@PJL JOB\n",
            "@PJL JOB NAME=\"Doc\"\r\n",
            "@PJL SET DRIVERNAME=\"NORVA 45 PS\"\r\n",
            "@PJL SET JOBNAME=\"Report\"\r\n",
            kSpoolTime,
            "@PJL SET USERNAME=\"anna\"\r\n",
            "@PJL SET NOTIFYJOBEND=OFF\r\n",
            "@PJL SET SUSPEND=OFF\r\n",
            "@PJL SET OUTTRAY=TRAY1\r\n",
            "@PJL SET MEDIASOURCE=AUTOMATIC\r\n",
            "@PJL SET DUPLEX=OFF\r\n",
            "@PJL SET JOBBOOKLET=OFF\r\n",
            "@PJL SET BINDING=SHORTEDGE\r\n",
            "@PJL SET ORIENTATION=PORTRAIT\r\n",
            "@PJL SET MARGINSHIFT=0\r\n",
            "@PJL SET PAPERTYPE=NONE\r\n",
            "@PJL SET INTERLEAVE=OFF\r\n",
            "@PJL SET RET=ON\r\n",
            "@PJL SET JOBSTAPLE=STAPLENON\r\n",
            "@PJL SET PUNCH=OFF\r\n",
            "@PJL SET ECONOMODE=OFF\r\n",
            "@PJL SET RESOLUTION = 600\r\n",
            "@PJL SET HALFTONEENHANCE=OFF\r\n",
            "@PJL SET REVERSEIMAGE=OFF\r\n",
            "@PJL ENTER LANGUAGE = POSTSCRIPT \n"};
}

std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l;
    return s;
}

// Runs the job header on a US Letter page without margins and returns all it wrote. The title
// becomes the job name in PJL and PostScript. The result check is an EXPECT, so a run that ends
// otherwise is reported and the text still goes back to the caller's own checks.
std::string runHeader(SettingsImage& image, std::string title = "Doc") {
    StringHost host(image);
    host.title = std::move(title);
    const ShippedPrograms& p = shippedPrograms();
    // The sub programs must be in the host before the run, as the header program reaches them
    // through these slots.
    for (int i = 0; i < 6; ++i) host.subs[i] = p.subPrograms[i];
    // Imageable area and page size are in 1/256 point: 612 * 256 = 156672 stands for 612 points.
    // Entries 2 and 3 are width and height; left and top stay unset, and the expected box "0 0 612
    // 792" shows them as zero.
    host.state.imageable[2] = 612 * 256;
    host.state.imageable[3] = 792 * 256;
    host.state.page[0] = 612 * 256;
    host.state.page[1] = 792 * 256;
    EXPECT_EQ(tplRun(host, p.jobHeader, image.settings()), TemplateRunResult::Ended);
    return host.out;
}

// The PJL part of a header: everything before the PostScript header line.
std::string pjlPart(const std::string& out) { return out.substr(0, out.find("%!PS-Adobe-3.0")); }

// Replaces line `from` by the lines `to` (none: the line goes).
using Edit = std::pair<std::string, std::vector<std::string>>;
// Works on its own copy of the lines and applies the edits in order, so a later edit sees the
// result of an earlier one. To add a line, an edit replaces a line by itself followed by the new
// one.
std::vector<std::string> edited(std::vector<std::string> lines, const std::vector<Edit>& edits) {
    for (const auto& [from, to] : edits) {
        auto it = std::find(lines.begin(), lines.end(), from);
        EXPECT_NE(it, lines.end()) << from;
        // A line that is not found has just been reported; erasing at the end iterator would be
        // undefined, so the edit is skipped and the rest still apply.
        if (it == lines.end()) continue;
        // erase returns the position after the removed line, so the insert puts the new lines
        // exactly where the old one stood. An empty list inserts nothing and the line is simply
        // gone.
        it = lines.erase(it);
        lines.insert(it, to.begin(), to.end());
    }
    return lines;
}

// One change to the defaults and its effect on the PJL block. The name appears in the failure
// message, set runs after setDefaults, and edits lists the differences from defaultPjl, empty if
// there are none.
struct PjlCase {
    const char* name;
    std::function<void(SettingsImage&)> set;
    std::vector<Edit> edits;
};

// The whole PJL block is compared in each case, so an unexpected, missing or misplaced line fails
// as surely as a wrong value. A setting that affects several lines therefore needs an edit for
// each of them.
TEST(ShippedJobHeader, PjlLinesFollowTheSettings) {
    const PjlCase cases[] = {
        {"defaults", [](SettingsImage&) {}, {}},
        {"postcard paper", [](SettingsImage& s) { s.set(at("iPaperSize"), 17); },
         {{"@PJL SET PAPERTYPE=NONE\r\n", {"@PJL SET PAPERTYPE=POSTCARD\r\n"}}}},
        {"envelope paper", [](SettingsImage& s) { s.set(at("iPaperSize"), 13); },
         {{"@PJL SET PAPERTYPE=NONE\r\n", {"@PJL SET PAPERTYPE=ENVELOPE\r\n"}}}},
        {"manual feed", [](SettingsImage& s) { s.set(at("iPaperSource"), 2); },
         {{"@PJL SET MEDIASOURCE=AUTOMATIC\r\n", {"@PJL SET MEDIASOURCE=MANUALFEED\r\n"}}}},
        {"source without a line", [](SettingsImage& s) { s.set(at("iPaperSource"), 1); },
         {{"@PJL SET MEDIASOURCE=AUTOMATIC\r\n", {}}}},
        {"output tray 5", [](SettingsImage& s) { s.set(at("iPaperOutput"), 5); },
         {{"@PJL SET OUTTRAY=TRAY1\r\n", {"@PJL SET OUTTRAY=TRAY3\r\n"}}}},
        {"duplex long edge",
         [](SettingsImage& s) {
             s.set(at("iDuplex"), 1);
             s.set(at("iBindingEdge"), 2);
         },
         {{"@PJL SET DUPLEX=OFF\r\n", {"@PJL SET DUPLEX=ON\r\n"}},
          {"@PJL SET BINDING=SHORTEDGE\r\n", {"@PJL SET BINDING=LONGEDGE\r\n"}}}},
        {"duplex landscape",
         [](SettingsImage& s) {
             // The binding edge stays 0 here, yet the binding line changes: the same edge that
             // gives SHORTEDGE on a portrait sheet gives LONGEDGE on a landscape one.
             s.set(at("iDuplex"), 1);
             s.set(at("iOrientation"), 1);
         },
         {{"@PJL SET DUPLEX=OFF\r\n", {"@PJL SET DUPLEX=ON\r\n"}},
          {"@PJL SET BINDING=SHORTEDGE\r\n", {"@PJL SET BINDING=LONGEDGE\r\n"}},
          {"@PJL SET ORIENTATION=PORTRAIT\r\n", {"@PJL SET ORIENTATION=LANDSCAPE\r\n"}}}},
        {"booklet with saddle staple",
         [](SettingsImage& s) {
             // The booklet option turns DUPLEX on by itself; iDuplex is not set in this case.
             s.set(at("iJFOption"), 2);
             s.set(at("iStaple"), 2);
             s.set(at("iBindingEdge"), 1);
         },
         {{"@PJL SET DUPLEX=OFF\r\n", {"@PJL SET DUPLEX=ON\r\n"}},
          {"@PJL SET JOBBOOKLET=OFF\r\n", {"@PJL SET JOBBOOKLET=ON\r\n"}},
          {"@PJL SET BINDING=SHORTEDGE\r\n", {"@PJL SET BINDING=RIGHTEDGE\r\n"}},
          {"@PJL SET JOBSTAPLE=STAPLENON\r\n", {"@PJL SET JOBSTAPLE=SADDLE\r\n"}}}},
        {"booklet option on a paper without booklet",
         [](SettingsImage& s) {
             // Here the booklet option has no effect on this paper: DUPLEX and JOBBOOKLET stay
             // OFF. The binding line, however, is dropped altogether, hence the edit with an empty
             // list.
             s.set(at("iJFOption"), 7);
             s.set(at("iPaperSize"), 3);
             s.set(at("iOrientation"), 1);
         },
         {{"@PJL SET BINDING=SHORTEDGE\r\n", {}},
          {"@PJL SET ORIENTATION=PORTRAIT\r\n", {"@PJL SET ORIENTATION=LANDSCAPE\r\n"}}}},
        {"transparency media", [](SettingsImage& s) { s.set(at("iMediaType"), 9); },
         {{"@PJL SET PAPERTYPE=NONE\r\n", {"@PJL SET PAPERTYPE=TRANSPARENCY\r\n"}}}},
        {"confidential with PIN",
         [](SettingsImage& s) {
             // The PIN adds a SUSPENDKEY line directly after the SUSPEND line.
             s.set(at("iRetentionList"), 2);
             s.setText(at("szPinNumber"), "4711");
         },
         {{"@PJL SET SUSPEND=OFF\r\n",
           {"@PJL SET SUSPEND=CONFIDENTIAL\r\n", "@PJL SET SUSPENDKEY=\"4711\"\r\n"}}}},
        {"account number", [](SettingsImage& s) { s.setText(at("szAccountNumber"), "AC-77"); },
         {{"@PJL SET NOTIFYJOBEND=OFF\r\n",
           {"@PJL SET NOTIFYJOBEND=OFF\r\n", "@PJL SET ACCOUNTNUMBER=\"AC-77\"\r\n"}}}},
        {"interleave blank letterhead",
         [](SettingsImage& s) {
             // The check box and the radio value together turn INTERLEAVE from OFF to BLANK; the
             // type then adds its own line behind it.
             s.set(at("fIleaveCheckBox"), 1);
             s.set(at("iInterRadioList"), 1);
             s.set(at("iInterleaveType"), 2);
         },
         {{"@PJL SET INTERLEAVE=OFF\r\n",
           {"@PJL SET INTERLEAVE=BLANK\r\n", "@PJL SET INTERLEAVETYPE=LETTERHEAD\r\n"}}}},
        {"first paper",
         [](SettingsImage& s) {
             // DUPLEX turns ON from iDuplex 2, while the binding stays SHORTEDGE because the edge
             // is still 0 on a portrait sheet. The first paper's two lines come after INTERLEAVE,
             // which itself is unchanged.
             s.set(at("fDiffFirstPaperCheckBox"), 1);
             s.set(at("iDuplex"), 2);
             s.set(at("fDiffFirstDuplex"), 1);
             s.set(at("iDiffFirstPaperType"), 14);
         },
         {{"@PJL SET DUPLEX=OFF\r\n", {"@PJL SET DUPLEX=ON\r\n"}},
          {"@PJL SET INTERLEAVE=OFF\r\n",
           {"@PJL SET INTERLEAVE=OFF\r\n", "@PJL SET FIRSTPAPERDUPLEX=ON\r\n", "@PJL SET FIRSTPAPERTYPE=POSTCARD\r\n"}}}},
        {"address and notification",
         [](SettingsImage& s) {
             // The two added lines land in different places: PCNAME right after JOB NAME,
             // IPADDRESS right after USERNAME.
             s.set(at("iIPAddressEnable"), 1);
             s.set(at("iJobEndNotify"), 1);
             s.setText(at("szPCName"), "DESK-7");
             s.setText(at("szIPAddress"), "10.1.2.3");
         },
         {{"@PJL JOB NAME=\"Doc\"\r\n", {"@PJL JOB NAME=\"Doc\"\r\n", "@PJL SET PCNAME=\"DESK-7\"\r\n"}},
          {"@PJL SET USERNAME=\"anna\"\r\n", {"@PJL SET USERNAME=\"anna\"\r\n", "@PJL SET IPADDRESS=\"10.1.2.3\"\r\n"}},
          {"@PJL SET NOTIFYJOBEND=OFF\r\n", {"@PJL SET NOTIFYJOBEND=ON\r\n"}}}},
        {"spool time not in the driver's form",
         [](SettingsImage& s) { s.setText(at("szStartTime"), "@PJL SET COPIES=99\r\n"); }, {{kSpoolTime, {}}}},
    };
    for (const PjlCase& c : cases) {
        // A new image for each case, so that no setting carries over from the one before.
        SettingsImage image;
        setDefaults(image);
        c.set(image);
        EXPECT_EQ(pjlPart(runHeader(image)), join(edited(defaultPjl(), c.edits))) << c.name;
    }
}

TEST(ShippedJobHeader, QuotesAndLineFeedsInValuesAddNoPjlLine) {
    SettingsImage image;
    setDefaults(image);
    // Quotes, carriage returns and line feeds are dropped and the rest is kept, so this value
    // comes out as a@PJL SET COPIES=99 inside its quotes and stays part of the name.
    image.setText(at("szJobName"), "a\"\r\n@PJL SET COPIES=99\r\n\"");
    // The escape character is dropped too, and the printable %-12345X remains as plain text, so
    // the value cannot end the PJL block early.
    image.setText(at("szUserName"), "\x1b%-12345X");
    std::string pjl = pjlPart(runHeader(image, "Q\"\n@PJL SET PAGES=1"));
    EXPECT_NE(pjl.find("@PJL JOB NAME=\"Q@PJL SET PAGES=1\"\r\n"), std::string::npos);
    EXPECT_NE(pjl.find("@PJL SET JOBNAME=\"a@PJL SET COPIES=99\"\r\n"), std::string::npos);
    EXPECT_NE(pjl.find("@PJL SET USERNAME=\"%-12345X\"\r\n"), std::string::npos);
    // The sanitized values must leave the number of lines as it was: 25 line feeds, one for each
    // default entry.
    EXPECT_EQ(std::count(pjl.begin(), pjl.end(), '\n'), static_cast<long>(defaultPjl().size()));
}

// The title reaches the header already escaped for a PostScript string. PJL has no such escapes,
// so one level is removed there: \( becomes ( and a double backslash becomes a single one. The
// %%Title comment and the jobname string keep the escaped form.
TEST(ShippedJobHeader, PjlJobNameIsTheTitleWithoutItsStringEscapes) {
    SettingsImage image;
    setDefaults(image);
    std::string out = runHeader(image, "Say hi \\(x\\) \\\\ end");
    EXPECT_NE(pjlPart(out).find("@PJL JOB NAME=\"Say hi (x) \\ end\"\r\n"), std::string::npos) << pjlPart(out);
    EXPECT_NE(out.find("%%Title: Say hi \\(x\\) \\\\ end\n"), std::string::npos);
    EXPECT_NE(out.find("/jobname (Say hi \\(x\\) \\\\ end) put"), std::string::npos);
}

// The imageable area of a page with uneven margins, in the page's default
// coordinates: inside the portrait sheet in every orientation.
TEST(ShippedJobHeader, BoundingBoxLiesInTheSheetsDefaultCoordinates) {
    // The boxes follow from the margins. Portrait: right 10 + 590 = 600, bottom 792 - 22 - 740 =
    // 30, top 30 + 740 = 770. Landscape turned anticlockwise: the drawn page's top and height give
    // x 10 to 600, its left and width give y 22 to 762. Turned clockwise, both are measured from
    // the opposite side: x from 612 - 10 - 590 = 12 to 602, y from 792 - 22 - 740 = 30 to 770.
    struct Case {
        LONG orientation, rotated;
        const char* box;
    } cases[] = {
        {0, 0, "%%BoundingBox: 10 30 600 770\n"},   // portrait: from the bottom left corner
        {1, 0, "%%BoundingBox: 10 22 600 762\n"},   // landscape, a quarter turn anticlockwise
        {1, 1, "%%BoundingBox: 12 30 602 770\n"},   // landscape turned clockwise
    };
    for (const Case& c : cases) {
        SettingsImage image;
        setDefaults(image);
        image.set(at("iOrientation"), c.orientation);
        image.set(at("fRotatedLandscape"), c.rotated);
        StringHost host(image);
        const bool landscape = c.orientation != 0;
        // Portrait: left 10, top 22, right 12, bottom 30 on a 612 x 792 sheet.
        const LONG portrait[4] = {10, 22, 590, 740};
        const LONG turned[4] = {22, 10, 740, 590};  // left, top, width, height as the landscape page is drawn
        const LONG* r = landscape ? turned : portrait;
        for (int i = 0; i < 4; ++i) host.state.imageable[i] = r[i] * 256;
        // The page is given as it is drawn, so width and height swap for landscape; the expected
        // box is nevertheless in the portrait sheet's coordinates.
        host.state.page[0] = (landscape ? 792 : 612) * 256;
        host.state.page[1] = (landscape ? 612 : 792) * 256;
        tplRun(host, shippedPrograms().jobHeader, image.settings());
        EXPECT_NE(host.out.find(c.box), std::string::npos) << c.orientation << c.rotated << host.out.substr(0, 900);
    }
}

// Two-sided without a booklet: the PJL binding and the PostScript Tumble
// come from the binding edge the user chose, by the sheet the pages land on,
// for either two-sided style (1 and 2, the application's long and short
// edge). A portrait sheet names left SHORTEDGE and top LONGEDGE, a landscape
// sheet (landscape 1-up, or two pages a side in portrait) the other way
// round; Tumble follows the page's orientation alone.
TEST(ShippedJobHeader, DuplexBindingComesFromTheBindingEdge) {
    constexpr const char* kLong = "@PJL SET BINDING=LONGEDGE\r\n";
    constexpr const char* kShort = "@PJL SET BINDING=SHORTEDGE\r\n";
    constexpr const char* kRight = "@PJL SET BINDING=RIGHTEDGE\r\n";
    constexpr const char* kTumbleFalse = "<</Duplex true /Tumble false>> setpagedevice\r\n";
    constexpr const char* kTumbleTrue = "<</Duplex true /Tumble true>> setpagedevice\r\n";
    // The edge is 0 for left, 1 for right and 2 for top. pagesPerSheet is the setting's code, not
    // a number of pages: 1 stands for two pages a side. So {0, 1, 0} is a portrait page on a
    // landscape sheet: left gives LONGEDGE by the sheet, but Tumble false by the page. With {1, 1,
    // 0} the landscape pages land on a portrait sheet, which gives SHORTEDGE and Tumble true.
    struct Case {
        LONG orientation, pagesPerSheet, edge;
        const char* pjl;
        const char* postScript;
    } cases[] = {
        {0, 0, 0, kShort, kTumbleFalse}, {0, 0, 1, kRight, kTumbleFalse}, {0, 0, 2, kLong, kTumbleTrue},
        {1, 0, 0, kLong, kTumbleTrue},   {1, 0, 1, kRight, kTumbleTrue},  {1, 0, 2, kShort, kTumbleFalse},
        {0, 1, 0, kLong, kTumbleFalse},  {0, 1, 2, kShort, kTumbleTrue},  {1, 1, 0, kShort, kTumbleTrue},
        {0, 2, 0, kShort, kTumbleFalse}, {1, 3, 2, kLong, kTumbleFalse},
    };
    // Both two-sided styles run through the same table, so a result that depended on the style
    // would fail for one of them.
    for (LONG duplex : {1, 2}) {
        for (const Case& c : cases) {
            SettingsImage image;
            setDefaults(image);
            image.set(at("iDuplex"), duplex);
            image.set(at("iOrientation"), c.orientation);
            image.set(at("iMultiImage"), c.pagesPerSheet);
            image.set(at("iBindingEdge"), c.edge);
            const std::string out = runHeader(image);
            // Names the combination in any failure of the three checks below, which otherwise
            // would look alike for all rows.
            SCOPED_TRACE("duplex " + std::to_string(duplex) + " orientation " + std::to_string(c.orientation) +
                         " n-up " + std::to_string(c.pagesPerSheet) + " edge " + std::to_string(c.edge));
            EXPECT_NE(pjlPart(out).find("@PJL SET DUPLEX=ON\r\n"), std::string::npos);
            EXPECT_NE(pjlPart(out).find(c.pjl), std::string::npos);
            EXPECT_NE(out.find(c.postScript), std::string::npos);
        }
    }
    // One-sided output still carries a BINDING line for the chosen edge, here top on a portrait
    // sheet; only the PostScript side leaves Tumble out.
    SettingsImage oneSided;
    setDefaults(oneSided);
    oneSided.set(at("iBindingEdge"), 2);
    const std::string out = runHeader(oneSided);
    EXPECT_NE(pjlPart(out).find(kLong), std::string::npos);
    EXPECT_NE(out.find("<</Duplex false>> setpagedevice\r\n"), std::string::npos);
}

// Two ways to lose the PJL block: the PJL setting at 0, or EPS output, which suppresses it even
// though the PJL setting is still 1. EPS output also must not contain the device and transfer
// operators listed below, so the whole text is searched and not just its start.
TEST(ShippedJobHeader, WithoutPjlOrAsEpsTheHeaderStartsWithPostScript) {
    SettingsImage noPjl;
    setDefaults(noPjl);
    noPjl.set(at("iPJLCommand"), 0);
    EXPECT_TRUE(runHeader(noPjl).starts_with("%!PS-Adobe-3.0\n%%Creator: ZEL PS NT\r\n"));

    SettingsImage eps;
    setDefaults(eps);
    eps.set(at("iOutputDestination"), 1);
    std::string out = runHeader(eps);
    EXPECT_TRUE(out.starts_with("%!PS-Adobe-3.0 EPSF-3.0\n")) << out.substr(0, 80);
    for (const char* absent : {"@PJL", "statusdict", "setpagedevice", "#C", "settransfer"})
        EXPECT_EQ(out.find(absent), std::string::npos) << absent;
}

// Expected text of one guarded piece. Each piece has its own opening and closing guard;
// neighbouring pieces are not merged into one pair.
std::string guarded(const std::string& s) { return kDscGuardOpen + s + kDscGuardClose; }

TEST(ShippedJobHeader, PostScriptHeaderAndSetupLineByLine) {
    SettingsImage image;
    setDefaults(image);
    std::string out = runHeader(image);
    // Takes what pjlPart leaves out. If the PostScript line were missing, find would return npos
    // and substr would throw, which fails the test.
    std::string ps = out.substr(out.find("%!PS-Adobe-3.0"));
    // This size comes from the paper setting, not from the host's page: runHeader sets 612 by 792,
    // which shows in the bounding box, while the page size request reads 595 by 842.
    const std::string kPageSize = "<</DeferredMediaSelection true /PageSize [595 842] /ImagingBBox null>> setpagedevice\r\n";
    // Compared as one text, so the order of the setup steps is fixed as well. Marks such as <F10>
    // are part of what the host collects, <F> with a number standing for a device record's
    // fragment. The page size is expected twice in a row.
    std::string expected = std::string("%!PS-Adobe-3.0\n") +
        "%%Creator: ZEL PS NT\r\n"
        "%%Title: Doc\n"
        "%%BoundingBox: 0 0 612 792\n"
        "%%DocumentNeededResources: (atend)\n%%DocumentSuppliedResources: (atend)\n%%Pages: (atend)\n"
        "%%EndComments\n"
        "<P1>end\n%%EndResource\n<P6>"
        "%%EndProlog\n%%BeginSetup\n"
        "ZEL_PS_97 begin\nuserdict begin\n/ErrHandler where {pop ErrHandler} if\n"
        "statusdict begin statusdict /jobname (Doc) put end\n"
        "statusdict begin statusdict /JobTimeout 0 put end\n"
        "statusdict begin statusdict /WaitTimeout 300 put end\n"
        "{ /Default /OutputDevice resourcestatus {pop pop <</OutputDevice /Default>> setpagedevice}\n"
        "{/Printer /OutputDevice resourcestatus {pop pop <</OutputDevice /Printer>> setpagedevice} if} ifelse\n"
        "}stopped pop\n" +
        guarded(" 0 0 ne { << /Policies << /PageSize 0 1 sub >> >> setpagedevice} if\n") +
        guarded("<</DeferredMediaSelection true /MediaPosition 9>> setpagedevice\r\n") + "<A1000>" +
        guarded(kPageSize) + guarded(kPageSize) + guarded("<</Duplex false>> setpagedevice\r\n") +
        guarded("%% Put Page Protection Code OFF Here\r\n") +
        guarded("<< /HWResolution [600 600] >> setpagedevice\r\n") +
        "[currenttransfer /exec load { 1000 dup 0 eq { pop 1000 } if 1000 div exp } /exec load] cvx settransfer\n" +
        guarded(std::string("<< /HalftoneType 3 /Width 16 /Height 16 /Thresholds <") + kThresholds16First +
                "> >> sethalftone\r\n") +
        "/r2G 74 def /g2G 155 def /b2G 27 def\n"
        "[{50 cont 50 lvsh} /exec load currenttransfer /exec load] cvx settransfer\n"
        "<F10>";
    EXPECT_EQ(ps, expected);
}

TEST(ShippedJobHeader, ModelGroupsChooseTheirThresholds) {
    // These printer indexes take the second 16 by 16 threshold table, while the default index in
    // the line-by-line test takes the first.
    for (LONG index : {1, 3, 7, 8, 9, 12, 14}) {
        SettingsImage image;
        setDefaults(image);
        image.set(at("iPrinterIndex"), index);
        EXPECT_NE(runHeader(image).find(kThresholds16Second), std::string::npos) << index;
    }
    // Photo enhancement replaces the 16 wide table by the 24 wide one; the last check makes sure
    // that both are not sent.
    SettingsImage photo;
    setDefaults(photo);
    photo.set(at("fPhotoEnhancement"), 1);
    std::string out = runHeader(photo);
    EXPECT_NE(out.find(kThresholds24First), std::string::npos);
    EXPECT_EQ(out.find("/Width 16"), std::string::npos);
}

TEST(ShippedJobHeader, ScreenChangeSendsTheScreenAndTheCorrection) {
    SettingsImage image;
    setDefaults(image);
    // 850 differs from the default 1060, and that switches the header from the threshold halftone
    // to setscreen with 850 / 10 = 85 lines at 450 / 10 = 45 degrees. The final check confirms
    // that no threshold halftone is sent beside it.
    image.set(at("iScreenFrequency"), 850);
    image.set(at("iSpotFunction"), 11);
    std::string out = runHeader(image);
    EXPECT_NE(out.find(guarded("<P61>")), std::string::npos);
    EXPECT_NE(out.find(guarded("850 10 div 450 10 div _ZelSpot setscreen\n")), std::string::npos);
    EXPECT_NE(out.find(guarded("<P9 850 450 850 450>")), std::string::npos);
    EXPECT_NE(out.find("0.2 mul exch dup dup mul -0.5 mul exch 1.3 mul add add"), std::string::npos);
    EXPECT_EQ(out.find("/HalftoneType"), std::string::npos);
}

TEST(ShippedPrograms, CustomAndUserPapersWriteTheirSizeTwice) {
    for (LONG paper : {19, 20, 23}) {  // the custom paper, then the printer's user papers
        SettingsImage image;
        setDefaults(image);
        image.set(at("iPaperSize"), paper);
        image.set(at("iPSPaperWidth"), 300);
        image.set(at("iPSPaperLength"), 500);
        std::string out = runHeader(image);
        // The width and length settings go into the page size unchanged. Searching for the text
        // twice in a row checks that the two copies are adjacent, as they are for a standard
        // paper.
        std::string size =
            guarded("<</DeferredMediaSelection true /PageSize [300 500] /ImagingBBox null>> setpagedevice\r\n");
        EXPECT_NE(out.find(size + size), std::string::npos) << paper;
    }
}

TEST(ShippedPrograms, SecondPageWithUnchangedSettingsWritesNoDeviceSetup) {
    SettingsImage image;
    setDefaults(image);
    // Makes the second copy of the settings byte for byte equal to the live ones, so the page
    // setup finds no difference to write. It has to come after setDefaults, or the copy would hold
    // other values.
    image.second() = std::vector<BYTE>(image.settings().buffer, image.settings().buffer + image.settings().size);
    StringHost host(image);
    for (int i = 0; i < 6; ++i) host.subs[i] = shippedPrograms().subPrograms[i];
    // The state after a finished header: with the setup section marked as closed, its end comment
    // is not expected again. pagesEmitted supplies the 2 in %%Page.
    host.state.endOfSetupWritten = true;
    host.state.pagesEmitted = 2;
    tplRun(host, shippedPrograms().pageSetup, image.settings());
    // The page's own comment opens its section, before its setup.
    EXPECT_EQ(host.out, "%%Page:2 2\n%%BeginPageSetup\n<A1000>%%EndPageSetup\n");
}

TEST(ShippedPrograms, TrailerEndsWithEofAndPjlExit) {
    SettingsImage image;
    setDefaults(image);
    StringHost host(image);
    // This count settles the "%%Pages: (atend)" the header wrote. The two "end" operators in the
    // expected trailer close the two dictionaries the header's setup leaves open, ZEL_PS_97 and
    // userdict.
    host.state.pagesEmitted = 2;
    tplRun(host, shippedPrograms().jobTrailer, image.settings());
    EXPECT_EQ(host.out, "%%Trailer\nend end \n%%Pages: 2\n<F14>%%EOF\n\x1b%-12345X@PJL EOJ\n\x1b%-12345X<F15>");
}

TEST(ShippedPrograms, PageStartAndEndCompressTheirContent) {
    SettingsImage image;
    setDefaults(image);
    StringHost host(image);
    host.state.pagesEmitted = 1;
    host.state.endOfSetupWritten = true;
    tplRun(host, shippedPrograms().pageStart, image.settings());
    EXPECT_EQ(host.out, "%%Page:1 1\n<F16>\n%%PageResources: (atend)\n1 #C\n<F8>doForm\n");
    // Cleared so that the next comparison sees the page end's text alone; the host and its state
    // carry over from the page start.
    host.out.clear();
    tplRun(host, shippedPrograms().pageEnd, image.settings());
    EXPECT_EQ(host.out, "rsej\n<F11>%%PageTrailer\n<F21><F17>initgraphics\n");
}

// A page of a job captured as an overlay calls no form: inside the form it
// would run the form again.
TEST(ShippedPrograms, ACapturedPageCallsNoForm) {
    SettingsImage image;
    setDefaults(image);
    // The only difference from the page start run above, whose output ends in doForm.
    image.set(at("iMacroMode"), 1);
    StringHost host(image);
    host.state.pagesEmitted = 1;
    host.state.endOfSetupWritten = true;
    tplRun(host, shippedPrograms().pageStart, image.settings());
    EXPECT_EQ(host.out.find("doForm"), std::string::npos) << host.out;
}

// The page trailer's list of what the page used is the device record's
// (fragment 21), in EPS output as well.
TEST(ShippedPrograms, PageTrailerListsWhatThePageUsed) {
    SettingsImage image;
    setDefaults(image);
    // In EPS output the page end stops after fragment 21: the <F17> and initgraphics of the normal
    // page end are absent.
    image.set(at("iOutputDestination"), 1);
    StringHost host(image);
    tplRun(host, shippedPrograms().pageEnd, image.settings());
    EXPECT_EQ(host.out, "rsej\n<F11>%%PageTrailer\n<F21>");
}

TEST(ShippedPrograms, EventTable) {
    const ShippedPrograms& p = shippedPrograms();
    EXPECT_EQ(shippedEventProgram(0), p.jobHeader);
    EXPECT_EQ(shippedEventProgram(32772), p.pageStart);
    EXPECT_EQ(shippedEventProgram(5), nullptr);
    // The program of event 4 exists but is empty: its first item is already the end mark.
    EXPECT_EQ(p.event4->type, TplEnd);
}

}  // namespace
}  // namespace pscore
