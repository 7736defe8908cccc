// The items' text lookup over a fixture host module (this program's own
// strings) and the real language library.
#include "engine/engine_test.h"

#include <controls/sheet_overrides.h>
#include <dx/debug_text.h>
#include <dxtest/root.h>
#include <win/errors.h>
#include <win/modules.h>
#include <win/resources.h>

#include <string>

namespace uic::test {
namespace {

constexpr char16_t kLanguagePath[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL";

// Puts this program in as the host module and the installed library as the language module, so a
// lookup runs through both sources with real string resources.
class HostTexts : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Has to come before the load, which names the library by its full path in the driver
        // folder.
        root.installPackageFiles();
        language = LoadLibraryW(kLanguagePath);
        ASSERT_NE(language, nullptr) << GetLastError();
        d()->moduleInstance = host;
        d()->resourceInstance = language;
    }
    void TearDown() override {
        // Done while the page data still exists, since the pool belongs to it and the base class's
        // teardown comes last.
        freeTextPool(d());
        if (language) FreeLibrary(language);
        EngineTest::TearDown();
    }
    // Copies the text out at once, because the next lookup in the same slot overwrites the buffer.
    // A refused lookup reads as "(null)" and so differs from an empty text.
    std::u16string lookup(UINT id, int slot = 0) {
        LPCWSTR t = lookupSheetText(d(), d()->moduleInstance, language, id, slot);
        return t ? std::u16string(t) : u"(null)";
    }
    // Reads the expected text straight from the library, not through the lookup being tested. A
    // missing string gives an empty one.
    std::u16string languageText(UINT id) {
        WCHAR buffer[kTextBufferLength];
        const INT n = LoadStringW(language, id, buffer, kTextBufferLength);
        return std::u16string(buffer, n > 0 ? n : 0);
    }

    dxtest::MachineRoot root;
    HINSTANCE host = GetModuleHandleW(nullptr);
    HMODULE language = nullptr;
};

TEST_F(HostTexts, HostStringsNameLanguageStrings) {
    // With an empty 7013 several cases below would compare blanks and prove nothing.
    ASSERT_FALSE(languageText(7013).empty());
    // The rows follow the parsing of host strings. After a comma a valid number is cut off and its
    // language string goes behind the prefix. A number that reads as 0 names nothing, so "0" and
    // "Word,0" stay whole. In "A,B,7014" the parse after the first comma meets B, gives 0 and ends
    // there, so 7014 is never looked at.
    const struct {
        UINT id;
        std::u16string want;
        const char* why;
    } cases[] = {
        {100, languageText(7013), "digits of a language id"},
        {101, u"Word," + languageText(7013), "a word, its comma, then the language string"},
        {102, u"Word", "a literal host text"},
        {103, u"0", "the digit 0 stays"},
        {104, u"Word,0", "a 0 after the comma stays"},
        {105, u"A,B,7014", "only a number right after the first comma counts"},
        {106, languageText(7013), "the number ends at the first non-digit"},
        {107, u"Word,", "a language id the library lacks leaves the prefix"},
        {7014, languageText(7014), "an id the host lacks"},
        {9999, u"", "in neither module"},
        {65537, u"Host text", "above 65536: a type-256 text of the host"},
        {65538, u"", "no type-256 text anywhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(lookup(c.id), c.want) << c.id;
    }
}

// A bare alias of a language string the library lacks reads as empty, and
// says so in one debug line however often it is read: a list meets it at
// every refill.
TEST_F(HostTexts, AnAliasOfAMissingStringIsEmptyAndToldOnce) {
    std::u16string heard;
    const dx::DebugTextListener before = dx::setDebugTextListener([&](std::u16string_view t) {
        // Other debug output may pass by during the test; only the lookup's own lines are
        // collected.
        if (t.starts_with(u"DORVAXC:")) heard += t;
    });
    EXPECT_EQ(lookup(109), u"");
    // Another slot but the same id: the mark for a reported string goes by id alone. It lasts as
    // long as the process, so 109 must not be looked up before this test.
    EXPECT_EQ(lookup(109, 1), u"");
    // Put back before the check, as the listener refers to a local string.
    dx::setDebugTextListener(before);
    EXPECT_EQ(heard, u"DORVAXC: host string 109 names language string 98; the language library has none, the text "
                     u"keeps the host's prefix\n");
}

TEST_F(HostTexts, TextsStopAt4095Characters) {
    const std::u16string t = lookup(108);
    ASSERT_EQ(t.size(), 4095u);
    // The prefix with its comma fills 4091 characters, which leaves 4095 - 4091 = 4 for the
    // language string.
    EXPECT_EQ(t.substr(4090), u"," + languageText(7013).substr(0, 4)) << "the language string is cut";
}

TEST_F(HostTexts, OverridesComeFirstAndSlotsAreSeparate) {
    HWND top = counter();
    // The override call gets only a window, so the page data has to hang on it as a property; the
    // last line takes it off again.
    SetPropW(top, reinterpret_cast<LPCWSTR>(kPageDataProperty), d());
    EXPECT_EQ(uiAddTextOverride(top, 101, u"Mine"), 1);
    EXPECT_EQ(lookup(101), u"Mine");
    // The three pointers are held together and compared only afterwards, which works because each
    // slot has its own buffer.
    LPCWSTR a = lookupSheetText(d(), host, language, 100, 0);
    LPCWSTR b = lookupSheetText(d(), host, language, 102, 1);
    LPCWSTR c = lookupSheetText(d(), host, language, 103, 2);
    EXPECT_EQ(std::u16string(a), languageText(7013));
    EXPECT_EQ(std::u16string(b), u"Word");
    EXPECT_EQ(std::u16string(c), u"0");
    EXPECT_EQ(a - d()->textPool, 3 * kTextBufferLength) << "slots 0-2 are buffers 3-5";
    EXPECT_EQ(b - a, kTextBufferLength);
    // Slot 3 would be buffer 6, the scratch buffer of the language lookup, so it is refused, as is
    // a negative slot.
    EXPECT_EQ(lookupSheetText(d(), host, language, 100, 3), nullptr);
    EXPECT_EQ(lookupSheetText(d(), host, language, 100, -1), nullptr);
    RemovePropW(top, reinterpret_cast<LPCWSTR>(kPageDataProperty));
}

TEST_F(HostTexts, WithoutAHostTheLanguageLibraryAnswers) {
    LPCWSTR t = lookupSheetText(d(), nullptr, language, 100, 0);
    ASSERT_NE(t, nullptr);
    // Without a host, 100 is taken as the language library's own id; no number is read out of any
    // text.
    EXPECT_EQ(std::u16string(t), languageText(100));
    t = lookupSheetText(d(), nullptr, language, 7013, 0);
    EXPECT_EQ(std::u16string(t), languageText(7013));
}

}  // namespace
}  // namespace uic::test
