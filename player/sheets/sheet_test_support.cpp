/*
 * Builds small journals for the sheet tests and plays them on the recording GDI. A journal made
 * from settings and a header goes to playJournal, which returns the play's code and its log. That
 * log is then filtered by prefix and joined into text, so a test can compare sequences of calls.
 */
#include "sheets/sheet_test_support.h"

#include "reader/journal_reader.h"
#include "frame/player_frame.h"
#include "sheets/sheet_output.h"

#include <journaltest/journal_test_data.h>
#include <render/private_escapes.h>
#include <win/devmode.h>

#include <cstring>

namespace player_test {

using namespace journal;

Bytes devmodeOf(SHORT copies, SHORT duplex) {
    Bytes dm = journal_test::markedDevmode(220);
    std::memcpy(dm.data() + offsetof(DEVMODEW, dmCopies), &copies, sizeof copies);
    std::memcpy(dm.data() + offsetof(DEVMODEW, dmDuplex), &duplex, sizeof duplex);
    return dm;
}

DocumentSettings gridSettings(WORD columns, WORD rows) {
    DocumentSettings s = playableSettings();
    s.config.setWord(cfg::kGridFirst, columns);
    s.config.setWord(cfg::kGridSecond, rows);
    return s;
}

Bytes emptyPages(int count, const DocumentSettings& settings, const DocumentHeader& header) {
    journal_test::JournalBuilder builder(header);
    for (int i = 0; i < count; ++i) builder.endPage();
    return builder.finish(settings);
}

// Plays record by record until a code other than kPlayOk or a raised stop flag. The tweak runs
// before the record that follows the DC's making. Shutdown comes before takeCalls, so its calls
// are in the result; a journal that fails to open gives code -1 and leaves the log untaken.
Played SheetTest::playJournal(const Bytes& journal, const Tweak& tweak) {
    auto ctx = context(writeTemp(journal));
    Played played;
    if (!player::jpOpenJournal(*ctx)) return played;
    player::jpSetProcessPlayer(ctx.get());
    int code = player::kPlayOk;
    bool tweaked = false;
    while (code == player::kPlayOk && ctx->stopFlag == 0) {
        if (!tweaked && ctx->printerDC && tweak) tweak(*ctx);
        tweaked = tweaked || ctx->printerDC;
        code = player::jpPlayNextRecord(*ctx);
    }
    player::jpShutdownPlayer(*ctx, true);
    played.code = code;
    played.calls = takeCalls();
    return played;
}

Log only(const Log& calls, std::initializer_list<std::string> prefixes) {
    Log out;
    for (const std::string& call : calls)
        for (const std::string& prefix : prefixes)
            if (call.compare(0, prefix.size(), prefix) == 0) {
                out.push_back(call);
                // Without this a call matching two prefixes would be listed twice.
                break;
            }
    return out;
}

std::string lines(const Log& calls) {
    std::string out;
    for (const std::string& call : calls) out += call + "\n";
    return out;
}

int answerMarks(int escape, std::span<BYTE> out, DWORD more) {
    if (escape == rk::HOSTESC_QUERYEX && out.size() >= player::kMarkAnswerOffset + 4)
        std::memcpy(out.data() + player::kMarkAnswerOffset, &more, sizeof more);
    return 1;
}

}  // namespace player_test
