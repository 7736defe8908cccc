/*
 * Exercises module loading from the caller's side, with test modules in an installed root that the
 * fixture provides. Loads, lookups and frees go through the public calls, while entryCalls() shows
 * which entry points ran and for what reason. The tests expect that record to start empty and the
 * test modules to start unloaded, so each successful load is paired with a FreeLibrary. Several
 * checks clear the last error first, so that a value left by an earlier call cannot satisfy them.
 */
#include "module_fixture.h"

#include "dx/handles.h"
#include "win/errors.h"
#include "win/modules.h"
#include "win/resources.h"

#include <fstream>

using namespace dxmodules_test;
using Calls = std::vector<std::pair<std::string, DWORD>>;

namespace {

using LoadLibraryTest = InstalledRoot;

// Three loads by different spellings bring the count to 3 with a single attach call. Two frees
// leave 1, and only the third brings the detach call.
TEST_F(LoadLibraryTest, CountsReferencesAndCallsTheEntryPointOnFirstLoadAndLastFree) {
    HMODULE first = LoadLibraryW(kTestModule.c_str());
    ASSERT_NE(first, nullptr) << GetLastError();
    // Below 2^31 a handle survives being stored in a signed 32-bit integer without turning
    // negative.
    EXPECT_LT(reinterpret_cast<UINT_PTR>(first), UINT_PTR(1) << 31);
    HMODULE second = LoadLibraryW(u"dxtestmod.dll");  // bare name: the loaded module
    EXPECT_EQ(second, first);
    HMODULE third = LoadLibraryW(u"DXTESTMOD");  // ".DLL" is implied
    EXPECT_EQ(third, first);
    EXPECT_EQ(entryCalls(), (Calls{{"DXTESTMOD", DLL_PROCESS_ATTACH}}));
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_TRUE(FreeLibrary(first));
    // GetModuleHandleW adds no reference; if it did, the next FreeLibrary would not be the last
    // one.
    EXPECT_EQ(GetModuleHandleW(u"DXTESTMOD.DLL"), first);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(entryCalls(), (Calls{{"DXTESTMOD", DLL_PROCESS_ATTACH}, {"DXTESTMOD", DLL_PROCESS_DETACH}}));
    SetLastError(0);
    EXPECT_EQ(GetModuleHandleW(u"DXTESTMOD.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    // The handle is dead after the last free, so one free too many fails.
    EXPECT_FALSE(FreeLibrary(first));
}

TEST_F(LoadLibraryTest, UnloadingClosesItsHandles) {
    // Asked for before counting, so that a handle first made for the program cannot look like a
    // leak below.
    GetModuleHandleW(nullptr);  // the program's own module handle lives on
    DWORD before = dx::handleCount();
    for (int i = 0; i < 3; ++i) {
        HMODULE m = LoadLibraryW(kTestModule.c_str());
        ASSERT_NE(m, nullptr);
        // The resource handle is deliberately not closed here. The equal counts at the end show
        // that unloading the module closes it too.
        EXPECT_NE(FindResourceW(m, MAKEINTRESOURCEW(7), MAKEINTRESOURCEW(259)), nullptr);
        EXPECT_TRUE(FreeLibrary(m));
    }
    EXPECT_EQ(dx::handleCount(), before);
}

// Looks up the same functions by name and by ordinal and expects equal addresses. In the decorated
// name, 8 is the size in bytes of two 4-byte arguments.
TEST_F(LoadLibraryTest, ExportsByNameDecoratedNameAndOrdinal) {
    HMODULE m = LoadLibraryW(kTestModule.c_str());
    ASSERT_NE(m, nullptr);
    using Binary = INT (*)(INT, INT);
    using Nullary = INT (*)();
    auto add = reinterpret_cast<Binary>(GetProcAddress(m, "TestAdd"));
    auto mul = reinterpret_cast<Binary>(GetProcAddress(m, "_TestMul@8"));
    ASSERT_TRUE(add && mul);
    EXPECT_EQ(add(2, 3), 5);
    EXPECT_EQ(mul(4, 5), 20);
    EXPECT_EQ(reinterpret_cast<Binary>(GetProcAddress(m, MAKEINTRESOURCEA(1))), add);
    EXPECT_EQ(reinterpret_cast<Binary>(GetProcAddress(m, MAKEINTRESOURCEA(2))), mul);
    auto seven = reinterpret_cast<Nullary>(GetProcAddress(m, MAKEINTRESOURCEA(5)));
    ASSERT_TRUE(seven);
    EXPECT_EQ(seven(), 7);
    // These are near misses: wrong case, a missing decoration, a wrong byte count, and symbols
    // such as the descriptor that are not in the export table.
    for (const char* missing : {"testAdd", "TestMul", "entryPoint", "dxModuleDescriptor", "_TestMul@4"}) {
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(m, missing), nullptr) << missing;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND)) << missing;
    }
    // Ordinal 3 belongs to no export, and 0 is never a valid ordinal.
    EXPECT_EQ(GetProcAddress(m, MAKEINTRESOURCEA(3)), nullptr);
    EXPECT_EQ(GetProcAddress(m, MAKEINTRESOURCEA(0)), nullptr);
    EXPECT_TRUE(FreeLibrary(m));
}

// The entry-point record must stay empty after the free as well: a module that was never attached
// gets no detach call.
TEST_F(LoadLibraryTest, DataFileLoadSkipsTheEntryPointAndExports) {
    HMODULE m = LoadLibraryExW(kTestModule.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(entryCalls().empty());
    EXPECT_EQ(GetProcAddress(m, "TestAdd"), nullptr);
    EXPECT_EQ(GetModuleHandleW(u"DXTESTMOD.DLL"), nullptr);  // a data file is not a loaded module
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_TRUE(entryCalls().empty());
}

// The entry point is asked once and refuses. The load then fails without a detach call, and the
// module is not left among the loaded ones.
TEST_F(LoadLibraryTest, RefusedAttachFailsTheLoad) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(kRefuseModule.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DLL_INIT_FAILED));
    EXPECT_EQ(entryCalls(), (Calls{{"DXREFUSE", DLL_PROCESS_ATTACH}}));
    EXPECT_EQ(GetModuleHandleW(u"DXREFUSE.DLL"), nullptr);
}

TEST_F(LoadLibraryTest, FailuresAnswerWindowsErrors) {
    // Written in lower case but requested as PLAIN.DLL below. The expected format error, rather
    // than "not found", shows that the file lookup ignores case.
    std::ofstream(root_.driverDirectory() / "plain.dll") << "not a module";
    struct Case {
        std::u16string name;
        DWORD flags;
        DWORD error;
    } cases[] = {
        {kDriverDir + u"\\MISSING.DLL", 0, ERROR_MOD_NOT_FOUND},
        {u"MISSING.DLL", 0, ERROR_MOD_NOT_FOUND},
        {kDriverDir + u"\\PLAIN.DLL", 0, ERROR_BAD_EXE_FORMAT},
        {kDriverDir + u"\\PLAIN.DLL", LOAD_LIBRARY_AS_DATAFILE, ERROR_BAD_EXE_FORMAT},
        {kDriverDir + u"\\DXNOTMOD.DLL", 0, ERROR_BAD_EXE_FORMAT},  // an ELF object, but no package module
        {u"C:\\..\\..\\..\\etc\\passwd", 0, ERROR_MOD_NOT_FOUND},
        {u"", 0, ERROR_INVALID_PARAMETER},
    };
    // The cases separate a file that cannot be found from one that is found but is no module. The
    // path climbing out with ".." must count as not found, and the empty name fails as a bad
    // parameter.
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryExW(c.name.c_str(), nullptr, c.flags), nullptr);
        EXPECT_EQ(GetLastError(), c.error) << dx::handleCount();
    }
}

TEST_F(LoadLibraryTest, AnsiFormsAndFileNames) {
    HMODULE m = LoadLibraryA("C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DXTESTMOD.DLL");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetModuleHandleA("dxtestmod.dll"), m);
    WCHAR wide[MAX_PATH];
    // The returned length leaves out the terminator, so it equals the size of the path string.
    EXPECT_EQ(GetModuleFileNameW(m, wide, MAX_PATH), kTestModule.size());
    EXPECT_EQ(std::u16string(wide), kTestModule);
    char narrow[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameA(m, narrow, MAX_PATH), kTestModule.size());
    EXPECT_STREQ(narrow, "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DXTESTMOD.DLL");

    // Too small: nSize - 1 characters and a terminator; the answer is nSize.
    WCHAR small[8];
    SetLastError(0);
    // Eight units hold seven characters of the path, "C:\WIND", and the terminator.
    EXPECT_EQ(GetModuleFileNameW(m, small, 8), 8u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::u16string(small), u"C:\\WIND");
    char tiny[4];
    EXPECT_EQ(GetModuleFileNameA(m, tiny, 4), 4u);
    EXPECT_STREQ(tiny, "C:\\");
    // With a size of 0 there is no room even for a terminator, and the answer is 0.
    EXPECT_EQ(GetModuleFileNameW(m, small, 0), 0u);
    EXPECT_TRUE(FreeLibrary(m));
}

TEST_F(LoadLibraryTest, TheProgramIsAModuleToo) {
    HMODULE program = GetModuleHandleW(nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_LT(reinterpret_cast<UINT_PTR>(program), UINT_PTR(1) << 31);
    WCHAR name[1024];
    // A null module means the program itself.
    DWORD n = GetModuleFileNameW(nullptr, name, 1024);
    ASSERT_GT(n, 0u);
    // The test program lies outside the machine root: its host path.
    EXPECT_NE(std::u16string(name, n).find(u"dxmodules_test"), std::u16string::npos);
    EXPECT_TRUE(FreeLibrary(program));  // never unloads
    EXPECT_EQ(GetModuleHandleW(nullptr), program);
    // The program shows its own symbols (it is linked with its exports visible).
    EXPECT_NE(GetProcAddress(nullptr, "dxtestRecordEntry"), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "LoadLibraryW"), nullptr);  // the platform's, not the program's
}

TEST_F(LoadLibraryTest, ModuleHandleFromAnAddress) {
    HMODULE m = LoadLibraryW(kTestModule.c_str());
    ASSERT_NE(m, nullptr);
    FARPROC add = GetProcAddress(m, "TestAdd");
    HMODULE found = nullptr;
    // With the from-address flag the second argument is an address inside the module, not a name.
    // The other flag leaves the count at 1.
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<LPCWSTR>(add), &found));
    EXPECT_EQ(found, m);
    ASSERT_TRUE(GetModuleHandleExW(0, u"DXTESTMOD.DLL", &found));  // adds a reference
    // The count is 2 here, from LoadLibraryW and the call just above, so this free leaves the
    // module loaded and the next one unloads it.
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_EQ(GetModuleHandleW(u"DXTESTMOD.DLL"), m);
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_EQ(GetModuleHandleW(u"DXTESTMOD.DLL"), nullptr);
}

}  // namespace
