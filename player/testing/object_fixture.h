// What the object tests share: journals whose brush and pen records carry
// their own offsets, and a job started on the recording GDI whose records
// the tests play and whose brushes and pens they select.
#pragma once

#include "testing/player_fixture.h"

#include <journaltest/journal_test_data.h>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace player_test {

// A journal of pages; define() appends a record that names itself by its
// own offset (the u32 `ownAt` bytes into it, by default the one after its
// type byte) and answers that offset.
class ObjectJournal {
public:
    explicit ObjectJournal(std::u16string_view document = u"Report") : builder_(documentHeader(document)) {}
    DWORD define(const journal::Record& record, DWORD ownAt = 1);
    DWORD add(const journal::Record& record) { return builder_.add(record); }
    // A bitmap's coded size into the size table; answers its index.
    DWORD addBitmapSize(DWORD bytes) { return builder_.addBitmapSize(bytes); }
    void endPage() { builder_.endPage(); }
    Bytes finish(const journal::DocumentSettings& settings = playableSettings());

private:
    journal_test::JournalBuilder builder_;
    std::vector<std::pair<DWORD, DWORD>> own_;  // where each own offset goes, and its value
};

journal::Brush hatchBrush(DWORD foreground, DWORD background, WORD style);
journal::Brush nullBrush();
// A pattern brush of a width x height bitmap of the given depth: its rows
// (memory order) as given, or every byte 0x55 when none are; band-coded as
// the recorder codes them, the coded size entered in the journal's size
// table. A depth the coding does not take carries its rows uncoded.
journal::Brush patternBrush(ObjectJournal& journal, WORD bitsPerPixel, LONG width = 8, LONG height = 8,
                            std::vector<BYTE> rows = {}, DWORD colorTable = 0);
journal::CosmeticPen cosmeticPen(BYTE style, BYTE flags, SHORT width, DWORD colour);
journal::LineAttrs lineAttrs(DWORD brush, DWORD penStyle, LONG width, std::vector<LONG> styles = {});

class ObjectTest : public PlayerTest {
protected:
    ObjectTest();
    ~ObjectTest() override;
    // Opens the journal and plays its document header: the job is started
    // and the file stands at the first record. The calls so far are taken.
    player::PlayerContext& start(const Bytes& journal);
    // Plays the record at a journal offset; answers the error code.
    int playAt(DWORD offset);
    // The file position, as a journal offset.
    std::int64_t position();
    // Ends the job and frees everything.
    void shutdown();

    std::unique_ptr<player::PlayerContext> ctx;
    DWORD handlesBefore = 0;
};

}  // namespace player_test
