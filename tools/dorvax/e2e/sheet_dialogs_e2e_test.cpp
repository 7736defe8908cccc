// The dialogs the sheets' buttons open, for one installed printer of each
// shared model description, walked as `dorvax sheet` walks them: every
// button labelled with an ellipsis opens its dialog, which is pictured
// alike in two runs, laid out inside its frame with room for its texts,
// and closed by Escape, leaving what the machine stores as it was.
#include "model_cases.h"
#include "sheet_layout_checks.h"
#include "sheet_pictures.h"
#include "stored_state.h"

#include <dx/text.h>
#include <dx/window_system.h>
#include <dxtest/root.h>
#include <settings/model.h>
#include <win/devmode.h>
#include <win/dlgs.h>
#include <win/spooler.h>
#include <win/sysinfo.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dorvax::PicturedDialog;
using dorvax::PicturedPage;
using dorvax::SheetPictures;
using dorvax::e2e::Bytes;

using dorvax::e2e::ModelCase;
using dorvax::e2e::printerOf;

// What one walk of a sheet saw: its pages with their dialogs, and the
// layout faults of each dialog while it was open, by its picture.
struct Walk {
    LONG answer = 0;
    std::vector<PicturedPage> pages;
    std::map<std::string, std::vector<std::string>> faults;
    std::map<std::string, std::vector<std::string>> emptyLists;
    std::string failed;
    // The sheet's frame as first pictured: its caption and its buttons'
    // texts, and each of its texts cut.
    std::vector<std::string> frame;
    std::vector<std::string> frameCuts;
};

// The frame's caption and the texts of its OK, Cancel and Help buttons,
// with one line for each its room cuts.
void readFrame(HWND sheet, Walk& seen) {
    seen.frame.push_back(dorvax::e2e::windowText(sheet));
    if (std::string cut = dorvax::e2e::captionCut(sheet); !cut.empty()) seen.frameCuts.push_back(cut);
    for (int id : {IDOK, IDCANCEL, IDHELP}) {
        HWND button = GetDlgItem(sheet, id);
        seen.frame.push_back(dorvax::e2e::windowText(button));
        if (std::string cut = dorvax::e2e::textCut(button); !cut.empty()) seen.frameCuts.push_back(cut);
    }
}

// The shown list and combo boxes of a window that offer no entry, the
// drop-down lists that show none chosen (a combo box with an edit may show
// a text of no entry, as the font dialog's size does) and those whose
// chosen entry shows cut; a holder of no size
// shows nothing, and a file dialog's folder list shows what the folder
// holds, which may be nothing.
std::vector<std::string> emptyLists(HWND window) {
    std::vector<std::string> empty;
    for (HWND control : dorvax::e2e::shownControls(window)) {
        RECT r{};
        GetClientRect(control, &r);
        if (r.right == r.left || r.bottom == r.top || GetDlgCtrlID(control) == lst1) continue;
        const std::string kind = dorvax::e2e::className(control);
        const UINT count = kind == "ListBox" ? LB_GETCOUNT : kind == "ComboBox" ? CB_GETCOUNT : 0;
        if (count != 0 && SendMessageW(control, count, 0, 0) == 0)
            empty.push_back(dorvax::e2e::describe(control) + " offers no entry");
        else if (kind == "ComboBox" && (GetWindowLongW(control, GWL_STYLE) & 3) == CBS_DROPDOWNLIST &&
                 SendMessageW(control, CB_GETCURSEL, 0, 0) < 0)
            empty.push_back(dorvax::e2e::describe(control) + " shows no entry chosen");
        else if (const std::string cut = kind == "ComboBox" ? dorvax::e2e::chosenEntryCut(control) : ""; !cut.empty())
            empty.push_back("the chosen entry of " + cut + ": it shows cut");
    }
    return empty;
}

class SheetDialogs : public ::testing::TestWithParam<ModelCase> {
protected:
    void SetUp() override {
        name = printerOf(GetParam().record);
        ASSERT_FALSE(name.empty());
        ASSERT_TRUE(dorvax::e2e::installPackage(root.path()));
    }
    void TearDown() override { dx::setModalIdleHook(nullptr); }

    // Opens the sheet with the pictures taken under `prefix`; a sheet left
    // alone at the end is cancelled.
    Walk walk(bool properties, const std::string& prefix) {
        Walk seen;
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW rights{nullptr, nullptr, properties ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE};
        if (!OpenPrinterW(name.data(), &printer, &rights)) return seen;
        HWND sheet = nullptr;
        SheetPictures pictures(prefix, [&seen, &sheet](HWND window, const std::string& file) {
            if (sheet == nullptr) {
                sheet = window;
                readFrame(sheet, seen);
            }
            if (window == sheet) return;
            seen.faults[file] = dorvax::e2e::layoutFaults(window);
            seen.emptyLists[file] = emptyLists(window);
        });
        dx::setModalIdleHook([&pictures](HWND modal) { return pictures(modal); });
        if (properties) {
            seen.answer = PrinterProperties(nullptr, printer) ? IDOK : IDCANCEL;
        } else {
            const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
            Bytes out(static_cast<std::size_t>(size > 0 ? size : 1));
            seen.answer = DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                              nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
        }
        dx::setModalIdleHook(nullptr);
        ClosePrinter(printer);
        seen.pages = pictures.pages();
        seen.failed = pictures.failed();
        return seen;
    }

    std::string prefix(bool properties, const std::string& run) const {
        const fs::path dir = run.empty() ? dorvax::e2e::testOutputDir() : fs::temp_directory_path();
        return (dir / ("sheet_dialogs_e2e_" + std::string(GetParam().description) +
                       (properties ? "_properties" : "_preferences") + run))
            .string();
    }

    dxtest::MachineRoot root;
    std::u16string name;
};

const bool kSheetKinds[] = {false, true};  // the printing preferences, the printer properties

std::vector<PicturedDialog> dialogsOf(const Walk& walk) {
    std::vector<PicturedDialog> dialogs;
    for (const PicturedPage& page : walk.pages) dialogs.insert(dialogs.end(), page.dialogs.begin(), page.dialogs.end());
    return dialogs;
}

TEST_P(SheetDialogs, EveryDialogOpensLaidOutAndPicturedAlikeTwiceAndClosesStoringNothing) {
    // The first opening of the preferences seeds the watermark store, and
    // the first sheet that may write the printer's data (the properties)
    // lists the file among its data files; what the walks store is judged
    // after both.
    walk(false, (fs::temp_directory_path() / "sheet_dialogs_e2e_settle").string());
    walk(true, (fs::temp_directory_path() / "sheet_dialogs_e2e_settle_properties").string());
    for (bool properties : kSheetKinds) {
        SCOPED_TRACE(properties ? "printer properties" : "printing preferences");
        const dorvax::e2e::Stored before = dorvax::e2e::storedIn(root.path());
        const Walk first = walk(properties, prefix(properties, ""));
        const Walk second = walk(properties, prefix(properties, "_again"));
        const dorvax::e2e::Stored after = dorvax::e2e::storedIn(root.path());
        EXPECT_TRUE(after == before) << "the dialogs cancelled stored nothing:" << dorvax::e2e::changes(before, after);
        EXPECT_EQ(first.failed, "");
        // Left alone, the sheet is cancelled (PrinterProperties only says it ran).
        EXPECT_EQ(first.answer, properties ? IDOK : IDCANCEL);
        ASSERT_EQ(first.pages.size(), properties ? 1u : 5u) << "the sheet came back after each dialog";
        const std::vector<PicturedDialog> dialogs = dialogsOf(first), again = dialogsOf(second);
        EXPECT_FALSE(dialogs.empty());
        ASSERT_EQ(again.size(), dialogs.size());
        std::set<std::string> files;
        for (std::size_t i = 0; i < dialogs.size(); ++i) {
            const PicturedDialog& dialog = dialogs[i];
            SCOPED_TRACE("dialog \"" + dialog.caption + "\" opened by \"" + dialog.button + "\"");
            EXPECT_TRUE(files.insert(dialog.file).second) << "each dialog has its own picture";
            const Bytes picture = dorvax::e2e::fileBytes(dialog.file);
            EXPECT_FALSE(picture.empty()) << "pictured as " << dialog.file;
            EXPECT_EQ(again[i].caption, dialog.caption);
            EXPECT_TRUE(dorvax::e2e::fileBytes(again[i].file) == picture) << "the second run pictures it alike";
            for (const std::string& fault : first.faults.at(dialog.file)) ADD_FAILURE() << fault;
        }
        for (const PicturedPage& page : first.pages)
            for (const std::string& button : page.silentButtons)
                ADD_FAILURE() << "page \"" << page.title << "\": \"" << button << "\" opened no dialog";
    }
}

// Every list and combo box of a dialog offers its choices, and every
// drop-down list shows whole the one its setting holds.
TEST_P(SheetDialogs, EveryListOfADialogOffersEntries) {
    for (bool properties : kSheetKinds) {
        SCOPED_TRACE(properties ? "printer properties" : "printing preferences");
        const Walk seen = walk(properties, (fs::temp_directory_path() / "sheet_dialogs_e2e_lists").string());
        for (const PicturedDialog& dialog : dialogsOf(seen))
            for (const std::string& fault : seen.emptyLists.at(dialog.file))
                ADD_FAILURE() << "dialog \"" << dialog.caption << "\": " << fault;
    }
}

// The sheet's frame and the common dialogs speak the interface language
// beside the pages, and none of their texts is cut in either language.
TEST_P(SheetDialogs, TheFrameAndTheCommonDialogsSpeakTheInterfaceLanguageUncut) {
    struct Case {
        LANGID language;
        std::string propertiesFor;
        std::vector<std::string> buttons;  // OK, Cancel, Help
        std::string font;                  // the font dialog's caption
    };
    const Case cases[] = {
        {0x0409, "Properties for ", {"OK", "Cancel", "Help"}, "Font"},
        {0x0c0a, "Propiedades de ", {"Aceptar", "Cancelar", "Ayuda"}, "Fuente"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        dx::setInterfaceLanguage(c.language);
        const Walk seen = walk(false, (fs::temp_directory_path() / "sheet_dialogs_e2e_language").string());
        dx::resetInterfaceLanguage();
        EXPECT_EQ(seen.failed, "");
        ASSERT_EQ(seen.frame.size(), 4u);
        EXPECT_EQ(seen.frame[0], c.propertiesFor + dx::utf16ToUtf8(name));
        EXPECT_EQ(std::vector<std::string>(seen.frame.begin() + 1, seen.frame.end()), c.buttons);
        for (const std::string& cut : seen.frameCuts) ADD_FAILURE() << "the frame: " << cut;
        std::set<std::string> captions;
        for (const PicturedDialog& dialog : dialogsOf(seen)) {
            captions.insert(dialog.caption);
            for (const std::string& fault : seen.faults.at(dialog.file))
                ADD_FAILURE() << "dialog \"" << dialog.caption << "\": " << fault;
        }
        EXPECT_TRUE(captions.count(c.font)) << "the watermark page's font dialog";
    }
}

INSTANTIATE_TEST_SUITE_P(ModelDescriptions, SheetDialogs, ::testing::ValuesIn(dorvax::e2e::modelCases()),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return dorvax::e2e::modelCaseName(info.param); });

}  // namespace
