// The page action walker over lists of the test's own, on a recorded PDEV of
// the installed package: conditions with their sub-lists, module page hooks,
// model actions, the walk's bounds, and the lists a FinishingModelTable
// names running at page opening and page end.
#include "job/document_test_support.h"
#include "job/finishing_settings.h"
#include "job/page_actions.h"

#include <settings/host_object.h>

#include <cstring>
#include <vector>

using namespace jf_test;

namespace {

using ds::PageActionItem;

// One model action as recordAction saw it; the defaulted comparison lets a test check a whole
// sequence at once.
struct Call {
    DWORD code;
    DWORD flag;
    LONG pageCount;
    bool operator==(const Call&) const = default;
};
// The host calls recordAction through a bare function pointer with no context argument, so it
// reaches the running fixture's vector through this global. SetUp sets it and TearDown clears it.
std::vector<Call>* calls = nullptr;
BYTE* seenSettings = nullptr;

void recordAction(const ds::HostObject*, void*, BYTE* settings, DWORD code, DWORD flag, LONG pageCount) noexcept {
    calls->push_back({code, flag, pageCount});
    seenSettings = settings;
}

// Keeps every argument of a page hook call, so that the test can check the order in which
// callModule passes them as well as their values.
struct HookCall {
    const ds::HostObject* host;
    void* pdev;
    BYTE* settings;
    DWORD value, moduleId, argument;
    LONG pageCount;
    BYTE* devmodeBlock;
    BYTE* printerBlock;
};
std::vector<HookCall>* hookCalls = nullptr;
// Must keep the parameter list of the walker's ModulePageHookFn, because the table stores it as a
// void pointer and the compiler cannot check the match. The walker ignores the returned 1.
LONG recordHook(const ds::HostObject* host, void* pdev, BYTE* settings, DWORD value, DWORD moduleId, DWORD argument,
                LONG pageCount, BYTE* devmodeBlock, BYTE* printerBlock) noexcept {
    hookCalls->push_back({host, pdev, settings, value, moduleId, argument, pageCount, devmodeBlock, printerBlock});
    return 1;
}

// Constant rules: a single value word and the end word, so the result does not depend on the
// settings.
constexpr ds::RuleWord kTrueWords[] = {1, ds::kRuleEnd};
constexpr ds::RuleWord kFalseWords[] = {0, ds::kRuleEnd};
constexpr ds::RuleProgram kTrue = ds::makeRule(kTrueWords);
constexpr ds::RuleProgram kFalse = ds::makeRule(kFalseWords);

// Model action operands by code, flag 0.
const ds::PageActionModelAction kActions[] = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 0}, {0, 5, 0}};
// The code is also the index into kActions, so only 0 to 5 are valid.
constexpr PageActionItem action(int code) { return {jf::kActionModelAction, &kActions[code]}; }
constexpr PageActionItem end() { return {jf::kActionEnd, nullptr}; }
constexpr PageActionItem back() { return {jf::kActionReturn, nullptr}; }
// Stores the address of c, so the condition must be a named object that outlives the walk; a
// temporary would leave the item dangling.
constexpr PageActionItem condition(const ds::PageActionCondition& c) { return {jf::kActionCondition, &c}; }

// Puts recordAction in place of the host's model action for the length of one test and starts a
// recorded job, whose PDEV the walks run on.
class PageActions : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // asked for here before host_ is used.
        if (HasFatalFailure()) return;
        shippedAction_ = host_->pfnModelAction;
        host_->pfnModelAction = reinterpret_cast<ds::HostCallback>(&recordAction);
        calls = &calls_;
        hookCalls = &hookCalls_;
        job_ = startJob(false);
        ASSERT_NE(job_.state(), nullptr);
    }
    void TearDown() override {
        // The job is disabled while the host still has the test's action and the vectors are still
        // reachable, so an action triggered by the disabling would find a valid target.
        disableJob(job_);
        if (host_ != nullptr) host_->pfnModelAction = shippedAction_;
        calls = nullptr;
        hookCalls = nullptr;
        DocumentTest::TearDown();
    }
    std::vector<DWORD> codes() const {
        std::vector<DWORD> c;
        for (const Call& call : calls_) c.push_back(call.code);
        return c;
    }

    ds::HostCallback shippedAction_ = nullptr;
    std::vector<Call> calls_;
    std::vector<HookCall> hookCalls_;
    RecordedJob job_;
};

// The walk enters thenList and runs 1, enters elseList through the false condition and runs 2,
// returns to run 3, then returns to the outer list. There types 3 and 99 are passed over, the
// false condition without an else list is skipped, and 4 runs before the end. Neither action 5 is
// reached: one follows a return, the other the end.
TEST_F(PageActions, ConditionsEnterTheirListsAndReturnAfterThemselves) {
    const PageActionItem elseList[] = {action(2), back()};
    const ds::PageActionCondition no{&kFalse, nullptr, elseList};
    const PageActionItem thenList[] = {action(1), condition(no), action(3), back(), action(5)};
    const ds::PageActionCondition yes{&kTrue, thenList, nullptr};
    const ds::PageActionCondition noList{&kFalse, thenList, nullptr};
    const PageActionItem list[] = {condition(yes), {3, nullptr}, {99, nullptr}, condition(noList), action(4), end(), action(5)};
    jf::runPageActions(*job_.pdev(), list);
    EXPECT_EQ(codes(), (std::vector<DWORD>{1, 2, 3, 4}));
    EXPECT_EQ(calls_[0].pageCount, job_.pdev()->iPageCount);
    EXPECT_EQ(seenSettings, job_.pdev()->pDevmode);
}

TEST_F(PageActions, ANullListRunsNothing) {
    jf::runPageActions(*job_.pdev(), nullptr);
    EXPECT_TRUE(calls_.empty());
}

// Walks the same list three times with different tables in the host's first module entry: one with
// a hook, one with an empty hook and one too short to contain the hook. Only the first walk may
// add a call.
TEST_F(PageActions, AModuleCallReachesThePageHookOfTheModuleWithItsId) {
    const std::span<ds::ModuleEntry> modules = ds::hostModules(*host_);
    ASSERT_FALSE(modules.empty());
    ds::ModuleEntry& entry = modules[0];
    const ds::ModuleFuncTable* installed = entry.pFuncTable;
    // The watermark module's table, or one of its shape when it is not installed.
    ds::ModuleFuncTable withoutHook = installed ? *installed : ds::ModuleFuncTable{};
    if (installed == nullptr) withoutHook.iModuleId = 6969;
    withoutHook.pfnTemplateCall = nullptr;
    ds::ModuleFuncTable withHook = withoutHook;
    withHook.pfnTemplateCall = reinterpret_cast<void*>(&recordHook);
    // The size reaches up to the member pfnModuleInfo, which is enough for moduleEntry to accept
    // the hook.
    withHook.iSize = offsetof(ds::ModuleFuncTable, pfnModuleInfo);
    const ds::PageActionModuleCall call{5, withHook.iModuleId, 9};
    const ds::PageActionModuleCall other{5, withHook.iModuleId + 1, 9};
    // The call with the id one higher comes first, to show that a call without a matching module
    // does not stop the walk.
    const PageActionItem list[] = {{jf::kActionModuleCall, &other}, {jf::kActionModuleCall, &call}, end()};
    entry.pFuncTable = &withHook;
    jf::runPageActions(*job_.pdev(), list);
    // A module that leaves its hook empty, as the watermark module does: nothing is called.
    entry.pFuncTable = &withoutHook;
    jf::runPageActions(*job_.pdev(), list);
    // A table whose size stops short of the hook has none, whatever lies there.
    ds::ModuleFuncTable shortTable = withHook;
    // The hook pointer is still filled, but the size now ends exactly where it begins, so
    // moduleEntry must answer null.
    shortTable.iSize = offsetof(ds::ModuleFuncTable, pfnTemplateCall);
    entry.pFuncTable = &shortTable;
    jf::runPageActions(*job_.pdev(), list);
    // Put back before the assertions: ASSERT_EQ leaves the function on failure, and the host would
    // keep a pointer to a local table.
    entry.pFuncTable = installed;
    ASSERT_EQ(hookCalls_.size(), 1u);
    const HookCall& h = hookCalls_[0];
    BYTE* dm = job_.pdev()->pDevmode;
    EXPECT_EQ(h.host, host_);
    EXPECT_EQ(h.pdev, job_.pdev());
    EXPECT_EQ(h.settings, dm);
    EXPECT_EQ(h.value, 5u);
    EXPECT_EQ(h.moduleId, withHook.iModuleId);
    EXPECT_EQ(h.argument, 9u);
    EXPECT_EQ(h.pageCount, job_.pdev()->iPageCount);
    EXPECT_EQ(h.devmodeBlock, dm + entry.iDevmodeOffset);
    EXPECT_EQ(h.printerBlock, dm + entry.iPrinterOffset);
}

// Each round runs action 1 and then enters the same list again. After 64 entries the list runs a
// 65th time and its condition is refused, giving kActionNesting + 1 = 65 calls. That takes 130
// steps, far below kActionSteps, so it is the nesting bound that ends the walk.
TEST_F(PageActions, ACyclicListEndsAtTheNestingBound) {
    // The list and its condition point at each other, so the array is declared first and filled
    // once the condition exists.
    static PageActionItem list[2];
    static const ds::PageActionCondition again{&kTrue, list, nullptr};
    list[0] = action(1);
    list[1] = condition(again);
    jf::runPageActions(*job_.pdev(), list);
    EXPECT_EQ(calls_.size(), static_cast<std::size_t>(jf::kActionNesting + 1));
}

// 4095 passed-over items and action 1 use up the 4096 steps; action 2 would be step 4097 and must
// not run.
TEST_F(PageActions, AWalkEndsAfterItsStepBound) {
    std::vector<PageActionItem> list(jf::kActionSteps - 1, PageActionItem{3, nullptr});
    list.push_back(action(1));
    list.push_back(action(2));
    list.push_back(end());
    jf::runPageActions(*job_.pdev(), list.data());
    EXPECT_EQ(codes(), std::vector<DWORD>{1});
}

TEST_F(PageActions, TheTablesListsRunAtPageOpeningAndPageEnd) {
    const ds::FinishingModelTable* shipped = jf::finishingModel(host_);
    ASSERT_NE(shipped, nullptr);
    // A copy of the shipped table with only the two lists replaced, so the rest of the recording
    // works with the real model data.
    ds::FinishingModelTable own = *shipped;
    const PageActionItem atStart[] = {action(1), end()};
    const PageActionItem atEnd[] = {action(2), end()};
    own.pageStartActions = atStart;
    own.pageEndActions = atEnd;
    const void* installed = host_->pFinishingModel;
    host_->pFinishingModel = &own;
    EXPECT_TRUE(startDoc(job_));
    EXPECT_TRUE(startPage(job_));
    EXPECT_TRUE(calls_.empty()) << "a page opens at its first record";
    EXPECT_EQ(drawingRecord(job_), 0u);
    EXPECT_TRUE(sendPage(job_));
    EXPECT_TRUE(startPage(job_));
    EXPECT_TRUE(sendPage(job_));
    EXPECT_TRUE(endDoc(job_));
    host_->pFinishingModel = installed;
    // The first page opens at its drawing record and the second, which has none, only when it
    // ends; both still run action 1 before action 2. The page counts are 1, 1, 2, 2 because
    // endPage raises iPageCount after the closing actions.
    EXPECT_EQ(calls_, (std::vector<Call>{{1, 0, 1}, {2, 0, 1}, {1, 0, 2}, {2, 0, 2}}));
}

}  // namespace
