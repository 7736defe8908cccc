// What the text, font and escape tests share: journals whose records know
// their own offsets, played on the recording GDI with real fonts.
#pragma once

#include "testing/player_fixture.h"
#include "testing/text_calls.h"
#include "text/fonts.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace player_test {

// A one-page journal built record by record.
class TextJournal {
public:
    explicit TextJournal(const journal::DocumentHeader& header = documentHeader());
    // The offset the next record will have.
    DWORD next() const { return next_; }
    DWORD add(const journal::Record& record);
    Bytes finish();
    // The page's records: from the first to the end record.
    DWORD first() const { return first_; }
    DWORD end() const { return end_; }

private:
    journal_test::JournalBuilder builder_;
    DWORD next_ = 0;
    DWORD first_ = 0;
    DWORD end_ = 0;
};

// A font record of the recorder's kind: face, em height, weight.
journal::Font fontRecord(DWORD ownOffset, std::u16string_view face, LONG emHeight = 100, WORD weight = 400);
// A text record at (x, y) in a font, with advances.
journal::Text textRecord(DWORD font, LONG x, LONG y, std::u16string_view characters, std::vector<LONG> advances = {});
journal::Escape escapeRecord(WORD escape, Bytes data);
// The bytes of a file of the system's fonts.
Bytes systemFontFile(const std::string& name);

// A font definition or an installed font file of the player's tables; none
// when absent.
player::FontDef* fontDef(player::PlayerContext& ctx, DWORD key);
player::InstalledFontFile* fontFile(player::PlayerContext& ctx, DWORD key);
std::size_t fontFileCount(player::PlayerContext& ctx);

// The lines of a log that begin with one of the prefixes.
Log only(const Log& log, std::initializer_list<std::string> prefixes);

class TextTest : public PlayerTest {
protected:
    TextTest();
    ~TextTest() override;

    // Plays the journal's header and starts the job, then plays the page's
    // records one by one (answers the error code in played); the caller shuts down.
    std::unique_ptr<player::PlayerContext> playJournal(TextJournal& journal, int& played);
    std::unique_ptr<player::PlayerContext> playJournal(const Bytes& bytes, DWORD first, DWORD end, int& played);

    player::PlayerGdi gdi;
    TextScript textScript;
};

}  // namespace player_test
