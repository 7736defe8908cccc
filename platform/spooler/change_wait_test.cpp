// WaitForPrinterChange: woken by changes of another thread and of another
// process, answering the kinds asked that happened, and ended by a deleted
// printer or a closed handle.
#include "spooler_fixture.h"

#include "dxtest/child.h"

#include <future>

namespace spooltest {
namespace {

// Each test runs with its own printer and a plain-use handle on it, and changes are made through
// further handles or another process. waitAsync and answerTo belong together: one starts the
// blocking call, the other keeps making the change until that call returns.
class ChangeWait : public SpoolerTest {
protected:
    void SetUp() override {
        SpoolerTest::SetUp();
        // A fatal assertion inside a helper leaves only the helper, so without this wrapper SetUp
        // would go on to open a printer that was not added.
        ASSERT_NO_FATAL_FAILURE(addPortPrinter());
        waiter = openPrinter(kPrinter, PRINTER_ACCESS_USE);
        ASSERT_NE(waiter, nullptr);
    }
    // GoogleTest runs this even after a fatal failure in SetUp, when waiter may still be null.
    void TearDown() override {
        ClosePrinter(waiter);
        SpoolerTest::TearDown();
    }

    // Waits on another thread; the answer and the last error there.
    std::future<std::pair<DWORD, DWORD>> waitAsync(HANDLE handle, DWORD flags) {
        // The async policy is needed: a deferred call would not start until get(), and wait_for
        // would never report it ready. The future's destructor blocks until the call returns, so a
        // wait that nothing ends would hang the test.
        return std::async(std::launch::async, [handle, flags] {
            DWORD bits = WaitForPrinterChange(handle, flags);
            // The last error is kept per thread, so it has to be read here and carried back with
            // the bits. After a success it is replaced by 0, as an old error could still be
            // standing.
            return std::make_pair(bits, bits ? 0 : GetLastError());
        });
    }

    // Makes the change until the wait answers: the waiting thread may take its
    // starting point after any one change.
    template <class Change>
    static std::pair<DWORD, DWORD> answerTo(std::future<std::pair<DWORD, DWORD>>& wait, Change change) {
        // The zero timeout looks for the answer before each change, so no change is made once it
        // is there. With about 10 ms a round, 1000 rounds give a wait some ten seconds before
        // get() blocks on it.
        for (int i = 0; i < 1000 && wait.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready; ++i) {
            change();
            wait.wait_for(std::chrono::milliseconds(10));
        }
        return wait.get();
    }

    // Answers the job's number, or 0 on failure. The name is a local copy because DOC_INFO_1W
    // takes a writable string.
    static DWORD startDoc(HANDLE handle) {
        std::u16string name = u"Doc";
        DOC_INFO_1W doc{name.data(), nullptr, nullptr};
        return StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&doc));
    }

    HANDLE waiter = nullptr;
};

TEST_F(ChangeWait, AJobAddedInAnotherThreadWakesTheWait) {
    std::filesystem::create_directories(root.path() / "c/out");
    HANDLE writer = openPrinter(kPrinter, PRINTER_ACCESS_USE);
    auto answer = waitAsync(waiter, PRINTER_CHANGE_ADD_JOB);
    // Each round aborts its document so that the next can start one on the same handle. The abort
    // is a change too, but the answer is masked with the kinds asked for, which leaves ADD_JOB
    // alone.
    EXPECT_EQ(answerTo(answer, [&] { startDoc(writer), AbortPrinter(writer); }).first, PRINTER_CHANGE_ADD_JOB);
    // Kinds not asked for do not end a wait: pages are SET_JOB changes.
    ASSERT_NE(startDoc(writer), 0u);
    answer = waitAsync(waiter, PRINTER_CHANGE_DELETE_JOB);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(StartPagePrinter(writer) && EndPagePrinter(writer));
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    // The order is turned round here: a document is already open, so each round aborts it and
    // opens the next one's. The last one opened is aborted after the wait.
    EXPECT_EQ(answerTo(answer, [&] { AbortPrinter(writer), startDoc(writer); }).first, PRINTER_CHANGE_DELETE_JOB);
    AbortPrinter(writer);
    ClosePrinter(writer);
}

TEST_F(ChangeWait, AJobAddedInAnotherProcessWakesTheWait) {
    std::filesystem::create_directories(root.path() / "c/out");
    auto answer = waitAsync(waiter, PRINTER_CHANGE_ADD_JOB | PRINTER_CHANGE_SET_PRINTER);
    // Each round is a whole child process, whose changes reach this one through the polled
    // registry logs. Exit code 1 means opening or starting failed, 2 that the abort or close did.
    auto [bits, error] = answerTo(answer, [] {
        EXPECT_EQ(dxtest::runInChild([] {
                      HANDLE h = nullptr;
                      std::u16string name = kPrinter;
                      if (!OpenPrinterW(name.data(), &h, nullptr) || !startDoc(h)) return 1;
                      return AbortPrinter(h) && ClosePrinter(h) ? 0 : 2;
                  }),
                  0);
    });
    // SET_PRINTER was asked for as well but did not happen, so its bit must be missing.
    EXPECT_EQ(bits, PRINTER_CHANGE_ADD_JOB);
    EXPECT_EQ(error, 0u);
}

TEST_F(ChangeWait, FormsSettingsDriversAndPortsAreChangesToo) {
    HANDLE admin = openPrinter(kPrinter, PRINTER_ACCESS_ADMINISTER);
    std::u16string name = u"Card";
    // Sizes are thousandths of a millimetre, so this is 100 by 150 mm. The imageable area fills
    // the form exactly, the largest that is accepted.
    FORM_INFO_1W form{FORM_USER, name.data(), {100000, 150000}, {0, 0, 100000, 150000}};
    auto answer = waitAsync(waiter, PRINTER_CHANGE_ADD_FORM | PRINTER_CHANGE_DELETE_FORM);
    DWORD bits = answerTo(answer, [&] {
        // The form is deleted in the same round, or the next add would be refused because the name
        // is taken.
        AddFormW(admin, 1, reinterpret_cast<LPBYTE>(&form));
        DeleteFormW(admin, name.data());
    }).first;
    EXPECT_NE(bits, 0u);  // the add, the delete, or both, as the wait began
    EXPECT_EQ(bits & ~(PRINTER_CHANGE_ADD_FORM | PRINTER_CHANGE_DELETE_FORM), 0u);
    answer = waitAsync(waiter, PRINTER_CHANGE_PRINTER);
    EXPECT_EQ(answerTo(answer, [&] { SetPrinterW(admin, 0, nullptr, PRINTER_CONTROL_PAUSE); }).first,
              PRINTER_CHANGE_SET_PRINTER);
    // Drivers and ports are the server's, heard on every printer.
    answer = waitAsync(waiter, PRINTER_CHANGE_PRINTER_DRIVER | PRINTER_CHANGE_PORT);
    // The expected kind is SET and not ADD because a driver stored over one of the same name
    // counts as a change of it.
    EXPECT_EQ(answerTo(answer, [&] { addDriver(); }).first, PRINTER_CHANGE_SET_PRINTER_DRIVER);
    int port = 0;
    answer = waitAsync(waiter, PRINTER_CHANGE_PORT);
    EXPECT_EQ(answerTo(answer, [&] {
                  // The counter gives each round a new port, p0.prn, then p1.prn, so a repeated
                  // round is again an add.
                  std::u16string name = u"C:\\OUT\\p" + dx::utf8ToUtf16(std::to_string(port++)) + u".prn";
                  dxAddLocalPortW(name.c_str());
              }).first,
              PRINTER_CHANGE_ADD_PORT);
    ClosePrinter(admin);
}

TEST_F(ChangeWait, ADeletedPrinterOrAClosedHandleEndsTheWait) {
    HANDLE other = openPrinter(kPrinter, PRINTER_ACCESS_USE);
    // No repeated change is needed here: a closed handle stays closed, and the same error is
    // expected whether the close comes before or during the wait.
    auto closedWait = waitAsync(other, PRINTER_CHANGE_JOB);
    ClosePrinter(other);
    EXPECT_EQ(closedWait.get(), std::make_pair(DWORD(0), DWORD(ERROR_INVALID_HANDLE)));

    HANDLE second = openPrinter(kPrinter, PRINTER_ACCESS_USE);
    // One deletion ends both waits in different ways: the wait that asked for it gets its bit, the
    // one for jobs gets 0 and an error.
    auto jobsOnly = waitAsync(waiter, PRINTER_CHANGE_JOB);
    auto deletion = waitAsync(second, PRINTER_CHANGE_DELETE_PRINTER);
    HANDLE remover = openPrinter(kPrinter, PRINTER_ALL_ACCESS);
    ASSERT_TRUE(DeletePrinter(remover));
    EXPECT_EQ(jobsOnly.get(), std::make_pair(DWORD(0), DWORD(ERROR_PRINTER_DELETED)));
    EXPECT_EQ(deletion.get().first, PRINTER_CHANGE_DELETE_PRINTER);
    ClosePrinter(remover);
    ClosePrinter(second);
    // The flags are checked before the printer is looked for, so this handle gets the parameter
    // error although its printer is gone.
    EXPECT_EQ(WaitForPrinterChange(waiter, 0), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

}  // namespace
}  // namespace spooltest
