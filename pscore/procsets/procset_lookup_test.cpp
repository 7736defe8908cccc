// The lookup of PostScript texts through the modules a job searches: a
// language library's text shorter than 3 bytes (length word and NUL) is
// refused, nothing is read past it, and the next module is asked.
#include "procsets/procset_resource.h"

#include <dxtest/root.h>
#include <win/engmodule.h>
#include <win/errors.h>
#include <win/modules.h>

#include <gtest/gtest.h>

#include <string>

namespace pscore {
namespace {

constexpr const WCHAR* kShortTexts = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DXSHORTPS.DLL";
constexpr const WCHAR* kLanguageLibrary = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL";

class ProcsetLookup : public ::testing::Test {
protected:
    // The package files must be in place before LoadLibraryW asks for them by full path.
    void SetUp() override {
        root_.installPackageFiles();
        shortTexts_ = LoadLibraryW(kShortTexts);
        language_ = LoadLibraryW(kLanguageLibrary);
        ASSERT_NE(shortTexts_, nullptr) << GetLastError();
        ASSERT_NE(language_, nullptr) << GetLastError();
    }
    // gtest runs this even after a failed assertion in SetUp, so either handle may still be null.
    // The libraries are released before root_ is destroyed.
    void TearDown() override {
        if (shortTexts_) FreeLibrary(shortTexts_);
        if (language_) FreeLibrary(language_);
    }
    dxtest::MachineRoot root_;
    HMODULE shortTexts_ = nullptr;
    HMODULE language_ = nullptr;
};

TEST_F(ProcsetLookup, ATextShorterThanThreeBytesIsRefused) {
    struct Case {
        WORD id;
        ULONG size;
    } cases[] = {{6, 2}, {20, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ULONG size = 0;
        // Finding the resource directly, with its size, shows that the refusal below comes from
        // the length and not from a missing text.
        ASSERT_NE(EngFindResource(shortTexts_, c.id, kProcsetResourceType, &size), nullptr);
        EXPECT_EQ(size, c.size);
        // The empty slots around the module leave no other source that could answer.
        EXPECT_FALSE(findProcset({nullptr, shortTexts_, nullptr}, c.id, false));
    }
}

TEST_F(ProcsetLookup, AfterAShortTextTheNextModuleAnswers) {
    struct Case {
        WORD id;
        size_t length;
        const char* begins;
    } cases[] = {{6, 5332, "%%BeginResource: procset ZEL_ErrHandler"}, {20, 980, "ZEL_PS_97 begin"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The short text comes first in the search, so a full-length answer has to come from the
        // language library.
        auto text = findProcset({shortTexts_, language_, nullptr}, c.id, false);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->size(), c.length);
        EXPECT_TRUE(text->starts_with(c.begins));
        // With the language library ahead of the short text the result must be the same, so a
        // refused entry leaves no trace in it.
        EXPECT_EQ(findProcset({nullptr, language_, shortTexts_}, c.id, false), text);
    }
}

}  // namespace
}  // namespace pscore
