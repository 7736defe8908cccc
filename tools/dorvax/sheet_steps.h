// The steps `dorvax sheet --do` takes in an open sheet or in the dialog one
// of its buttons opened, each done as a person would do it: by mouse and
// keyboard input injected into the window system.
#pragma once

#include <win/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace dorvax {

// page TITLE, click ID, check ID, choose ID TEXT, type ID TEXT, key NAME,
// zone ID LIST:VALUE (a zone of a picture: the printer picture's list 11 is
// the paper source, 12 the output tray, by their setting's value), point ID
// X,Y (in the control's client coordinates).
struct SheetStep {
    std::string verb;
    std::string target;  // the page title, the control id or the key name
    std::string text;    // choose, type, zone and point
};

// How the sheet ends once the steps are done.
enum class SheetFinish { cancel, ok, apply };

bool isStepVerb(const std::string& word);
// The verbs, as an error names them: "page, click, ... or point".
const char* stepVerbNames();
// The step starting at args[i] (its verb), i left on its last word; false
// with a one-line `error` for a missing or malformed argument.
bool parseSheetStep(const std::vector<std::string>& args, std::size_t& i, SheetStep& step, std::string& error);

// Does the step in the modal window (a property sheet or a dialog); false
// with a one-line `error` naming the page, control, entry or key that is
// not there, or the control that cannot be used. A step that clicks and
// then types sets `again`: it goes on with the next phase once the window
// system has taken the click.
bool performStep(HWND modal, const SheetStep& step, int phase, bool& again, std::string& error);
// OK or Apply by a click on the sheet's button; false with `error` when the
// modal window is not the sheet or the button cannot be clicked.
bool pressFinish(HWND modal, SheetFinish finish, std::string& error);

// Whether the modal window is a property sheet (it has the sheet's tabs).
bool isPropertySheet(HWND modal);
// The sheet's page titles in tab order (empty for a dialog).
std::vector<std::string> pageTitles(HWND sheet);

}  // namespace dorvax
