/*
 * Checks how HostObjects are built, shared per model, found by printer, driver name or DEVMODE,
 * and released, with fake module loading in place of the platform's. The fixture points the global
 * modules at its own FakeModules and installs kFakeServices; from then on loads, symbol lookups
 * and unloads go through the fake functions, which keep their books there. A test sets present or
 * os before the build it wants affected. When the fixture ends it frees the cached HostObjects
 * first, so a handle still in names is a leak.
 */
#include "settings/host_cache.h"

#include "host/job_ticket_library.h"
#include "settings/ui_func_table.h"
#include "settings/bytes.h"
#include "settingstest/fake_store.h"
#include "settings/field_layout.h"
#include "settings/host_services.h"
#include "settings/printer_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace ds {
namespace {

// Modules of a test: a UI control core with its table, a watermark module
// with a 28-byte DEVMODE block, a language library; each load counted.
UIFuncTable uiTable{};
UIFuncTable* getUiTable() noexcept { return &uiTable; }

ModuleFuncTable watermarkTable() {
    ModuleFuncTable t{};
    t.iTag = 0x4d3;
    t.iModuleId = 6969;
    t.iDevmodeBlockSize = 28;
    return t;
}
const ModuleFuncTable kWatermark = watermarkTable();
const ModuleFuncTable* getWatermark() noexcept { return &kWatermark; }

// names holds the handles loaded and not yet released; loaded only grows, so no handle value comes
// back within one test.
struct FakeModules {
    std::map<std::u16string, bool> present{{u"DORVAXC.DLL", true}, {u"DORVAXL.DLL", true}, {u"DORVAXWU.DLL", true}};
    std::map<HMODULE, std::u16string> names;
    int loaded = 0;
    DWORD os = 0x501;
};
FakeModules* modules = nullptr;

HMODULE fakeLoad(LPCWSTR name) noexcept {
    // Testing count first keeps operator[] from adding an entry for an unknown name. Handles are
    // 0x1000 plus 0x10 per load, 0x1010 then 0x1020, so loading one file twice gives two handles
    // and each needs its own release.
    if (name == nullptr || !modules->present.count(name) || !modules->present[name]) return nullptr;
    HMODULE m = reinterpret_cast<HMODULE>(static_cast<UINT_PTR>(0x1000 + 0x10 * ++modules->loaded));
    modules->names[m] = name;
    return m;
}
void fakeUnload(HMODULE m) noexcept {
    if (m == nullptr) return;
    ASSERT_TRUE(modules->names.erase(m)) << "freed twice or never loaded";
}
void* fakeSymbol(HMODULE m, const char* name) noexcept {
    // A released handle is no longer in names and resolves nothing, so a lookup after the unload
    // shows up as a null entry.
    if (m == nullptr || !modules->names.count(m)) return nullptr;
    const std::u16string& file = modules->names[m];
    if (file == u"DORVAXC.DLL" && std::strcmp(name, kGetUIFuncTable) == 0) return reinterpret_cast<void*>(getUiTable);
    if (file == u"DORVAXWU.DLL" && std::strcmp(name, kGetFuncTable) == 0) return reinterpret_cast<void*>(getWatermark);
    return nullptr;
}
DWORD fakeOs() noexcept { return modules->os; }
constexpr HostServices kFakeServices = {fakeLoad, fakeUnload, fakeSymbol, fakeOs};

class HostCacheTest : public ::testing::Test {
protected:
    // uiTable outlives the fixture and building a HostObject writes into its slots; clearing it
    // keeps one test's entries from satisfying the next.
    HostCacheTest() {
        modules = &fake;
        setHostServices(&kFakeServices);
        uiTable = {};
    }
    ~HostCacheTest() override {
        // Freeing must come while the fake services are installed and modules is set, because
        // fakeUnload reaches the books through that pointer.
        dsFreeAllHostObjects();
        EXPECT_TRUE(fake.names.empty()) << "every module is released";
        setHostServices(nullptr);
        modules = nullptr;
    }
    FakeModules fake;
};

TEST_F(HostCacheTest, BuildsTheRecordWithTheWatermarkBlocks) {
    HostObject* h = dsHostObjectForModel(2);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->iTag, 105u);
    EXPECT_EQ(h->iHeaderSize, sizeof(HostObject));  // 232 with 32-bit pointers
    EXPECT_EQ(h->iOSVersion, 0x501u);
    EXPECT_EQ(h->iModuleCount, 1u);
    EXPECT_EQ(h->iModelIndex, 2);
    EXPECT_EQ(h->iModelClass, 4);
    EXPECT_EQ(std::u16string(h->pszDriverFile), u"DORVAXK.DLL");
    EXPECT_NE(h->hLangModule, nullptr);
    EXPECT_EQ(h->hAuxModule, nullptr);
    EXPECT_EQ(h->pUIFuncTable, &uiTable);
    const ModuleEntry& m = hostModules(*h)[0];
    EXPECT_EQ(m.iTag, 104u);
    EXPECT_EQ(m.iSize, sizeof(ModuleEntry));  // 40 with 32-bit pointers
    EXPECT_EQ(m.pFuncTable, &kWatermark);
    EXPECT_EQ(m.iStringId, 716u);
    // The module's 28 bytes go in at 0xb24, where the base layout ends its DEVMODE part, so the
    // printer block starts at 0xb24 + 0x1c = 0xb40. The printer and system parts keep their
    // lengths, 0x534 and 0x458, and merely move up: 0xb40 + 0x534 = 0x1074 and 0x1074 + 0x458 =
    // 0x14cc.
    EXPECT_EQ(m.iDevmodeOffset, 0xb24u);
    EXPECT_EQ(m.iPrinterOffset, 0x1074u);
    EXPECT_EQ(m.iSystemOffset, 0x14ccu);
    EXPECT_EQ(h->iPrinterBlockOffset, 0xb40u);
    EXPECT_EQ(h->iSystemBlockOffset, 0x1074u);
    EXPECT_EQ(h->iSettingsSize, 0x14ccu);
    EXPECT_EQ(h->pDefaults, reinterpret_cast<BYTE*>(h) + hostObjectSize(1, 0));
    EXPECT_EQ(loadAt<LONG>(h->pDefaults, devmodeField("iPrinterIndex").offset), 2);
    EXPECT_EQ(uiTable.slots[0], reinterpret_cast<void*>(dsFetchSettings));
    EXPECT_EQ(uiTable.slots[1], reinterpret_cast<void*>(dsEvalRule));
    EXPECT_EQ(h->pfnReadPrinterSettings, reinterpret_cast<HostCallback>(dsReadPrinterSettings));
    EXPECT_EQ(h->pfnGetSettingCode, dsGetSettingCode);
}

TEST_F(HostCacheTest, SharedPerModelAndDistinctBetweenModels) {
    HostObject* a = dsHostObjectForModel(2);
    EXPECT_EQ(dsHostObjectForModel(2), a);
    HostObject* b = dsHostObjectForModel(6);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(dsHostObjectForModel(20), nullptr);
    EXPECT_EQ(dsHostObjectForModel(-1), nullptr);
}

TEST_F(HostCacheTest, WithoutTheWatermarkModuleTheBaseLayout) {
    fake.present[u"DORVAXWU.DLL"] = false;
    HostObject* h = dsHostObjectForModel(0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(hostModules(*h)[0].pFuncTable, nullptr);
    EXPECT_EQ(hostModules(*h)[0].hModule, nullptr);
    EXPECT_EQ(h->iPrinterBlockOffset, 0xb24u);
    EXPECT_EQ(h->iSystemBlockOffset, 0x1058u);
    EXPECT_EQ(h->iSettingsSize, 0x14b0u);
}

TEST_F(HostCacheTest, NoUiControlCoreNoHostObject) {
    fake.present[u"DORVAXC.DLL"] = false;
    EXPECT_EQ(dsHostObjectForModel(3), nullptr);
    // A failed build must also give back whatever it had loaded before it found the core missing.
    EXPECT_TRUE(fake.names.empty());
}

TEST_F(HostCacheTest, OsVersionCodes) {
    const std::pair<DWORD, DWORD> cases[] = {{0x400, 0x400}, {0x500, 0x500}, {0x501, 0x501}};
    for (const auto& [os, code] : cases) {
        fake.os = os;
        // Built directly and not through the cache, so that each pass sees the new os value; a
        // cached HostObject would keep the code of its first build.
        HostObject* h = dsCreateHostObject(1, 0, FALSE, 0);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->iOSVersion, code);
        dsFreeHostObject(h);
    }
    EXPECT_EQ(osVersionCode(5, 0), 0x500u);
    EXPECT_EQ(osVersionCode(5, 2), 0x501u);
    EXPECT_EQ(osVersionCode(4, 0), 0x400u);
}

TEST_F(HostCacheTest, PrintersFindTheirModelsHostObject) {
    test::FakeStore store;
    HostObject* office = dsGetHostObject(u"Office", nullptr, nullptr);
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(office->iModelIndex, 2);
    EXPECT_EQ(store.openCount, 0);
    HostObject* lobby = dsGetHostObject(nullptr, nullptr, store.lobby);
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->iModelIndex, 6);
    EXPECT_NE(office, lobby);
    EXPECT_EQ(dsGetHostObject(u"Nowhere", nullptr, nullptr), nullptr) << "no default HostObject";
    // Only the driver name behind the printer changes, and the lookup that worked above now fails:
    // the name is read again for this call and not remembered per printer.
    store.officeDriver = u"Another Driver";
    EXPECT_EQ(dsGetHostObject(u"Office", nullptr, nullptr), nullptr);
}

TEST_F(HostCacheTest, TemporaryHostObjectsByDriverName) {
    HostObject* t = dsCreateTempHostObject(u"NORVA VX-T710 PS");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->iModelIndex, 2);
    EXPECT_NE(t, dsHostObjectForModel(2)) << "not cached";
    dsFreeTempHostObject(t);
    EXPECT_EQ(dsCreateTempHostObject(u"Some Other Printer"), nullptr);
    EXPECT_EQ(dsCreateTempHostObject(nullptr), nullptr);
}

TEST_F(HostCacheTest, DevmodeAcceptance) {
    HostObject* h = dsHostObjectForModel(2);
    ASSERT_NE(h, nullptr);
    std::vector<BYTE> dm(h->pDefaults, h->pDefaults + h->iPrinterBlockOffset);
    // Each variant is a copy whose declared dmDriverExtra, the WORD at offset 70, changes while
    // the buffer keeps its real length. 336 is the first private size accepted.
    const auto withExtra = [&](WORD extra) {
        std::vector<BYTE> d = dm;
        storeAt<WORD>(d.data(), 70, extra);
        return d;
    };
    EXPECT_EQ(dsHostObjectForDevmode(withExtra(335).data()), nullptr);
    EXPECT_EQ(dsHostObjectForDevmode(withExtra(336).data()), h);
    std::vector<BYTE> other = withExtra(336);
    storeAt<LONG>(other.data(), devmodeField("iPrinterIndex").offset, 3);
    EXPECT_EQ(dsHostObjectForDevmode(other.data()), nullptr) << "name of another model";
    storeAt<LONG>(other.data(), devmodeField("iPrinterIndex").offset, 20);
    EXPECT_EQ(dsHostObjectForDevmode(other.data()), nullptr);

    // The earlier version: a 100-byte public part padded with 120 bytes up to
    // the private header at its usual offsets. Its size decides, not dmSize.
    const WORD extra = loadAt<WORD>(dm.data(), 70);
    std::vector<BYTE> earlier = dm;
    storeAt<WORD>(earlier.data(), 64, 0x30a);
    storeAt<WORD>(earlier.data(), 68, 100);
    storeAt<WORD>(earlier.data(), 70, static_cast<WORD>(extra + 120));
    EXPECT_EQ(dsHostObjectForDevmode(earlier.data()), h);
    // 100 + 455 = 555 falls one short of 220 + 336 = 556, the smallest total accepted with the
    // usual 220-byte public part.
    storeAt<WORD>(earlier.data(), 70, 455);
    EXPECT_EQ(dsHostObjectForDevmode(earlier.data()), nullptr) << "555 bytes in all";
}

TEST_F(HostCacheTest, JobTicketLibraryIsBoundOnceAndNamesNoFile) {
    // The counter may already stand above zero, so only the difference counts: one bind from
    // building model 4 and one from the direct call make 2.
    const LONG before = jobTicketBindCalls();
    dsHostObjectForModel(4);
    piBindJobTicketLibrary(u"");
    EXPECT_EQ(jobTicketBindCalls(), before + 2);
    EXPECT_EQ(jobTicketLibrary().module, nullptr);
    EXPECT_STREQ(kJobTicketEntryNames[0], "_LoadJobTicketFileW@64");
    EXPECT_STREQ(kJobTicketEntryNames[14], "_FreeJobTicket@4");
}

}  // namespace
}  // namespace ds
