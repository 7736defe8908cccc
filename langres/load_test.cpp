// DORVAXL.DLL as its readers use it: loaded by its package name from the
// driver directory of a machine root, strings read with LoadStringW, the
// version block through the version functions, ModuleInfo by name and ordinal.
#include "expected_strings.h"
#include <dx/module_info.h>

#include <dxtest/root.h>
#include <win/errors.h>
#include <win/modules.h>
#include <win/resources.h>
#include <win/version.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace langres;
using dx::ModuleInfoFunction;
using dx::ModuleInfoRecord;

// Loads the library through the platform's own calls and checks what a reader gets back: strings,
// exports and version data. The tests share one fixture, which installs the package files, loads
// the library by its full path before a test and frees it after, so no test depends on another's
// handle. The string tests go through LoadStringW, either directly or through the fixture's
// helper, which also checks the terminator. The version test works from the path and does not use
// the module handle.
constexpr const WCHAR* kLibraryPath = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL";

class DorvaxlLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // The files have to be in place first, because the load on the next line looks for the
        // library at its installed path.
        root_.installPackageFiles();
        module_ = LoadLibraryW(kLibraryPath);
        ASSERT_NE(module_, nullptr) << "last error " << GetLastError();
    }
    void TearDown() override {
        // TearDown runs even when the assertion in SetUp failed, and the handle is null then.
        if (module_) {
            EXPECT_TRUE(FreeLibrary(module_));
        }
    }

    // Returns the text without its terminator. The buffer starts full of '#', so a zero found at
    // the returned length was written by the call and was not there before.
    std::u16string load(UINT id, INT size = 512) {
        std::u16string buffer(static_cast<std::size_t>(size), u'#');
        INT length = LoadStringW(module_, id, buffer.data(), size);
        EXPECT_GE(length, 0);
        EXPECT_EQ(buffer[static_cast<std::size_t>(length)], u'\0') << id;
        return buffer.substr(0, static_cast<std::size_t>(length));
    }

    dxtest::MachineRoot root_;
    HMODULE module_ = nullptr;
};

TEST_F(DorvaxlLoad, FixedTextsLoadExactly) {
    for (const auto& [id, text] : expected::kFixedTexts) EXPECT_EQ(load(id), text) << id;
}

TEST_F(DorvaxlLoad, AbsentIdsAnswerZero) {
    for (WORD id : expected::kAbsentIds) {
        // Only the first two elements are '#', the rest are zero. The check of element 0 below
        // therefore shows that a failed load still writes an empty string.
        WCHAR buffer[64] = {u'#', u'#'};
        EXPECT_EQ(LoadStringW(module_, id, buffer, 64), 0) << id;
        EXPECT_EQ(buffer[0], u'\0') << id;
    }
    // The neighbours of the gap at 7068 are there.
    EXPECT_EQ(load(7067), u"-----");
    EXPECT_EQ(load(7069), u"A3");
}

TEST_F(DorvaxlLoad, CountsExactlyThePackageStrings) {
    std::size_t present = 0;
    // The counter is wider than a WORD on purpose: a 16-bit id would wrap from 0xffff to 0 and the
    // loop would not end.
    for (UINT id = 0; id <= 0xffff; ++id) {
        const WCHAR* stored = nullptr;
        // With size 0 the call stores a pointer to the text in the place the buffer argument
        // points to, hence the cast of the pointer's address.
        if (LoadStringW(module_, id, reinterpret_cast<LPWSTR>(&stored), 0) > 0) {
            ++present;
            EXPECT_NE(stored, nullptr);
        }
    }
    EXPECT_EQ(present, expected::kPresentCount);
}

TEST_F(DorvaxlLoad, ShortBufferGetsWhatFitsAndATerminator) {
    struct Case {
        INT size;
        INT answer;
        std::u16string_view text;
    };
    const Case cases[] = {
        {10, 9, u"Principal"},  // exactly fits with its terminator
        {9, 8, u"Principa"},
        {5, 4, u"Prin"},
        {2, 1, u"P"},
        {1, 0, u""},
    };
    // The size counts the terminator: size 5 gives four characters, "Prin", and the answer 4. Size
    // 1 leaves room for the terminator alone, so the answer is 0 although the string exists.
    for (const Case& c : cases) {
        WCHAR buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(LoadStringW(module_, 7006, buffer, c.size), c.answer) << c.size;
        EXPECT_EQ(std::u16string_view(buffer), c.text) << c.size;
    }
}

TEST_F(DorvaxlLoad, ZeroSizeAnswersThePointerToTheStoredText) {
    const WCHAR* stored = nullptr;
    INT length = LoadStringW(module_, 7246, reinterpret_cast<LPWSTR>(&stored), 0);
    ASSERT_EQ(length, 11);
    ASSERT_NE(stored, nullptr);
    // The length is given explicitly because strings in a resource table are counted, not
    // terminated. Two blanks, "32", a blank, "MB", a blank and "RAM" make 11.
    EXPECT_EQ(std::u16string_view(stored, 11), u"  32 MB RAM");
}

TEST_F(DorvaxlLoad, BlanksAtTheEdgesSurviveLoading) {
    for (UINT id = 7016; id <= 7020; ++id) {
        std::u16string entry = load(id);
        ASSERT_GE(entry.size(), 2u) << id;
        EXPECT_EQ(entry[0], u' ') << id;
        EXPECT_NE(entry[1], u' ') << id;
    }
    for (UINT id = 7246; id <= 7248; ++id) {
        std::u16string entry = load(id);
        ASSERT_GE(entry.size(), 3u) << id;
        EXPECT_EQ(entry.substr(0, 2), u"  ") << id;
        EXPECT_NE(entry[2], u' ') << id;
    }
    // These names end in a blank, so a tool that trims the texts would break this range while the
    // leading blanks above still passed.
    for (UINT id = 7425; id <= 7444; ++id) {
        std::u16string name = load(id);
        ASSERT_FALSE(name.empty()) << id;
        EXPECT_EQ(name.back(), u' ') << id;
    }
}

TEST_F(DorvaxlLoad, ModuleInfoByNameAndByOrdinal) {
    FARPROC byName = GetProcAddress(module_, "ModuleInfo");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(GetProcAddress(module_, MAKEINTRESOURCEA(2000)), byName);
    // The step through void (*)() is the neutral function type that compilers accept between two
    // unrelated signatures without a cast warning.
    auto moduleInfo = reinterpret_cast<ModuleInfoFunction>(reinterpret_cast<void (*)()>(byName));
    const ModuleInfoRecord* record = moduleInfo();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(moduleInfo(), record);
    EXPECT_EQ(record->moduleLine, expected::kModuleLine);
    EXPECT_EQ(record->versionLine, expected::kVersionLine);
    EXPECT_EQ(record->data, nullptr);
}

TEST_F(DorvaxlLoad, DllInitializeByNameAndByOrdinalAndNothingElse) {
    FARPROC byName = GetProcAddress(module_, "DllInitialize");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(GetProcAddress(module_, MAKEINTRESOURCEA(2001)), byName);
    auto entry = reinterpret_cast<BOOL (*)(HINSTANCE, DWORD, LPVOID)>(reinterpret_cast<void (*)()>(byName));
    EXPECT_EQ(entry(module_, DLL_THREAD_ATTACH, nullptr), TRUE);
    EXPECT_EQ(GetProcAddress(module_, MAKEINTRESOURCEA(2002)), nullptr);
    EXPECT_EQ(GetProcAddress(module_, "GetFuncTable"), nullptr);
}

TEST_F(DorvaxlLoad, VersionBlockThroughTheVersionFunctions) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(kLibraryPath, &handle);
    ASSERT_GT(size, 0u) << "last error " << GetLastError();
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(kLibraryPath, handle, size, block.data()));

    LPVOID value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed;
    // The block is a plain byte buffer, so the structure is copied out and not read in place
    // through a cast pointer.
    std::memcpy(&fixed, value, sizeof fixed);
    EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
    EXPECT_EQ(fixed.dwFileVersionMS, 0x00000003u);
    EXPECT_EQ(fixed.dwFileVersionLS, 0u);
    EXPECT_EQ(fixed.dwProductVersionMS, 0x00040000u);
    // Each DWORD packs two 16-bit parts, high part first: 0x0001000d is 1 and 13, which with
    // 0x00040000 above makes 4.0.1.13.
    EXPECT_EQ(fixed.dwProductVersionLS, 0x0001000du);
    EXPECT_EQ(fixed.dwFileFlags, 0x8u);
    EXPECT_EQ(fixed.dwFileOS, VOS_NT_WINDOWS32);
    EXPECT_EQ(fixed.dwFileType, VFT_DRV);
    EXPECT_EQ(fixed.dwFileSubtype, 0u);

    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    WORD translation[2];
    std::memcpy(translation, value, sizeof translation);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 0x04E4);

    for (const auto& [name, text] : expected::kVersionTexts) {
        // The table name is the translation pair checked above written as eight hex digits:
        // language 0409, then code page 04E4.
        std::u16string key = u"\\StringFileInfo\\040904E4\\" + std::u16string(name);
        ASSERT_TRUE(VerQueryValueW(block.data(), key.c_str(), &value, &length));
        EXPECT_EQ(std::u16string_view(static_cast<const WCHAR*>(value)), text);
    }
}

}  // namespace
