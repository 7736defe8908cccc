// The program from WinMain to its end, each run in a child process of its
// own (a process registers the window class once): the window's states, a
// close from outside, the abort procedure and the deletion of the journal.
#include "imposition/gdi_table.h"
#include "testing/player_fixture.h"
#include "frame/player_frame.h"

#include <dx/paths.h>
#include <dxtest/child.h>
#include <journal/record_parts.h>
#include <win/modules.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace player_test {
namespace {

using player::PlayerContext;


// Runs the player from WinMain to its exit, each time in a child process, against a scripted GDI
// that records its calls. The worker calls startDoc while it plays the header, so the
// duringStartDoc hook looks at the window from the worker thread while the main thread still pumps
// messages. Inside the child the recorded calls are compared with the expected job; the parent
// then looks at the disk to see whether the journal was deleted. The tests of the abort and window
// procedures need no whole run and call the functions directly.
class Lifecycle : public PlayerTest {
protected:
    // The player loads the library named by -l from its own folder, so the package has to be in
    // place before a run.
    void SetUp() override { root.installPackageFiles(); }

    static int runPlayer(const std::string& arguments, GdiScript& script) { return runPlayerProgram(arguments, script); }

    // Widens char by char, which is right for ASCII paths only. The path must have a host form,
    // since the result is dereferenced at once.
    std::string hostOf(const std::string& windowsPath) const {
        return *dx::hostPath(std::u16string(windowsPath.begin(), windowsPath.end()));
    }
};

TEST_F(Lifecycle, AJournalAskingForAHiddenPlayerKeepsItsWindowHidden) {
    const std::string path = writeTemp(onePageJournal(documentHeader(u"Report", u"", 220, journal::kHeaderHidePlayer)));
    EXPECT_EQ(dxtest::runInChild([&] {
                  // Proves that the hook ran: expectations inside a hook that is never called
                  // would pass unnoticed.
                  bool seen = false;
                  script.duringStartDoc = [&] {
                      HWND window = playerWindow();
                      seen = window != nullptr;
                      EXPECT_FALSE(IsWindowVisible(window));
                      EXPECT_FALSE(IsIconic(window));
                  };
                  EXPECT_EQ(runPlayer("-j\"" + path + "\" -lDORVAXL.DLL -d", script), 0);
                  EXPECT_TRUE(seen);
                  EXPECT_EQ(takeCalls(), jobOf());
                  // The worker posts WM_CLOSE when it finishes, and the window is destroyed before
                  // the message loop ends.
                  EXPECT_EQ(playerWindow(), nullptr);
              }),
              0);
    EXPECT_FALSE(tempFileExists());
}

TEST_F(Lifecycle, AnyOtherJournalShowsAMinimisedButtonThatNeverOpens) {
    const std::string path = writeTemp(onePageJournal());
    EXPECT_EQ(dxtest::runInChild([&] {
                  script.duringStartDoc = [&] {
                      HWND window = playerWindow();
                      EXPECT_TRUE(IsWindowVisible(window));
                      EXPECT_TRUE(IsIconic(window));
                      EXPECT_NE(GetActiveWindow(), window);
                      // Sent from the worker, this waits until the main thread's loop answers. It
                      // can, because the main thread blocks on the worker only while it handles
                      // WM_CLOSE.
                      EXPECT_EQ(SendMessageW(window, WM_QUERYOPEN, 0, 0), 0);
                      ShowWindow(window, SW_RESTORE);
                      EXPECT_TRUE(IsIconic(window));
                  };
                  // Here -l comes first and the path has no quotes, so the other order and form of
                  // the arguments are covered too.
                  EXPECT_EQ(runPlayer("-lDORVAXL.DLL -j" + path, script), 0);
                  EXPECT_EQ(takeCalls(), jobOf());
              }),
              0);
    EXPECT_TRUE(tempFileExists());  // no -d
}

TEST_F(Lifecycle, ACloseFromOutsideWaitsForTheWorkerBeforeTheShutdown) {
    const std::string path = writeTemp(onePageJournal());
    EXPECT_EQ(dxtest::runInChild([&] {
                  script.duringStartDoc = [&] {
                      // Posted, not sent: the close handler waits for the worker without a time
                      // limit, so a worker that sent the message would wait for the handler in
                      // turn and neither would go on.
                      PostMessageW(playerWindow(), WM_CLOSE, 0, 0);
                      // The main thread takes the close: it stops the worker and waits.
                      while (player::jpProcessPlayer()->stopFlag.load() == 0) std::this_thread::yield();
                  };
                  EXPECT_EQ(runPlayer("-j\"" + path + "\" -lDORVAXL.DLL -d", script), 0);
                  // The worker stops before the first side; the document
                  // ends after its last call, once.
                  Log job = jobStart();
                  // No EndPage is expected, as the job has started but no side has. The worker's
                  // own WM_CLOSE adds no second EndDoc, because the DC is already gone.
                  append(job, {"EndDoc", "DeleteDC"});
                  EXPECT_EQ(takeCalls(), job);
              }),
              0);
    EXPECT_FALSE(tempFileExists());
}

TEST_F(Lifecycle, AJournalThatFailsToOpenStartsNoJobAndIsStillDeleted) {
    // A hundred equal bytes do not open as a journal. The window exists by then but the worker
    // does not, so the close handler shuts down without waiting.
    const std::string path = writeTemp(Bytes(100, 0x55));
    EXPECT_EQ(dxtest::runInChild([&] {
                  EXPECT_EQ(runPlayer("-j\"" + path + "\" -lDORVAXL.DLL -d", script), 0);
                  EXPECT_EQ(takeCalls(), Log{});
                  EXPECT_EQ(playerWindow(), nullptr);
              }),
              0);
    EXPECT_FALSE(tempFileExists());
}

TEST_F(Lifecycle, ABadCommandLineOrLibraryEndsWithoutAJob) {
    // What decides deletion is how far the start got. A refused command line ends before
    // ctx.journalPath is set, so the shutdown has no path to delete; a library that fails to load
    // ends after it, so -d takes effect.
    struct Row {
        const char* name;
        std::string arguments;
        bool deleted;
    };
    const std::string path = "C:\\WINDOWS\\TEMP\\TQK1.TMP";
    const Row rows[] = {
        {"no -l", "-j\"" + path + "\" -d", false},
        {"no -j", "-lDORVAXL.DLL -d", false},
        {"a path on -l", "-j\"" + path + "\" -lC:\\WINDOWS\\DORVAXL.DLL -d", false},
        {"a library that does not load", "-j\"" + path + "\" -lMISSING.DLL -d", true},
    };
    for (const Row& row : rows) {
        // Written anew for each row, so that a deletion in one row cannot pass for the result of
        // the next.
        writeTemp(onePageJournal());
        EXPECT_EQ(dxtest::runInChild([&] {
                      EXPECT_EQ(runPlayer(row.arguments, script), 0);
                      EXPECT_EQ(takeCalls(), Log{});
                  }),
                  0)
            << row.name;
        EXPECT_EQ(tempFileExists(), !row.deleted) << row.name;
    }
}

TEST_F(Lifecycle, OnlyADriversJournalDirectlyInTheTemporaryFolderIsDeleted) {
    struct Row {
        const char* name;
        std::string path;
        bool valid;
        bool deleted;
    };
    const Row rows[] = {
        {"a journal in the temporary folder", "C:\\WINDOWS\\TEMP\\TQK1.TMP", true, true},
        {"a damaged one there", "C:\\WINDOWS\\TEMP\\TQKFE.TMP", false, true},
        {"any case", "c:\\windows\\temp\\tqk2a.tmp", true, true},
        {"a journal in another folder", "C:\\WINDOWS\\TQK1.TMP", true, false},
        {"one below the temporary folder", "C:\\WINDOWS\\TEMP\\SUB\\TQK1.TMP", true, false},
        {"a path through ..", "C:\\WINDOWS\\TEMP\\..\\TEMP\\TQK3.TMP", true, false},
        {"another name", "C:\\WINDOWS\\TEMP\\REPORT.JNL", true, false},
        {"a longer number", "C:\\WINDOWS\\TEMP\\TQK12345.TMP", true, false},
        {"another extension", "C:\\WINDOWS\\TEMP\\TQK1.TMP.DOC", true, false},
    };
    for (const Row& row : rows) {
        const std::filesystem::path host = hostOf(row.path);
        std::filesystem::create_directories(host.parent_path());
        const Bytes bytes = row.valid ? onePageJournal() : Bytes(64, 1);
        std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        EXPECT_EQ(dxtest::runInChild([&] { EXPECT_EQ(runPlayer("-j\"" + row.path + "\" -lDORVAXL.DLL -d", script), 0); }),
                  0)
            << row.name;
        EXPECT_EQ(!std::filesystem::exists(host), row.deleted) << row.name;
        // Clears what a row left behind, since several rows share a folder.
        std::filesystem::remove(host);
    }
}

TEST_F(Lifecycle, ALinkNamedLikeAJournalGoesButNotWhatItPointsTo) {
    const std::filesystem::path target = hostOf("C:\\WINDOWS\\KEEP.TXT");
    std::ofstream(target) << "keep";
    const std::filesystem::path link = hostOf("C:\\WINDOWS\\TEMP\\TQK7.TMP");
    std::filesystem::create_symlink(target, link);
    EXPECT_EQ(dxtest::runInChild([&] {
                  EXPECT_EQ(runPlayer("-j\"C:\\WINDOWS\\TEMP\\TQK7.TMP\" -lDORVAXL.DLL -d", script), 0);
              }),
              0);
    // is_symlink looks at the link itself, while exists would follow it to the target.
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::exists(target));
}

TEST(AbortProc, CancelsOnASpoolerErrorOrOnceAnyErrorIsSet) {
    struct Row {
        int errorBefore;
        int spoolerError;
        BOOL answer;
        int errorAfter;
    };
    // Any nonzero spooler code cancels, not just the negative SP_ERROR, and sets error 1. An error
    // already set cancels even with code 0 and keeps its value: 2 stays 2.
    const Row rows[] = {
        {0, 0, TRUE, 0},
        {0, SP_ERROR, FALSE, 1},
        {0, 5, FALSE, 1},
        {1, 0, FALSE, 1},
        {2, 0, FALSE, 2},
    };
    for (const Row& row : rows) {
        PlayerContext ctx;
        ctx.errorCode = row.errorBefore;
        // The callback receives only a DC and a code, so it finds its context through the
        // process-wide pointer.
        player::jpSetProcessPlayer(&ctx);
        EXPECT_EQ(player::jpAbortProc(nullptr, row.spoolerError), row.answer) << row.errorBefore << " " << row.spoolerError;
        EXPECT_EQ(ctx.error(), row.errorAfter);
        // The context dies at the end of the turn, and the pointer must not outlive it.
        player::jpSetProcessPlayer(nullptr);
    }
}

TEST(AbortProc, IsGivenToThePrinterDcAndClearedAtShutdown) {
    // Drops calls recorded earlier in this process, as this test has no child of its own.
    takeCalls();
    PlayerContext ctx;
    ctx.gdi = &recordingGdi();
    ctx.printerDC = recordedDc();
    player::jpSetAbortProc(ctx);
    EXPECT_EQ(recordedAbortProc(), &player::jpAbortProc);
    EXPECT_EQ(ctx.abortProc, &player::jpAbortProc);
    player::jpShutdownPlayer(ctx, true);
    EXPECT_EQ(ctx.abortProc, nullptr);
    EXPECT_EQ(ctx.printerDC, nullptr);
    // EndDoc is expected although no StartDoc was made: jpEndDocument goes by the DC alone.
    EXPECT_EQ(takeCalls(), (Log{"SetAbortProc", "EndDoc", "DeleteDC"}));
}

TEST(WindowProcedure, AMinimisedPlayerRefusesToOpen) {
    // The answer comes before the context or the window is used, so neither has to exist.
    EXPECT_EQ(player::jpWndProc(nullptr, WM_QUERYOPEN, 0, 0), 0);
}

}  // namespace
}  // namespace player_test
