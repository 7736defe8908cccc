/*
 * Builds journals in memory, writes them to the temporary folder and plays them, and spells out
 * the GDI log a one-page job should leave. The expected logs are nested: jobOf joins jobStart,
 * onePageSide and two closing calls, and onePageSide repeats viewportReset, so a change in one
 * shows in the logs built on it. A test goes from writeTemp to context to play, which registers
 * the context as the process's player. The fixture's constructor installs its script and empties
 * the shared call log; its destructor withdraws both script and player.
 */
#include "testing/player_fixture.h"

#include "reader/file_access.h"
#include "reader/journal_reader.h"
#include "frame/player_frame.h"

#include <dx/paths.h>
#include <win/modules.h>
#include <win/user.h>

#include <filesystem>
#include <fstream>

namespace player_test {

using namespace journal;

// Writes each UTF-16 unit low byte first, so u"A" gives 41 00. A surrogate pair passes through as
// two units, four bytes.
Bytes utf16(std::u16string_view text) {
    Bytes out;
    for (char16_t c : text) {
        out.push_back(static_cast<BYTE>(c & 0xFF));
        out.push_back(static_cast<BYTE>(c >> 8));
    }
    return out;
}

DocumentHeader documentHeader(std::u16string_view document, std::u16string_view output, WORD devmodeBytes, WORD flags) {
    DocumentHeader h;
    h.flags = flags;
    h.strings[kStringPrinter] = utf16(u"NORVA VX-T710 PS");
    h.strings[kStringPort] = utf16(u"LPT1:");
    h.strings[kStringOutput] = utf16(output);
    h.strings[kStringDocument] = utf16(document);
    h.devmode = journal_test::markedDevmode(devmodeBytes);
    return h;
}

DocumentSettings playableSettings() {
    DocumentSettings s;
    s.config.setWord(cfg::kLayoutMode, kLayoutNup);
    s.config.setFlag(kFlagNup, true);
    s.config.setWord(cfg::kGridFirst, 1);
    s.config.setWord(cfg::kGridSecond, 1);
    return s;
}

Bytes onePageJournal(const DocumentHeader& header, const DocumentSettings& settings) {
    journal_test::JournalBuilder builder(header);
    builder.endPage();
    return builder.finish(settings);
}

// The size in the StartDocW line is computed from DOCINFOW because that structure holds pointers
// and its size depends on the platform's pointer width.
Log jobStart(const std::string& document, const std::string& output, const std::string& devmode) {
    // The side's DEVMODE takes the orientation of its page entry (portrait),
    // and the DC's DEVMODE is patched to the first side's.
    const std::string ic = "CreateICW winspool NORVA VX-T710 PS output=null dm=" + devmode;
    return {ic + " orientation=1 copies=0 paper=9", "DeleteDC ic", ic + " orientation=0 copies=0 paper=9", "DeleteDC ic",
            "CreateDCW winspool NORVA VX-T710 PS output=null dm=" + devmode + " orientation=1 copies=0 paper=9",
            "SetAbortProc",
            "SetICMMode 1",
            "StartDocW name=" + document + " output=" + output + " type=Raw size=" + std::to_string(sizeof(DOCINFOW)),
            "ExtEscape 15200 in=4:1 out=4",
            "ExtEscape 15201 in=4:1 out=4"};
}

// The clip is reset to null before the region is deleted, and the log is compared in that order.
// With an empty name there is no region to delete and the DeleteObject line is left out.
Log viewportReset(const std::string& pageClip) {
    Log calls{"SetMapMode 7", "SetWindowOrgEx 0 0", "SetWindowExtEx 4760 6816", "SetViewportOrgEx 0 0",
              "SetViewportExtEx 4760 6816", "SelectClipRgn null"};
    if (!pageClip.empty()) calls.push_back("DeleteObject " + pageClip);
    return calls;
}

// The clip's right and bottom edges lie one unit beyond the viewport's far corner, as region edges
// are exclusive: 96 + 4570 + 1 = 4667 and 96 + 6543 + 1 = 6640. A change to the viewport numbers
// must be carried into the CreateRectRgn line too.
Log onePageSide(const std::string& devmode) {
    Log calls{"ResetDCW dm=" + devmode + " orientation=1 copies=0 paper=9",
              "SetAbortProc",
              "ExtEscape 15208 in=8:0,1 out=8",
              "ExtEscape 15208 in=8:1,0 out=8",
              "ExtEscape 15204 in=8:1,1 out=8",
              "StartPage",
              "SetICMMode 1"};
    append(calls, viewportReset());
    // The side mark is answered with nothing: marks stop after it.
    calls.push_back("ExtEscape 15212 in=67:mark 272 out=67");
    append(calls, viewportReset());
    // The page fills the printable area less its own margins, shrunk to fit.
    append(calls, {"SetMapMode 7", "SetWindowOrgEx 0 0", "SetWindowExtEx 4760 6816", "SetViewportOrgEx 96 96",
                   "SetViewportExtEx 4570 6543", "CreateRectRgn 96 96 4667 6640 -> obj1", "SelectClipRgn obj1",
                   "ExtEscape 15232 in=40 out=0", "ExtEscape 15209 in=16 out=0"});
    // The page clip is selected again before the closing escapes, and its deletion comes later,
    // inside viewportReset. The name obj1 must match the one given at creation.
    append(calls, {"SelectClipRgn obj1", "ExtEscape 15232 in=0 out=0", "ExtEscape 15209 in=0 out=0"});
    append(calls, viewportReset("obj1"));
    calls.push_back("EndPage");
    return calls;
}

Log jobOf(const std::string& document, const std::string& output, const std::string& devmode) {
    Log calls = jobStart(document, output, devmode);
    append(calls, onePageSide(devmode));
    append(calls, {"EndDoc", "DeleteDC"});
    return calls;
}

void append(Log& calls, const Log& more) { calls.insert(calls.end(), more.begin(), more.end()); }

// Works on a copy, so the caller's journal stays as it was. The value 0x0102 is written as 02 01
// 00 00. at() throws when the field would run past the end. The kTrailer offsets count from the
// end, so a caller passes bytes.size() - kTrailerTotal, for instance.
Bytes patched32(Bytes bytes, std::size_t offset, DWORD value) {
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<BYTE>(value >> (8 * i));
    return bytes;
}

// Searches by window class with any title; null when no such window exists.
HWND playerWindow() { return FindWindowW(u"JFPLAYER", nullptr); }

// The module is mapped as a data file, which makes its resources readable without running its
// code. The GDI table and the script must be in place before WinMain, which may draw on them at
// once. The script is still installed on return, so it has to live until another one replaces it.
int runPlayerProgram(const std::string& arguments, GdiScript& script) {
    HMODULE program = LoadLibraryExA("C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL", nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_NE(program, nullptr);
    player::jpUseGdi(&recordingGdi());
    useScript(&script);
    takeCalls();
    // WinMain takes a writable, terminated string, so the arguments are copied into a buffer of
    // their own.
    std::vector<char> line(arguments.begin(), arguments.end());
    line.push_back('\0');
    return WinMain(program, nullptr, line.data(), 0);
}

PlayerTest::PlayerTest() { useScript(&script); takeCalls(); }

// The script is a member and dies after this body, so the shared pointer to it is cleared first.
// The process player is cleared as well, because the test owns that context and may already have
// freed it.
PlayerTest::~PlayerTest() {
    useScript(nullptr);
    player::jpSetProcessPlayer(nullptr);
}

// The stream is a temporary that closes at the end of its statement, so the file is complete
// before its path is returned. Writing again under the same name replaces the earlier content. The
// path is widened character by character, which suits ASCII names.
std::string PlayerTest::writeTemp(const Bytes& bytes, const std::string& name) {
    const std::string path = "C:\\WINDOWS\\TEMP\\" + name;
    const auto host = dx::hostPath(std::u16string(path.begin(), path.end()));
    std::ofstream(*host, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A path without a host counterpart counts as a file that does not exist.
bool PlayerTest::tempFileExists(const std::string& name) const {
    const std::string path = "C:\\WINDOWS\\TEMP\\" + name;
    const auto host = dx::hostPath(std::u16string(path.begin(), path.end()));
    return host && std::filesystem::exists(*host);
}

// journalPath is given a pointer to characters, so the path is kept in a member that outlives this
// call. The next call rewrites that member; use one context at a time.
std::unique_ptr<player::PlayerContext> PlayerTest::context(const std::string& path) {
    auto ctx = std::make_unique<player::PlayerContext>();
    ctx->gdi = &recordingGdi();
    pathStore_ = path;
    ctx->journalPath = pathStore_.data();
    return ctx;
}

// A journal that does not open is never registered as the process's player. The loop ends at the
// first code other than kPlayOk or once stopFlag is set, so an answer of kPlayOk means that
// stopFlag ended it.
int PlayerTest::play(player::PlayerContext& ctx) {
    if (!player::jpOpenJournal(ctx)) return -1;
    player::jpSetProcessPlayer(&ctx);
    int code = player::kPlayOk;
    while (code == player::kPlayOk && ctx.stopFlag == 0) code = player::jpPlayNextRecord(ctx);
    return code;
}

}  // namespace player_test
