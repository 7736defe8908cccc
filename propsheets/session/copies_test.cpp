// The package's own UI control core in an installed printer's printing
// preferences: the copies typed on the first page reach the output DEVMODE
// when OK is pressed; a 0 is corrected to one copy, which changes nothing.
#include "testing/sheet_test_fixture.h"

#include <dx/window_system.h>
#include <dxtest/input.h>
#include <win/prsht.h>
#include <win/user.h>

#include <cstdlib>
#include <string>

namespace ps::test {
namespace {

constexpr int kCopiesEdit = 1003, kCopiesSpinner = 1004;

std::filesystem::path pictureDir() {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    auto dir = bin ? std::filesystem::path(bin).parent_path() / "test-output"
                   : std::filesystem::temp_directory_path() / "propsheets-test-output";
    std::filesystem::create_directories(dir);
    return dir;
}

class Copies : public SheetFixture {
protected:
    // The package as installed, its own core in place.
    void SetUp() override {
        setUpInstalled();
    }
    void TearDown() override {
        dx::setModalIdleHook(nullptr);
        SheetFixture::TearDown();
    }

    // Types `typed` into the copies field of the first page, then presses OK.
    void typeThenOk(std::u16string typed, const char* picture) {
        hookStep = 0;
        // The loop may copy its hook: the step is the fixture's.
        dx::setModalIdleHook([typed, picture, this](HWND sheet) {
            int& step = hookStep;
            auto page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            HWND edit = GetDlgItem(page, kCopiesEdit);
            if (step == 0) {
                ++step;
                if (edit == nullptr) return false;
                shownBefore = text(edit);
                spinnerFound = GetDlgItem(page, kCopiesSpinner) != nullptr;
                if (picture) dx::saveWindowPng(sheet, (pictureDir() / picture).string());
                SetFocus(edit);
                SendMessageW(edit, EM_SETSEL, 0, -1);
                dxtest::typeChars(typed);
                return true;
            }
            if (step == 1) {
                ++step;
                shownAfter = edit ? text(edit) : u"";
                SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
                return true;
            }
            return false;
        });
    }
    static std::u16string text(HWND w) {
        WCHAR b[32];
        GetWindowTextW(w, b, 32);
        return b;
    }

    std::u16string shownBefore, shownAfter;
    bool spinnerFound = false;
    int hookStep = 0;
};

TEST_F(Copies, TypedCopiesReachTheOutputDevmode) {
    struct Case {
        const char16_t* typed;
        SHORT copies;
        const char16_t* shown;
        const char* picture;
    };
    for (const Case& c : {Case{u"3", 3, u"3", "propsheets_copies_page_1000.png"}, Case{u"0", 1, u"1", nullptr}}) {
        typeThenOk(c.typed, c.picture);
        LONG result = 0;
        Bytes out = documentProperties(nullptr, DM_IN_PROMPT | DM_OUT_BUFFER, &result);
        EXPECT_EQ(shownBefore, u"1") << "the copies field shows the printer's one copy";
        EXPECT_TRUE(spinnerFound);
        EXPECT_EQ(shownAfter, c.shown);
        // The main page's own events may fill settings when it opens, so OK
        // can answer IDOK for a corrected field too; the copies are what count.
        if (result == IDOK) {
            EXPECT_EQ(publicOf(out).dmCopies, c.copies);
        } else {
            EXPECT_EQ(c.copies, 1) << "only an unchanged sheet answers IDCANCEL";
        }
    }
}

}  // namespace
}  // namespace ps::test
