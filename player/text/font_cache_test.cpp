// The realised-font cache of five, and font definitions read from the
// journal when a text record first names them, with the file they name.
#include "text/fonts.h"
#include "frame/player_frame.h"
#include "testing/text_fixture.h"
#include "drawing/turning.h"

#include <dx/handles.h>

#include <gtest/gtest.h>

namespace {

using namespace player_test;
using player::kObjectFont;

class FontCache : public TextTest {
protected:
    // Plays a journal of n fonts of em heights 101, 102, ...; answers their offsets.
    std::vector<DWORD> playFonts(int n) {
        TextJournal j;
        std::vector<DWORD> at;
        for (int i = 0; i < n; ++i) at.push_back(j.add(fontRecord(j.next(), u"DejaVu Sans", 101 + i)));
        int played = -1;
        ctx = playJournal(j, played);
        EXPECT_EQ(played, 0);
        takeCalls();
        return at;
    }
    // Selects a font and puts the DC's previous one back, as a text record does.
    void use(DWORD font) {
        player::FontDef* def = nullptr;
        EXPECT_EQ(player::jpSelectFont(*ctx, font, def), 0);
        EXPECT_NE(def, nullptr);
        player::jpFontDeselect(*ctx, font);
    }
    std::string realisedName(DWORD font) { return fontName(fontDef(*ctx, font)->gdiFont()); }
    std::vector<DWORD> cachedFonts() const {
        const player::ObjectCache& cache = ctx->objects.caches[kObjectFont - 1];
        return {cache.keys.begin(), cache.keys.begin() + cache.count};
    }
    Log fontCalls() { return only(takeCalls(), {"CreateFontIndirectW", "DeleteObject", "SelectObject"}); }

    void TearDown() override {
        if (ctx) player::jpShutdownPlayer(*ctx, false);
    }

    std::unique_ptr<player::PlayerContext> ctx;
};

TEST_F(FontCache, ASixthFontEvictsTheLeastRecentlyUsedWhichOnlyLosesItsGdiFont) {
    const std::vector<DWORD> at = playFonts(6);
    for (int i = 0; i < 5; ++i) use(at[i]);
    const std::string first = realisedName(at[0]), second = realisedName(at[1]);
    takeCalls();
    use(at[5]);
    Log calls = fontCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_TRUE(calls[0].starts_with("CreateFontIndirectW " + realisedName(at[5]) + " DejaVu Sans height=-106 "))
        << calls[0];
    EXPECT_EQ(calls[1], "DeleteObject " + first);
    EXPECT_EQ(calls[2], "SelectObject " + realisedName(at[5]));
    EXPECT_TRUE(calls[3].starts_with("SelectObject ")) << calls[3];
    EXPECT_EQ(cachedFonts(), (std::vector<DWORD>{at[5], at[4], at[3], at[2], at[1]}));
    // The evicted font keeps its definition and is realised anew, the next
    // least recently used making room.
    ASSERT_NE(fontDef(*ctx, at[0]), nullptr);
    EXPECT_EQ(fontDef(*ctx, at[0])->realised, nullptr);
    use(at[0]);
    calls = fontCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_NE(calls[0].find(" height=-101 "), std::string::npos) << calls[0];
    EXPECT_EQ(calls[1], "DeleteObject " + second);
    EXPECT_EQ(cachedFonts(), (std::vector<DWORD>{at[0], at[5], at[4], at[3], at[2]}));
}

TEST_F(FontCache, ATouchRecreatesNothingAndAnotherTurnRemakesTheFontInItsPlace) {
    const std::vector<DWORD> at = playFonts(3);
    for (DWORD font : at) use(font);
    const std::string first = realisedName(at[0]), second = realisedName(at[1]);
    takeCalls();
    use(at[0]);
    const Log again = fontCalls();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0], "SelectObject " + first);
    EXPECT_TRUE(again[1].starts_with("SelectObject ")) << again[1];
    EXPECT_EQ(cachedFonts(), (std::vector<DWORD>{at[0], at[2], at[1]}));
    player::jpCacheTouch(*ctx, kObjectFont, 12345);  // not cached: nothing changes
    EXPECT_EQ(cachedFonts(), (std::vector<DWORD>{at[0], at[2], at[1]}));
    // On a page drawn a quarter turn the font is made again and touched.
    ctx->playFlags = player::kPlayQuarterTurn | player::kPlayTurn90;
    use(at[1]);
    const Log calls = fontCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "DeleteObject " + second);
    EXPECT_TRUE(calls[1].starts_with("CreateFontIndirectW " + realisedName(at[1]) + " ")) << calls[1];
    EXPECT_NE(calls[1].find(" escapement=900 "), std::string::npos) << calls[1];
    EXPECT_EQ(calls[2], "SelectObject " + realisedName(at[1]));
    EXPECT_EQ(cachedFonts(), (std::vector<DWORD>{at[1], at[0], at[2]}));
}

struct FileTarget {
    const char* name;
    int target;  // 0 the font's own record, 1 the text record, 2 a pen record, 3 past the journal
};

// A text record whose font stands further on: the font is read on demand,
// and its file with it. A file reference at anything but a file record ends
// playback with error 1 before any font is made or file written.
TEST_F(FontCache, AFontWhoseFileReferenceIsNoFileRecordIsError1) {
    const FileTarget targets[] = {
        {"the font's own record", 0},
        {"the text record", 1},
        {"a pen record", 2},
        {"past the journal", 3},
    };
    for (const FileTarget& t : targets) {
        for (const bool onDemand : {true, false}) {
            const std::string name = std::string(t.name) + (onDemand ? ", on demand" : ", in the stream");
            TextJournal j;
            journal::CosmeticPen pen;
            pen.ownOffset = j.next();
            pen.width = 1;
            const DWORD penAt = j.add(pen);
            const DWORD first = j.next();
            const DWORD textBytes = static_cast<DWORD>(journal_test::serialise(textRecord(0, 0, 0, u"AB")).size());
            const DWORD fontAt = onDemand ? first + textBytes : first;
            const DWORD textAt = onDemand ? first : first + static_cast<DWORD>(journal_test::serialise(
                                                                  fontRecord(fontAt, u"DejaVu Sans")).size());
            journal::Font font = fontRecord(fontAt, u"DejaVu Sans");
            font.head.trueTypeFile = t.target == 0 ? fontAt : t.target == 1 ? textAt : t.target == 2 ? penAt : 0x7FFFFF00;
            if (!onDemand) j.add(font);
            ASSERT_EQ(j.add(textRecord(fontAt, 10, 20, u"AB")), textAt) << name;
            if (onDemand) {
                ASSERT_EQ(j.add(font), fontAt) << name;
            }
            int played = -1;
            ctx = playJournal(j, played);
            EXPECT_EQ(played, 1) << name;
            EXPECT_EQ(only(takeCalls(), {"CreateFontIndirectW", "SelectObject F", "ExtTextOutW"}), Log{}) << name;
            EXPECT_TRUE(ctx->objects.loading.empty()) << name;
            EXPECT_TRUE(ctx->fonts.privateFolder.empty()) << name;
            player::jpShutdownPlayer(*ctx, false);
            ctx.reset();
        }
    }
}

// On the platform's fonts: a job of more fonts than the cache holds, some
// used again, leaves five realised and, once ended, none at all.
TEST_F(FontCache, TheLiveObjectCountIsBackAfterTheJob) {
    recorded::getTextFace(nullptr, 0, nullptr);  // the memory DC the fonts go to exists before counting
    const DWORD before = dx::handleCount();
    TextJournal j;
    std::vector<DWORD> at;
    for (int i = 0; i < 7; ++i) at.push_back(j.add(fontRecord(j.next(), u"DejaVu Sans", 101 + i)));
    for (DWORD font : at) j.add(textRecord(font, 100, 200, u"AB"));
    j.add(textRecord(at[0], 100, 300, u"CD"));  // evicted: made again
    j.add(textRecord(at[6], 100, 400, u"EF"));  // still realised: touched
    int played = -1;
    ctx = playJournal(j, played);
    ASSERT_EQ(played, 0);
    const Log calls = takeCalls();
    EXPECT_EQ(only(calls, {"CreateFontIndirectW"}).size(), 8u);
    EXPECT_EQ(only(calls, {"DeleteObject F"}).size(), 3u);
    EXPECT_EQ(only(calls, {"ExtTextOutW"}).size(), 9u);
    std::size_t realised = 0;
    player::jpObjectWalk(*ctx, kObjectFont, [&](player::ObjectDef& def) { return realised += def.realised != nullptr, true; });
    EXPECT_EQ(realised, 5u);
    EXPECT_GE(dx::handleCount(), before + 5);  // the platform counts the fonts
    EXPECT_EQ(cachedFonts(), (std::vector<DWORD>{at[6], at[0], at[5], at[4], at[3]}));
    player::jpShutdownPlayer(*ctx, false);
    ctx.reset();
    EXPECT_EQ(only(takeCalls(), {"DeleteObject F"}).size(), 5u);
    EXPECT_EQ(dx::handleCount(), before);
}

}  // namespace
