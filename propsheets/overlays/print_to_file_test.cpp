// Printing to a file at StartDoc on an installed printer: a table of the
// application's output, the stored file name and the user's answer in the
// save dialog, checking StartDoc's answer, the DOCINFO's output, the
// rendering half's file name and the error box; and the dialog's strings.
#include "testing/installed_printer_test.h"

#include <settings/sheet_commands.h>
#include <win/commdlg.h>
#include <win/user.h>

namespace ps {
namespace {

// Gives each test an open DC whose settings ask for file output or not, and reads back the file
// name those settings hold. The tests script the save dialog's answer first, call the StartDoc
// entry point and then compare its result, the DOCINFO and the stored name.
class PrintToFile : public test::InstalledPrinter {
protected:
    void fileJob(LONG destination, const std::u16string& stored, bool unterminated = false) {
        openDc([&](const ds::SettingsView& s) {
            s.write32(ds::devmodeCode("iOutputDestination"), destination);
            s.writeWide(ds::devmodeCode("szFileName"), stored);
            // Fills all 260 WCHARs of the field, 520 bytes with the low byte first, leaving no
            // terminator anywhere in it.
            if (unterminated) {
                BYTE* at = s.address(ds::devmodeCode("szFileName"), 520);
                for (int i = 0; i < 260; ++i) {
                    at[2 * i] = 'z';
                    at[2 * i + 1] = 0;
                }
            }
        });
    }
    std::u16string fileName() {
        std::vector<BYTE> blob = jobSettings();
        // A DC without job settings gives an empty name.
        return blob.empty() ? std::u16string() : blobView(blob).wideText(ds::devmodeCode("szFileName"));
    }
};

TEST_F(PrintToFile, TheSaveDialogAsksUnlessTheApplicationChoseItsOwnOutput) {
    CreateDirectoryW(u"C:\\OUTPUT", nullptr);
    const std::u16string chosen = u"C:\\OUTPUT\\chosen.eps";
    enum Answer { Path, Cancel, Error };
    // 10 characters of folder, 300 of name and 4 of extension make 314, more than the dialog's
    // buffer of 260 WCHARs takes, so the dialog fails with an error instead of a cancel.
    const std::u16string tooLong = u"C:\\OUTPUT\\" + std::u16string(300, u'n') + u".eps";
    struct Output {
        const char* name;
        const WCHAR* value;
        bool asks;
    };
    // Only a real path keeps the dialog away. A name ending in a colon, the printer's own port in
    // any case and no output at all leave the choice to the user.
    const Output outputs[] = {
        {"a path", u"C:\\OUTPUT\\own.prn", false},
        {"FILE:", u"FILE:", true},
        {"the port in other case", u"c:\\PORTS\\OFFICE.PRN", true},
        {"none", nullptr, true},
    };
    const std::u16string filled = u"C:\\OUTPUT\\stored.prn";
    // The unterminated case starts empty because fileJob overwrites the whole field afterwards.
    const std::pair<const char*, std::u16string> storedNames[] = {{"empty", u""}, {"filled", filled}, {"unterminated", u""}};
    // Four outputs, three stored names and three answers make 36 runs, and the stored name must
    // not change the outcome of any.
    for (const Output& o : outputs)
        for (const auto& [storedName, stored] : storedNames)
            for (Answer answer : {Path, Cancel, Error}) {
                SCOPED_TRACE(testing::Message() << o.name << ", " << storedName << ", answer " << answer);
                // Clears what the run before left, since an answer may remain unused and boxes
                // would add up.
                dx::resetMessageBoxes();
                dx::resetCommonDialogs();
                fileJob(1, stored, std::string(storedName) == "unterminated");
                // Taken after the job is set up, so it also serves as the expected name for the
                // unterminated field.
                const std::u16string before = fileName();
                if (answer == Path) dx::scriptCommonDialogAnswers({test::fileAnswer(chosen)});
                if (answer == Cancel) dx::scriptCommonDialogAnswers({test::cancelAnswer()});
                if (answer == Error) dx::scriptCommonDialogAnswers({test::fileAnswer(tooLong)});
                DOCINFOW doc{sizeof(DOCINFOW), u"Job", o.value, nullptr, 0};
                const int result = piPrintToFileStartDoc(printer, dc, &host.host(), &doc);
                dx::CommonDialogAnswer left;
                // The dialog uses up the scripted answer, so one that can still be taken shows
                // that no dialog came up.
                const bool asked = !dx::takeCommonDialogAnswer(left);
                EXPECT_EQ(asked, o.asks);
                if (!o.asks) {
                    EXPECT_EQ(result, 1);
                    // Compares pointers: the DOCINFO must keep the application's own string, not
                    // an equal copy.
                    EXPECT_EQ(doc.lpszOutput, o.value);
                    EXPECT_EQ(fileName(), before);
                    // No copy was made on this path, so there is none to release.
                    continue;
                }
                if (answer == Path) {
                    EXPECT_EQ(result, 1);
                    ASSERT_NE(doc.lpszOutput, nullptr);
                    EXPECT_EQ(std::u16string(doc.lpszOutput), chosen);
                    EXPECT_EQ(fileName(), chosen);
                    EXPECT_TRUE(dx::shownMessageBoxes().empty());
                } else {
                    EXPECT_EQ(result, -1);
                    // A stopped document must leave the application's pointer in place.
                    EXPECT_EQ(doc.lpszOutput, o.value);
                    EXPECT_EQ(fileName(), before);
                    const auto boxes = dx::shownMessageBoxes();
                    if (answer == Error) {
                        ASSERT_EQ(boxes.size(), 1u);
                        EXPECT_EQ(boxes[0].text, text(810));
                        EXPECT_EQ(boxes[0].caption, text(811));
                        EXPECT_NE(boxes[0].type & MB_ICONERROR, 0u);
                    } else {
                        EXPECT_TRUE(boxes.empty());
                    }
                }
                piPrintToFileEndDoc(dc);  // the copy goes with the document (the leak checker sees it)
            }
}

// With a destination of 0 the stored name is ignored too: the output stays null and the scripted
// answer is still there at the end.
TEST_F(PrintToFile, NoFileOutputAsksNothing) {
    fileJob(0, u"C:\\WINDOWS\\win.ini");
    dx::scriptCommonDialogAnswers({test::fileAnswer(u"C:\\OUTPUT\\x.prn")});
    DOCINFOW doc{sizeof(DOCINFOW), u"Job", nullptr, nullptr, 0};
    EXPECT_EQ(piPrintToFileStartDoc(printer, dc, &host.host(), &doc), 1);
    EXPECT_EQ(doc.lpszOutput, nullptr);
    dx::CommonDialogAnswer left;
    EXPECT_TRUE(dx::takeCommonDialogAnswer(left));
}

// Calls the dialog directly, without a job. The answer has no extension, so the one in the result
// can only come from the dialog's default.
TEST_F(PrintToFile, TheDialogOffersThePreformatFilterAndItsStrings) {
    EXPECT_EQ(text(808), u"Preformato (*.eps)|*.eps||");
    EXPECT_EQ(text(806), u"Imprimir a archivo");
    WCHAR path[260] = {};
    dx::scriptCommonDialogAnswers({test::fileAnswer(u"C:\\plain")});
    ASSERT_EQ(piAskOutputFile(&host.host(), path), 1);
    EXPECT_EQ(std::u16string(path), u"C:\\plain.prn");  // the default extension, string 807
}

}  // namespace
}  // namespace ps
