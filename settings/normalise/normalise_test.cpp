/*
 * Runs the normalisation and its helpers on the buffers of a test host and reads the results back
 * by setting code. The fixture's buffer carries values over from one round of a loop to the next,
 * so such tests write their inputs again in every round, while two of the table tests build a
 * fresh host for each case. Some tests call piDropUnavailableOptions or piSetDefaultOutputTray
 * directly, which keeps the booklet steps and settleInterlocks out of the result. The last test
 * takes the whole path and compares only the settings a case lists.
 */
#include "normalise/normalise.h"

#include "normalise/interlock_test_support.h"

#include "settings/interlock_checks.h"
#include "normalise/watermark_block.h"
#include "settings/bytes.h"
#include "settings/setting_codes.h"
#include "settingstest/test_host.h"

#include <gtest/gtest.h>

namespace ds {
namespace {

// Its length must agree with iDevmodeBlockSize below, and it has static lifetime because the
// module table holds a pointer to it.
constexpr BYTE kWatermarkImage[28] = {};
ModuleFuncTable watermarkTable() {
    ModuleFuncTable t{};
    t.iTag = 0x4d3;
    t.iSize = sizeof t;
    t.iModuleId = kWatermarkModuleId;
    t.iDevmodeBlockSize = 28;
    t.pDevmodeImage = kWatermarkImage;
    return t;
}
// Lives at namespace scope because hosts are handed its address; a table local to one test could
// end before a host that refers to it.
const ModuleFuncTable kWatermarkTable = watermarkTable();

class NormaliseTest : public ::testing::Test {
protected:
    // Declared ahead of the view: members are initialised in declaration order, and b is taken
    // from this host.
    test::TestHost host{0, {&kWatermarkTable}};
    SettingsView b = host.view();
    LONG dm(DWORD code) { return b.read32(code); }
    void normalise() { piNormalizeModelSettings(host.host(), b); }
    // Booklet tests need this, since setDuplexForBooklets clears iDuplex and a booklet's iJFOption
    // when iDuplexUnit is 0.
    void withDuplexUnit() { b.write32(printerCode("iDuplexUnit"), 1); }
};

// Pins the distance from the start of the buffer to the watermark block, and the null result for a
// host built without the module table, which watermarkWord turns into 0.
TEST_F(NormaliseTest, WatermarkBlockLiesBehindThePrivatePart) {
    BYTE* block = piFindWatermarkBlock(host.host(), b.data());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block - b.data(), 0xb24);
    test::TestHost bare{0};
    EXPECT_EQ(piFindWatermarkBlock(bare.host(), bare.defaults()), nullptr);
}

TEST_F(NormaliseTest, WatermarkChoiceReachesSystemBlockAndStopsPassThrough) {
    // The selection goes in at offset 0 of the block, so the test also ties the place
    // watermarkWord reads from to the start of the block.
    storeAt<LONG>(piFindWatermarkBlock(host.host(), b.data()), 0, 3);
    b.write32(devmodeCode("fPassThrough"), 1);
    normalise();
    EXPECT_EQ(b.read32(systemCode("iWatermarkFlag")), 3);
    EXPECT_EQ(dm(devmodeCode("fPassThrough")), 0);
}

// Covers all eight combinations of orientation and the two flips. Landscape swaps their parts: {1,
// 1, 0} has the horizontal flip as the turn, giving rotation 2 and mirror 1 - 0 = 1, while {1, 0,
// 1} is a plain mirror without rotation.
TEST_F(NormaliseTest, MirrorAndRotation) {
    struct Case { LONG orientation, horizontal, vertical; WORD rotation; LONG mirror; };
    const Case cases[] = {
        {0, 0, 0, 0, 0}, {0, 1, 0, 0, 1}, {0, 0, 1, 2, 1}, {0, 1, 1, 2, 0},
        {1, 0, 0, 0, 0}, {1, 0, 1, 0, 1}, {1, 1, 0, 2, 1}, {1, 1, 1, 2, 0},
    };
    for (const Case& c : cases) {
        b.write32(devmodeCode("iOrientation"), c.orientation);
        b.write32(devmodeCode("fMirrorHorizontal"), c.horizontal);
        b.write32(devmodeCode("fMirrorVertical"), c.vertical);
        normalise();
        // Read as 16 bits because deriveMirror writes the rotation with write16, unlike the mirror
        // flag.
        EXPECT_EQ(b.read16(devmodeCode("wRotation")), c.rotation) << c.orientation << c.horizontal << c.vertical;
        EXPECT_EQ(dm(devmodeCode("fMirror")), c.mirror) << c.orientation << c.horizontal << c.vertical;
    }
}

// Each source gets a value of its own, so a row of kCopiedSettings that pointed to the wrong
// target would show. The JPEG setting is not copied but mapped: non-zero becomes bitmap
// compression 2.
TEST_F(NormaliseTest, DocumentChoicesCopiedToPrinterBlock) {
    b.write32(devmodeCode("iDSScreenFrequency"), 85);
    b.write32(devmodeCode("iDSScreenAngle"), 45);
    b.write32(devmodeCode("iDSDownloadFontFmt"), 2);
    b.write32(devmodeCode("iDSFontSource"), 1);
    b.write32(devmodeCode("iJPEGCompression"), 1);
    normalise();
    EXPECT_EQ(b.read32(printerCode("iScreenFrequency")), 85);
    EXPECT_EQ(b.read32(printerCode("iScreenAngle")), 45);
    EXPECT_EQ(b.read32(printerCode("iDownloadFontFmt")), 2);
    EXPECT_EQ(b.read32(printerCode("fSubstituteFonts")), 1);
    EXPECT_EQ(dm(devmodeCode("iBitmapCompression")), 2);
}

TEST_F(NormaliseTest, NupNeverKeepsPassThrough) {
    b.write32(devmodeCode("iMultiImage"), 2);
    b.write32(devmodeCode("fPassThrough"), 1);
    normalise();
    EXPECT_EQ(dm(devmodeCode("fPassThrough")), 0);
    b.write32(devmodeCode("iMultiImage"), 0);
    // Pass-through has to be set again, as the first run cleared it and the normalisation does not
    // turn it back on.
    b.write32(devmodeCode("fPassThrough"), 1);
    normalise();
    EXPECT_EQ(dm(devmodeCode("fPassThrough")), 1);
}

// Every choice that needs the drawing calls laid out turns pass-through off.
TEST_F(NormaliseTest, LayoutChoicesStopPassThrough) {
    struct Case { const char* what; DWORD code; LONG value; LONG passThrough; };
    // The first three rows each meet one condition of needsDrawing. The last two show its limits:
    // an unchecked box and iDuplex 1, which is two-sided but no booklet, leave pass-through at 1.
    const Case cases[] = {
        {"fit to page", devmodeCode("fFitToPageCheckBox"), 1, 0},
        {"booklet", devmodeCode("iDuplex"), 3, 0},
        {"N-up", devmodeCode("iMultiImage"), 4, 0},
        {"fit to page off", devmodeCode("fFitToPageCheckBox"), 0, 1},
        {"two-sided", devmodeCode("iDuplex"), 1, 1},
    };
    for (const Case& c : cases) {
        // A fresh host per case, or the fit to page written by the first case would still stop
        // pass-through in the later ones.
        test::TestHost fresh{0, {&kWatermarkTable}};
        const SettingsView v = fresh.view();
        v.write32(devmodeCode("fPassThrough"), 1);
        v.write32(c.code, c.value);
        piNormalizeModelSettings(fresh.host(), v);
        EXPECT_EQ(v.read32(devmodeCode("fPassThrough")), c.passThrough) << c.what;
    }
}

// Follows each job through setDuplexForBooklets and fixBookletSheet. Job 2 on paper 0 finds the
// row {0, 1} and ends with iDuplex 3 and sheet 1. Job 2 on paper 8 finds none, so the sheet
// becomes 8, iDuplex goes back to 0 and PamphletCheck is set.
TEST_F(NormaliseTest, Booklets) {
    struct Case { LONG job, paper; LONG duplex, sheet, refused; };
    const Case cases[] = {
        {2, 4, 0, 4, 1},  // two-in-one on B5: no smaller sheet
        {2, 0, 3, 1, 0},  // two-in-one on A3: A4 sheets
        {2, 11, 3, 12, 0},  // 8K on 16K sheets
        {2, 1, 3, 2, 0},    // A4 on A5
        {2, 3, 3, 4, 0},    // B4 on B5
        {2, 5, 3, 6, 0},    // Ledger on Letter
        {2, 6, 3, 9, 0},    // Letter on Invoice
        {2, 8, 0, 8, 1},    // Executive: no smaller sheet
        {7, 0, 0, 0, 1},  // tiled on A3
        {7, 1, 3, 0, 0},  // tiled on A4 stays a booklet
    };
    for (const Case& c : cases) {
        withDuplexUnit();
        b.write32(devmodeCode("iJFOption"), c.job);
        b.write32(devmodeCode("iPaperSize"), c.paper);
        // The tiled branch does not write the sheet, so its two cases expect the 0 stored here.
        b.write32(devmodeCode("iMultiPaperInd"), 0);
        // refuseBooklet only ever sets this to 1; without the reset, the refusal in the first case
        // would carry over into the second.
        b.write32(devmodeCode("PamphletCheck"), 0);
        normalise();
        EXPECT_EQ(dm(devmodeCode("iDuplex")), c.duplex) << c.job << "/" << c.paper;
        EXPECT_EQ(dm(devmodeCode("iMultiPaperInd")), c.sheet) << c.job << "/" << c.paper;
        EXPECT_EQ(dm(devmodeCode("PamphletCheck")), c.refused) << c.job << "/" << c.paper;
    }
}

// No duplex unit is installed here, so the tiled job is dropped before fixBookletSheet looks at
// it. That function then takes the default branch and fills the empty sheet with paper 1, which
// the last expectation checks.
TEST_F(NormaliseTest, MissingDuplexUnitDropsBooklet) {
    b.write32(devmodeCode("iJFOption"), 7);
    b.write32(devmodeCode("iPaperSize"), 1);
    b.write32(devmodeCode("iDuplex"), 3);
    b.write32(devmodeCode("fDiffFirstDuplex"), 1);
    normalise();
    EXPECT_EQ(dm(devmodeCode("iJFOption")), 0);
    EXPECT_EQ(dm(devmodeCode("iDuplex")), 0);
    EXPECT_EQ(dm(devmodeCode("fDiffFirstDuplex")), 0);
    EXPECT_EQ(dm(devmodeCode("iMultiPaperInd")), 1);
}

TEST_F(NormaliseTest, DropUnavailableOptions) {
    b.write32(devmodeCode("iPaperSource"), 2);
    b.write32(devmodeCode("iStaple"), 1);
    b.write32(devmodeCode("iPunch"), 1);
    b.write32(devmodeCode("iPaperOutput"), 6);  // mailbox upper tray, no mailbox unit
    b.write32(devmodeCode("iMediaType"), 10);   // envelope media on A3
    // With no drawer or bypass unit, this box makes dropFeedChoicesWithoutFeeders clear the paper
    // source and the media, so checkPaperSource and checkMediaType then meet 0 and return at once.
    b.write32(devmodeCode("fIleaveCheckBox"), 1);
    piDropUnavailableOptions(b);
    EXPECT_EQ(dm(devmodeCode("iPaperSource")), 0);
    EXPECT_EQ(dm(devmodeCode("iStaple")), 0);
    EXPECT_EQ(dm(devmodeCode("iPunch")), 0);
    EXPECT_EQ(dm(devmodeCode("iPaperOutput")), 0);
    EXPECT_EQ(dm(devmodeCode("iMediaType")), 0);
    EXPECT_EQ(dm(devmodeCode("fIleaveCheckBox")), 0);
}

// The punch units mount on the saddle finisher: each kind stored without
// it is dropped with the punch the job asked for; with it, both stay.
TEST_F(NormaliseTest, APunchUnitStaysOnlyWithTheSaddleFinisher) {
    for (LONG saddle : {0, 1})
        for (LONG kind = 0; kind <= 4; ++kind) {
            SCOPED_TRACE(testing::Message() << "saddle " << saddle << " punch unit " << kind);
            // All three settings are written again in every round, because the call before may
            // have cleared the punch unit and the punch. Saddle 1 with kind 3 keeps 3 and the
            // punch; saddle 0 with kind 3 ends with both at 0.
            b.write32(printerCode("fSaddleUnit"), saddle);
            b.write32(printerCode("fPunchUnit"), kind);
            b.write32(devmodeCode("iPunch"), 1);
            piDropUnavailableOptions(b);
            const LONG kept = saddle == 1 ? kind : 0;
            EXPECT_EQ(b.read32(printerCode("fPunchUnit")), kept);
            EXPECT_EQ(dm(devmodeCode("iPunch")), kept != 0 ? 1 : 0);
        }
}

TEST_F(NormaliseTest, TwoInOneBookletKeepsTrayChoices) {
    // A drawer makes dropFeedChoicesWithoutFeeders return early, leaving iJFOption 2 as the reason
    // the source and tray survive.
    b.write32(printerCode("iDrawerUnit"), 1);
    b.write32(devmodeCode("iJFOption"), 2);
    // Source 2 is one that checkPaperSource clears whenever it runs, so its survival shows that
    // the check was skipped. The punch still goes, because dropFinishingWithoutUnits runs for
    // every job kind.
    b.write32(devmodeCode("iPaperSource"), 2);
    b.write32(devmodeCode("iPaperOutput"), 6);
    b.write32(devmodeCode("iPunch"), 1);
    piDropUnavailableOptions(b);
    EXPECT_EQ(dm(devmodeCode("iPaperSource")), 2);
    EXPECT_EQ(dm(devmodeCode("iPaperOutput")), 6);
    EXPECT_EQ(dm(devmodeCode("iPunch")), 0);
}

TEST_F(NormaliseTest, DefaultOutputTrayFollowsFinisher) {
    // Indexed by the finisher unit; unit 3 has no tray of its own in piSetDefaultOutputTray and
    // falls back to 0, like no finisher.
    const LONG expected[] = {0, 6, 2, 0};
    for (LONG unit = 0; unit < 4; ++unit) {
        b.write32(printerCode("iFinisherUnit"), unit);
        piSetDefaultOutputTray(b);
        EXPECT_EQ(dm(devmodeCode("iPaperOutput")), expected[unit]) << unit;
    }
}

// Finisher 2 alone is enough to keep a staple, without the saddle unit. Tray 3 also shows that the
// tray check passed, since a failed one would have stored 2, the default for this finisher.
TEST_F(NormaliseTest, FinisherKeepsStaplesOnItsTrays) {
    b.write32(printerCode("iFinisherUnit"), 2);
    b.write32(devmodeCode("iMultiPaperInd"), 1);
    b.write32(devmodeCode("iPaperSize"), 1);
    b.write32(devmodeCode("iPaperOutput"), 3);
    b.write32(devmodeCode("iStaple"), 1);
    piDropUnavailableOptions(b);
    EXPECT_EQ(dm(devmodeCode("iPaperOutput")), 3);
    EXPECT_EQ(dm(devmodeCode("iStaple")), 1);
}

}  // namespace
}  // namespace ds

namespace ds {
namespace {

// Whatever road the settings took, the normalisation leaves a combination
// the interlock checks allow, settled as the pages settle it at OK: the
// job kind printed keeps its choice, a staple, punch, media or two-sided
// printing the paper cannot take goes. A booklet keeps its finishing, as
// the journal player prints its sheets.
TEST_F(NormaliseTest, ConflictsTheChecksNameAreSettled) {
    using namespace interlock::test;
    // The given settings go in before the run and the settled ones are compared after it. A
    // setting missing from the settled list is not checked, so a new case must list whatever it
    // wants to prove.
    struct Case {
        const char* name;
        Settings given;
        Settings settled;
    } cases[] = {
        {"booklet and two pages a side: the booklet printed",
         {{DUP, 1}, {PS, 1}, {DX, 3}, {JF, 7}, {MI, 1}},
         {{DX, 3}, {JF, 7}, {MI, 0}}},
        {"two pages a side with the booklet button: two pages a side printed",
         {{DUP, 1}, {PS, 1}, {DX, 3}, {JF, 1}, {MI, 1}},
         {{DX, 0}, {JF, 1}, {MI, 1}}},
        {"fit to page and two pages a side: fit to page printed",
         {{PS, 1}, {MPI, 1}, {FIT, 1}, {JF, 3}, {MI, 1}},
         {{FIT, 1}, {JF, 3}, {MI, 0}}},
        {"two pages a side with fit to page checked: two pages a side printed",
         {{PS, 1}, {MPI, 1}, {FIT, 1}, {JF, 1}, {MI, 1}},
         {{FIT, 0}, {JF, 1}, {MI, 1}}},
        {"stapled transparencies: unstapled, to the finisher's upper tray",
         {{FIN, 2}, {PS, 6}, {MPI, 6}, {ST, 1}, {M, 9}, {OUT, 3}},
         {{ST, 0}, {M, 9}, {OUT, 2}}},
        {"a staple on A5 with the saddle finisher alone",
         {{SAD, 1}, {DUP, 1}, {PS, 2}, {MPI, 2}, {ST, 1}, {OUT, 4}},
         {{ST, 0}, {OUT, 0}}},
        {"a staple on Letter with the saddle finisher stays",
         {{SAD, 1}, {DUP, 1}, {PS, 6}, {MPI, 6}, {ST, 1}, {OUT, 4}},
         {{ST, 1}, {OUT, 4}}},
        {"a punch on A5",
         {{SAD, 1}, {DUP, 1}, {PUNIT, 1}, {PS, 2}, {MPI, 2}, {PU, 1}},
         {{PU, 0}}},
        {"a punch on A4 stays",
         {{SAD, 1}, {DUP, 1}, {PUNIT, 1}, {PS, 1}, {MPI, 1}, {PU, 1}},
         {{PU, 1}}},
        {"envelopes as the interleaved sheets on A4",
         {{DRW, 1}, {PS, 1}, {MPI, 1}, {IC, 1}, {IT, 10}},
         {{IC, 1}, {IT, 0}}},
        {"two-sided on an envelope",
         {{DUP, 1}, {PS, 13}, {MPI, 13}, {DX, 1}},
         {{DX, 0}}},
        {"two-sided labels",
         {{DUP, 1}, {PS, 1}, {MPI, 1}, {DX, 2}, {M, 7}},
         {{DX, 0}, {M, 7}}},
        {"two-sided labels with a two-sided first page: one-sided, the first page too",
         {{DUP, 1}, {PS, 1}, {MPI, 1}, {DX, 2}, {M, 7}, {FDX, 1}},
         {{DX, 0}, {FDX, 0}, {M, 7}}},
        {"two-sided without the duplex unit: one-sided, the first page too",
         {{DUP, 0}, {PS, 1}, {MPI, 1}, {DX, 1}, {FDX, 1}},
         {{DX, 0}, {FDX, 0}}},
        {"two staples the saddle finisher refuses on the top edge: the punch stays on the offset tray",
         {{FIN, 2}, {SAD, 1}, {PUNIT, 1}, {PS, 4}, {MPI, 4}, {BE, 2}, {ST, 2}, {PU, 1}, {OUT, 3}},
         {{ST, 0}, {PU, 1}, {OUT, 3}}},
        {"the booklet's sheets as the journal player prints them keep staples and tray",
         {{SAD, 1}, {DUP, 1}, {PS, 9}, {MPI, 9}, {DX, 3}, {PAM, 1}, {JF, 2}, {ST, 2}, {OUT, 5}},
         {{ST, 2}, {OUT, 5}, {JF, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases set different codes, so each starts from a new host; otherwise units and papers of
        // an earlier case would still be in the buffer.
        test::TestHost fresh{0, {&kWatermarkTable}};
        const SettingsView s = fresh.view();
        for (const Set& set : c.given) s.write32(set.code, set.value);
        piNormalizeModelSettings(fresh.host(), s);
        // A failure prints the setting code in hexadecimal, and the trace above it gives the name
        // of the case.
        for (const Set& set : c.settled) EXPECT_EQ(s.read32(set.code), set.value) << std::hex << set.code;
    }
}

}  // namespace
}  // namespace ds
