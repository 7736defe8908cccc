// DORVAXC.DLL loaded as the interface half loads it: its exports, its
// table, its resources.
#include <settings/ui_func_table.h>

#include <dx/module_info.h>
#include <dxtest/root.h>
#include <win/errors.h>
#include <win/modules.h>
#include <win/resources.h>
#include <win/user_windows.h>
#include <win/version.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Loads the built DLL from the spooler's driver path and checks it from outside, through its
// exports and raw resources. Each test gets its own machine root with a fresh copy of the file,
// loaded in SetUp and freed in TearDown. The resource tests read bytes at fixed offsets of the
// standard Windows formats, and a missing resource or a short read yields empty or zero values
// that fail an expectation.
constexpr char16_t kModulePath[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXC.DLL";
// The sublanguage sits above the ten bits of the primary language: 2 * 1024 + 9 = 2057.
constexpr WORD kEnglishUk = MAKELANGID(LANG_ENGLISH, 0x02);
static_assert(kEnglishUk == 2057);

class Dorvaxc : public ::testing::Test {
protected:
    void SetUp() override {
        // The copy has to be in place before the load. It is stored in lower case and opened in
        // upper case, so the path lookup must ignore case.
        std::filesystem::copy_file(dxtest::packageBuildDirectory() / "DORVAXC.DLL", root.driverDirectory() / "dorvaxc.dll");
        module = LoadLibraryW(kModulePath);
        ASSERT_NE(module, nullptr) << GetLastError();
    }
    void TearDown() override {
        // Frees whatever handle the member holds now, which may come from a later load than
        // SetUp's. The root is destroyed after this, so the file outlives its use.
        if (module) FreeLibrary(module);
    }
    std::string resource(LPCWSTR type, WORD id) const {
        // Asks for exactly this language, so a resource stored only under another one counts as
        // missing.
        HRSRC found = FindResourceExW(module, type, MAKEINTRESOURCEW(id), kEnglishUk);
        if (!found) return {};
        const void* bytes = LockResource(LoadResource(module, found));
        return bytes ? std::string(static_cast<const char*>(bytes), SizeofResource(module, found)) : std::string();
    }
    std::u16string text(UINT id) const {
        WCHAR buffer[128];
        // Returns the length without the terminator, or 0 for an unknown id, which becomes an
        // empty string.
        const INT n = LoadStringW(module, id, buffer, 128);
        return std::u16string(buffer, n > 0 ? n : 0);
    }

    dxtest::MachineRoot root;
    HMODULE module = nullptr;
};

template <class T>
T read(const std::string& bytes, size_t at) {
    T v{};
    // Leaves the value at zero when it would reach past the end, and copies bytes because the
    // offset need not be aligned.
    if (at + sizeof v <= bytes.size()) std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

TEST_F(Dorvaxc, ExportsItsTableAtOrdinalTwoAndItsModuleInfo) {
    auto get = reinterpret_cast<ds::GetUIFuncTableFn>(GetProcAddress(module, "GetUIFuncTable"));
    ASSERT_NE(get, nullptr);
    // The same address by name and by number shows that both lookups lead to one function.
    EXPECT_EQ(reinterpret_cast<FARPROC>(get), GetProcAddress(module, MAKEINTRESOURCEA(2)));
    ds::UIFuncTable* table = get();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(get(), table);
    // The host's slots are filled before any host has written to them.
    for (int n = 0; n < ds::kUIHostCallbackSlots; ++n) EXPECT_NE(table->slots[n], nullptr) << n;
    // The entries built so far are set, every other one stays null.
    for (int n = ds::kUIHostCallbackSlots; n < ds::kUIFuncTableSlots; ++n) {
        // The ranges add up to 5 + 16 + 2 + 5 = 28 entries. Building another entry means extending
        // this condition, or its slot fails here.
        const bool built = (n >= 9 && n <= 13) || (n >= 15 && n <= 30) || n == 41 || n == 42 || (n >= 47 && n <= 51);
        EXPECT_EQ(table->slots[n] != nullptr, built) << n;
    }

    using Info = const dx::ModuleInfoRecord* (*)() noexcept;
    auto info = reinterpret_cast<Info>(GetProcAddress(module, "ModuleInfo"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(reinterpret_cast<FARPROC>(info), GetProcAddress(module, MAKEINTRESOURCEA(2000)));
    EXPECT_STREQ(info()->moduleLine, "Module: DORVAXC");
    EXPECT_NE(std::string(info()->versionLine).find("1.9.0.2"), std::string::npos);
    EXPECT_EQ(info()->data, nullptr);
}

TEST_F(Dorvaxc, CarriesItsStringsInBritishEnglish) {
    EXPECT_EQ(text(1000), u"DORVAXC_4_0_1_13");
    EXPECT_EQ(text(741), u"%s - ZEL User interface Core");
    EXPECT_EQ(text(742), u"Insufficient stack to display the user interface");
    EXPECT_EQ(text(743), u"MERVANTH.DLL");
    // Strings are stored in blocks of sixteen numbered from 1, so id 1000 lies in block 1000 / 16
    // + 1 = 63, which holds 992 to 1007.
    EXPECT_FALSE(resource(RT_STRING, 1000 / 16 + 1).empty()) << "the string block, language 2057";
}

TEST_F(Dorvaxc, ItsManifestAsksForTheCommonControlsSix) {
    const std::string manifest = resource(RT_MANIFEST, 1);
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("version=\"1.0.0.0\" processorArchitecture=\"X86\""), std::string::npos);
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find("publicKeyToken=\"6595b64144ccf1df\" language=\"*\""), std::string::npos);
}

TEST_F(Dorvaxc, ItsGlyphBitmapIsFourBitSeventyByThirtyNine) {
    const std::string dib = resource(RT_BITMAP, 26567);
    // A bitmap resource has no file header and starts directly with the 40-byte info header: width
    // at 4, height at 8, bits per pixel at 14.
    ASSERT_GE(dib.size(), 40u);
    EXPECT_EQ(read<DWORD>(dib, 0), 40u);
    EXPECT_EQ(read<LONG>(dib, 4), 70);
    EXPECT_EQ(read<LONG>(dib, 8), 39);
    EXPECT_EQ(read<WORD>(dib, 14), 4);
    // A row of 70 pixels at 4 bits takes 35 bytes, padded to a multiple of four: 36. The total is
    // 40 + 64 + 1404 = 1508.
    EXPECT_EQ(dib.size(), 40u + 16 * 4 + 39 * 36) << "header, sixteen colours, rows of 36 bytes";
}

TEST_F(Dorvaxc, ItsTwoHandCursorsHaveTheirHotSpot) {
    for (WORD id : {200, 201}) {
        SCOPED_TRACE(id);
        const std::string group = resource(RT_GROUP_CURSOR, id);
        ASSERT_GE(group.size(), 6u + 14u);
        EXPECT_EQ(read<WORD>(group, 2), 2) << "a cursor group";
        ASSERT_EQ(read<WORD>(group, 4), 1);
        // The group has a 6-byte header and 14-byte entries whose last word, at offset 12, is the
        // id of the image resource.
        const WORD image = read<WORD>(group, 6 + 12);
        const std::string cursor = resource(RT_CURSOR, image);
        // A cursor image begins with its hot spot as two words, x then y, ahead of the bitmap
        // header.
        EXPECT_EQ(read<WORD>(cursor, 0), 5);
        EXPECT_EQ(read<WORD>(cursor, 2), 2);
        HCURSOR loaded = LoadCursorW(module, MAKEINTRESOURCEW(id));
        ASSERT_NE(loaded, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(loaded, &info));
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(info.xHotspot, 5u);
        EXPECT_EQ(info.yHotspot, 2u);
    }
    // Compares the image bytes, since two different ids could still carry the same picture.
    EXPECT_NE(resource(RT_CURSOR, read<WORD>(resource(RT_GROUP_CURSOR, 200), 18)),
              resource(RT_CURSOR, read<WORD>(resource(RT_GROUP_CURSOR, 201), 18)))
        << "two different hands";
}

TEST_F(Dorvaxc, ItsVersionBlockNamesTheFile) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(kModulePath, &handle);
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(kModulePath, 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00000003u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileFlags, 0x8u);
    EXPECT_EQ(fixed->dwFileOS, 0x40004u);
    EXPECT_EQ(fixed->dwFileType, 3u);
    for (auto [name, value] : {std::pair{u"FileVersion", u"1.9.0.2"}, std::pair{u"ProductVersion", u"1.9.0.2"},
                               std::pair{u"InternalName", u"DORVAXC.DLL"}, std::pair{u"OriginalFilename", u"DORVAXC.DLL"}}) {
        WCHAR* found = nullptr;
        // The key joins language and code page in hex: 0809 is 2057 and 04E4 is 1252.
        const std::u16string path = std::u16string(u"\\StringFileInfo\\080904E4\\") + name;
        ASSERT_TRUE(VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&found), &length)) << std::string(path.begin(), path.end());
        EXPECT_EQ(std::u16string(found), value);
    }
}

TEST_F(Dorvaxc, LoadFreeLoadGivesTheStubsAgain) {
    auto get = reinterpret_cast<ds::GetUIFuncTableFn>(GetProcAddress(module, "GetUIFuncTable"));
    ASSERT_NE(get, nullptr);
    void* stub = get()->slots[0];
    get()->slots[0] = nullptr;  // the host would write its callback here
    FreeLibrary(module);
    // Only a real unload discards the overwritten slot; a reference still held would keep the null
    // in place.
    EXPECT_EQ(GetModuleHandleW(u"DORVAXC.DLL"), nullptr);
    // Stored in the member so that TearDown frees this load, or skips it if the load failed.
    module = LoadLibraryW(kModulePath);
    ASSERT_NE(module, nullptr);
    // The old pointer belonged to the unloaded module and must be looked up again.
    get = reinterpret_cast<ds::GetUIFuncTableFn>(GetProcAddress(module, "GetUIFuncTable"));
    EXPECT_EQ(get()->slots[0], stub);
}

}  // namespace
