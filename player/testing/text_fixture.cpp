/*
 * Builds one-page journals of font, text and escape records and plays them on a recording GDI
 * table that also has the text calls. TextJournal tracks offsets as records are added, so a font
 * record can be given its own offset from next() and text records can then refer to it. finish
 * closes the page and settles its bounds, after which playJournal writes the bytes to a file and
 * plays them.
 */
#include "testing/text_fixture.h"

#include "reader/file_access.h"
#include "reader/journal_reader.h"

#include <journaltest/journal_test_data.h>

#include <fstream>
#include <iterator>

namespace player_test {

using namespace journal;

// The first record follows the header directly, so its offset is the header's serialised size.
TextJournal::TextJournal(const DocumentHeader& header)
    : builder_(header), next_(static_cast<DWORD>(journal_test::serialise(header).size())) {}

// Zero can stand for "no record yet" in first_ because the header occupies offset 0.
DWORD TextJournal::add(const Record& record) {
    const DWORD at = builder_.add(record);
    if (first_ == 0) first_ = at;
    next_ = at + static_cast<DWORD>(journal_test::serialise(record).size());
    return at;
}

// The end offset is taken before endPage appends the end record there. On a page without records,
// first and end are the same offset.
Bytes TextJournal::finish() {
    if (first_ == 0) first_ = next_;
    end_ = next_;
    builder_.endPage();
    return builder_.finish(playableSettings());
}

// The length is stored in one byte, so a face may have at most 255 characters; 256 would be stored
// as 0.
Font fontRecord(DWORD ownOffset, std::u16string_view face, LONG emHeight, WORD weight) {
    Font f;
    f.head.ownOffset = ownOffset;
    f.head.emHeight = emHeight;
    f.head.weight = weight;
    f.head.baseline[0] = 1;
    f.head.averageVector[0] = 1;
    f.head.pitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    f.head.familyChars = static_cast<BYTE>(face.size());
    f.family = face;
    return f;
}

// The advances flag follows from whether any are given, and is worked out before the vector is
// moved away. The lengths are not compared, so the caller gives one advance a character. The
// colour has three different bytes, which makes a swapped channel visible in the log.
Text textRecord(DWORD font, LONG x, LONG y, std::u16string_view characters, std::vector<LONG> advances) {
    Text t;
    t.head.font = font;
    t.head.x = x;
    t.head.y = y;
    t.head.count = static_cast<DWORD>(characters.size());
    t.head.flags = advances.empty() ? 0 : kTextAdvances;
    t.head.foreground = 0x00112233;
    t.characters = characters;
    t.advances = std::move(advances);
    return t;
}

journal::Escape escapeRecord(WORD escape, Bytes data) { return journal::Escape{escape, std::move(data)}; }

// A missing font file gives empty bytes, not an error.
Bytes systemFontFile(const std::string& name) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/" + name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

player::FontDef* fontDef(player::PlayerContext& ctx, DWORD key) {
    return player::jpObjectFindAs<player::FontDef>(ctx, player::kObjectFont, key);
}

player::InstalledFontFile* fontFile(player::PlayerContext& ctx, DWORD key) {
    return player::jpObjectFindAs<player::InstalledFontFile>(ctx, player::kObjectFontFile, key);
}

// The callback counts and then answers true, so that the walk goes on to the next object.
std::size_t fontFileCount(player::PlayerContext& ctx) {
    std::size_t count = 0;
    player::jpObjectWalk(ctx, player::kObjectFontFile, [&](player::ObjectDef&) { return ++count, true; });
    return count;
}

// Keeps the log's order. The inner loop stops at the first match, so a line that fits two prefixes
// appears once.
Log only(const Log& log, std::initializer_list<std::string> prefixes) {
    Log out;
    for (const std::string& line : log)
        for (const std::string& p : prefixes)
            if (line.starts_with(p)) {
                out.push_back(line);
                break;
            }
    return out;
}

// The table is the fixture's own copy, so a test can change its rows without touching the shared
// one.
TextTest::TextTest() : gdi(recordingGdi()) {
    addTextCalls(gdi);
    useTextScript(&textScript);
}

TextTest::~TextTest() { useTextScript(nullptr); }

// finish must run before first and end are read, since it settles both.
std::unique_ptr<player::PlayerContext> TextTest::playJournal(TextJournal& journal, int& played) {
    const Bytes bytes = journal.finish();
    return playJournal(bytes, journal.first(), journal.end(), played);
}

// The context comes back even when play fails, with the code in played. It points to this
// fixture's table, so it must not outlive the test.
std::unique_ptr<player::PlayerContext> TextTest::playJournal(const Bytes& bytes, DWORD first, DWORD end, int& played) {
    auto ctx = context(writeTemp(bytes));
    ctx->gdi = &gdi;
    played = play(*ctx);
    return ctx;
}

}  // namespace player_test
