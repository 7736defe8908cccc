// DORVAXWU.DLL loaded as the interface DLL loads it: its three exports, the
// ModuleFuncTable word by word, the named sub-table and the default block.
#include <dx/module_info.h>
#include <dxtest/root.h>
#include <settings/host_object.h>
#include <watermark/watermark_module.h>
#include <win/modules.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace wm {
namespace {

// The library is loaded by its path and used without a HostObject, so the tests see what the
// module offers on its own. The fixture gets the main table from GetFuncTable, the named sub-table
// is reached from a pointer inside it, and the remaining exports are looked up by name. The tables
// lie in the module's memory, so they can be read only until TearDown frees it.
constexpr char16_t kModulePath[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXWU.DLL";

class WatermarkModule : public ::testing::Test {
protected:
    void SetUp() override {
        root.installPackageFiles();
        module = LoadLibraryW(kModulePath);
        ASSERT_NE(module, nullptr);
        auto get = reinterpret_cast<ds::GetFuncTableFn>(GetProcAddress(module, "GetFuncTable"));
        ASSERT_NE(get, nullptr);
        table = get();
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a SetUp that failed, when there may be no module to free.
        if (module) FreeLibrary(module);
    }

    dxtest::MachineRoot root;
    HMODULE module = nullptr;
    const ds::ModuleFuncTable* table = nullptr;
};

TEST_F(WatermarkModule, TheTableNamesTheModuleAndItsBlock) {
    EXPECT_EQ(table->iTag, 0x4d3u);
    // The size stops short of pfnModuleInfo, although that word is filled as well; a reader that
    // goes by the size does not take it.
    EXPECT_EQ(table->iSize, offsetof(ds::ModuleFuncTable, pfnModuleInfo)) << "words 0-21";
    EXPECT_EQ(table->reserved2, 0u);
    EXPECT_EQ(table->iModuleId, 6969u);
    EXPECT_EQ(table->iDevmodeBlockSize, 28u);
    // The module owns nothing in the printer and system blocks, so both sizes are 0 and their
    // images below are null.
    EXPECT_EQ(table->iPrinterBlockSize, 0u);
    EXPECT_EQ(table->iSystemBlockSize, 0u);
    ASSERT_NE(table->pDevmodeImage, nullptr);
    // The one word set is the third, fTransparent: a new block has no watermark selected but draws
    // transparent text once one is.
    const LONG expected[7] = {0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(table->pDevmodeImage, expected, sizeof expected), 0);
    EXPECT_EQ(table->pPrinterImage, nullptr);
    EXPECT_EQ(table->pSystemImage, nullptr);
    EXPECT_EQ(table->reserved10, nullptr);
    EXPECT_EQ(table->reserved11, nullptr);
    EXPECT_NE(table->pfnNoOp, nullptr);
    EXPECT_EQ(table->entry13, nullptr);
    EXPECT_NE(table->pfnAddPropertyPage, nullptr);
    EXPECT_EQ(table->pfnSheetEnd, nullptr) << "no sheet-end entry";
    EXPECT_EQ(table->pfnTemplateCall, nullptr);
    EXPECT_EQ(table->entry17, nullptr);
    EXPECT_EQ(table->entry18, nullptr);
    EXPECT_NE(table->pfnDocumentEvent, nullptr);
    EXPECT_NE(table->pfnExecuteCommand, nullptr);
    EXPECT_EQ(table->pfnModuleInfo, reinterpret_cast<void*>(GetProcAddress(module, "ModuleInfo")));
    EXPECT_EQ(table->end, nullptr);
    using NoOpFn = LONG_PTR (*)(LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR);
    // The arguments are arbitrary non-zero values, to show that none of them reaches the answer.
    EXPECT_EQ(reinterpret_cast<NoOpFn>(table->pfnNoOp)(1, 2, 3, 4, 5, 6, 7), 0);
}

TEST_F(WatermarkModule, TheNamedSubTableLiesTwoWordsBehindItsName) {
    ASSERT_NE(table->pNamedTable, nullptr);
    // Steps back from the count to the start of the record. With offsetof the distance fits the
    // pointer size: 8 bytes where pszName takes 4, 12 where it takes 8.
    const auto* sub = reinterpret_cast<const WatermarkFuncTable*>(static_cast<const BYTE*>(table->pNamedTable) -
                                                                  offsetof(WatermarkFuncTable, iCount));
    EXPECT_EQ(std::u16string(sub->pszName), u"WATERMRK");
    EXPECT_EQ(sub->reserved, 0u);
    EXPECT_EQ(sub->iCount, 5u);
    EXPECT_EQ(sub->iBlockSize, 28u);
    EXPECT_NE(sub->pfnDrawSettingsWatermark, nullptr);
    EXPECT_NE(sub->pfnFillWatermarkList, nullptr);
    EXPECT_NE(sub->pfnGetIniPath, nullptr);
    EXPECT_NE(sub->pfnDrawRecordSlot, nullptr);
    EXPECT_NE(sub->pfnGetIniName, nullptr);
    // Filled beforehand, so the empty string below shows that the entry cleared the buffer and did
    // not just leave it alone.
    WCHAR name[260] = u"old";
    EXPECT_EQ(sub->pfnGetIniName(nullptr, name, 260, nullptr, nullptr), 0) << "no language library: no name";
    EXPECT_EQ(name[0], 0);
    HMODULE lang = LoadLibraryW(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL");
    ASSERT_NE(lang, nullptr);
    const LONG n = sub->pfnGetIniPath(lang, name, 260);
    // The backslash and KestoP.INI make 11 characters, so a longer result has a directory in
    // front. The length does not count the terminating zero, which is why n - 11 is where the tail
    // begins.
    EXPECT_GT(n, 11);
    EXPECT_EQ(std::u16string(name).substr(static_cast<std::size_t>(n) - 11), u"\\KestoP.INI");
    FreeLibrary(lang);
}

TEST_F(WatermarkModule, ExportsAndIdentification) {
    auto info = reinterpret_cast<dx::ModuleInfoFunction>(GetProcAddress(module, "ModuleInfo"));
    ASSERT_NE(info, nullptr);
    const dx::ModuleInfoRecord* r = info();
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->moduleLine, "Module: DORVAXWU");
    // Looks for the module's version number alone, so the rest of the line may change.
    EXPECT_NE(std::string(r->versionLine).find("2.0.0.7"), std::string::npos) << r->versionLine;
    for (const char* line : r->bannerLines) EXPECT_NE(line, nullptr);
    EXPECT_EQ(r->data, nullptr);
    using EntryFn = BOOL (*)(HINSTANCE, DWORD, LPVOID);
    auto entry = reinterpret_cast<EntryFn>(GetProcAddress(module, "DllInitialize"));
    ASSERT_NE(entry, nullptr);
    // The four reasons are process detach, process attach, thread attach and thread detach. Attach
    // stores the instance again, which does no harm because it is the same module.
    for (DWORD reason : {0u, 1u, 2u, 3u}) EXPECT_TRUE(entry(module, reason, nullptr)) << reason;
}

}  // namespace
}  // namespace wm
