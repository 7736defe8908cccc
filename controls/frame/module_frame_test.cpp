// The module frame run in process, over rows the test hands it. The test
// program carries the module's resources, so its instance has string 1000.
#include "controls/module_frame.h"
#include "controls/pool.h"
#include "controls/tracked_handles.h"

#include <dxtest/root.h>
#include <win/errors.h>
#include <win/memory.h>
#include <win/modules.h>
#include <win/user_windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace uic {
namespace {

// Runs the module's attach and detach through uiDllEntry and checks the contents of the built-in
// type table. The frame tests put in a table of six numbered rows whose class handlers log their
// calls and register real window classes, so a test can check both the order of the calls and
// which classes are left. Two globals choose the row that refuses. The function table and the
// module state are shared by the whole process, so the fixture resets its own settings before each
// test and detaches a module that is still attached after it. The table tests at the end need no
// fixture and read only constant rows.
constexpr int kRows = 6;
// -1 matches no row, so by default nothing refuses.
int failingRegistration = -1;    // the row whose registerClass answers FALSE
int failingUnregistration = -1;  // the row whose unregisterClass answers FALSE
// The row numbers in the order of the calls. A row is logged before it decides its answer, so a
// refusing row appears too.
std::vector<int> registered, unregistered;

// The number becomes a single character, so the names work for rows 0 to 9; row 3 gives the prefix
// followed by _ROW3.
std::u16string className(LPCWSTR prefix, int row) { return std::u16string(prefix) + u"_ROW" + char16_t(u'0' + row); }

// The handler slots are plain function pointers and cannot carry a row number, so the number is a
// template argument and each row gets a function of its own.
template <int Row>
BOOL registerRow(HINSTANCE module, LPCWSTR prefix) noexcept {
    registered.push_back(Row);
    if (Row == failingRegistration) return FALSE;
    const std::u16string name = className(prefix, Row);
    WNDCLASSW c{};
    c.lpfnWndProc = DefWindowProcW;
    c.hInstance = module;
    c.lpszClassName = name.c_str();
    // RegisterClassW answers 0 when the module already has a class of that name. A class left
    // behind by an earlier test would therefore make the next attach fail.
    return RegisterClassW(&c) != 0;
}

template <int Row>
BOOL unregisterRow(HINSTANCE module, LPCWSTR prefix) noexcept {
    unregistered.push_back(Row);
    const BOOL done = UnregisterClassW(className(prefix, Row).c_str(), module);
    // The class is removed before the forced FALSE is answered, so a test can have a row report
    // failure and still expect its class to be gone.
    return Row == failingUnregistration ? FALSE : done;
}

// The comma fold runs the three assignments once per index, so rows[2] gets registerRow<2> and
// unregisterRow<2>.
template <int... Rows>
std::vector<ItemTypeRecord> makeRows(std::integer_sequence<int, Rows...>) {
    // One row more than the indices, 6 + 1 = 7. The last one keeps null handlers and makes the
    // class walks step over an empty row.
    std::vector<ItemTypeRecord> rows(sizeof...(Rows) + 1);
    ((rows[Rows].typeId = Rows, rows[Rows].registerClass = registerRow<Rows>, rows[Rows].unregisterClass = unregisterRow<Rows>),
     ...);
    rows.back().typeId = kRows;  // a row without handlers
    return rows;
}

// UseItemTypeRows keeps only a span over these rows, so they must outlive every attach and detach
// that uses them.
const std::vector<ItemTypeRecord> kRowsUnderTest = makeRows(std::make_integer_sequence<int, kRows>());

using Word = UINT_PTR;
using Five = Word (*)(Word, Word, Word, Word, Word) noexcept;
using Four = Word (*)(Word, Word, Word, Word) noexcept;
using Three = Word (*)(Word, Word, Word) noexcept;
using Two = Word (*)(Word, Word) noexcept;
using One = Word (*)(Word) noexcept;

// Calls host slot n with the arguments the slot takes.
Word callStub(const ds::UIFuncTable& t, int n) {
    void* f = t.slots[n];
    // A slot is an untyped pointer, and calling a function through a type other than its own is
    // undefined. Each case therefore casts back to the signature of that slot's stub; slots 4, 5
    // and 6 take four arguments and fall to the default.
    switch (n) {
        case 0:
        case 1: return reinterpret_cast<Five>(f)(1, 2, 3, 4, 5);
        case 2: return reinterpret_cast<Two>(f)(1, 2);
        case 3:
        case 7: return reinterpret_cast<Three>(f)(1, 2, 3);
        case 8: return reinterpret_cast<One>(f)(1);
        default: return reinterpret_cast<Four>(f)(1, 2, 3, 4);
    }
}

// 77 differs from both stub answers, 0 and 1. With its five arguments the function may be called
// through callStub in slots 0 and 1 only.
Word hostCallback(Word, Word, Word, Word, Word) noexcept { return 77; }

class ModuleFrame : public ::testing::Test {
protected:
    void SetUp() override {
        failingRegistration = failingUnregistration = -1;
        registered.clear();
        unregistered.clear();
        // This has to come before the attach, which walks whatever rows are set at that moment.
        UseItemTypeRows(kRowsUnderTest);
        dx::resetWindowsVersion();
    }
    void TearDown() override {
        // Detach comes before the rows are switched back, because it finds the classes to
        // unregister by walking the current rows. With the built-in table in place the test's
        // classes would stay registered.
        if (attached) uiDllEntry(instance, DLL_PROCESS_DETACH, nullptr);
        // An empty span selects the built-in table again.
        UseItemTypeRows({});
        dx::resetWindowsVersion();
    }
    BOOL attach(HINSTANCE module) {
        // Kept so that classExists and the detach use the module the test attached, which need not
        // be the test program itself.
        instance = module;
        // A refused attach leaves this FALSE, and TearDown then sends no detach, just as the
        // loader sends none after a refusal.
        attached = uiDllEntry(module, DLL_PROCESS_ATTACH, nullptr);
        return attached;
    }
    void detach() {
        EXPECT_TRUE(uiDllEntry(instance, DLL_PROCESS_DETACH, nullptr));
        // Keeps TearDown from detaching a second time.
        attached = false;
    }
    bool classExists(LPCWSTR prefix, int row) const {
        WNDCLASSW c;
        // Only the answer matters; the class data written to c is not read.
        return GetClassInfoW(instance, className(prefix, row).c_str(), &c) != FALSE;
    }

    HINSTANCE instance = GetModuleHandleW(nullptr);
    BOOL attached = FALSE;
};

TEST_F(ModuleFrame, OneTableWhoseHostSlotsAnswerTheirStubs) {
    ds::UIFuncTable* t = GetUIFuncTable();
    EXPECT_EQ(GetUIFuncTable(), t);
    ASSERT_TRUE(attach(instance));
    EXPECT_EQ(GetUIFuncTable(), t);
    // Slot 4 is the one whose stub answers 1.
    for (int n = 0; n < ds::kUIHostCallbackSlots; ++n) EXPECT_EQ(callStub(*t, n), n == 4 ? 1u : 0u) << n;
    // The entries built so far are set, every other one stays null.
    for (int n = ds::kUIHostCallbackSlots; n < ds::kUIFuncTableSlots; ++n) {
        // The range mirrors putEntries, which fills slots 9 to 55; an entry added there needs it
        // widened.
        const bool built = n >= 9 && n <= 55;
        EXPECT_EQ(t->slots[n] != nullptr, built) << n;
    }
    // Writes into the shared table, as a host does. The detach below has to undo it, or later
    // tests would find the callback still there.
    t->slots[0] = reinterpret_cast<void*>(hostCallback);  // the host binds the module
    EXPECT_EQ(callStub(*t, 0), 77u);
    detach();
    EXPECT_EQ(callStub(*t, 0), 0u) << "detach puts the stub back";
}

TEST_F(ModuleFrame, ClassesAreNamedAfterStringThousandInAnyCase) {
    ASSERT_TRUE(attach(instance));
    EXPECT_EQ(std::u16string(ClassPrefix()), u"DORVAXC_4_0_1_13");
    // Six entries for seven rows: the last row has no registerClass and is passed over.
    EXPECT_EQ(registered, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (int row = 0; row < kRows; ++row) EXPECT_TRUE(classExists(u"DORVAXC_4_0_1_13", row)) << row;
    // Windows compares class names without regard to case, so the lower-case prefix finds the same
    // class.
    EXPECT_TRUE(classExists(u"dorvaxc_4_0_1_13", 2));
    detach();
    // Detach walks forwards in table order, unlike the undoing of a refused attach, which goes
    // backwards.
    EXPECT_EQ(unregistered, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (int row = 0; row < kRows; ++row) EXPECT_FALSE(classExists(u"DORVAXC_4_0_1_13", row)) << row;
}

TEST_F(ModuleFrame, WithoutStringThousandThePrefixIsConfig) {
    dxtest::MachineRoot root;
    std::filesystem::copy_file(dxtest::packageBuildDirectory() / "DXUICORE.DLL", root.driverDirectory() / "dxuicore.dll");
    // Loading as a data file maps the library without running its entry point, so the only attach
    // is the explicit one below. LoadStringW then finds no string 1000 in this instance, and
    // ClassPrefix() takes its fallback.
    HMODULE plain = LoadLibraryExW(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DXUICORE.DLL", nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(attach(plain));
    EXPECT_EQ(std::u16string(ClassPrefix()), u"CONFIG");
    EXPECT_TRUE(classExists(u"CONFIG", 0));
    // Detach has to come before FreeLibrary, since it passes the library's handle to each row's
    // unregisterClass.
    detach();
    FreeLibrary(plain);
}

TEST_F(ModuleFrame, ARefusedRowUnregistersTheRowsBeforeItAndRefusesTheLoad) {
    ds::UIFuncTable* t = GetUIFuncTable();
    // Set before the attach, to show that even a refused one puts the stubs back.
    t->slots[0] = reinterpret_cast<void*>(hostCallback);
    failingRegistration = 3;
    // Rows 0, 1 and 2 register and row 3 logs itself and refuses. The undoing starts below the
    // refusing row, so 3 is missing from the second list.
    EXPECT_FALSE(attach(instance));
    EXPECT_EQ(registered, (std::vector<int>{0, 1, 2, 3})) << "the walk stops at the refusing row";
    EXPECT_EQ(unregistered, (std::vector<int>{2, 1, 0})) << "the rows done, last first";
    for (int row = 0; row < kRows; ++row) EXPECT_FALSE(classExists(u"DORVAXC_4_0_1_13", row)) << row;
    EXPECT_EQ(callStub(*t, 0), 0u) << "stubs back";
    EXPECT_EQ(PoolAlloc(8), nullptr) << "the heap is released";
    EXPECT_EQ(Module().instance, nullptr);
    failingRegistration = -1;
    // This attach stands, and TearDown detaches it. It could not succeed if a class of rows 0 to 2
    // were still registered.
    EXPECT_TRUE(attach(instance)) << "a later load starts afresh";
}

TEST_F(ModuleFrame, DetachTriesEveryRow) {
    ASSERT_TRUE(attach(instance));
    // Row 1 reports a failure after removing its class. The walk ignores the answers, so rows 2 to
    // 5 still get their turn.
    failingUnregistration = 1;
    detach();
    EXPECT_EQ(unregistered, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (int row = 0; row < kRows; ++row) EXPECT_FALSE(classExists(u"DORVAXC_4_0_1_13", row)) << row;
}

TEST_F(ModuleFrame, TheMessagesAreTheRegisteredOnes) {
    ASSERT_TRUE(attach(instance));
    EXPECT_NE(Module().helpMessage, 0u);
    // The system gives the same number for the same string throughout a session, so asking again
    // by name yields the value that attach stored.
    EXPECT_EQ(Module().helpMessage, RegisterWindowMessageW(u"commdlg_help"));
    EXPECT_EQ(Module().popupMessage, RegisterWindowMessageW(u"Popup_Message"));
    EXPECT_NE(Module().helpMessage, Module().popupMessage);
}

TEST_F(ModuleFrame, TheSystemsClassAndTheLookFlags) {
    // The last two rows show the fallback to the plain version when the extended query fails. For
    // 3.95 the minor 95 reaches the limit, so versionQuery is 1, the legacy look is off, and the
    // class is 0 because the major is neither 4 nor 5. For 3.51 the minor is too low: versionQuery
    // is 0, the class 1 and the legacy look on. A failed query on 5.1 ends the same way, since the
    // fallback accepts major 3 alone.
    struct Case {
        DWORD major, minor, platform;
        bool queryFails;
        INT osClass, versionQuery, legacyLook;
    } cases[] = {
        {4, 0, VER_PLATFORM_WIN32_WINDOWS, false, 2, 1, 0}, {4, 0, VER_PLATFORM_WIN32_NT, false, 5, 1, 0},
        {4, 0, VER_PLATFORM_WIN32s, false, 0, 1, 0},        {4, 10, VER_PLATFORM_WIN32_WINDOWS, false, 3, 1, 0},
        {4, 90, VER_PLATFORM_WIN32_WINDOWS, false, 4, 1, 0}, {4, 3, VER_PLATFORM_WIN32_NT, false, 0, 1, 0},
        {5, 0, VER_PLATFORM_WIN32_NT, false, 6, 1, 0},      {5, 1, VER_PLATFORM_WIN32_NT, false, 7, 1, 0},
        {5, 2, VER_PLATFORM_WIN32_NT, false, 0, 1, 0},      {6, 0, VER_PLATFORM_WIN32_NT, false, 0, 1, 0},
        {5, 1, VER_PLATFORM_WIN32_NT, true, 1, 0, 1},       {3, 95, VER_PLATFORM_WIN32_NT, true, 0, 1, 0},
        {3, 51, VER_PLATFORM_WIN32_NT, true, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " platform " << c.platform << (c.queryFails ? " no query" : ""));
        // The version is set before the attach, which reads it once and keeps it in the module
        // state.
        dx::setWindowsVersion(c.major, c.minor, 100, u"", c.platform);
        dx::setVersionQueryFails(c.queryFails);
        ASSERT_TRUE(attach(instance));
        // 0 stands both for not yet asked and for a system that matches no class, so in the cases
        // with class 0 each call to OsClass() classifies again.
        EXPECT_EQ(Module().osClass, 0) << "not asked yet";
        EXPECT_EQ(OsClass(), c.osClass);
        EXPECT_EQ(Module().osClass, c.osClass) << "cached";
        EXPECT_EQ(Module().versionQuery, c.versionQuery);
        EXPECT_EQ(Module().legacyLook, c.legacyLook);
        detach();
        dx::resetWindowsVersion();
    }
}

TEST_F(ModuleFrame, LoadFreeLoadStartsAsNew) {
    ASSERT_TRUE(attach(instance));
    ds::UIFuncTable* t = GetUIFuncTable();
    // Slot 4 is chosen because its stub answers 1: the check after the detach then tells the stub
    // from a callback that merely answers 0.
    t->slots[4] = reinterpret_cast<void*>(hostCallback);
    EXPECT_EQ(OsClass(), 7);
    ASSERT_NE(PoolAlloc(100), nullptr);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 32);
    ASSERT_NE(GlobalLock(block), nullptr);
    EXPECT_EQ(TrackHandle(kTrackedGlobalMemory, block), 1);
    detach();
    SetLastError(0);
    // GlobalSize answers 0 for a handle that is no longer valid.
    EXPECT_EQ(GlobalSize(block), 0u) << "the tracked block is freed at detach";
    EXPECT_EQ(Module().instance, nullptr);
    EXPECT_EQ(Module().osClass, 0);
    EXPECT_FALSE(Module().prefixLoaded);
    EXPECT_EQ(callStub(*t, 4), 1u);

    // Another version than in the first load, so that a class 7 kept from before would show up
    // against the expected 6.
    dx::setWindowsVersion(5, 0, 2195, u"Service Pack 4");
    ASSERT_TRUE(attach(instance));
    EXPECT_EQ(OsClass(), 6) << "classified afresh";
    const PoolWalk walk = WalkPool();
    EXPECT_EQ(walk.regions, 0) << "an empty heap: nothing reserved before the first allocation";
    // The handle was freed by the first detach and serves only as a value here. It is taken out
    // again below, before TearDown detaches and frees what is tracked.
    EXPECT_EQ(TrackHandle(kTrackedGlobalMemory, block), 1) << "an empty table";
    EXPECT_EQ(UntrackHandle(kTrackedGlobalMemory, block, 0), 1);
}

TEST(ItemTypeTable, OneRowPerTypeIdWithClassesWhereTheirControlsAreBuilt) {
    // The image control, the spinner, the page preview, the bitmap push button, the
    // tab strip, the tooltip, the animation, the trackbar, the HTML item's host
    // library, the paper control and the hyperlink.
    const std::set<int> withClasses = {12, 13, 21, 23, 25, 36, 37, 38, 39, 45, 46};
    for (int i = 0; i < kItemTypeCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kItemTypeTable[i].typeId, i);
        EXPECT_EQ(kItemTypeTable[i].registerClass != nullptr, withClasses.count(i) == 1);
        EXPECT_EQ(kItemTypeTable[i].unregisterClass != nullptr, withClasses.count(i) == 1);
        EXPECT_EQ(kItemTypeTable[i].reserved, nullptr);
    }
}

// Which handlers each built-in row fills, row by row as the type table of the
// item types reads; a slot filled that the row does not list, or one it lists
// left empty, is a type that behaves as another.
std::set<std::string> filledSlots(const ItemTypeRecord& r) {
    // A set, so neither the order of the slots here nor that of the words in the expected text
    // matters.
    std::set<std::string> out;
    const auto put = [&](const char* name, const void* slot) {
        if (slot != nullptr) out.insert(name);
    };
    put("update", reinterpret_cast<const void*>(r.update));
    put("refresh", reinterpret_cast<const void*>(r.refresh));
    put("command", reinterpret_cast<const void*>(r.command));
    put("ownsControl", reinterpret_cast<const void*>(r.ownsControl));
    put("apply", reinterpret_cast<const void*>(r.apply));
    put("setDefault", reinterpret_cast<const void*>(r.setDefault));
    put("destroy", reinterpret_cast<const void*>(r.destroy));
    put("notify", reinterpret_cast<const void*>(r.notify));
    put("needsRefresh", reinterpret_cast<const void*>(r.needsRefresh));
    put("measureItem", reinterpret_cast<const void*>(r.measureItem));
    put("drawItem", reinterpret_cast<const void*>(r.drawItem));
    put("lock", reinterpret_cast<const void*>(r.lock));
    put("ctlColor", reinterpret_cast<const void*>(r.ctlColor));
    put("registerClass", reinterpret_cast<const void*>(r.registerClass));
    put("unregisterClass", reinterpret_cast<const void*>(r.unregisterClass));
    put("getTipText", reinterpret_cast<const void*>(r.getTipText));
    put("reserved", r.reserved);
    put("killActive", reinterpret_cast<const void*>(r.killActive));
    put("onLoadValue", reinterpret_cast<const void*>(r.onLoadValue));
    put("onStoreValue", reinterpret_cast<const void*>(r.onStoreValue));
    // All the later defaults share one name. No expected row lists it, so one filled anywhere in
    // the array fails the comparison.
    for (const auto later : r.laterEventDefaults) put("laterEventDefault", reinterpret_cast<const void*>(later));
    return out;
}

// Splits at white space. An empty text gives an empty set, which is what rows 15 to 18 and 34
// expect.
std::set<std::string> words(const std::string& text) {
    std::set<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.insert(w);
    return out;
}

TEST(ItemTypeTable, EachRowFillsTheHandlersOfItsType) {
    const std::string textLists = "update refresh command apply setDefault destroy getTipText onLoadValue onStoreValue";
    const std::string numeric = "update refresh command ownsControl setDefault notify lock onLoadValue onStoreValue";
    const std::string scrollBar = "update refresh command destroy onLoadValue onStoreValue";
    const std::string caption = "update refresh command apply setDefault destroy";
    const std::string increment = "update refresh command apply setDefault destroy onStoreValue";
    const std::string pictureLists = "update refresh command apply setDefault destroy measureItem drawItem ctlColor "
                                     "getTipText onLoadValue onStoreValue";
    const std::string iniLists = "update refresh command apply setDefault destroy onLoadValue onStoreValue";
    // Texts joined to a shared one start with a blank; without it row 22 would end in the single
    // word onStoreValuelock and match no slot.
    const std::map<int, std::string> rows = {
        {0, "update refresh destroy"},
        {1, "update refresh command destroy"},
        {2, "update refresh command destroy"},
        {3, "update refresh destroy"},
        {4, "update refresh command ownsControl getTipText onStoreValue"},
        {5, textLists},
        {6, textLists},
        {7, "update refresh command onStoreValue"},
        {8, "update refresh command setDefault needsRefresh onLoadValue onStoreValue"},
        {9, numeric},
        {10, "update refresh command ownsControl setDefault lock onLoadValue onStoreValue"},
        {11, scrollBar},
        {12, "update refresh notify needsRefresh registerClass unregisterClass getTipText"},
        {13, "update refresh command registerClass unregisterClass"},
        {14, "update refresh command setDefault"},
        {15, ""},
        {16, ""},
        {17, ""},
        {18, ""},
        {19, caption},
        {20, caption},
        {21, "update refresh command registerClass unregisterClass"},
        {22, scrollBar + " lock"},
        {23, "update refresh registerClass unregisterClass"},
        {24, increment},
        {25, increment + " measureItem drawItem registerClass unregisterClass"},
        {26, pictureLists},
        {27, pictureLists},
        {28, iniLists},
        {29, iniLists},
        {30, "update refresh ownsControl lock"},
        {31, numeric},
        {32, "update refresh ownsControl lock"},
        {33, numeric},
        {34, ""},
        {35, "update refresh apply setDefault destroy notify needsRefresh onLoadValue onStoreValue"},
        {36, "update refresh command apply setDefault destroy notify registerClass unregisterClass onLoadValue "
             "onStoreValue"},
        {37, "registerClass unregisterClass"},
        {38, "update refresh command apply setDefault destroy registerClass unregisterClass killActive onLoadValue"},
        {39, "update refresh command destroy registerClass unregisterClass onLoadValue onStoreValue"},
        {40, "update refresh command destroy lock onLoadValue onStoreValue"},
        {41, "update refresh onLoadValue"},
        {42, "update refresh onLoadValue"},
        {43, "update refresh"},
        {44, "update refresh"},
        {45, "update refresh setDefault destroy notify needsRefresh registerClass unregisterClass killActive"},
        {46, "update refresh notify registerClass unregisterClass"},
        {47, "update refresh"},
    };
    // The map silently drops a second entry with the same id, so a number typed twice shows up
    // here as a missing row.
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kItemTypeCount));
    for (const auto& [id, handlers] : rows) {
        SCOPED_TRACE(id);
        EXPECT_EQ(kItemTypeTable[id].typeId, id);
        EXPECT_EQ(filledSlots(kItemTypeTable[id]), words(handlers));
    }
}

// Types 0 and 3, and 19 and 20, are one type under two ids: rows alike in
// every routine.
TEST(ItemTypeTable, TheTwinTypesShareTheirRoutines) {
    // Works on copies, because the table is constant, and sets both ids to 0, the one field in
    // which twins may differ. What remains, the reserved slot and the later defaults included, has
    // to match byte for byte.
    const auto sameRoutines = [](int a, int b) {
        ItemTypeRecord x = kItemTypeTable[a], y = kItemTypeTable[b];
        x.typeId = y.typeId = 0;
        return std::memcmp(&x, &y, sizeof x) == 0;
    };
    EXPECT_TRUE(sameRoutines(0, 3));
    EXPECT_TRUE(sameRoutines(19, 20));
}

}  // namespace
}  // namespace uic
