/*
 * Runs convertPaper on two copies of one host's default settings, with a source view and a
 * destination view over them. Each test sets dmFields in the source to decide which search is
 * used, or sets iPaperSize for the private direction, then reads the result from the destination.
 * The expected ids, indexes and limits belong to the model that DefaultsHost{0} sets up.
 */
#include "devmode/paper_convert.h"

#include "devmode/value_lists.h"
#include "settingstest/devmode_test_support.h"
#include <win/devmode.h>

#include <gtest/gtest.h>

namespace ds {
namespace {

constexpr DWORD kFields = devmodeCode("dmFields");
constexpr DWORD kDmPaper = devmodeCode("dmPaperSize");
constexpr DWORD kDmWidth = devmodeCode("dmPaperWidth");
constexpr DWORD kDmLength = devmodeCode("dmPaperLength");

class PaperConvertTest : public ::testing::Test {
protected:
    // Declaration order matters: the buffers are copied from the host, and the views are built
    // over the buffers.
    test::DefaultsHost host{0};
    std::vector<BYTE> dest = host.copy();
    std::vector<BYTE> src = host.copy();
    SettingsView d = host.viewOf(dest);
    SettingsView s = host.viewOf(src);

    void sizesOnly(WORD width, WORD length) {
        // Replaces all the flags, so neither name nor id is tried and the match rests on size
        // alone.
        s.write32(kFields, DM_PAPERWIDTH | DM_PAPERLENGTH);
        s.write16(kDmWidth, width);
        s.write16(kDmLength, length);
    }
};

// The values fit 300 units to the inch, rounded to nearest: 2480 * 254 / 300 is 2099.7, giving
// 2100, and 3507 gives 2969.3, so 2969.
TEST_F(PaperConvertTest, UnitConversions) {
    EXPECT_EQ(toTenthMm(2480), 2100);
    EXPECT_EQ(toTenthMm(3507), 2969);
    EXPECT_EQ(toModelUnits(2100), 2480);
}

TEST_F(PaperConvertTest, ForeignSizesMatchA4OrBecomeCustom) {
    sizesOnly(2100, 2970);
    // Starts at 1 so that the check below proves the flag is cleared.
    BOOL fallback = 1;
    EXPECT_EQ(convertPaper(host.host(), d, s, kPaperFromForeign, nullptr, 0, &fallback), 9);
    EXPECT_EQ(fallback, 0);
    EXPECT_EQ(d.wideText(devmodeCode("dmFormName")), u"P7070");
    // 200 tenths of a millimetre wider than the paper matched above, beyond the limit of 20.
    sizesOnly(2300, 2970);
    EXPECT_EQ(convertPaper(host.host(), d, s, kPaperFromForeign, nullptr, 0, nullptr), 256);
    EXPECT_EQ(d.read16(kDmWidth), 2300);
    EXPECT_EQ(d.read16(kDmLength), 2970);
    // The mask joins the form name, paper size, length and width bits, all of which a custom paper
    // sets.
    EXPECT_EQ(static_cast<DWORD>(d.read32(kFields)) & 0x1000e, 0x1000eu);
}

TEST_F(PaperConvertTest, CustomSizesClampedToModelLimits) {
    struct Case { WORD width, length; LONG privateWidth, privateHeight; };
    // In turn the length is raised to the minimum, the length is cut to the maximum, and the width
    // is raised to the minimum. A length of 1000 is about 1181 model units, below 1748.
    const Case cases[] = {{2300, 1000, 2717, 1748}, {2300, 50000, 2717, 5100}, {500, 2970, 1162, 3508}};
    for (const Case& c : cases) {
        sizesOnly(c.width, c.length);
        const LONG index = convertPaper(host.host(), d, s, kPaperToPrivate, nullptr, 0, nullptr);
        EXPECT_EQ(host.host().pModelRecord->pPapers[index].paperId, 256u);
        EXPECT_EQ(d.read32(devmodeCode("iPaperWidth")), c.privateWidth) << c.width;
        EXPECT_EQ(d.read32(devmodeCode("iPaperHeight")), c.privateHeight) << c.length;
    }
}

TEST_F(PaperConvertTest, PrivateToPublicByIndexNameAndId) {
    const ModelRecord& r = *host.host().pModelRecord;
    for (LONG i = 0; i < r.iPaperCount; ++i) {
        // The custom paper takes its size from the private fields, not from its row.
        if (r.pPapers[i].paperId == 256) continue;
        s.write32(devmodeCode("iPaperSize"), i);
        EXPECT_EQ(convertPaper(host.host(), d, s, kPaperToPublic, nullptr, 0, nullptr), static_cast<LONG>(r.pPapers[i].paperId));
        EXPECT_EQ(d.read16(kDmWidth), toTenthMm(r.pPapers[i].portrait->paperWidth));
        // Back by name alone, then by id alone.
        s.write32(kFields, DM_FORMNAME);
        s.writeWide(devmodeCode("dmFormName"), d.wideText(devmodeCode("dmFormName")));
        // Fallback -1 names no paper, so a failed search cannot be covered by a fallback paper.
        EXPECT_EQ(convertPaper(host.host(), d, s, kPaperToPrivate, nullptr, -1, nullptr), i);
        s.write32(kFields, DM_PAPERSIZE);
        s.write16(kDmPaper, static_cast<WORD>(r.pPapers[i].paperId));
        EXPECT_EQ(convertPaper(host.host(), d, s, kPaperToPrivate, nullptr, -1, nullptr), i);
    }
}

TEST_F(PaperConvertTest, UnknownPaperUsesFallback) {
    s.write32(kFields, DM_PAPERSIZE);
    // No paper has this id and no size bits are set, so only fallback index 6 is left.
    s.write16(kDmPaper, 999);
    BOOL fallback = 0;
    EXPECT_EQ(convertPaper(host.host(), d, s, kPaperToPrivate, nullptr, 6, &fallback), 6);
    EXPECT_EQ(fallback, 1);
}

TEST_F(PaperConvertTest, UserPapersFollowModelPapers) {
    static const UserPaperSource source{
        [](const HostObject&, const PrinterContext&) noexcept -> DWORD { return 1; },
        [](const HostObject&, const PrinterContext&, DWORD, OfferedUserPaper& p) -> BOOL {
            p = OfferedUserPaper{300, u"Mine", 1200, 1800, 9};
            return 1;
        }};
    setUserPaperSource(&source);
    s.write32(kFields, DM_PAPERSIZE);
    s.write16(kDmPaper, 300);
    // The model has 20 papers, 0 to 19, so the first user paper is index 20.
    EXPECT_EQ(convertPaper(host.host(), d, s, kPaperToPrivate, nullptr, 0, nullptr), 20);
    EXPECT_EQ(d.read32(devmodeCode("iPaperWidth")), 1200);
    s.write32(devmodeCode("iPaperSize"), 20);
    EXPECT_EQ(convertPaper(host.host(), d, s, kPaperToPublic, nullptr, 0, nullptr), 300);
    EXPECT_EQ(d.wideText(devmodeCode("dmFormName")), u"Mine");
    // Takes the source away again so that later tests see model papers only. The EXPECT checks
    // above do not end the test, so this line is reached even when one fails.
    setUserPaperSource(nullptr);
}

TEST_F(PaperConvertTest, EveryTrayTakesEveryPaper) {
    WORD tray = 3;
    s.write32(devmodeCode("iPaperSize"), 1);
    convertPaper(host.host(), d, s, kPaperToPublic, &tray, 0, nullptr);
    // Bin 3 keeps its place because its row takes paper 1; otherwise fitTray would have put in
    // another bin or 0x4000.
    EXPECT_EQ(tray, 3);
}

}  // namespace
}  // namespace ds
