// The pictures `dorvax sheet` takes of an open sheet: each page in turn,
// and on each page every dialog its buttons open, and the dialogs those
// dialogs' buttons open, each closed again by Escape so nothing is stored.
// A button opens a dialog when its label ends in an ellipsis ("Fuentes..."),
// as the language library marks every button that does.
#pragma once

#include <win/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace dorvax {

struct PicturedDialog {
    std::string file;     // the picture, PREFIX-<page>-<caption>.png
    std::string caption;  // its caption; a dialog opened from a dialog: "Outer / Inner"
    std::string button;   // the label of the button that opened it
};

struct PicturedPage {
    std::string file;   // PREFIX-page-N.png
    std::string title;  // the page's tab
    std::vector<PicturedDialog> dialogs;
    std::vector<std::string> silentButtons;  // pressed, but opened nothing
};

// A name made fit for a file: letters and digits (accented Latin letters
// without their accents), every other run of characters one "-".
std::string pictureName(const std::u16string& text);

// The push buttons of a page or dialog that open a dialog and can be
// pressed: shown, enabled, labelled with an ellipsis; by control id.
std::vector<int> dialogButtons(HWND window);

// The modal idle hook's work while a sheet is open: answers as the hook
// answers (false: the window is left alone, which cancels it).
class SheetPictures {
public:
    // Called with each window as it is pictured (a page's sheet or a
    // dialog) while it is open, and the picture's file.
    using Observer = std::function<void(HWND window, const std::string& file)>;

    explicit SheetPictures(std::string prefix, Observer observer = nullptr);
    bool operator()(HWND modal);

    const std::vector<PicturedPage>& pages() const { return pages_; }
    std::vector<std::string> written() const;
    // The picture that could not be written, empty when all were.
    const std::string& failed() const { return failed_; }

private:
    struct OpenWindow {
        HWND window;
        std::string caption;        // "Outer / Inner" for a dialog; empty for the sheet
        std::vector<int> buttons;   // its dialog buttons still to press
        std::size_t next = 0;
        std::string pressed;        // the label of the button pressed last
        bool answered = true;       // whether that press opened a window
    };

    bool nextPage(HWND sheet);
    bool pictureDialog(HWND dialog);
    bool pressNext(OpenWindow& top);
    bool save(HWND window, const std::string& path);
    std::string dialogFile(const std::string& caption);

    std::string prefix_;
    Observer observer_;
    std::vector<OpenWindow> open_;  // the sheet first, then each dialog over it
    std::vector<PicturedPage> pages_;
    std::vector<std::string> titles_;
    std::string failed_;
    int page_ = -1;
};

}  // namespace dorvax
