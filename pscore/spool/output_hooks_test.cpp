#include "spool/output_hooks.h"

#include <gtest/gtest.h>

#include "output/output_core.h"
#include "output/output_test_support.h"

namespace pscore {
namespace {

using namespace pscore::testing;

TEST(OutputHooks, ADocumentRunsThroughTheBoundSession) {
    OutputPdev out;
    ASSERT_TRUE(out.bind(42));
    EXPECT_TRUE(pdlHooksBound(&out.pdev));
    EXPECT_EQ(out.wire.loadedPath, u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXS.DLL");
    pdlSpoolerStartPage(&out.pdev);
    ASSERT_TRUE(pdlWriteString(&out.pdev, "page", kModeGenerator));
    ASSERT_TRUE(out.flushAll());
    pdlSpoolerEndPage(&out.pdev);
    pdlUnbindSpoolerDll(&out.pdev, FALSE);
    EXPECT_EQ(out.wire.hookCalls, (std::vector<std::string>{"StartDoc 42", "StartPage", "EndPage", "EndDoc", "Close"}));
    EXPECT_FALSE(pdlHooksBound(&out.pdev));
    EXPECT_EQ(out.pdev.hooks.fRequested, 1);
    EXPECT_EQ(out.pdev.hooks.hSession, nullptr);
    ASSERT_EQ(out.wire.hookBuffers.size(), 1u);
    EXPECT_TRUE(out.wire.printerBuffers.empty());
    // The next document binds again.
    ASSERT_TRUE(out.bind(43));
    pdlUnbindSpoolerDll(&out.pdev, TRUE);
    EXPECT_EQ(out.wire.hookCalls.back(), "Close");
    EXPECT_EQ(out.wire.hookCalls[out.wire.hookCalls.size() - 2], "Abort");
}

TEST(OutputHooks, HooksThatCannotBeBoundLeaveRecordModeForTheDocument) {
    struct Case {
        bool loadFails;
        std::vector<std::string> missing;
    } cases[] = {
        {true, {}},
        {false, {"DrvSplStartDoc"}},
        {false, {"DrvSplWritePrinter"}},
        {false, {"DrvSplAbort"}},  // all seven must resolve
    };
    for (const Case& c : cases) {
        OutputPdev out;
        out.wire.loadFails = c.loadFails;
        out.wire.missingEntries = c.missing;
        ASSERT_TRUE(out.pdev.spool.fRecordMode);
        EXPECT_FALSE(out.bind());
        EXPECT_FALSE(pdlHooksBound(&out.pdev));
        EXPECT_FALSE(out.pdev.spool.fRecordMode);
        EXPECT_TRUE(out.pdev.hooks.fDocumentLacksHooks);
        Bytes data = sampleData(10000, 6);
        ASSERT_TRUE(pdlWrite(&out.pdev, data.data(), 10000, kModeGenerator));
        EXPECT_EQ(pdlSpoolRecord(&out.pdev, kSpoolCaptureBegin, 0, nullptr), 0);
        ASSERT_TRUE(out.flushAll());
        // No record header reaches the printer: only the job bytes.
        EXPECT_EQ(out.printed(), data);
        EXPECT_TRUE(out.wire.hookCalls.empty());
        pdlUnbindSpoolerDll(&out.pdev, FALSE);
        EXPECT_TRUE(out.pdev.spool.fRecordMode);
        EXPECT_FALSE(out.pdev.hooks.fDocumentLacksHooks);
    }
}

TEST(OutputHooks, APathTooLongForTheModuleDirectoryIsNotLoaded) {
    OutputPdev out;
    std::u16string directory(255, u'd');
    EXPECT_FALSE(pdlBindSpoolerDll(&out.pdev, 1, directory.c_str(), u"DORVAXS.DLL"));
    EXPECT_TRUE(out.wire.loadedPath.empty());
    EXPECT_FALSE(pdlHooksBound(&out.pdev));
}

TEST(OutputHooks, BindingIsOncePerDocument) {
    OutputPdev out;
    ASSERT_TRUE(out.bind());
    ASSERT_TRUE(out.bind());
    EXPECT_EQ(out.wire.hookCalls.size(), 1u);
    pdlUnbindSpoolerDll(&out.pdev, FALSE);
}

}  // namespace
}  // namespace pscore
