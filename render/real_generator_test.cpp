// Against the package's own DORVAXP.DLL, when the build has made it: the
// DRVFN rows are exactly its filled slots, and its rule evaluator (slot 29)
// agrees with the settings core's interpreter on the models' rule programs.
#include "ddi_hook_table.h"
#include "ddi_hooks.h"
#include "driver_state.h"
#include "host_objects.h"
#include "pdl_table.h"
#include "render_fixture.h"

#include <settings/model.h>
#include <settings/rule_interpreter.h>
#include <win/modules.h>

#include <algorithm>
#include <filesystem>
#include <vector>

using namespace rk_test;

namespace {

// Skips itself when the package's generator has not been built; otherwise installs it under the
// name dorvaxp.dll for the driver to load.
class RealGenerator : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (!std::filesystem::exists(dxtest::packageBuildDirectory() / "DORVAXP.DLL"))
            GTEST_SKIP() << "DORVAXP.DLL is not built";
        installAs("DORVAXP.DLL", "dorvaxp.dll");
    }
};

// Builds the expected hook list straight from the generator's table and compares it with what
// DrvEnableDriver offers, order included.
TEST_F(RealGenerator, TheDrvFnRowsAreTheFilledSlotsInRowOrder) {
    HMODULE lib = hostLoadDriverFile(u"DORVAXP.DLL");
    ASSERT_NE(lib, nullptr);
    auto get = reinterpret_cast<rk::PdlGetFuncTableFn>(GetProcAddress(lib, "GetFuncTable"));
    ASSERT_NE(get, nullptr);
    const rk::PdlFuncTable* table = rk::tableOf(get(lib));
    ASSERT_NE(table, nullptr);
    std::vector<ULONG> expected;
    for (const rk::DdiHookRow& row : rk::kDdiHookTable)
        if (table->slots[row.slot] != nullptr) expected.push_back(row.ddiIndex);
    // The test's own use of the generator ends before DrvEnableDriver begins its own.
    if (auto release = rk::slotAs<rk::PdlDisableDriverFn>(table, rk::kSlotDisableDriver)) release();
    FreeLibrary(lib);

    DRVENABLEDATA data{};
    ASSERT_TRUE(DrvEnableDriver(DX_ENGINE_VERSION, sizeof data, &data));
    std::vector<ULONG> offered;
    for (ULONG i = 0; i < data.c; ++i) offered.push_back(data.pdrvfn[i].iFunc);
    EXPECT_EQ(offered, expected);
}

// Every rule program a record holds in its lists and switches.
std::vector<const ds::RuleProgram*> programsOf(const ds::ModelRecord& r) {
    std::vector<const ds::RuleProgram*> out;
    auto add = [&out](const ds::RuleProgram* p) {
        if (p != nullptr) out.push_back(p);
    };
    // The row lists have no count: a row holding kListEnd ends them, and a null list is passed
    // over.
    for (const ds::PaperRow* p = r.pPapers; p && p->paperId != DWORD(ds::kListEnd); ++p) {
        add(p->availability);
        add(p->secondCondition);
    }
    for (const ds::TrayRow* t = r.pTrays; t && t->binId != DWORD(ds::kListEnd); ++t) add(t->availability);
    for (const ds::ResolutionRow* x = r.pResolutions; x && x->xDpi != ds::kListEnd; ++x) add(x->availability);
    for (const ds::RuleRow* c = r.pCopiesList; c && c->value != ds::kListEnd; ++c) add(c->rule);
    for (const ds::RuleRow* n = r.pNupList; n && n->value != ds::kListEnd; ++n) add(n->rule);
    for (const ds::RuleOrValue* v : {&r.colourDevice, &r.mediaReady, &r.printerMemory, &r.staple}) add(v->rule);
    add(r.duplex.rule);
    add(r.collate.rule);
    add(r.pAfterMappingRule);
    for (LONG i = 0; i < r.iDependentFileCount; ++i) add(r.pDependentFiles[i].activation);
    return out;
}

// The words the two evaluators read differently.
bool usesDisagreeingOpcode(const ds::RuleProgram& p) {
    // Looks at every word whatever its role, so a program that merely holds such a number is left
    // out too.
    return std::any_of(p.words, p.words + p.count, [](ds::RuleWord w) { return w == -13 || w == -22 || w == -42; });
}

// Runs each program through evalRule, slot 29 and the host object's pfnRuleOverride, and wants one
// answer from all three.
TEST_F(RealGenerator, RuleProgramsGiveTheSameResultsThroughSlot29) {
    int compared = 0;
    for (int model : oneModelPerRecord()) {
        // Made directly, without DrvEnablePDEV, so no reference count looks after it and the loop
        // has to free it.
        ds::HostObject* host = hostCreateHostObject(model, nullptr, FALSE, nullptr);
        ASSERT_NE(host, nullptr) << model;
        auto eval = rk::slotAs<rk::PdlEvalRuleFn>(host->pPdlFuncTable, rk::kSlotEvalRule);
        ASSERT_NE(eval, nullptr);
        const ds::BufferLayout layout = ds::hostBufferLayout(*host);
        std::vector<BYTE> first(host->pDefaults, host->pDefaults + host->iSettingsSize), second = first;
        // A second buffer that differs, so that comparisons across the two mean something.
        for (std::size_t i = 0; i < second.size(); i += 97) second[i] ^= 0x5a;
        for (const ds::RuleProgram* p : programsOf(*host->pModelRecord)) {
            if (usesDisagreeingOpcode(*p)) continue;
            for (LONG caller : {0, 3}) {
                // Slot 29 gets copies of its own, so nothing evalRule might write can sway its
                // result.
                std::vector<BYTE> a1 = first, b1 = second, a2 = first, b2 = second;
                const LONG expected =
                    ds::evalRule(p, ds::SettingsView(a1.data(), layout), ds::SettingsView(b1.data(), layout), caller);
                EXPECT_EQ(eval(host, p, a2.data(), b2.data(), caller), expected) << "model " << model;
                // The thunk in the host object routes the settings core's rules to the same place.
                EXPECT_EQ(host->pfnRuleOverride(host, p, a1.data(), b1.data(), caller), expected);
                ++compared;
            }
        }
        // The generator's shutdown slot must run while the host object still holds its table.
        if (auto release = rk::slotAs<rk::PdlDisableDriverFn>(host->pPdlFuncTable, rk::kSlotDisableDriver)) release();
        hostFreeHostObject(host);
    }
    // Guards against an empty pass: skipped programs or empty lists would otherwise leave the test
    // green. Each program counts twice, for callers 0 and 3.
    EXPECT_GT(compared, 20);
}

}  // namespace
