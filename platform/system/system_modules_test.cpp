// kernel32.dll and comctl32.dll by name: loaded from the system directory,
// their calls found by GetProcAddress as the platform's own.
#include "dxtest/root.h"

#include "win/activation.h"
#include "win/commctrl.h"
#include "win/errors.h"
#include "win/modules.h"
#include "win/prsht.h"
#include "win/sync.h"
#include "win/time.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own MachineRoot, and SetUp copies the built libraries into its system32
// before the test body asks for them by name.
class SystemModules : public ::testing::Test {
protected:
    void SetUp() override { root.installPackageFiles(); }
    dxtest::MachineRoot root;
};

template <class F>
FARPROC as(F* f) {
    // GetProcAddress answers a FARPROC, so the platform's function is cast to that type for the
    // addresses to compare.
    return reinterpret_cast<FARPROC>(f);
}

TEST_F(SystemModules, Kernel32IsThereByNameAndOffersActivationContexts) {
    HMODULE kernel = GetModuleHandleW(u"KERNEL32.DLL");
    ASSERT_NE(kernel, nullptr) << "every process has it";
    // Neither the case nor a missing .dll extension changes which module is found.
    EXPECT_EQ(GetModuleHandleW(u"kernel32"), kernel);
    EXPECT_EQ(LoadLibraryW(u"KERNEL32.DLL"), kernel);
    struct Call {
        const char* name;
        FARPROC address;
    } calls[] = {
        {"CreateActCtxW", as(&CreateActCtxW)},       {"ActivateActCtx", as(&ActivateActCtx)},
        {"DeactivateActCtx", as(&DeactivateActCtx)}, {"ReleaseActCtx", as(&ReleaseActCtx)},
        {"GetTickCount", as(&GetTickCount)},         {"Sleep", as(&Sleep)},
    };
    for (const auto& c : calls) EXPECT_EQ(GetProcAddress(kernel, c.name), c.address) << c.name;
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(kernel, "NoSuchCall"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    // Gives back the reference LoadLibraryW took above; the module must still be found afterwards.
    FreeLibrary(kernel);
    EXPECT_EQ(GetModuleHandleW(u"KERNEL32.DLL"), kernel) << "it stays";
}

TEST_F(SystemModules, Comctl32LoadsByNameWithTheCommonControls) {
    EXPECT_EQ(GetModuleHandleW(u"COMCTL32.DLL"), nullptr) << "loaded only when asked for";
    HMODULE controls = LoadLibraryW(u"COMCTL32.DLL");
    ASSERT_NE(controls, nullptr);
    EXPECT_GE(reinterpret_cast<UINT_PTR>(controls), 32u) << "a handle the sheet builder takes as loaded";
    EXPECT_EQ(GetProcAddress(controls, "PropertySheetW"), as(&PropertySheetW));
    EXPECT_EQ(GetProcAddress(controls, "CreatePropertySheetPageW"), as(&CreatePropertySheetPageW));
    EXPECT_EQ(GetProcAddress(controls, "InitCommonControlsEx"), as(&InitCommonControlsEx));
    // MAKEINTRESOURCEA(17) passes an ordinal in place of a name, matching the 17 beside
    // InitCommonControls in the comctl32 export table.
    EXPECT_EQ(GetProcAddress(controls, MAKEINTRESOURCEA(17)), as(&InitCommonControls));
    WCHAR path[MAX_PATH]{};
    ASSERT_GT(GetModuleFileNameW(controls, path, MAX_PATH), 0u);
    // installPackageFiles stores file names in lower case, yet the path is expected to carry the
    // upper-case spelling given to LoadLibraryW.
    EXPECT_EQ(std::u16string(path), u"C:\\WINDOWS\\system32\\COMCTL32.DLL") << "the system directory, as named";
    EXPECT_TRUE(FreeLibrary(controls));
}

}  // namespace
