// Item types: the host type registry against a std::map, registration's
// answers and calls, the lookup and its cache, and the dispatch defaults.
#include "type_registry.h"

#include "controls/pool.h"
#include <controlstest/sheet_fixture.h>

#include <win/user.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace uic {
namespace {

// Checks the host type registry and the item functions that rest on it, through the public calls
// and by walking the tree itself. Each test starts with an empty registry on a new pool; records
// are built from a bare id, and answers, recorded callbacks and the record cached in a sheet are
// compared. The pool goes up before the registry and down after it, because the tree's nodes are
// pool memory. The callbacks are plain function pointers without a context argument, so they leave
// their traces in one static list, emptied before each test.
class ItemTypes : public ::testing::Test {
protected:
    void SetUp() override {
        InitPool();
        InitItemTypeRegistry();
        calls.clear();
    }
    void TearDown() override {
        ReleaseItemTypeRegistry();
        ReleasePool();
    }
    static inline std::vector<std::string> calls;
    static BOOL registerOk(HINSTANCE, LPCWSTR) noexcept { return calls.push_back("register"), TRUE; }
    static BOOL registerFails(HINSTANCE, LPCWSTR) noexcept { return calls.push_back("register fails"), FALSE; }
    static BOOL unregister(HINSTANCE, LPCWSTR) noexcept { return calls.push_back("unregister"), TRUE; }
    static INT refreshSeven(HWND, const ItemDescription*, PageData*) noexcept { return 7; }

    // Value initialisation leaves the callbacks null, so registering such a record answers 1 and
    // unregistering it calls nothing. A test sets just the callbacks it is about.
    static ItemTypeRecord record(INT id) {
        ItemTypeRecord r{};
        r.typeId = id;
        return r;
    }
};

// Height of a subtree, checking order, heights within one and the tags.
int checkedHeight(const RegistryNode* n, std::vector<INT>& inOrder) {
    if (n == nullptr) return 0;
    const int left = checkedHeight(n->left, inOrder);
    // Added between the two subtrees, so the ids come out ascending only if the tree is ordered.
    // The order is judged by the caller, against the map's sorted keys.
    inOrder.push_back(n->record.typeId);
    const int right = checkedHeight(n->right, inOrder);
    EXPECT_LE(std::abs(right - left), 1) << n->record.typeId;
    // Heights of 2 on the left and 1 on the right expect 'L' and make this node's height 3; equal
    // heights expect 'B'.
    const char tag = left > right ? 'L' : right > left ? 'R' : 'B';
    EXPECT_EQ(n->tag, tag) << n->record.typeId;
    EXPECT_EQ(n->recordSize, sizeof(ItemTypeRecord));
    return 1 + std::max(left, right);
}

TEST_F(ItemTypes, RegistryAgreesWithAMapOverRandomSteps) {
    std::mt19937 random(69);
    // With 400 ids for 5000 steps, duplicates and removals of unknown ids come up often. The fixed
    // seed repeats the same steps on the next run.
    std::uniform_int_distribution<INT> ids(1001, 1400);
    std::map<INT, bool> model;
    for (int step = 0; step < 5000; ++step) {
        const ItemTypeRecord r = record(ids(random));
        if (random() % 2) {
            // The model is asked before it is changed: a new id must answer 1, an id already
            // present 0. Only the map's keys count; its values are not read.
            EXPECT_EQ(uiRegisterItemType(&r, nullptr, nullptr), model.count(r.typeId) ? 0 : 1);
            model[r.typeId] = true;
        } else {
            // erase returns the number of keys it took out, 1 or 0, which is the very answer
            // expected for a known or an unknown id.
            EXPECT_EQ(uiUnregisterItemType(&r, nullptr, nullptr), static_cast<INT>(model.erase(r.typeId)));
        }
        std::vector<INT> inOrder;
        checkedHeight(registryRoot(), inOrder);
        std::vector<INT> expected;
        for (const auto& [id, _] : model) expected.push_back(id);
        ASSERT_EQ(inOrder, expected) << "step " << step;
        // Covers absent ids as well as present ones, so a wrong search shows up at the step that
        // caused it.
        for (INT id = 1001; id <= 1400; ++id) {
            const ItemTypeRecord* found = findRegisteredType(id);
            ASSERT_EQ(found != nullptr, model.count(id) == 1) << id;
            if (found) {
                ASSERT_EQ(found->typeId, id);
            }
        }
    }
}

TEST_F(ItemTypes, DuplicateKeepsTheFirstAndCallsNothing) {
    ItemTypeRecord first = record(2000), second = record(2000);
    first.refresh = refreshSeven;
    first.registerClass = registerOk;
    second.registerClass = registerFails;
    EXPECT_EQ(uiRegisterItemType(&first, nullptr, u"CONFIG"), TRUE);
    // registerClass runs only after a record was added, so the refused duplicate must leave no
    // "register fails" in the list.
    EXPECT_EQ(uiRegisterItemType(&second, nullptr, u"CONFIG"), 0);
    EXPECT_EQ(calls, std::vector<std::string>{"register"});
    EXPECT_EQ(findRegisteredType(2000)->refresh, &refreshSeven);
}

TEST_F(ItemTypes, FailingRegisterClassIsAnsweredAndTheTypeStays) {
    ItemTypeRecord r = record(2001);
    r.registerClass = registerFails;
    // The record is in the tree before registerClass runs, and its FALSE is handed on without
    // taking the record out again.
    EXPECT_EQ(uiRegisterItemType(&r, nullptr, nullptr), FALSE);
    EXPECT_NE(findRegisteredType(2001), nullptr);
}

TEST_F(ItemTypes, UnregisteringCallsUnregisterClassEvenForAnUnknownId) {
    ItemTypeRecord r = record(3000);
    r.unregisterClass = unregister;
    // unregisterClass is taken from the record passed in and runs before the tree is searched, so
    // it is called here although nothing is registered and the answer is 0.
    EXPECT_EQ(uiUnregisterItemType(&r, nullptr, nullptr), 0);
    EXPECT_EQ(uiRegisterItemType(&r, nullptr, nullptr), 1);
    EXPECT_EQ(uiUnregisterItemType(&r, nullptr, nullptr), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"unregister", "unregister"}));
    EXPECT_EQ(findRegisteredType(3000), nullptr);
}

TEST_F(ItemTypes, NodeThatCannotBeHadRegistersNothingAndCallsNothing) {
    std::vector<void*> taken;
    // Fills the pool: each size is requested until it fails, then halved. The last size tried lies
    // between 8 and 15 bytes, less than a node needs, so no gap is left that could hold one.
    for (SIZE_T size = kPoolReservation - 4096; size >= 8; size /= 2)
        while (void* p = PoolAlloc(size)) taken.push_back(p);
    ItemTypeRecord r = record(4000);
    r.registerClass = registerOk;
    EXPECT_EQ(uiRegisterItemType(&r, nullptr, nullptr), 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(findRegisteredType(4000), nullptr);
    for (void* p : taken) PoolFree(p);
    // The same record now registers as new, which shows that the failed attempt left no entry
    // behind to make it a duplicate.
    EXPECT_EQ(uiRegisterItemType(&r, nullptr, nullptr), 1);
}

TEST_F(ItemTypes, LookupFindsBuiltInRowsAndRegisteredIdsOnly) {
    ItemTypeRecord host = record(1001);
    ASSERT_EQ(uiRegisterItemType(&host, nullptr, nullptr), 1);
    ItemTypeRecord thousand = record(1000);
    ASSERT_EQ(uiRegisterItemType(&thousand, nullptr, nullptr), 1);  // never reached by the lookup
    // The ids sit on both sides of each limit: 47 is found and 48 is not; 1000 is not found
    // although it was registered above, while 1001 is.
    const struct {
        INT id;
        bool found;
    } cases[] = {{-1, false}, {16, true}, {15, true}, {34, true}, {47, true}, {48, false},
                 {500, false}, {1000, false}, {1001, true}, {1002, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // A new sheet for each case keeps the cache empty at the start. On a shared sheet a failed
        // lookup would leave the previous case's record cached, and the comparison with null below
        // would fail.
        test::FixtureSheet sheet(64);
        ItemDescription item{};
        item.typeId = c.id;
        item.controlId = 1234;
        item.settingCode = -1;
        const ItemTypeRecord* found = FindItemType(&item, sheet.data());
        EXPECT_EQ(found != nullptr, c.found);
        if (found) {
            EXPECT_EQ(found->typeId, c.id);
        }
        EXPECT_EQ(sheet.data()->lastType, found) << "cached when found, untouched otherwise";
        // The matching control id is not enough: for an id whose type is not found the answer is
        // FALSE even for 1234.
        EXPECT_EQ(itemOwnsControl(&item, sheet.data(), 1234), c.found ? TRUE : FALSE);
        EXPECT_EQ(itemOwnsControl(&item, sheet.data(), 1235), FALSE);
        // The condition-only row (47) answers its passes whatever the page;
        // the other rows looked up here have no pass of their own.
        const INT passAnswer = c.id == 47 ? 1 : 0;
        EXPECT_EQ(itemUpdate(nullptr, &item, sheet.data(), 1), passAnswer);
        EXPECT_EQ(itemRefresh(nullptr, &item, sheet.data()), passAnswer);
        EXPECT_EQ(itemCommand(nullptr, &item, sheet.data(), 1234, 0, 0), 0);
        EXPECT_EQ(itemApply(nullptr, &item, sheet.data()), 0);
        // The same call answers 0 when given 0 and 1 when given 2, whether or not the type was
        // found.
        EXPECT_EQ(itemSetDefault(nullptr, &item, sheet.data(), 0, nullptr), 0);
        EXPECT_EQ(itemSetDefault(nullptr, &item, sheet.data(), 2, nullptr), 1);
        EXPECT_EQ(itemDestroy(nullptr, &item, sheet.data()), 0);
        EXPECT_EQ(itemNotify(nullptr, &item, sheet.data(), nullptr), 0);
        EXPECT_EQ(itemNeedsRefresh(&item, sheet.data()), FALSE);
        EXPECT_EQ(itemMeasure(nullptr, &item, sheet.data(), 1234, nullptr), 0);
        EXPECT_EQ(itemDraw(nullptr, &item, sheet.data(), 1234, nullptr), 0);
        EXPECT_EQ(itemLock(nullptr, &item, sheet.data()), 1);
        EXPECT_EQ(itemCtlColor(nullptr, &item, sheet.data(), nullptr, 0), nullptr);
        EXPECT_EQ(itemKillActive(nullptr, &item, sheet.data()), 0);
        // The last argument, 77, has to come back unchanged for each code, so the answer is the
        // caller's own default and not a constant.
        for (int code = 1; code <= 13; ++code)
            EXPECT_EQ(itemEventDefault(code, nullptr, &item, sheet.data(), 5, nullptr, 77), 77) << code;
    }
    ASSERT_EQ(uiUnregisterItemType(&host, nullptr, nullptr), 1);
    // Another new sheet, since a cached pointer to the record is good only while its type stays
    // registered.
    test::FixtureSheet sheet(64);
    ItemDescription item{};
    item.typeId = 1001;
    item.controlId = 1234;
    EXPECT_EQ(FindItemType(&item, sheet.data()), nullptr) << "no longer registered";
    EXPECT_EQ(itemOwnsControl(&item, sheet.data(), 1234), FALSE);
}

TEST_F(ItemTypes, CacheFollowsTheLastTypeFound) {
    ItemTypeRecord a = record(1500), b = record(1600);
    a.refresh = refreshSeven;
    ASSERT_EQ(uiRegisterItemType(&a, nullptr, nullptr), 1);
    ASSERT_EQ(uiRegisterItemType(&b, nullptr, nullptr), 1);
    test::FixtureSheet sheet(64);
    ItemDescription itemA{}, itemB{};
    itemA.typeId = 1500;
    itemB.typeId = 1600;
    const ItemTypeRecord* foundA = FindItemType(&itemA, sheet.data());
    EXPECT_EQ(sheet.data()->lastType, foundA);
    // The second lookup has to replace the cached record, and the third must compare ids and not
    // simply return the cached 1600.
    EXPECT_EQ(FindItemType(&itemB, sheet.data())->typeId, 1600);
    EXPECT_EQ(FindItemType(&itemA, sheet.data()), foundA);
    // Record b has no refresh of its own, so 7 can only come from the record of 1500.
    EXPECT_EQ(itemRefresh(nullptr, &itemA, sheet.data()), 7);
}

// The cached record lies in the successor's node; removing the two-child
// node above it must leave that node (and so the cache) alive.
TEST_F(ItemTypes, CachedNeighbourOfARemovedTwoChildNodeStillAnswers) {
    // This order fills the tree level by level without a rotation: 2000 at the root, 1500 and 2500
    // below it, and 2200 as the leftmost leaf of the right subtree.
    for (INT id : {2000, 1500, 2500, 1200, 1800, 2200, 2800}) {
        ItemTypeRecord r = record(id);
        r.refresh = refreshSeven;
        ASSERT_EQ(uiRegisterItemType(&r, nullptr, nullptr), 1);
    }
    ASSERT_EQ(registryRoot()->record.typeId, 2000);
    test::FixtureSheet sheet(64);
    ItemDescription successor{};
    successor.typeId = 2200;  // in-order neighbour of the root
    ASSERT_NE(FindItemType(&successor, sheet.data()), nullptr);
    ItemTypeRecord root = record(2000);
    EXPECT_EQ(uiUnregisterItemType(&root, nullptr, nullptr), 1);
    // Compares addresses, not ids. Had 2200's record been copied into the root's node, the lookup
    // would return that node while the sheet still pointed into the freed one.
    EXPECT_EQ(sheet.data()->lastType, findRegisteredType(2200)) << "the node itself moved, not its record";
    EXPECT_EQ(itemRefresh(nullptr, &successor, sheet.data()), 7);
}

TEST_F(ItemTypes, WatchListComparesTheCopiesAlsoForAnUnknownType) {
    test::FixtureSheet sheet(64);
    const LONG watch[] = {8, 16, -1};
    ItemDescription item{};
    item.typeId = 500;
    item.watchList = watch;
    EXPECT_FALSE(itemNeedsRefresh(&item, sheet.data()));
    // 16 is the second entry of the list, so the comparison must go on past the unchanged 8 to
    // notice it.
    setCurrentValue(sheet.data(), 16, 3);
    EXPECT_TRUE(itemNeedsRefresh(&item, sheet.data()));
    // Brings the copies level with the current values, after which the same item has nothing to
    // refresh.
    settleCopies(sheet.data());
    EXPECT_FALSE(itemNeedsRefresh(&item, sheet.data()));
}

TEST_F(ItemTypes, DefaultLockDisablesThePageControl) {
    HWND page = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND control = CreateWindowExW(0, u"BUTTON", u"x", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, page,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(1234)), nullptr, nullptr);
    ItemDescription item{};
    item.typeId = 7;
    item.controlId = 1234;
    // A real page and button are needed, because the lock acts on the window with the item's
    // control id. The sheet may be null here.
    EXPECT_EQ(itemLock(page, &item, nullptr), 1);
    EXPECT_FALSE(IsWindowEnabled(control));
    // Destroys the button too, as a child of the page. The checks above do not end the test when
    // they fail, so this line is still reached.
    DestroyWindow(page);
}

}  // namespace
}  // namespace uic
