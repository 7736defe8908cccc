#include "module_fixture.h"

#include "win/engmodule.h"
#include "win/errors.h"
#include "win/modules.h"
#include "win/resources.h"
#include "win/version.h"

#include <cstring>
#include <fstream>

using namespace dxmodules_test;

namespace {

class ResourcesTest : public InstalledRoot {
protected:
    void SetUp() override {
        InstalledRoot::SetUp();
        module_ = LoadLibraryW(kTestModule.c_str());
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override { FreeLibrary(module_); }
    HMODULE module_ = nullptr;
};

TEST_F(ResourcesTest, LoadStringPresentAbsentAndTruncated) {
    struct Case {
        UINT id;
        int size;
        std::u16string text;
        int answer;
    } cases[] = {
        {1, 64, u"Hello", 5},  // US English before German
        {17, 64, u"Seventeen", 9},
        {101, 64, u"caf\u00e9", 4},
        {100, 6, u"A str", 5},  // truncated, terminated, count copied
        {100, 1, u"", 0},
        {2, 64, u"", 0},  // absent in a present block
        {40, 64, u"", 0},  // absent block
    };
    for (const Case& c : cases) {
        WCHAR buffer[64];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(LoadStringW(module_, c.id, buffer, c.size), c.answer) << c.id;
        EXPECT_EQ(std::u16string(buffer), c.text) << c.id;
    }
}

TEST_F(ResourcesTest, LoadStringWithoutBufferAnswersTheStoredText) {
    const WCHAR* text = nullptr;
    EXPECT_EQ(LoadStringW(module_, 17, reinterpret_cast<LPWSTR>(&text), 0), 9);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text, 9), u"Seventeen");
    EXPECT_EQ(LoadStringW(module_, 2, reinterpret_cast<LPWSTR>(&text), 0), 0);
}

TEST_F(ResourcesTest, LoadStringAnsi) {
    char buffer[16];
    EXPECT_EQ(LoadStringA(module_, 101, buffer, 16), 4);
    EXPECT_STREQ(buffer, "caf\xe9");
    EXPECT_EQ(LoadStringA(module_, 100, buffer, 4), 3);
    EXPECT_STREQ(buffer, "A s");
}

TEST_F(ResourcesTest, FindResourceByNumberNameAndLanguage) {
    HRSRC data = FindResourceW(module_, MAKEINTRESOURCEW(7), MAKEINTRESOURCEW(259));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(SizeofResource(module_, data), 10u);
    const BYTE* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module_, data)));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, "DATA\x02\x01\x06\x05\x04\x03", 10), 0);
    EXPECT_EQ(FindResourceW(module_, u"#7", u"#259"), data);  // the same entry, the same handle

    HRSRC meta = FindResourceW(module_, u"picture", u"MetaFile");
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(SizeofResource(module_, meta), 4u);
    EXPECT_EQ(FindResourceA(module_, "PICTURE", "METAFILE"), meta);

    auto blockLanguageText = [&](WORD language) {
        HRSRC block = FindResourceExW(module_, RT_STRING, MAKEINTRESOURCEW(1), language);
        const BYTE* p = static_cast<const BYTE*>(LockResource(LoadResource(module_, block)));
        return p ? std::u16string(reinterpret_cast<const char16_t*>(p + 4), 5) : std::u16string();
    };
    EXPECT_EQ(blockLanguageText(0x0407), u"Hallo");  // exact
    EXPECT_EQ(blockLanguageText(0x0807), u"Hallo");  // same primary language
    EXPECT_EQ(blockLanguageText(0x0409), u"Hello");
    EXPECT_EQ(blockLanguageText(0x040c), u"Hello");  // no French: US English

    struct Missing {
        LPCWSTR name;
        LPCWSTR type;
        DWORD error;
    } missing[] = {
        {MAKEINTRESOURCEW(8), MAKEINTRESOURCEW(259), ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCEW(7), MAKEINTRESOURCEW(260), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {u"OTHER", u"METAFILE", ERROR_RESOURCE_NAME_NOT_FOUND},
    };
    for (const Missing& m : missing) {
        SetLastError(0);
        EXPECT_EQ(FindResourceW(module_, m.name, m.type), nullptr);
        EXPECT_EQ(GetLastError(), m.error);
    }
}

TEST_F(ResourcesTest, EnumeratesNamesOfAType) {
    std::vector<UINT_PTR> names;
    auto collect = [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) -> BOOL {
        reinterpret_cast<std::vector<UINT_PTR>*>(list)->push_back(reinterpret_cast<UINT_PTR>(name));
        return TRUE;
    };
    EXPECT_TRUE(EnumResourceNamesW(module_, RT_STRING, collect, reinterpret_cast<LONG_PTR>(&names)));
    EXPECT_EQ(names, (std::vector<UINT_PTR>{1, 2, 7}));  // block 1 once, though in two languages
}

TEST_F(ResourcesTest, VersionInformation) {
    DWORD handle = 1;
    DWORD size = GetFileVersionInfoSizeW(kTestModule.c_str(), &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::vector<BYTE> block(size);
    EXPECT_FALSE(GetFileVersionInfoW(kTestModule.c_str(), 0, size - 1, block.data()));
    ASSERT_TRUE(GetFileVersionInfoW(kTestModule.c_str(), 0, size, block.data()));

    LPVOID value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof fixed);
    EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
    EXPECT_EQ(fixed.dwFileVersionMS, 0x00010002u);
    EXPECT_EQ(fixed.dwFileVersionLS, 0x00030004u);
    EXPECT_EQ(fixed.dwProductVersionMS, 0x00050006u);
    EXPECT_EQ(fixed.dwFileOS, VOS_NT_WINDOWS32);
    EXPECT_EQ(fixed.dwFileType, VFT_DLL);
    EXPECT_EQ(fixed.dwFileFlagsMask, VS_FFI_FILEFLAGSMASK);
    EXPECT_EQ(fixed.dwFileFlags, VS_FF_DEBUG | VS_FF_SPECIALBUILD);
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\SpecialBuild", &value, &length));
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value)), u"nightly");

    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    WORD pair[2];
    std::memcpy(pair, value, 4);
    EXPECT_EQ(pair[0], 0x409);
    EXPECT_EQ(pair[1], 1200);

    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\FileVersion", &value, &length));
    EXPECT_EQ(length, 8u);  // characters, with the terminator
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value)), u"1.2.3.4");
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\stringfileinfo\\040904B0\\productname", &value, &length));
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value)), u"Module test");
    EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\Missing", &value, &length));

    std::ofstream(root_.driverDirectory() / "plain.dat") << "data";
    EXPECT_EQ(GetFileVersionInfoSizeW((kDriverDir + u"\\PLAIN.DAT").c_str(), &handle), 0u);
}

TEST_F(ResourcesTest, EngineModulesOfPlainDataAndOfPackageModules) {
    std::ofstream(root_.driverDirectory() / "table.dat", std::ios::binary) << std::string("\x01\x02\x03", 3);
    std::u16string dataPath = kDriverDir + u"\\TABLE.DAT";
    HANDLE data = EngLoadModule(dataPath.data());
    ASSERT_NE(data, nullptr);
    ULONG size = 0;
    const BYTE* bytes = static_cast<const BYTE*>(EngMapModule(data, &size));
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(bytes, "\x01\x02\x03", 3), 0);
    EXPECT_EQ(EngFindResource(data, 7, 259, &size), nullptr);  // plain data has no resources
    EngFreeModule(data);
    EXPECT_EQ(EngMapModule(data, &size), nullptr);

    std::u16string modulePath = kTestModule;
    HANDLE eng = EngLoadModule(modulePath.data());
    ASSERT_NE(eng, nullptr);
    ULONG viaEng = 0, viaLoader = 0;
    const void* a = EngFindResource(eng, 7, 259, &viaEng);
    const void* b = EngFindResource(module_, 7, 259, &viaLoader);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(viaEng, 10u);
    EXPECT_EQ(viaLoader, 10u);
    EXPECT_EQ(EngFindResource(eng, 8, 259, &viaEng), nullptr);
    EngFreeModule(eng);

    std::u16string missing = kDriverDir + u"\\NONE.DAT";
    EXPECT_EQ(EngLoadModule(missing.data()), nullptr);
}

}  // namespace
