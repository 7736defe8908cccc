// The three exports and the probe, called in-process on the library's code.
#include "ddi_hook_table.h"
#include "ddi_hooks.h"
#include "driver_state.h"
#include "render_fixture.h"

#include <win/errors.h>

#include <filesystem>

using namespace rk_test;

namespace {

// Covers an exact, an oversized, a short and a missing buffer, and a wrong mode.
TEST(DriverInfo, UserModeIsAnsweredInFourBytes) {
    struct Case {
        DWORD mode;
        DWORD size;
        bool buffer;
        BOOL result;
        DWORD error;
        // 77 is the value planted before the call, so expecting it back proves that the wrong mode
        // did not write the size.
        DWORD needed;
    } cases[] = {
        {DRVQUERY_USERMODE, 4, true, TRUE, 0, 4},
        {DRVQUERY_USERMODE, 8, true, TRUE, 0, 4},
        {DRVQUERY_USERMODE, 3, true, FALSE, ERROR_INSUFFICIENT_BUFFER, 4},
        {DRVQUERY_USERMODE, 4, false, FALSE, ERROR_INSUFFICIENT_BUFFER, 4},
        {2, 4, true, FALSE, ERROR_INVALID_PARAMETER, 77},
    };
    for (const Case& c : cases) {
        DWORD value = 0, needed = 77;
        SetLastError(0);
        EXPECT_EQ(DrvQueryDriverInfo(c.mode, c.buffer ? &value : nullptr, c.size, &needed), c.result) << c.mode << c.size;
        EXPECT_EQ(needed, c.needed);
        if (c.result) {
            EXPECT_EQ(value, 1u);
        } else {
            // The error is compared only on failure, since a successful call does not set one.
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
}

class DriverEntry : public RenderTest {};

// Probes just below each limit's accepting side: 0x1FFFF is one under the oldest engine, and 8
// bytes is under the 12 a record needs.
TEST_F(DriverEntry, OldEnginesAndShortRecordsAreRefused) {
    DRVENABLEDATA data{};
    SetLastError(0);
    EXPECT_FALSE(DrvEnableDriver(0x1FFFF, sizeof data, &data));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_DRIVER_LEVEL));
    EXPECT_FALSE(rk::driverState().enabled);
    EXPECT_FALSE(DrvEnableDriver(0x20000, 8, &data));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(rk::driverState().enabled);
    // Both refusals come before the probe, so the generator was never asked for its table.
    EXPECT_EQ(rkTestGenControl.getFuncTableCalls, 0);
}

// With null `data` the size of 0 is not examined, and the driver becomes enabled without touching
// the generator.
TEST_F(DriverEntry, WithoutARecordOnlyTheCacheLockIsMade) {
    EXPECT_TRUE(DrvEnableDriver(0x20000, 0, nullptr));
    EXPECT_TRUE(rk::driverState().enabled);
    EXPECT_EQ(rkTestGenControl.getFuncTableCalls, 0);
    DrvDisableDriver();
    EXPECT_FALSE(rk::driverState().enabled);
    DrvDisableDriver();  // the second call does nothing
    EXPECT_FALSE(rk::driverState().enabled);
    EXPECT_TRUE(takeLog().empty());
}

// Compares the packed table with the hook table: empty slots leave no gap, so positions and row
// numbers part after the first skipped row.
TEST_F(DriverEntry, TheTableListsTheFilledSlotsInRowOrder) {
    DRVENABLEDATA data{};
    ASSERT_TRUE(DrvEnableDriver(DX_ENGINE_VERSION, sizeof data, &data));
    EXPECT_EQ(data.iDriverVersion, 0x30000u);
    // 30 rows from 0 to 29, plus rows 31 and 33, make 32.
    ASSERT_EQ(data.c, 32u);
    // Rows 0-29, 31 and 33 of the hook table: slots 0-30, 50 and 52.
    std::vector<std::size_t> rows;
    for (std::size_t r = 0; r <= 29; ++r) rows.push_back(r);
    rows.push_back(31);
    rows.push_back(33);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(data.pdrvfn[i].iFunc, rk::kDdiHookTable[rows[i]].ddiIndex) << i;
        EXPECT_EQ(data.pdrvfn[i].pfn, rk::kDdiHookTable[rows[i]].hook) << i;
    }
    EXPECT_EQ(data.pdrvfn[12].iFunc, ULONG(INDEX_DrvStartPage));
    EXPECT_EQ(data.pdrvfn[13].iFunc, ULONG(INDEX_DrvStartDoc));
    EXPECT_EQ(data.pdrvfn[14].iFunc, ULONG(INDEX_DrvEndDoc));
    EXPECT_EQ(data.pdrvfn[15].iFunc, ULONG(INDEX_DrvSendPage));
    // Position 30 holds row 31, because row 30 was skipped.
    EXPECT_EQ(data.pdrvfn[30].pfn, reinterpret_cast<PFN>(&DrvDisableDriver));
    // The probe loaded the generator, released it through slot 50 and unloaded it.
    EXPECT_EQ(rkTestGenControl.getFuncTableCalls, 1);
    EXPECT_EQ(rkTestGenControl.disableDriverCalls, 1);
    EXPECT_EQ(rkTestGenControl.liveSemaphores, 0);
    // Equal counts mean that each attach of the generator was matched by a detach, so the probe
    // left no module reference behind.
    EXPECT_EQ(rkTestGenControl.attachCount, rkTestGenControl.detachCount);
}

// With the generator file gone the probe returns -1, and DrvEnableDriver fails before it fills the
// record or sets `enabled`.
TEST_F(DriverEntry, WithoutAGeneratorNothingIsOffered) {
    std::filesystem::remove(root_.driverDirectory() / "dorvaxp.dll");
    DRVENABLEDATA data{};
    EXPECT_FALSE(DrvEnableDriver(DX_ENGINE_VERSION, sizeof data, &data));
    // Still the zero from the initializer, since the count is stored only after a successful
    // probe.
    EXPECT_EQ(data.c, 0u);
    EXPECT_FALSE(rk::driverState().enabled);
}

// Checks the length limit from both sides, and that a refused path also makes the loader return
// null.
TEST(DriverFiles, PathsLongerThanTheBufferAreRefused) {
    EXPECT_TRUE(rk::driverFilePath(nullptr).empty());
    EXPECT_TRUE(rk::driverFilePath(u"").empty());
    EXPECT_EQ(rk::driverFilePath(u"DORVAXP.DLL"), rk::driverState().directory + u"DORVAXP.DLL");
    // Longest name that still fits, with one place kept for the terminator. A directory of 40
    // characters leaves 260 - 1 - 40 = 219; a name of 219 is accepted and one of 220 refused.
    const std::size_t room = rk::kMaxPathChars - 1 - rk::driverState().directory.size();
    EXPECT_FALSE(rk::driverFilePath(std::u16string(room, u'a').c_str()).empty());
    EXPECT_TRUE(rk::driverFilePath(std::u16string(room + 1, u'a').c_str()).empty());
    EXPECT_EQ(hostLoadDriverFile(std::u16string(room + 1, u'a').c_str()), nullptr);
}

}  // namespace
