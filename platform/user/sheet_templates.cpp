// The frames of property sheets and wizards as dialog templates, written
// as the resource compiler writes them, in dialog units of the 8-point
// dialog font.
#include "property_sheet.h"
#include "dx/interface_texts.h"

#include "dx/dialog_template.h"
#include "win/commctrl.h"

namespace dx::user {
namespace {

using Item = TemplateItemLayout;

// The style holds no WS_VISIBLE, so the template itself does not show the frame. DS_SETFONT
// announces font data in the template, so it must agree with what writeDialogTemplate writes.
std::vector<BYTE> header(short cx, short cy, std::u16string_view caption, std::span<const Item> items) {
    return writeDialogTemplate(DS_MODALFRAME | DS_SETFONT | DS_3DLOOK | WS_POPUP | WS_CAPTION | WS_SYSMENU, cx, cy, caption, items);
}

// A slot is one button of 50 units and the gap of 4 after it.
constexpr short kButtonCx = 50, kButtonCy = 14, kSlot = 54;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;

}  // namespace

// Sizes grow outwards from the page, and buttons are counted in slots from the tab control's right
// edge. With pageCx 227, right is 239: without Help, OK, Cancel and Apply start at 81, 135 and
// 189, and Apply ends at 239. With Help they move one slot left, to 27, 81 and 135.
std::vector<BYTE> frameTemplate(short pageCx, short pageCy, std::u16string_view caption, bool help) {
    short tabCx = static_cast<short>(pageCx + 8), tabCy = static_cast<short>(pageCy + 20);
    short buttonsY = static_cast<short>(4 + tabCy + 7), right = static_cast<short>(4 + tabCx);
    auto at = [&](int fromRight) { return static_cast<short>(right - kSlot * fromRight + 4); };
    int slots = help ? 4 : 3;
    // Help is in the template either way; when not wanted it is hidden and lies exactly under
    // Apply.
    const Item items[] = {
        {WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_CLIPSIBLINGS, 4, 4, tabCx, tabCy, IDC_PROPSHEET_TABCONTROL, WC_TABCONTROLW, u""},
        {kButton | WS_GROUP | BS_DEFPUSHBUTTON, at(slots), buttonsY, kButtonCx, kButtonCy, IDOK, u"Button", dx::interfaceText(u"OK")},
        {kButton, at(slots - 1), buttonsY, kButtonCx, kButtonCy, IDCANCEL, u"Button", dx::interfaceText(u"Cancel")},
        {kButton | WS_DISABLED, at(slots - 2), buttonsY, kButtonCx, kButtonCy, IDC_PROPSHEET_APPLYNOW, u"Button", dx::interfaceText(u"&Apply")},
        {(help ? WS_VISIBLE : 0) | WS_TABSTOP, at(1), buttonsY, kButtonCx, kButtonCy, IDHELP, u"Button", dx::interfaceText(u"Help")},
    };
    return header(static_cast<short>(right + 4), static_cast<short>(buttonsY + kButtonCy + 7), caption, items);
}

// The page at the top; Back and Next side by side, Finish in Next's place
// (shown when a page asks for it), then Cancel and Help.
std::vector<BYTE> wizardTemplate(short pageCx, short pageCy, std::u16string_view caption, bool help) {
    short lineY = static_cast<short>(4 + pageCy + 4), buttonsY = static_cast<short>(lineY + 6), right = static_cast<short>(4 + pageCx);
    auto at = [&](int fromRight) { return static_cast<short>(right - kSlot * fromRight + 4); };
    // With pageCx 276, right is 280: without Help, Cancel starts at 230, Next at 176 and Back at
    // 126, touching Next.
    int cancel = help ? 2 : 1;
    short next = at(cancel + 1);
    // Finish has Next's rectangle but no WS_VISIBLE, so setButtons can swap the two by showing one
    // and hiding the other.
    const Item items[] = {
        {kButton | WS_GROUP, static_cast<short>(next - kButtonCx), buttonsY, kButtonCx, kButtonCy, ID_WIZBACK, u"Button", dx::interfaceText(u"< &Back")},
        {kButton | BS_DEFPUSHBUTTON, next, buttonsY, kButtonCx, kButtonCy, ID_WIZNEXT, u"Button", dx::interfaceText(u"&Next >")},
        {WS_TABSTOP, next, buttonsY, kButtonCx, kButtonCy, ID_WIZFINISH, u"Button", dx::interfaceText(u"Finish")},
        {kButton, at(cancel), buttonsY, kButtonCx, kButtonCy, IDCANCEL, u"Button", dx::interfaceText(u"Cancel")},
        {(help ? WS_VISIBLE : 0) | WS_TABSTOP, at(1), buttonsY, kButtonCx, kButtonCy, IDHELP, u"Button", dx::interfaceText(u"Help")},
        {WS_VISIBLE | SS_ETCHEDHORZ, 4, lineY, pageCx, 1, ID_WIZLINE, u"Static", u""},
    };
    return header(static_cast<short>(right + 4), static_cast<short>(buttonsY + kButtonCy + 7), caption, items);
}

}  // namespace dx::user
