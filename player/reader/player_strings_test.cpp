// The player's messages from the language library, with their fallback text.
#include "frame/player_frame.h"

#include <dxtest/root.h>
#include <win/modules.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using player::PlayerContext;

constexpr const char* kDriverFolder = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\";

class PlayerStrings : public ::testing::Test {
protected:
    void SetUp() override {
        // The files have to be in place before the load calls look for them.
        root.installPackageFiles();
        // The program's own folder is the driver folder, as for DORVAXQ.EXE.
        program = LoadLibraryExA((std::string(kDriverFolder) + "DORVAXL.DLL").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(program, nullptr);
        ctx.instance = program;
        ctx.language = player::jpLoadLanguageLibrary(ctx, "DORVAXL.DLL");
        ASSERT_NE(ctx.language, nullptr);
    }
    void TearDown() override {
        player::jpLoadString(ctx, player::kMessageFreeStrings, 0);
        FreeLibrary(ctx.language);
        FreeLibrary(program);
    }
    // Turns null into a visible text, since a std::u16string must not be built from a null
    // pointer.
    static std::u16string text(LPCWSTR p) { return p ? std::u16string(p) : u"<null>"; }

    // Declared first so that it is destroyed last, after ctx.
    dxtest::MachineRoot root;
    HMODULE program = nullptr;
    PlayerContext ctx;
};

TEST_F(PlayerStrings, EachMessageLoadsItsLibraryString) {
    struct Row {
        int message;
        const char16_t* text;
    };
    const Row rows[] = {
        {16385, u"Job Finishing Player"},
        {16386, u"JFPLAYER"},
        {1, u"Error"},
        {203, u"Now re-insert the pages for Manual Duplexing"},
        {201, u"Printing File %s to port %s"},
        {202, u"Printing page %d of %d"},
        {77, u"String 77 not found"},
    };
    // Each load overwrites slot 1, so text() copies the result at once. Message 77 has no entry in
    // the map and gets the fallback text.
    for (const Row& row : rows) EXPECT_EQ(text(player::jpLoadString(ctx, row.message, 1)), row.text) << row.message;
    EXPECT_EQ(text(player::jpLoadClassName(ctx)), u"JFPLAYER");
}

TEST_F(PlayerStrings, TwoSlotsHoldTwoStringsAndOthersHoldNone) {
    LPCWSTR first = player::jpLoadString(ctx, 16386, 0);
    LPCWSTR second = player::jpLoadString(ctx, 16385, 1);
    EXPECT_EQ(text(first), u"JFPLAYER");
    EXPECT_EQ(text(second), u"Job Finishing Player");
    // Slot 1 starts 512 characters after slot 0 in the same buffer.
    EXPECT_EQ(second - first, player::kStringSlotChars);
    EXPECT_EQ(player::jpLoadString(ctx, 16385, 2), nullptr);
    EXPECT_EQ(player::jpLoadString(ctx, 16385, -1), nullptr);
    EXPECT_EQ(text(player::jpLoadString(ctx, 1, 0)), u"Error");  // a later load overwrites its slot
    // Loading slot 0 again has not touched slot 1.
    EXPECT_EQ(text(second), u"Job Finishing Player");
    // After this call first and second point to freed memory, so neither is read again.
    EXPECT_EQ(player::jpLoadString(ctx, player::kMessageFreeStrings, 0), nullptr);
    EXPECT_EQ(ctx.strings, nullptr);
}

TEST_F(PlayerStrings, TheJournalMayNameItsOwnDuplexPromptString) {
    // String 800 is the title's, borrowed to show that the prompt can take another id. Each call
    // replaces the id stored for message 203: 800, then 9999, which the library does not have,
    // then 805, the default again.
    EXPECT_EQ(text(player::jpLoadJournalString(ctx, 203, 800)), u"Job Finishing Player");
    EXPECT_EQ(text(player::jpLoadJournalString(ctx, 203, 9999)), u"String 203 not found");
    EXPECT_EQ(text(player::jpLoadJournalString(ctx, 203, 805)), u"Now re-insert the pages for Manual Duplexing");
}

TEST_F(PlayerStrings, WithoutALibraryEveryMessageFallsBack) {
    PlayerContext bare;
    // The language handle is null in a new context, so LoadStringW is not called and the fallback
    // text is written.
    EXPECT_EQ(text(player::jpLoadString(bare, 16385, 0)), u"String 16385 not found");
}

TEST_F(PlayerStrings, TheLibraryComesOnlyFromTheProgramsFolder) {
    EXPECT_EQ(player::jpLoadLanguageLibrary(ctx, "MISSING.DLL"), nullptr);
    PlayerContext elsewhere;  // no program module of the root: no folder to load from
    elsewhere.instance = nullptr;
    HMODULE loaded = player::jpLoadLanguageLibrary(elsewhere, "DORVAXL.DLL");
    EXPECT_EQ(loaded, nullptr);
    // EXPECT_EQ lets the test go on after a failure, so a module that was loaded after all is
    // still released.
    if (loaded) FreeLibrary(loaded);
}

}  // namespace
