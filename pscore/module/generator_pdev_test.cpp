// PDEVs of the generator with all its parts bound, as DORVAXP builds them:
// enabled through slot 0 on every model, reset inside a document, disabled.
#include "access/settings_by_id.h"
#include "fonts/font_state.h"
#include "module/part_bindings.h"
#include "module/pdl_func_table.h"
#include "lifecycle/lifecycle_test_support.h"
#include "pdevtemplates/pdev_template_hooks.h"

#include <win/strings.h>

#include <gtest/gtest.h>

#include <type_traits>

namespace pscore {
namespace {

using test::EnableCall;
using test::RenderHost;

// Creates and ends PDEVs through the function table, as a host does, and looks inside them between
// the calls. SetUp fetches the table, which also builds the module state, and TearDown takes that
// state down, so each test must disable its PDEVs before it ends. Table entries carry no type of
// their own; this assertion makes the compiler confirm that the cast used for slot 0 matches the
// real function.
static_assert(std::is_same_v<decltype(&pdlEnablePDEV), PdlEnablePdevFn>, "slot 0 has the type the host calls");

class GeneratorPdev : public ::testing::Test {
protected:
    void SetUp() override { table = GetFuncTable(nullptr); }
    void TearDown() override { pdlDisableDriver(); }

    // The EnableCall owns the buffers for the patterns, the GDI information and the device
    // information, and their sizes are passed along with them. A null devmode is handed on as
    // null. The tests check the result for null before they use the PDEV.
    PdlPdev* enable(ds::HostObject& host, EnableCall& call, const BYTE* devmode = nullptr) {
        auto fn = reinterpret_cast<PdlEnablePdevFn>(table[kSlotEnablePDEV]);
        return pdevOf(fn(&host, reinterpret_cast<DEVMODEW*>(const_cast<BYTE*>(devmode)), nullptr, 4, call.patterns,
                         sizeof call.gdiInfo, reinterpret_cast<ULONG*>(&call.gdiInfo), sizeof call.devInfo,
                         &call.devInfo, nullptr, nullptr, call.printer));
    }
    // The entry takes a DHPDEV, so the PDEV pointer is cast back to the handle form in which the
    // host holds it.
    void disable(PdlPdev* pdev) {
        reinterpret_cast<PFN_DrvDisablePDEV>(table[kSlotDisablePDEV])(reinterpret_cast<DHPDEV>(pdev));
    }

    const PFN* table = nullptr;
};

TEST_F(GeneratorPdev, EveryModelGetsItsDrawingFontAndTemplateState) {
    // Each model gets a host and buffers of its own, so nothing carries over from one model to the
    // next.
    for (INT model = 0; model < static_cast<INT>(ds::kModelCount); ++model) {
        SCOPED_TRACE(model);
        RenderHost host(model);
        EnableCall call;
        PdlPdev* pdev = enable(host.host(), call);
        ASSERT_NE(pdev, nullptr);
        EXPECT_NE(pdev->pGraphicsState, nullptr);
        EXPECT_NE(pdev->pFontState, nullptr);
        EXPECT_NE(pdev->pSnapshots, nullptr);
        EXPECT_EQ(pdev->templateModeFlags[0], 1) << "flag A";
        EXPECT_EQ(pdev->templateModeFlags[1], 0);
        EXPECT_EQ(pdev->templateModeFlags[2], 1);
        EXPECT_NE(pdev->pfnBeginPage, nullptr);
        EXPECT_EQ(readStoredSetting(liveSettings(pdev), 3109), pdev->iPhysicalPage) << "counters mirrored";
        EXPECT_EQ(call.devInfo.cFonts, static_cast<ULONG>(pdev->iDeviceFonts));
        disable(pdev);
    }
}

TEST_F(GeneratorPdev, AResetInsideADocumentMovesTheTemplateStateAndCounters) {
    RenderHost host(3);
    EnableCall first, second;
    PdlPdev* oldPdev = enable(host.host(), first);
    PdlPdev* newPdev = enable(host.host(), second);
    ASSERT_NE(oldPdev, nullptr);
    ASSERT_NE(newPdev, nullptr);
    // Puts the old PDEV inside a document and gives it a template flag and a page number to
    // recognise. A newly enabled PDEV has that flag at 0, as the test above shows, so a 1 on the
    // new PDEV must come from the reset.
    oldPdev->flags |= kJobInDocument;
    oldPdev->templateModeFlags[1] = 1;
    oldPdev->iPhysicalPage = 12;
    auto reset = reinterpret_cast<PFN_DrvResetPDEV>(table[kSlotResetPDEV]);
    ASSERT_TRUE(reset(reinterpret_cast<DHPDEV>(oldPdev), reinterpret_cast<DHPDEV>(newPdev)));
    EXPECT_EQ(newPdev->templateModeFlags[1], 1);
    EXPECT_EQ(newPdev->iPhysicalPage, 12);
    // The page number has to arrive both in the field and in the stored setting 3109 that mirrors
    // it.
    EXPECT_EQ(readStoredSetting(liveSettings(newPdev), 3109), 12);
    // The reset leaves the old PDEV in existence, so both must be disabled.
    disable(oldPdev);
    disable(newPdev);
}

TEST_F(GeneratorPdev, ASpoolRecordStateResetForgetsWhatThePrinterWasSent) {
    EXPECT_EQ(pdlTemplateHooks().stateReset, &pdlSpoolStateReset);
    RenderHost host(0);
    EnableCall call;
    PdlPdev* pdev = enable(host.host(), call);
    ASSERT_NE(pdev, nullptr);
    // Sets two job bits and three drawing bits together, so the reset has to tell them apart:
    // clearing all flags or none would fail.
    pdev->flags |= kJobInDocument | kJobPageStarted | (1u << 4) | (1u << 9) | (1u << 24);
    // A count other than zero, so that the zero checked below shows the work of the reset.
    pdev->pFontState->cDownloaded = 3;
    pdlSpoolStateReset(pdev);
    EXPECT_EQ(pdev->flags & (kJobInDocument | kJobPageStarted), kJobInDocument | kJobPageStarted) << "job bits stay";
    EXPECT_EQ(pdev->flags & ((1u << 4) | (1u << 9) | (1u << 24)), 0u) << "drawing bits go";
    EXPECT_EQ(pdev->pFontState->cDownloaded, 0u);
    disable(pdev);
}

}  // namespace
}  // namespace pscore
