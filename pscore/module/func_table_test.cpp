// The generator's function table, its module state and the small slots.
#include "access/settings_by_id.h"
#include "brushes/realized_brush.h"
#include "module/module_info.h"
#include "modulestate/module_state.h"
#include "module/pdl_func_table.h"
#include "blits/blits.h"
#include "escapes/escapes.h"
#include "fontqueries/font_management.h"
#include "fontqueries/font_queries.h"
#include "jobctl/job_control.h"
#include "paths/path_drawing.h"
#include "lifecycle/pdl_lifecycle.h"
#include "text/text_output.h"

#include <vector>

#include <dxtest/root.h>
#include <settings/rule_interpreter.h>
#include <settings/setting_codes.h>
#include <settingstest/test_host.h>
#include <win/modules.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace pscore {
namespace {

// Checks the table from GetFuncTable against a separately written list, then exercises the module
// state, the rule slot and the finishing slot with direct calls. The module state is shared by the
// whole process, so a test that calls GetFuncTable must finish with pdlDisableDriver, or a later
// test will not find the state marked as new. The last test instead loads the module by its path
// and reaches everything through its exports and its table.
template <class F>
PFN fn(F function) {
    return reinterpret_cast<PFN>(function);
}

// What the table must hold: each built slot its entry point, ...
struct FilledSlot {
    int slot;
    PFN entry;
};
// Each entry pairs a slot constant with the function expected there, so two functions swapped in
// the table are both reported. The order is free, and a function may appear twice, as
// pdlReturnTrue does, but a slot number may not.
const FilledSlot kFilledSlots[] = {
    {kSlotEnablePDEV, fn(&pdlEnablePDEV)},
    {kSlotResetPDEV, fn(&pdlResetPDEV)},
    {kSlotCompletePDEV, fn(&pdlCompletePDEV)},
    {kSlotDisablePDEV, fn(&pdlDisablePDEV)},
    {kSlotEnableSurface, fn(&pdlEnableSurface)},
    {kSlotDisableSurface, fn(&pdlDisableSurface)},
    {kSlotQueryFont, fn(&pdlQueryFont)},
    {kSlotQueryFontTree, fn(&pdlQueryFontTree)},
    {kSlotQueryFontData, fn(&pdlQueryFontData)},
    {kSlotGetGlyphMode, fn(&pdlReturnOne)},
    {kSlotQueryAdvanceWidths, fn(&pdlQueryAdvanceWidths)},
    {kSlotStartDoc, fn(&pdlStartDoc)},
    {kSlotStartPage, fn(&pdlStartPage)},
    {kSlotSendPage, fn(&pdlSendPage)},
    {kSlotEndDoc, fn(&pdlEndDoc)},
    {kSlotStartBanding, fn(&pdlReturnTrue)},
    {kSlotNextBand, fn(&pdlReturnTrue)},
    {kSlotEscape, fn(&pdlEscape)},
    {kSlotDrawEscape, fn(&pdlDrawEscape)},
    {kSlotBitBlt, fn(&pdlBitBlt)},
    {kSlotRealizeBrush, fn(&pdlRealizeBrush)},
    {kSlotDitherColor, fn(&pdlDitherColor)},
    {kSlotStretchBlt, fn(&pdlStretchBlt)},
    {kSlotCopyBits, fn(&pdlCopyBits)},
    {kSlotPaint, fn(&pdlPaint)},
    {kSlotStrokePath, fn(&pdlStrokePath)},
    {kSlotFillPath, fn(&pdlFillPath)},
    {kSlotStrokeAndFillPath, fn(&pdlStrokeAndFillPath)},
    {kSlotEvalRule, fn(&pdlEvalRule)},
    {kSlotFontManagement, fn(&pdlFontManagement)},
    {kSlotCheckFinishingConfig, fn(&pdlCheckFinishingConfig)},
    {kSlotDisableDriver, fn(&pdlDisableDriver)},
    {kSlotGradientFill, fn(&pdlGradientFill)},
    {kSlotTextOut, fn(&pdlTextOut)},
};

// ... no slot whose code is not built yet (the list stays for the next one), ...
const std::vector<int> kNotBuiltYet;

// ... and every other index (31-48, 51, 53-61) empty: the generator has no
// function there.
bool hasNoFunction(int slot) { return (slot >= 31 && slot <= 48) || slot == 51 || slot >= 53; }

// A set drops repeated numbers, so a slot entered twice in the list above leaves the total in the
// size check one short.
std::set<int> filledSlotNumbers() {
    std::set<int> slots;
    for (const FilledSlot& f : kFilledSlots) slots.insert(f.slot);
    return slots;
}

// The first half checks only the lists, so that no slot can be forgotten or claimed twice; the
// second half then compares the real table with them.
TEST(FuncTable, EverySlotIsItsEntryPointNotBuiltYetOrNoFunction) {
    std::set<int> listed = filledSlotNumbers();
    for (int slot : kNotBuiltYet) EXPECT_TRUE(listed.insert(slot).second) << "slot " << slot << " listed twice";
    for (int slot = 0; slot < kPdlSlotCount; ++slot) {
        if (hasNoFunction(slot)) {
            // The insert fails when the slot is already in the set, meaning it is listed as filled
            // and also counted as having no function.
            EXPECT_TRUE(listed.insert(slot).second) << "slot " << slot << " listed twice";
        }
    }
    // The 34 filled slots and the 28 without a function (18 from 31 to 48, slot 51, and nine from
    // 53 to 61) add up to 62.
    EXPECT_EQ(listed.size(), static_cast<std::size_t>(kPdlSlotCount)) << "every slot is in exactly one list";

    // The handle is only stored and has no effect on the table, so null will do.
    const PFN* table = GetFuncTable(nullptr);
    for (const FilledSlot& f : kFilledSlots) EXPECT_EQ(table[f.slot], f.entry) << "slot " << f.slot;
    for (int slot : kNotBuiltYet) EXPECT_EQ(table[slot], nullptr) << "slot " << slot << " is not built yet";
    for (int slot = 0; slot < kPdlSlotCount; ++slot) {
        if (hasNoFunction(slot)) {
            EXPECT_EQ(table[slot], nullptr) << "slot " << slot;
        }
    }
    // Leaves the state marked as new, which the first-call test below asserts before it starts.
    pdlDisableDriver();
}

TEST(FuncTable, ReturnOneSlotsAnswerOne) {
    const PFN* table = GetFuncTable(nullptr);
    // The entry is cast back to its own function type before the call, as a host has to do. Null
    // arguments are fine because the function ignores them.
    EXPECT_EQ(reinterpret_cast<PdlReturnOneFn>(table[kSlotGetGlyphMode])(nullptr, nullptr), 1u);
    for (int i : {kSlotStartBanding, kSlotNextBand}) {
        EXPECT_EQ(reinterpret_cast<PdlReturnTrueFn>(table[i])(nullptr, nullptr), TRUE) << "slot " << i;
    }
    pdlDisableDriver();
}

TEST(FuncTable, FirstCallBuildsTheStateAndLaterCallsOnlyKeepTheHandle) {
    PdlModuleState& state = pdlModuleState();
    // These handles are made-up values that are stored and compared, never used to reach a module.
    auto* first = reinterpret_cast<HANDLE>(0x10);
    auto* second = reinterpret_cast<HANDLE>(0x20);
    // This holds only if each earlier test that built the state also cleaned it up.
    ASSERT_EQ(state.fFirstCall, 1);
    GetFuncTable(first);
    HSEMAPHORE semaphore = state.hGlyphSemaphore;
    EXPECT_NE(semaphore, nullptr);
    EXPECT_EQ(state.fFirstCall, 0);
    EXPECT_EQ(pdlResourceModule(), static_cast<HMODULE>(first));
    GetFuncTable(second);
    // The unchanged semaphore shows that the second call skipped the setup, while the next line
    // shows that it still replaced the handle.
    EXPECT_EQ(state.hGlyphSemaphore, semaphore);
    EXPECT_EQ(pdlResourceModule(), static_cast<HMODULE>(second));

    pdlDisableDriver();
    EXPECT_EQ(state.hGlyphSemaphore, nullptr);
    // A GetFuncTable in the same load after the clean-up builds the state again.
    EXPECT_EQ(state.fFirstCall, 1);
    GetFuncTable(first);
    EXPECT_NE(state.hGlyphSemaphore, nullptr);
    pdlDisableDriver();
}

// The result keeps its closing backslash, so a file name can be appended directly. A bare file
// name and a null name both give an empty directory, and a drive root gives itself.
TEST(ModuleState, DirectoryIsKeptUpToTheLastBackslash) {
    const struct {
        const char16_t* name;
        const char16_t* directory;
    } cases[] = {
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXP.DLL", u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\"},
        {u"DORVAXP.DLL", u""},
        {u"C:\\", u"C:\\"},
        {nullptr, u""},
    };
    for (const auto& c : cases) {
        pdlSetModuleDirectory(c.name);
        EXPECT_EQ(std::u16string(pdlModuleDirectory()), std::u16string(c.directory));
    }
    // The name is 400 characters long with backslashes at index 100 and index 300. Only the first
    // 259 characters are looked at, so the one at 100 counts as the last and indices 0 to 100 are
    // kept, 101 characters. Reading the whole name would give 301.
    std::u16string longName(400, u'a');
    longName[300] = u'\\';
    longName[100] = u'\\';
    pdlSetModuleDirectory(longName.c_str());
    EXPECT_EQ(std::u16string(pdlModuleDirectory()).size(), 101u) << "only the first 259 characters count";
    // The directory is part of the process-wide state, so it is cleared for the tests that follow.
    pdlResetModuleState();
}

TEST(ModuleInfoRecord, NamesTheModuleAndItsReleases) {
    const ModuleInfoRecord* info = ModuleInfo();
    EXPECT_STREQ(info->moduleLine, "Module: PS Core");
    const std::string version = info->versionLine;
    // The version line also holds the time and date of compilation, so only its fixed parts can be
    // looked for.
    for (const char* part : {"ZELTRAK", "4.0.1.13", "3.7.0.0"}) EXPECT_NE(version.find(part), std::string::npos) << part;
    for (const char* line : info->bannerLines) EXPECT_NE(line, nullptr);
}

// ---- Slot 29 -----------------------------------------------------------------

class EvalRuleTest : public ::testing::Test {
protected:
    EvalRuleTest() : host_(0) {}
    ds::test::TestHost host_;
};

// Runs each program through both interpreters and compares the two answers, so no expected value
// is written down here; a mistake common to both would not show.
TEST_F(EvalRuleTest, AgreesWithTheSettingsCoreOnCoreOpcodes) {
    const DWORD resolution = dsGetSettingCode(1015);
    // Gives the setting the value that the third program compares it with, so that program takes
    // the equal case.
    host_.view().write32(resolution, 1);
    // Operands come before their opcode: 2, 3, -17 leaves 5. Rows shorter than six words are
    // filled with zeros, which lie behind the end word and are not counted.
    const ds::RuleWord programs[][6] = {
        {2, 3, -17, ds::kRuleEnd},                      // add
        {6, 3, -16, ds::kRuleEnd},                      // exclusive or
        {static_cast<LONG>(resolution), 1, -1, ds::kRuleEnd},  // setting equals
        {7, 2, -20, ds::kRuleEnd},                      // divide
        {7, 0, -20, ds::kRuleEnd},                      // a zero divisor gives 0
        {0, -5, ds::kRuleEnd},                          // not
    };
    for (const auto& words : programs) {
        // The count stops at the end word, and the 1 added below takes that word in: 2, 3, -17 and
        // the end word make a count of 4.
        UINT count = 0;
        while (words[count] != ds::kRuleEnd) ++count;
        const ds::RuleProgram program{words, count + 1};
        BYTE* buffer = host_.defaults();
        EXPECT_EQ(pdlEvalRule(&host_.host(), &program, buffer, buffer, 0),
                  ds::evalRule(&program, host_.view(), host_.view(), 0));
    }
}

TEST_F(EvalRuleTest, NullProgramHoldsAndNoWordPastTheCountIsRead) {
    EXPECT_EQ(pdlEvalRule(&host_.host(), nullptr, host_.defaults(), nullptr, 0), 1);
    // A literal opcode as the last counted word takes the end word behind it.
    const ds::RuleWord words[] = {5, -41, 0x7777};
    // The third word lies outside the count of 2. An answer of 0x7777 would mean that the
    // interpreter read the caller's array instead of the padded copy; the second padding word then
    // ends the run.
    const ds::RuleProgram literal{words, 2};
    EXPECT_EQ(pdlEvalRule(&host_.host(), &literal, host_.defaults(), nullptr, 0), ds::kRuleEnd);
    // Only the 5 is counted, so the run is ended by the padding and the 5 is left as the answer.
    const ds::RuleProgram noEnd{words, 1};
    EXPECT_EQ(pdlEvalRule(&host_.host(), &noEnd, host_.defaults(), nullptr, 0), 5);
    // Opcode -31 yields the caller's value, so the 42 passed in comes straight back.
    const ds::RuleWord callerWords[] = {-31, ds::kRuleEnd};
    const ds::RuleProgram callerValue{callerWords, 2};
    EXPECT_EQ(pdlEvalRule(&host_.host(), &callerValue, host_.defaults(), nullptr, 42), 42);
}

// ---- Slot 49 -----------------------------------------------------------------

constexpr size_t kConfigSize = 80;

struct ConfigCase {
    LONG downloading;    // fDownloadingFont as stored
    BYTE flags;          // the configuration's flags byte
    LONG hostAnswer;     // second word of the render query kind 4; -1: no query slot
    LONG expected;
    // The slot reports 1 for any non-zero stored value, so a stored 2 is expected back as 1.
    INT expectedFlag;
    // True where the slot is expected to rewrite the configuration; otherwise all 80 bytes must
    // stay as they were.
    bool reset;
};

// The callback has no parameter that could carry the current case, so the test leaves the answer
// here before each call that uses it.
LONG g_hostAnswer = 0;
// Answers kind 4 alone, by writing the second DWORD of the block and returning 1. For another kind
// it returns 0 and leaves the block untouched.
LONG answerExternalLayout(ds::HostObject*, void*, BYTE*, LONG, LONG kind, void* block) noexcept {
    if (kind != 4) return 0;
    static_cast<DWORD*>(block)[1] = static_cast<DWORD>(g_hostAnswer);
    return 1;
}

TEST(CheckFinishingConfig, FollowsTheDownloadFlagAndTheHostsLayoutAnswer) {
    // A configuration is reset only when its N-up flag is set and the host answers 0. With flags
    // 0x40, an answer of 1 or a missing query leaves it alone, and the result is then 1 unless a
    // font is downloading. Flags 0xC7 with answer 0 become 0x07 and the result is 0. Flags 0x3F
    // lack the N-up flag, so the host's answer plays no part.
    const ConfigCase cases[] = {
        {1, 0x00, -1, 0, 1, false}, {1, 0x40, -1, 0, 1, false}, {1, 0x40, 0, 0, 1, true},
        {0, 0x00, -1, 1, 0, false}, {0, 0x40, -1, 1, 0, false}, {0, 0x40, 1, 1, 0, false},
        {0, 0xC7, 0, 0, 0, true},   {2, 0x3F, 0, 0, 1, false},
    };
    for (const ConfigCase& c : cases) {
        ds::test::TestHost host(0);
        host.view().write32(dsGetSettingCode(1033), c.downloading);
        if (c.hostAnswer >= 0) {
            host.host().pfnRenderQuery = reinterpret_cast<ds::HostCallback>(&answerExternalLayout);
            g_hostAnswer = c.hostAnswer;
        }
        BYTE config[kConfigSize];
        // A filler that is neither 0 nor 1 makes a stray write anywhere in the 80 bytes show up in
        // the final comparison.
        std::memset(config, 0x5A, sizeof config);
        config[78] = c.flags;
        // Starts at a value the slot never reports, so a flag left unwritten fails the check.
        INT flag = -1;
        EXPECT_EQ(pdlCheckFinishingConfig(&host.host(), host.defaults(), config, &flag), c.expected);
        EXPECT_EQ(flag, c.expectedFlag);
        BYTE expected[kConfigSize];
        std::memset(expected, 0x5A, sizeof expected);
        expected[78] = c.reset ? static_cast<BYTE>(c.flags & 0x3F) : c.flags;
        if (c.reset) {
            // Three little-endian words from offset 51: the layout mode, expected as 1, then the
            // two grid words as 0. Offset 51 is odd, so the bytes are copied rather than written
            // as words.
            const BYTE words[] = {1, 0, 0, 0, 0, 0};
            std::memcpy(expected + 51, words, sizeof words);
        }
        EXPECT_EQ(std::memcmp(config, expected, sizeof config), 0)
            << "downloading " << c.downloading << " flags " << int(c.flags) << " answer " << c.hostAnswer;
    }
}

// ---- The module as the rendering host loads it --------------------------------

using GetFuncTableFn = const PFN* (*)(HANDLE) noexcept;
constexpr const char16_t* kModulePath = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXP.DLL";

// Goes through load, use, clean-up and unload twice; the second round shows that nothing left by
// the first keeps the module from working.
TEST(DorvaxpModule, ProbeUnloadAndReloadGiveAWorkingTable) {
    dxtest::MachineRoot root;
    root.installPackageFiles();
    for (int load = 0; load < 2; ++load) {
        HMODULE module = LoadLibraryW(kModulePath);
        ASSERT_NE(module, nullptr);
        auto get = reinterpret_cast<GetFuncTableFn>(GetProcAddress(module, "GetFuncTable"));
        ASSERT_NE(get, nullptr);
        // GetProcAddress matches names exactly, so the export must carry the full stdcall
        // decoration, with 16 for the bytes of its arguments.
        EXPECT_NE(GetProcAddress(module, "_pdlWriteDev@16"), nullptr);
        auto info = reinterpret_cast<const ModuleInfoRecord* (*)() noexcept>(GetProcAddress(module, "ModuleInfo"));
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info()->moduleLine, "Module: PS Core");

        const PFN* table = get(module);
        ASSERT_NE(table, nullptr);
        const std::set<int> filled = filledSlotNumbers();
        // Only filled or empty is compared here, because the loaded module's functions need not
        // have the addresses of those linked into the test.
        for (int i = 0; i < kPdlSlotCount; ++i) EXPECT_EQ(table[i] != nullptr, filled.count(i) == 1) << i;
        const ds::RuleWord words[] = {2, 3, -17, ds::kRuleEnd};
        const ds::RuleProgram program{words, 4};
        // A null host gives the interpreter an empty layout, which is enough for a program that
        // reads no settings: 2 plus 3 is 5.
        EXPECT_EQ(reinterpret_cast<PdlEvalRuleFn>(table[kSlotEvalRule])(nullptr, &program, nullptr, nullptr, 0), 5);
        // A second GetFuncTable, as for a host object, answers the same table.
        EXPECT_EQ(get(module), table);
        // The clean-up has to come before FreeLibrary, since both the function and the table it is
        // taken from belong to the module.
        reinterpret_cast<PdlDisableDriverFn>(table[kSlotDisableDriver])();
        EXPECT_TRUE(FreeLibrary(module));
    }
}

}  // namespace
}  // namespace pscore
