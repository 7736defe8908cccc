// The names of the sheet's pictures and the buttons that open dialogs.
#include "sheet_pictures.h"

#include <win/user.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dorvax {
namespace {

// The cases cover accents, runs of several signs, dashes trimmed at both ends, and path characters
// that must not survive into a file name. The last text has no Latin letter or digit and gives an
// empty name, for which dialogFile puts in a word of its own.
TEST(SheetPictureNames, KeepLettersAndDigitsAndJoinTheRestByOneDash) {
    const struct {
        const char16_t* text;
        const char* name;
    } cases[] = {
        {u"NORVA VX-T710 PS", "NORVA-VX-T710-PS"},
        {u"Tamaño personalizado", "Tamano-personalizado"},
        {u"Configuración de bandejas", "Configuracion-de-bandejas"},
        {u"Fuentes / Font Substitution", "Fuentes-Font-Substitution"},
        {u"  (Acerca de...) ", "Acerca-de"},
        {u"Über × 2", "Uber-2"},
        {u"../../etc", "etc"},
        {u"\u65e5\u672c", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(pictureName(c.text), c.name) << c.name;
}

// Only shown, enabled push buttons whose label ends in an ellipsis.
TEST(SheetDialogButtons, AreTheShownEnabledPushButtonsWithAnEllipsis) {
    struct Control {
        const char16_t* text;
        DWORD style;
        bool enabled;
    };
    const Control controls[] = {
        {u"&Fuentes...", BS_PUSHBUTTON | WS_VISIBLE, true},   // 100
        {u"De f\u00e1brica", BS_PUSHBUTTON | WS_VISIBLE, true},  // 101: acts at once
        {u"Acerca de\u2026", BS_DEFPUSHBUTTON | WS_VISIBLE, true},  // 102
        {u"Oculto...", BS_PUSHBUTTON, true},                       // 103: hidden
        {u"Gris...", BS_PUSHBUTTON | WS_VISIBLE, false},           // 104: disabled
        {u"Casilla...", BS_AUTOCHECKBOX | WS_VISIBLE, true},       // 105: no push button
    };
    // A plain window without a tab control is no property sheet, so dialogButtons looks at the
    // children of the window itself.
    HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    int id = 100;
    // Ids count up from 100 in table order, matching the numbers noted there. The buttons overlap,
    // which does not matter: IsWindowVisible does not ask whether another window covers a control.
    for (const Control& c : controls) {
        HWND control = CreateWindowExW(0, u"Button", c.text, WS_CHILD | c.style, 10, id - 90, 100, 20, window,
                                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
        EnableWindow(control, c.enabled);
        ++id;
    }
    // The list is compared in order too, the order in which the buttons were created.
    EXPECT_EQ(dialogButtons(window), (std::vector<int>{100, 102}));
    DestroyWindow(window);
}

}  // namespace
}  // namespace dorvax
