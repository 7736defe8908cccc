// Document events of DORVAXU.DLL on printer DCs of an installed root: the
// DLL loaded from the driver directory by GDI, and called directly too.
#include "settings/field_layout.h"
#include "settings/setting_codes.h"
#include "ui/dorvaxu_fixture.h"

#include <dx/paths.h>
#include <dx/text.h>
#include <journal/playback_marker.h>
#include <journal/walker.h>
#include <win/gdi.h>
#include <win/winddi.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <thread>
#include <utility>
#include <variant>

namespace ds {
namespace {

using test::Dorvaxu;
namespace fs = std::filesystem;

class DocumentEvents : public Dorvaxu {
protected:
    void SetUp() override {
        Dorvaxu::SetUp();
        documentEvent = entry<PFN_DrvDocumentEvent>("DrvDocumentEvent");
        ASSERT_NE(documentEvent, nullptr);
        printer = install(kModel);
        ASSERT_NE(printer, nullptr);
    }
    void TearDown() override {
        for (HDC dc : dcs) DeleteDC(dc);
        Dorvaxu::TearDown();
    }
    HDC createDc() {
        HDC dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, nullptr);
        EXPECT_NE(dc, nullptr) << GetLastError();
        if (dc) dcs.push_back(dc);
        return dc;
    }
    void deleteDc(HDC dc) {
        std::erase(dcs, dc);
        EXPECT_TRUE(DeleteDC(dc));
    }
    int escapeEvent(HDC dc, int escape, std::vector<BYTE> input, std::vector<BYTE>* output) {
        DOCEVENT_ESCAPE event{escape, static_cast<int>(input.size()), input.data()};
        return documentEvent(printer, dc, DOCUMENTEVENT_ESCAPE, sizeof event, &event,
                             output ? static_cast<ULONG>(output->size()) : 0, output ? output->data() : nullptr);
    }

    // The printer's DEVMODE asking for four pages a side: a job that is
    // recorded into a journal, unless the DEVMODE is a journal's own.
    std::vector<BYTE> recordingDevmode(bool marked) {
        std::vector<BYTE> devmode = test::printerDevmode(printer);
        EXPECT_FALSE(devmode.empty());
        if (devmode.empty()) return devmode;
        test::setPrivateInt(devmode, devmodeField("iJFOption"), 1);
        test::setPrivateInt(devmode, devmodeField("iMultiImage"), 2);
        if (marked) {
            EXPECT_TRUE(journal::setPlaybackMarker(devmode));
        }
        return devmode;
    }
    HDC createDc(std::vector<BYTE>& devmode) {
        HDC dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
        EXPECT_NE(dc, nullptr) << GetLastError();
        if (dc) dcs.push_back(dc);
        return dc;
    }
    // The journal path the recorder holds (escape 15220); empty for none.
    static std::u16string recorderJournal(HDC dc) {
        std::array<char16_t, MAX_PATH + 1> path{};
        const int read = ExtEscape(dc, 15220, 0, nullptr, MAX_PATH * 2, reinterpret_cast<LPSTR>(path.data()));
        return read > 0 ? std::u16string(path.data()) : std::u16string();
    }
    // The TQK journals in the temporary folder; the owner marks beside them
    // (names with a ':', which no Windows path has) are not journals.
    std::vector<fs::path> journalsLeft() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(root.path() / "c/windows/temp")) {
            const std::string file = entry.path().filename().string();
            if (file.find(':') != std::string::npos) continue;
            if (file.size() > 3 && dx::equalsNoCase(dx::utf8ToUtf16(file.substr(0, 3)), u"TQK")) found.push_back(entry.path());
        }
        return found;
    }
    // The test's child program stands in for the journal player: it notes
    // the line it was started with and leaves the journal alone.
    void standInForPlayer() {
        fs::copy_file(root.driverDirectory() / "dxchild.exe", root.driverDirectory() / "dorvaxq.exe",
                      fs::copy_options::overwrite_existing);
    }
    // The stand-in's line, once it has noted all of it; empty when it never started.
    std::string standInLine() {
        const fs::path note = root.path() / "c/windows/temp/dxchild.txt";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::string text;
        while (text.find("\n-d\n") == std::string::npos && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            text = bytesOf(note);
        }
        fs::remove(note);
        return text.substr(0, text.find('\n'));
    }
    static std::string bytesOf(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The escapes of the given numbers a journal holds, with their data, in
    // the order they were recorded: those before the first page in the
    // document header, the others as records of their own.
    using RecordedEscape = std::pair<WORD, std::vector<BYTE>>;
    static std::optional<std::vector<RecordedEscape>> recordedEscapes(const std::string& file,
                                                                      std::initializer_list<WORD> numbers,
                                                                      std::string& why) {
        std::vector<RecordedEscape> found;
        auto keep = [&](WORD escape, const std::vector<BYTE>& data) {
            if (std::find(numbers.begin(), numbers.end(), escape) != numbers.end()) found.emplace_back(escape, data);
        };
        auto visit = [&](DWORD, DWORD, const journal::Record& record) {
            if (const auto* header = std::get_if<journal::DocumentHeader>(&record)) {
                for (const journal::EscapeBlockEntry& entry : header->escapes)
                    if (!entry.raw) keep(entry.escape, entry.data);
            } else if (const auto* escape = std::get_if<journal::Escape>(&record)) {
                keep(escape->escape, escape->data);
            }
            return true;
        };
        if (!journal::walkJournal(std::span(reinterpret_cast<const BYTE*>(file.data()), file.size()), visit, &why))
            return std::nullopt;
        return found;
    }

    static constexpr INT kModel = 2;
    const std::u16string name{kModelTable.rows[kModel].name};
    PFN_DrvDocumentEvent documentEvent = nullptr;
    HANDLE printer = nullptr;
    std::vector<HDC> dcs;
};

// The escapes of DOCUMENTEVENT_ESCAPE the driver answers itself.
TEST_F(DocumentEvents, EscapeEventAnswers) {
    HDC dc = createDc();
    ASSERT_NE(dc, nullptr);
    std::vector<BYTE> marks(67, 0);
    marks[0] = 67;
    marks[4] = 21;
    std::vector<BYTE> answer(67, 0xcc);
    struct Case {
        int escape;
        std::vector<BYTE> input;
        std::vector<BYTE>* output;
        int expected;
    } cases[] = {
        {33, {1, 0}, nullptr, 1},          // EPS printing, sent on as 32801
        {4000, {}, nullptr, 1},            // below the private range
        {0x8000 | 19, {}, nullptr, 1},
        {15212, marks, &answer, 0},        // page marks: the interface half's render query answers 0 to kind 21
        {15000, {}, nullptr, 0},
        {30001, {}, nullptr, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.escape);
        EXPECT_EQ(escapeEvent(dc, c.escape, c.input, c.output), c.expected);
    }
    // The query's answer 0 travels back in the escape's own output, nothing else is written.
    std::vector<BYTE> expected(67, 0xcc);
    std::fill(expected.begin() + 8, expected.begin() + 12, BYTE{0});
    EXPECT_EQ(answer, expected);
    // Events of a DC the driver does not know, on a printer it knows.
    EXPECT_EQ(escapeEvent(nullptr, 4000, {}, nullptr), 1);
    EXPECT_EQ(documentEvent(printer, nullptr, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr), 0);
    EXPECT_EQ(documentEvent(nullptr, nullptr, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr), 0) << "no printer";
}

// EPS printing asked for in DOCUMENTEVENT_ESCAPE goes on to the DC as
// 32801. The event is sent here the way GDI sends it before it passes an
// application's escape on, but without that escape: whatever the job shows
// came through 32801 alone. With EPS printing on, the generator leaves the
// job to the application: no job header and no page structure, just the
// drawing. The application's own escape takes both roads; the event alone
// then turns EPS printing off again.
TEST_F(DocumentEvents, EpsPrintingEventReachesTheGeneratorAsItsPrivateTwin) {
    enum class Road { Event, Application };
    struct Case {
        const char* what;
        std::vector<std::pair<Road, BYTE>> steps;
        bool eps;
    } cases[] = {
        {"nothing asked", {}, false},
        {"the event alone", {{Road::Event, 1}}, true},
        {"the application's escape", {{Road::Application, 1}}, true},
        {"the event turns it off", {{Road::Application, 1}, {Road::Event, 0}}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HDC dc = createDc();
        ASSERT_NE(dc, nullptr);
        const std::u16string output = u"C:\\WINDOWS\\TEMP\\eps" + dx::utf8ToUtf16(std::to_string(n++)) + u".prn";
        DOCINFOW doc{sizeof(DOCINFOW), u"EPS", output.c_str(), nullptr, 0};
        ASSERT_GT(StartDocW(dc, &doc), 0) << GetLastError();
        for (const auto& [road, on] : c.steps) {
            std::vector<BYTE> input{on, 0};
            if (road == Road::Event) {
                EXPECT_EQ(escapeEvent(dc, EPSPRINTING, input, nullptr), 1);
            } else {
                EXPECT_EQ(ExtEscape(dc, EPSPRINTING, 2, reinterpret_cast<LPCSTR>(input.data()), 0, nullptr), 1);
            }
        }
        ASSERT_GT(StartPage(dc), 0);
        ASSERT_TRUE(PatBlt(dc, 100, 100, 200, 200, BLACKNESS));
        ASSERT_GT(EndPage(dc), 0);
        ASSERT_GT(EndDoc(dc), 0);
        deleteDc(dc);
        const std::string job = bytesOf(*dx::hostPath(output));
        ASSERT_FALSE(job.empty());
        EXPECT_EQ(job.find("@PJL") == std::string::npos, c.eps);
        EXPECT_EQ(job.find("%!PS-Adobe-3.0") == std::string::npos, c.eps);
        EXPECT_EQ(job.find("%%Page:1 1") == std::string::npos, c.eps);
        EXPECT_EQ(job.find("100 100 B\nf\n") != std::string::npos, c.eps) << "the square, uncompressed";
    }
}

// The recorder keeps each escape it is given by its number, so a recorded
// job tells the two apart: the application's EPS printing escape reaches
// the driver as 32801 from the interface half, then as itself from GDI.
// Pages printed back to front need no drawing work, so the job keeps the
// pass-through these escapes depend on.
TEST_F(DocumentEvents, EpsPrintingIsRecordedAsItsPrivateTwinThenItself) {
    standInForPlayer();
    std::vector<BYTE> devmode = test::printerDevmode(printer);
    ASSERT_FALSE(devmode.empty());
    test::setPrivateInt(devmode, devmodeField("iPrnOrder"), 1);
    HDC dc = createDc(devmode);
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"EPS", u"C:\\WINDOWS\\TEMP\\eps.prn", nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0) << GetLastError();
    ASSERT_FALSE(recorderJournal(dc).empty()) << "the job is recorded";
    const std::vector<BYTE> on{1, 0};
    EXPECT_EQ(ExtEscape(dc, EPSPRINTING, 2, reinterpret_cast<LPCSTR>(on.data()), 0, nullptr), 1);
    ASSERT_GT(StartPage(dc), 0);
    const std::vector<BYTE> off{0, 0};
    EXPECT_EQ(ExtEscape(dc, EPSPRINTING, 2, reinterpret_cast<LPCSTR>(off.data()), 0, nullptr), 1);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    standInLine();
    deleteDc(dc);

    const std::vector<fs::path> journals = journalsLeft();
    ASSERT_EQ(journals.size(), 1u);
    const std::string file = bytesOf(journals.front());
    fs::remove(journals.front());
    std::string why;
    const std::optional<std::vector<RecordedEscape>> eps = recordedEscapes(file, {EPSPRINTING, 32801}, why);
    ASSERT_TRUE(eps) << why;
    EXPECT_EQ(*eps, (std::vector<RecordedEscape>{{32801, on}, {EPSPRINTING, on}, {32801, off}, {EPSPRINTING, off}}));
}

// CREATEDCPRE hands the DEVMODE back and answers 1, unless the private
// DEVMODE says a font is being downloaded; only an answer of 1 takes a
// reference on the module, which CREATEDCPOST without a DC gives back.
TEST_F(DocumentEvents, CreationAnswers) {
    std::vector<BYTE> devmode = test::printerDevmode(printer);
    ASSERT_FALSE(devmode.empty());
    std::u16string driver(u"DORVAXK.DLL");
    DOCEVENT_CREATEDCPRE pre{driver.data(), const_cast<LPWSTR>(name.c_str()), reinterpret_cast<DEVMODEW*>(devmode.data()),
                             FALSE};
    DEVMODEW* handedBack = nullptr;
    EXPECT_EQ(documentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof handedBack, &handedBack), 1);
    EXPECT_EQ(handedBack, pre.pdm);
    EXPECT_EQ(documentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPOST, 0, nullptr, 0, nullptr), 0);

    const DWORD fontCode = dsGetSettingCode(1033);
    ASSERT_NE(fontCode, 0u);
    storeAt<LONG>(devmode.data(), codeOffset(fontCode), 1);
    handedBack = nullptr;
    EXPECT_EQ(documentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof handedBack, &handedBack), 0);
    // A record shorter than three pointers is not read.
    handedBack = nullptr;
    EXPECT_EQ(documentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, 2 * sizeof(void*), &pre, sizeof handedBack, &handedBack), 1);
    EXPECT_EQ(handedBack, nullptr);
    EXPECT_EQ(documentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPOST, 0, nullptr, 0, nullptr), 0);
    FreeLibrary(module);
    module = nullptr;
    EXPECT_EQ(GetModuleHandleW(u"DORVAXU.DLL"), nullptr) << "every reference taken was given back";
}

// Ten DCs get slots, the eleventh none; each prints, and once all are gone
// the module holds no reference on itself.
TEST_F(DocumentEvents, EleventhDcGetsNoSlotAndReferencesStayBalanced) {
    for (int i = 0; i < 11; ++i) ASSERT_NE(createDc(), nullptr);
    int n = 0;
    for (HDC dc : std::vector<HDC>(dcs.rbegin(), dcs.rend())) {
        SCOPED_TRACE(n);
        const std::u16string output = u"C:\\WINDOWS\\TEMP\\dc" + dx::utf8ToUtf16(std::to_string(n++)) + u".prn";
        DOCINFOW doc{sizeof(DOCINFOW), u"Eleven", output.c_str(), nullptr, 0};
        ASSERT_GT(StartDocW(dc, &doc), 0);
        ASSERT_GT(StartPage(dc), 0);
        ASSERT_GT(EndPage(dc), 0);
        ASSERT_GT(EndDoc(dc), 0);
        EXPECT_TRUE(fs::exists(*dx::hostPath(output)));
    }
    deleteDc(dcs.back());  // the eleventh, without a slot
    EXPECT_NE(GetModuleHandleW(u"DORVAXU.DLL"), nullptr);
    while (!dcs.empty()) deleteDc(dcs.back());
    EXPECT_NE(GetModuleHandleW(u"DORVAXU.DLL"), nullptr) << "the test's own reference is left";
    FreeLibrary(module);
    module = nullptr;
    EXPECT_EQ(GetModuleHandleW(u"DORVAXU.DLL"), nullptr);
}

// The application's name reaches the rendering side when the DC is made.
TEST_F(DocumentEvents, ApplicationNameReachesTheRenderingSide) {
    HDC dc = createDc();
    ASSERT_NE(dc, nullptr);
    DWORD sizeAnswer = 0;
    const int size = ExtEscape(dc, 15002, 0, nullptr, sizeof sizeAnswer, reinterpret_cast<LPSTR>(&sizeAnswer));
    ASSERT_GT(size, static_cast<int>(kBaseSystemBlockOffset));
    std::vector<BYTE> blob(static_cast<std::size_t>(size));
    ASSERT_GT(ExtEscape(dc, 15000, 0, nullptr, size, reinterpret_cast<LPSTR>(blob.data())), 0);
    const DWORD system = loadAt<DWORD>(blob.data(), devmodeField("iOffsetSS").offset);
    const PlacedField name = systemField("szAppName");
    ASSERT_LE(system + name.offset + name.size, blob.size());
    std::u16string app(name.size / 2, u'\0');
    std::memcpy(app.data(), blob.data() + system + name.offset, name.size);
    app.resize(app.find(u'\0'));
    EXPECT_EQ(app, u"dorvaxu_events_test");
}

// An application naming a journal of its own choice (15221) changes
// nothing of what the interface half hands over or deletes: the player is
// given the DC's own journal, an aborted job deletes only that one, and the
// other file keeps its bytes, whether the job is spooled or the printer is
// paused and the recorder writes the journal itself.
TEST_F(DocumentEvents, AnApplicationsOwnJournalPathLeavesItsVictimUntouched) {
    standInForPlayer();
    const std::string kept = "another job's journal";
    std::u16string victimPath = u"C:\\WINDOWS\\TEMP\\TQKBEEF.tmp";
    const fs::path victim = *dx::hostPath(victimPath);
    victimPath.resize(MAX_PATH, u'\0');
    struct Case {
        bool paused, abort;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.paused ? "paused, " : "spooled, ") + (c.abort ? "aborted" : "ended"));
        std::ofstream(victim, std::ios::binary | std::ios::trunc) << kept;
        ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, c.paused ? PRINTER_CONTROL_PAUSE : PRINTER_CONTROL_RESUME));
        std::vector<BYTE> devmode = recordingDevmode(false);
        HDC dc = createDc(devmode);
        ASSERT_NE(dc, nullptr);
        DOCINFOW doc{sizeof(DOCINFOW), u"Victim", u"C:\\WINDOWS\\TEMP\\victim.prn", nullptr, 0};
        ASSERT_GT(StartDocW(dc, &doc), 0) << GetLastError();
        const std::u16string own = recorderJournal(dc);
        ASSERT_TRUE(dx::equalsNoCase(own.substr(0, 19), u"C:\\WINDOWS\\TEMP\\TQK")) << dx::utf16ToUtf8(own);
        ExtEscape(dc, 15221, MAX_PATH * 2, reinterpret_cast<LPCSTR>(victimPath.data()), 0, nullptr);
        ASSERT_GT(StartPage(dc), 0);
        ASSERT_GT(EndPage(dc), 0);
        if (c.abort) {
            EXPECT_GT(AbortDoc(dc), 0);
            EXPECT_FALSE(fs::exists(*dx::hostPath(own))) << "the DC's own journal is deleted";
        } else {
            EXPECT_GT(EndDoc(dc), 0);
            EXPECT_NE(standInLine().find("-j\"" + dx::utf16ToUtf8(own) + "\""), std::string::npos)
                << "the player is given the DC's own journal";
        }
        deleteDc(dc);
        EXPECT_EQ(bytesOf(victim), kept);
        for (const fs::path& left : journalsLeft())
            if (left != victim) fs::remove(left);
    }
    ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_RESUME));
}

// A DC whose DEVMODE carries the PlaybackMarker prints the journal player's
// job: it goes straight to the generator, so the interface half makes no
// journal and names none to the recorder, and the job reaches the output
// the document names. Unmarked, the same settings are recorded.
TEST_F(DocumentEvents, APlaybackMarkerDevmodeSendsNoJournalEscapes) {
    standInForPlayer();
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "marked" : "unmarked");
        std::vector<BYTE> devmode = recordingDevmode(marked);
        HDC dc = createDc(devmode);
        ASSERT_NE(dc, nullptr);
        const std::u16string output = marked ? u"C:\\WINDOWS\\TEMP\\marked.prn" : u"C:\\WINDOWS\\TEMP\\unmarked.prn";
        DOCINFOW doc{sizeof(DOCINFOW), u"Marked", output.c_str(), nullptr, 0};
        ASSERT_GT(StartDocW(dc, &doc), 0) << GetLastError();
        DWORD journalEscape = 15226;
        EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, sizeof journalEscape, reinterpret_cast<LPCSTR>(&journalEscape), 0, nullptr) > 0,
                  !marked);
        EXPECT_EQ(recorderJournal(dc).empty(), marked);
        EXPECT_EQ(journalsLeft().empty(), marked);
        ASSERT_GT(StartPage(dc), 0);
        ASSERT_GT(EndPage(dc), 0);
        ASSERT_GT(EndDoc(dc), 0);
        if (!marked) standInLine();
        deleteDc(dc);
        const std::string job = bytesOf(*dx::hostPath(output));
        EXPECT_EQ(job.find("%!PS-Adobe-3.0") != std::string::npos, marked) << "the document's output holds the job";
        for (const fs::path& left : journalsLeft()) fs::remove(left);
    }
}

}  // namespace
}  // namespace ds
