/*
 * Feeds hand-built spool buffers to writeSpoolBuffer and checks what reaches a fake printer, what
 * is left on disk and which error the caller sees. The fixture opens a session over fake services
 * that log into a Recorded, reached through a global pointer, and over a list of known overlay
 * paths. Each send is one buffer, so where a test splits its bytes is part of what it checks.
 * Tests that need another file list or a fresh state close the session and open their own, which
 * TearDown then closes.
 */
#include "spool_session.h"
#include "test_stream.h"

#include <win/errors.h>
#include <win/files.h>
#include <win/handleapi.h>

#include <dx/paths.h>
#include <dxtest/root.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace outhooks;
using namespace outhooks::testing;

namespace {

// What the fake printer and the other services were handed.
struct Recorded {
    std::string printer;
    // Compared with the running total, not with a single write: a write that would pass the limit
    // is refused whole, so no part of it shows up in printer.
    DWORD failAfter = 0xffffffff;  // bytes the printer takes before its writes fail
    std::vector<DWORD> errorsShown;
    struct PrinterData {
        std::u16string printer, value;
        Bytes data;
    };
    std::vector<PrinterData> printerData;
};
// The services are plain function pointers without a context argument, so the fakes find the
// running test's record here. SetUp sets it before the session opens, and TearDown clears it after
// the session is closed, since closing may still call a service.
Recorded* g_recorded = nullptr;

BOOL fakeWritePrinter(HANDLE, LPVOID buffer, DWORD count, LPDWORD written) noexcept {
    *written = 0;
    if (g_recorded->printer.size() + count > g_recorded->failAfter) return FALSE;
    g_recorded->printer.append(static_cast<const char*>(buffer), count);
    *written = count;
    return TRUE;
}
// A box loads its texts, which leaves another last error behind.
void fakeShowError(DWORD error) noexcept {
    g_recorded->errorsShown.push_back(error);
    // Overwriting the last error lets a test notice a session that shows the box and does not put
    // the cause back afterwards.
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
}
void fakeSetPrinterData(LPCWSTR printer, LPCWSTR value, const BYTE* data, DWORD size) noexcept {
    g_recorded->printerData.push_back({printer, value, Bytes(data, data + size)});
}

constexpr SpoolServices kServices{fakeWritePrinter, fakeShowError, fakeSetPrinterData};

class RecordReader : public ::testing::Test {
protected:
    void SetUp() override {
        g_recorded = &recorded;
        // Handed to the session; nothing in the fixture deletes it.
        auto* known = new KnownFiles;
        for (auto* name : {u"C:\\overlays\\a.ovl", u"C:\\overlays\\old.ovl"}) known->add(name);
        known->addCreatable(u"C:\\overlays\\new.ovl");
        // The handle is a made-up value: fakeWritePrinter ignores it, and the tests compare it at
        // most.
        session = openSession(reinterpret_cast<HANDLE>(0x40), 7, kServices, known);
        ASSERT_NE(session, nullptr);
        // Named captures create their file directly in this directory, so it has to exist even in
        // tests that write no overlay first.
        fs::create_directories(host(u"C:\\overlays"));
    }
    void TearDown() override {
        // A test that closes the session itself must open another or set the pointer to null, or
        // this would close it twice.
        closeSession(session);
        g_recorded = nullptr;
    }

    BOOL send(const Bytes& b, DWORD* written = nullptr) {
        DWORD n = 0;
        const BOOL ok = writeSpoolBuffer(session, b.data(), static_cast<DWORD>(b.size()), &n);
        if (written) *written = n;
        return ok;
    }

    fs::path host(const char16_t* windowsPath) { return *dx::hostPath(windowsPath); }

    void writeHostFile(const char16_t* windowsPath, const std::string& content) {
        fs::create_directories(host(windowsPath).parent_path());
        std::ofstream(host(windowsPath), std::ios::binary) << content;
    }

    std::string readHostFile(const char16_t* windowsPath) {
        std::ifstream in(host(windowsPath), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    size_t tempFiles() {
        size_t n = 0;
        for (auto& e : fs::directory_iterator(root.path() / "c/windows/temp")) n += e.is_regular_file();
        return n;
    }

    dxtest::MachineRoot root;
    Recorded recorded;
    SpoolSession* session = nullptr;
};

// The choice is made on the first buffer and kept for the session, so well-formed records sent
// later come out raw, headers included. Each case therefore needs a session of its own. The first
// case has 11 bytes, one less than a header.
TEST_F(RecordReader, PlainStreamsPassThroughForGood) {
    const Bytes laterRecords = data("XYZ");
    struct Case {
        Bytes first;
    } cases[] = {
        {Bytes(11, 'a')},                                        // shorter than a header
        {bytesOf("%!PS-Adobe-3.0\n")},                           // no tag at byte 8
        {header(pscore::kSpoolData, 0).size() ? [] {
             Bytes b = header(pscore::kSpoolData, 0);
             b[8] = 0xD2;
             return b;
         }()
                                     : Bytes{}},                // any other tag
    };
    for (const auto& c : cases) {
        closeSession(session);
        recorded.printer.clear();
        session = openSession(nullptr, 1, kServices, nullptr);
        DWORD written = 0;
        EXPECT_TRUE(send(c.first, &written));
        EXPECT_EQ(written, c.first.size());
        EXPECT_TRUE(send(laterRecords));
        const Bytes all = c.first + laterRecords;
        EXPECT_EQ(recorded.printer, std::string(all.begin(), all.end()));
    }
}

TEST_F(RecordReader, DataRecordsReachThePrinterInOrder) {
    DWORD written = 0;
    // The empty record has more bytes behind its header, so it is consumed as a record of length 0
    // and is not left pending for the next buffer.
    const Bytes first = data("%!PS\n") + data("") + data("page 1\n");
    ASSERT_TRUE(send(first, &written));
    EXPECT_EQ(written, first.size());
    // For an unknown type just the 12-byte header is skipped, whatever length it states; a payload
    // behind it would be read as the next header.
    ASSERT_TRUE(send(data("showpage\n") + record(12) + record(40)));  // unknown types are ignored
    EXPECT_EQ(recorded.printer, "%!PS\npage 1\nshowpage\n");
}

TEST_F(RecordReader, ADataHeaderEndingItsBufferTakesTheNextBuffersBytes) {
    // The buffer ends right after a header announcing 5 bytes, so the session stores type and
    // count. The next buffer's first 5 bytes are taken as data before any header is looked for.
    ASSERT_TRUE(send(data("A") + header(pscore::kSpoolData, 5)));
    ASSERT_TRUE(send(bytesOf("BCDEF") + data("G")));
    EXPECT_EQ(recorded.printer, "ABCDEFG");
    // A remainder longer than the next buffer goes on into the one after it.
    ASSERT_TRUE(send(header(pscore::kSpoolData, 6)));
    // Takes 4 of the 6 pending bytes and leaves 2, so the buffer after it has its first header at
    // offset 2.
    ASSERT_TRUE(send(bytesOf("1234")));
    ASSERT_TRUE(send(bytesOf("56") + data("7")));
    EXPECT_EQ(recorded.printer, "ABCDEFG1234567");
}

TEST_F(RecordReader, TemporaryCaptureIsMeasuredReplayedAndLeavesNoFile) {
    ASSERT_TRUE(send(record(pscore::kSpoolCaptureBegin) + data("ABC") + record(pscore::kSpoolCaptureEnd)));
    EXPECT_EQ(recorded.printer, "");
    // Checked while the session still holds the stream open: the data can be reached through the
    // handle but has no name in the directory.
    EXPECT_EQ(tempFiles(), 0u) << "the stored stream is deleted on close, not left named on disk";
    // The size "3" and the content "ABC" are written back to back. Replaying does not use the
    // stream up, so it is still counted afterwards.
    ASSERT_TRUE(send(header(pscore::kSpoolStreamSizeText, 1) + header(pscore::kSpoolStreamReplay, DWORD(pscore::kSpoolLastStream))));
    EXPECT_EQ(recorded.printer, "3ABC");
    EXPECT_EQ(session->streamCount, 1u);
}

TEST_F(RecordReader, DroppingStreamsMovesLaterOnesDown) {
    for (auto* text : {"one", "two", "three"})
        ASSERT_TRUE(send(record(pscore::kSpoolCaptureBegin) + data(text) + record(pscore::kSpoolCaptureEnd)));
    ASSERT_EQ(session->streamCount, 3u);
    // Stream numbers start at 1 and are positions, not identities: once "one" is dropped, "two" is
    // number 1 and "three" number 2. All three records sit in one buffer, so the shift already
    // applies to the next record.
    ASSERT_TRUE(send(header(pscore::kSpoolStreamDrop, 1) + header(pscore::kSpoolStreamReplay, 1) + header(pscore::kSpoolStreamReplay, 2)));
    EXPECT_EQ(recorded.printer, "twothree");
    ASSERT_TRUE(send(header(pscore::kSpoolStreamDrop, DWORD(pscore::kSpoolAllStreams))));
    EXPECT_EQ(session->streamCount, 0u);
    // With no streams, stream records do nothing, whatever their number.
    ASSERT_TRUE(send(header(pscore::kSpoolStreamReplay, 9) + header(pscore::kSpoolStreamDrop, 9) + header(pscore::kSpoolStreamSizeText, 1)));
    EXPECT_EQ(recorded.printer, "twothree");
}

TEST_F(RecordReader, FileSizesAsTextAndBinary) {
    writeHostFile(u"C:\\overlays\\a.ovl", std::string(1000, 'x'));
    Bytes adjusted;
    appendText(adjusted, u"C:\\overlays\\a.ovl");
    appendU32(adjusted, DWORD(-10));
    // The two texts join without a separator: 1000, then 1000 - 10 = 990.
    ASSERT_TRUE(send(nameRecord(pscore::kSpoolFileSizeText, u"C:\\overlays\\a.ovl") + record(pscore::kSpoolFileSizeTextAdjusted, adjusted)));
    EXPECT_EQ(recorded.printer, "1000990");
    recorded.printer.clear();
    ASSERT_TRUE(send(nameRecord(pscore::kSpoolFileSizeBinary, u"c:\\OVERLAYS\\a.ovl")));
    // 1000 is 0x3E8, stored low byte first. The explicit length 4 is needed because the string
    // would otherwise end at the first zero byte.
    EXPECT_EQ(recorded.printer, std::string("\xE8\x03\x00\x00", 4));
    // -10 is 0xFFFFFFF6, so its low byte, the fourth from the end, is 0xF6.
    EXPECT_EQ(adjusted[adjusted.size() - 4], 0xF6) << "the caller's buffer is read, never patched";
}

// A refused or absent file is not a bad record: its name is skipped, nothing is written and the
// send succeeds. The insert at the end shows that the session still works after all the refusals.
TEST_F(RecordReader, FilesTheOverlayStoreDoesNotKnowProduceNothing) {
    writeHostFile(u"C:\\secret.txt", "secret");
    writeHostFile(u"C:\\overlays\\a.ovl", "overlay");
    // old.ovl is on the known list, so it is the link, not the name, that gets it refused.
    fs::create_symlink(host(u"C:\\secret.txt"), host(u"C:\\overlays\\old.ovl"));
    for (auto type : {pscore::kSpoolFileReplay, pscore::kSpoolFileInsert, pscore::kSpoolFileSizeText, pscore::kSpoolFileSizeBinary}) {
        ASSERT_TRUE(send(nameRecord(type, u"C:\\secret.txt")));
        ASSERT_TRUE(send(nameRecord(type, u"C:\\overlays\\..\\secret.txt")));
        ASSERT_TRUE(send(nameRecord(type, u"C:\\overlays\\old.ovl")));  // a link to another file
        ASSERT_TRUE(send(nameRecord(type, u"C:\\overlays\\missing.ovl")));
    }
    EXPECT_EQ(recorded.printer, "");
    ASSERT_TRUE(send(nameRecord(pscore::kSpoolFileInsert, u"C:\\overlays\\a.ovl")));
    EXPECT_EQ(recorded.printer, "overlay");
}

TEST_F(RecordReader, FileReplayEndsCapturingAndInsertFollowsTheDataPath) {
    writeHostFile(u"C:\\overlays\\a.ovl", std::string(5000, 'o'));
    // The replay switches capturing off before it copies, so the file and the later "after" go to
    // the printer, while "in capture" does not reach it.
    ASSERT_TRUE(send(record(pscore::kSpoolCaptureBegin) + data("in capture") + nameRecord(pscore::kSpoolFileReplay, u"C:\\overlays\\a.ovl")));
    ASSERT_TRUE(send(data("after")));
    EXPECT_EQ(recorded.printer, std::string(5000, 'o') + "after");
    recorded.printer.clear();
    // An insert leaves capturing on, so the 5000 bytes land in the stream and the printer receives
    // only the size text.
    ASSERT_TRUE(send(record(pscore::kSpoolCaptureBegin) + nameRecord(pscore::kSpoolFileInsert, u"C:\\overlays\\a.ovl") +
                     record(pscore::kSpoolCaptureEnd) + header(pscore::kSpoolStreamSizeText, DWORD(pscore::kSpoolLastStream))));
    EXPECT_EQ(recorded.printer, "5000");
}

TEST_F(RecordReader, DirectDataBypassesTheCapture) {
    Bytes direct = record(pscore::kSpoolDirectData, bytesOf("direct"));
    ASSERT_TRUE(send(record(pscore::kSpoolCaptureBegin) + data("kept") + direct + record(pscore::kSpoolCaptureEnd) +
                     header(pscore::kSpoolStreamReplay, 1)));
    // Direct data is printed at once, so it comes out ahead of "kept", which was sent earlier but
    // waits for the replay.
    EXPECT_EQ(recorded.printer, "directkept");
}

TEST_F(RecordReader, NamedCaptureIsANewFileOfAKnownName) {
    // The name has to be set before the capture begins; it turns the capture into a file. After
    // the capture ends, "job" goes to the printer again.
    ASSERT_TRUE(send(nameRecord(pscore::kSpoolSetName, u"C:\\overlays\\new.ovl") + record(pscore::kSpoolCaptureBegin) + data("overlay") +
                     record(pscore::kSpoolCaptureEnd) + data("job")));
    EXPECT_EQ(readHostFile(u"C:\\overlays\\new.ovl"), "overlay");
    EXPECT_EQ(recorded.printer, "job");
    EXPECT_EQ(session->streamCount, 0u) << "a named capture is no stored stream";
    EXPECT_TRUE(recorded.errorsShown.empty());
}

// Three causes of refusal: a creatable name whose file already exists, a name on neither list, and
// a name that is known but not creatable.
TEST_F(RecordReader, ANamedCaptureThatCannotBeMadeFailsTheDocument) {
    writeHostFile(u"C:\\overlays\\old.ovl", "already here");
    struct Case {
        const char16_t* name;
    } cases[] = {{u"C:\\overlays\\old.ovl"}, {u"C:\\elsewhere.ovl"}, {u"C:\\overlays\\listed.ovl"}};
    for (const auto& c : cases) {
        closeSession(session);
        auto* known = new KnownFiles;
        known->addCreatable(u"C:\\overlays\\old.ovl");
        known->add(u"C:\\overlays\\listed.ovl");
        session = openSession(nullptr, 1, kServices, known);
        recorded.errorsShown.clear();
        EXPECT_FALSE(send(nameRecord(pscore::kSpoolSetName, c.name) + record(pscore::kSpoolCaptureBegin) + data("x")));
        ASSERT_EQ(recorded.errorsShown.size(), 1u) << "the user is told";
        // The fake box has replaced the last error by now, so this holds only if the session sets
        // the cause again after showing it.
        EXPECT_EQ(GetLastError(), recorded.errorsShown[0]) << "the job fails with the cause shown";
        // Starts at 1 so that the check below proves the count was reset.
        DWORD written = 1;
        EXPECT_FALSE(send(data("more"), &written));
        EXPECT_EQ(written, 0u);
    }
    EXPECT_EQ(readHostFile(u"C:\\overlays\\old.ovl"), "already here") << "an existing file is never replaced";
    EXPECT_FALSE(fs::exists(host(u"C:\\elsewhere.ovl")));
    EXPECT_FALSE(fs::exists(host(u"C:\\overlays\\listed.ovl"))) << "a listed file is read, never created";
}

TEST_F(RecordReader, AnAbortedDocumentRemovesItsUnfinishedNamedCapture) {
    ASSERT_TRUE(send(nameRecord(pscore::kSpoolSetName, u"C:\\overlays\\new.ovl") + record(pscore::kSpoolCaptureBegin) + data("half")));
    // The file exists under its final name while the capture is still running, which is why an
    // abort has to remove it.
    ASSERT_TRUE(fs::exists(host(u"C:\\overlays\\new.ovl")));
    session->state |= kStateAborted;
    closeSession(session);
    // TearDown closes the session as well; null keeps it from closing this one again.
    session = nullptr;
    EXPECT_FALSE(fs::exists(host(u"C:\\overlays\\new.ovl")));
}

TEST_F(RecordReader, ASecondCaptureBeginClosesTheFirstCapture) {
    ASSERT_TRUE(send(record(pscore::kSpoolCaptureBegin) + data("lost") + record(pscore::kSpoolCaptureBegin) + data("kept") +
                     record(pscore::kSpoolCaptureEnd) + header(pscore::kSpoolStreamReplay, 1)));
    EXPECT_EQ(recorded.printer, "kept");
    // The interrupted capture takes no place in the table, so "kept" is stream number 1.
    EXPECT_EQ(session->streamCount, 1u);
}

TEST_F(RecordReader, PrinterDataRecordsAreSplitAtTheirNames) {
    // The value name comes first in the payload, the printer name second, while the service takes
    // them the other way round. With their NULs the names take 12 and 34 bytes, so the data is the
    // 3 bytes from offset 46.
    Bytes payload;
    appendText(payload, u"Value");
    appendText(payload, u"NORVA VX-T710 PS");
    payload.insert(payload.end(), {1, 2, 3});
    ASSERT_TRUE(send(record(pscore::kSpoolSetPrinterData, payload) + data("ok")));
    ASSERT_EQ(recorded.printerData.size(), 1u);
    EXPECT_EQ(recorded.printerData[0].value, u"Value");
    EXPECT_EQ(recorded.printerData[0].printer, u"NORVA VX-T710 PS");
    EXPECT_EQ(recorded.printerData[0].data, (Bytes{1, 2, 3}));
    EXPECT_EQ(recorded.printer, "ok");
}

// Each bad record stands between two good ones. The first is printed and counted, the bad one adds
// nothing to the count, and the last is not reached. The failure lasts: a later good buffer is
// refused with a count of 0.
TEST_F(RecordReader, BadRecordsEndTheDocumentCleanly) {
    Bytes unterminatedNames;
    appendText(unterminatedNames, u"Value");
    appendText(unterminatedNames, u"Printer", false);
    Bytes shortAdjusted;
    appendU32(shortAdjusted, 0);  // four bytes: no room for a name
    Bytes wrongTag = data("x");
    wrongTag[8] = 0;
    struct Case {
        const char* what;
        Bytes bad;
    } cases[] = {
        {"a header cut short", Bytes(5, 0)},
        {"a data length past the buffer", header(pscore::kSpoolData, 100) + bytesOf("short")},
        {"a name length past the buffer", header(pscore::kSpoolFileReplay, 50) + Bytes(10, 'a')},
        {"a negative name length", header(pscore::kSpoolFileInsert, 0xfffffff0)},
        {"a set-name length past the buffer", header(pscore::kSpoolSetName, 0x7fffffff)},
        {"a stream number past the table", header(pscore::kSpoolStreamReplay, 2)},
        {"a stream drop past the table", header(pscore::kSpoolStreamDrop, 0)},
        {"all streams for a replay", header(pscore::kSpoolStreamReplay, DWORD(pscore::kSpoolAllStreams))},
        {"a stream size past the table", header(pscore::kSpoolStreamSizeText, 0x80000000)},
        {"an adjusted size without room for a name", record(pscore::kSpoolFileSizeTextAdjusted, shortAdjusted)},
        {"printer data whose names do not end", record(pscore::kSpoolSetPrinterData, unterminatedNames)},
        {"printer data longer than the buffer", header(pscore::kSpoolSetPrinterData, 40) + Bytes(8, 0)},
        {"a header with another tag", wrongTag},
    };
    const Bytes good = data("good");
    // Gives the table exactly one stream. With an empty table the stream records would be ignored
    // whatever their number, and those cases would not fail.
    const Bytes oneStream = record(pscore::kSpoolCaptureBegin) + data("s") + record(pscore::kSpoolCaptureEnd);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        closeSession(session);
        // Also puts failAfter back to its default, so the printer accepts everything.
        recorded = {};
        session = openSession(nullptr, 1, kServices, nullptr);
        ASSERT_TRUE(send(oneStream));
        DWORD written = 0;
        // Clears what earlier calls left, so the error checked below comes from this send.
        SetLastError(0);
        // The trailing good record adds 16 bytes behind the bad header, so a length meant to be
        // too long must exceed those as well: 100 against 21, 50 against 26, 40 against 24.
        EXPECT_FALSE(send(good + c.bad + good, &written));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
        EXPECT_EQ(written, good.size());
        EXPECT_EQ(recorded.printer, "good");
        EXPECT_FALSE(send(good, &written));
        EXPECT_EQ(written, 0u);
        EXPECT_TRUE(recorded.printerData.empty());
    }
}

TEST_F(RecordReader, AFailedPrinterWriteStopsTheRecordsButFinishesPendingData) {
    recorded.failAfter = 4;
    DWORD written = 0;
    // "abc" brings the total to 3; "defgh" would make it 8, past the limit of 4, and is refused
    // whole.
    EXPECT_FALSE(send(data("abc") + data("defgh") + data("never"), &written));
    EXPECT_EQ(recorded.printer, "abc");
    // A failed data write is not a bad record: its header is counted and its payload is not,
    // giving 15 + 12 = 27.
    EXPECT_EQ(written, data("abc").size() + 12);
    recorded.failAfter = 0xffffffff;
    // The printer accepts writes again, but lastResult stays FALSE and no further record is read.
    EXPECT_FALSE(send(data("later"), &written));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(recorded.printer, "abc");
}

TEST_F(RecordReader, PendingDataIsWrittenAfterAFailure) {
    ASSERT_TRUE(send(data("a") + header(pscore::kSpoolData, 3)));
    session->lastResult = FALSE;
    DWORD written = 0;
    // Pending bytes are written before lastResult is looked at, so "bcd" still goes out. The
    // record behind it is not read, and the call reports failure with a count of 3.
    EXPECT_FALSE(send(bytesOf("bcd") + data("not this"), &written));
    EXPECT_EQ(recorded.printer, "abcd");
    EXPECT_EQ(written, 3u);
}

TEST(SpoolSession, StartsAsTheDocumentStarts) {
    // Runs without the fixture, so it brings its own machine root, declared first to outlive the
    // session.
    dxtest::MachineRoot root;
    SpoolSession* s = openSession(reinterpret_cast<HANDLE>(0x44), 12, kServices, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->signature, kSessionSignature);
    EXPECT_EQ(s->output, reinterpret_cast<HANDLE>(0x44));
    EXPECT_EQ(s->jobId, 12u);
    EXPECT_EQ(s->state, kStateStarted);
    EXPECT_TRUE(s->lastResult);
    EXPECT_EQ(s->capture, INVALID_HANDLE_VALUE);
    EXPECT_NE(s->heap, nullptr);
    closeSession(s);
    // Closing null must be accepted.
    closeSession(nullptr);
}

}  // namespace
