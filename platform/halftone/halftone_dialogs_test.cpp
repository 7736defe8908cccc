// HTUI.DLL as callers find it: the two calls by name, each recorded, and
// answered as a dismissed dialog unless a test scripted the answer.
#include "dx/halftone_dialogs.h"
#include "dxtest/root.h"
#include "win/modules.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks both dialogs through the pointers a caller gets from GetProcAddress, comparing the return
// value, the caller's data and the record each call leaves. The fixture installs the package
// files, loads the module, binds both names and clears the scripted answers and records, which are
// process-wide and would otherwise carry over between tests. The colour test runs a table of
// scripts with a reset before each; the device test makes a series of calls whose order matters,
// because records and answers accumulate.
class HalftoneDialogsTest : public testing::Test {
protected:
    dxtest::MachineRoot root;
    HMODULE htui = nullptr;
    PFN_HTUI_ColorAdjustmentW colour = nullptr;
    PFN_HTUI_DeviceColorAdjustmentW device = nullptr;

    void SetUp() override {
        root.installPackageFiles();
        htui = LoadLibraryW(u"HTUI.DLL");
        ASSERT_NE(htui, nullptr);
        colour = reinterpret_cast<PFN_HTUI_ColorAdjustmentW>(GetProcAddress(htui, kHtuiColorAdjustment));
        device = reinterpret_cast<PFN_HTUI_DeviceColorAdjustmentW>(GetProcAddress(htui, kHtuiDeviceColorAdjustment));
        // Fatal, so that no test body runs with a null function pointer.
        ASSERT_TRUE(colour && device);
        dx::resetHalftoneDialogs();
    }
    void TearDown() override {
        dx::resetHalftoneDialogs();
        // TearDown runs even after a fatal failure in SetUp, so the module may not have been
        // loaded.
        if (htui) FreeLibrary(htui);
    }
};

constexpr COLORADJUSTMENT kGiven{24, 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};
// Differs from kGiven in all but the first and last fields, so a write, or a missing one, shows in
// the comparison.
constexpr COLORADJUSTMENT kEdited{24, 1, 2, 20000, 20000, 20000, 100, 9000, 10, -10, 5, 0};

// Comparing bytes works because the structure is twelve 16-bit fields with no padding between
// them.
bool same(const COLORADJUSTMENT& a, const COLORADJUSTMENT& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same(const DEVHTINFO& a, const DEVHTINFO& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(HalftoneDialogsTest, ColourDialogAnswersAsScriptedAndWritesOnlyWithPermission) {
    const struct {
        const char* what;
        std::vector<dx::HalftoneDialogAnswer> script;
        BOOL permission;
        LONG answer;
        bool written;
    } cases[] = {
        {"dismissed: cancelled", {}, TRUE, 0, false},
        {"confirmed edit", {{1, kEdited, {}}}, TRUE, 1, true},
        {"confirmed without update permission", {{1, kEdited, {}}}, FALSE, 1, false},
        {"cancelled edit", {{0, kEdited, {}}}, TRUE, 0, false},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh start: the check below expects exactly one record, and an unused
        // answer would be taken by the next case.
        dx::resetHalftoneDialogs();
        dx::scriptHalftoneDialogAnswers(c.script);
        COLORADJUSTMENT ca = kGiven;
        char16_t title[] = u"NORVA 1";
        EXPECT_EQ(colour(title, nullptr, nullptr, &ca, TRUE, c.permission), c.answer) << c.what;
        EXPECT_EQ(same(ca, c.written ? kEdited : kGiven), true) << c.what;
        const auto shown = dx::shownHalftoneDialogs();
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_EQ(shown[0].dialog, dx::HalftoneDialog::ColorAdjustment);
        EXPECT_EQ(shown[0].title, u"NORVA 1");
        EXPECT_FALSE(shown[0].defaultPicture);
        // Holds for the confirmed edit too, where ca itself is now kEdited: the record was filled
        // before the write.
        EXPECT_TRUE(same(shown[0].colorAdjustment, kGiven));
        EXPECT_EQ(shown[0].showMonochromeOnly, TRUE);
        EXPECT_EQ(shown[0].updatePermission, c.permission);
        EXPECT_EQ(shown[0].wrote, c.written) << c.what;
    }
    // No record to edit: the dialog fails and takes no scripted answer.
    dx::resetHalftoneDialogs();
    dx::scriptHalftoneDialogAnswers({{1, kEdited, {}}});
    EXPECT_LT(colour(nullptr, nullptr, nullptr, nullptr, TRUE, TRUE), 0);
    COLORADJUSTMENT ca = kGiven;
    // An answer of 1 here, not the 0 of an empty queue, shows that the failed call above left the
    // scripted answer in place.
    EXPECT_EQ(colour(nullptr, nullptr, nullptr, &ca, FALSE, TRUE), 1);
}

TEST_F(HalftoneDialogsTest, DeviceDialogRecordsItsDataAndWritesTheAdjustedInfo) {
    DEVHTINFO def{}, adj{}, edited{};
    def.HTPatternSize = HT_PATSIZE_8x8_M;
    adj.HTPatternSize = HT_PATSIZE_4x4_M;
    edited.HTFlags = 9;
    edited.HTPatternSize = HT_PATSIZE_16x16_M;
    DEVHTADJDATA data{0, 600, 1200, &def, &adj};
    char16_t name[] = u"NORVA 2";

    // Has to come before the script, while the queue is empty; it leaves adj as it was for the
    // next call.
    EXPECT_EQ(device(name, &data), 0);  // dismissed
    dx::scriptHalftoneDialogAnswers({{1, {}, edited}});
    EXPECT_EQ(device(name, &data), 1);
    EXPECT_TRUE(same(adj, edited));
    // The edit goes to adj alone; the default info is only read.
    EXPECT_EQ(def.HTPatternSize, HT_PATSIZE_8x8_M);

    const auto shown = dx::shownHalftoneDialogs();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& r : shown) {
        EXPECT_EQ(r.dialog, dx::HalftoneDialog::DeviceColorAdjustment);
        EXPECT_EQ(r.title, u"NORVA 2");
        EXPECT_EQ(r.deviceFlags, 0u);
        EXPECT_EQ(r.deviceXDpi, 600u);
        EXPECT_EQ(r.deviceYDpi, 1200u);
        EXPECT_EQ(r.defaultInfo.HTPatternSize, HT_PATSIZE_8x8_M);
        // The second call changed adj to 16x16, yet its record still shows 4x4, the value at the
        // time of the call.
        EXPECT_EQ(r.adjustInfo.HTPatternSize, HT_PATSIZE_4x4_M);  // as given
    }
    EXPECT_FALSE(shown[0].wrote);
    EXPECT_TRUE(shown[1].wrote);

    // Nothing to adjust: nothing written; no data at all: the dialog fails.
    dx::scriptHalftoneDialogAnswers({{1, {}, edited}});
    DEVHTADJDATA viewOnly{0, 600, 600, &def, nullptr};
    // The scripted 1 is returned and used up although there is no structure to write to.
    EXPECT_EQ(device(name, &viewOnly), 1);
    // The queue is empty again, so a dismissed dialog would answer 0; the negative value comes
    // from the null data.
    EXPECT_LT(device(name, nullptr), 0);
}

}  // namespace
