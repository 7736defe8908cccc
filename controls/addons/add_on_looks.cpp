// Visual styles and right-to-left layout for the controls of add-on pages
// and dialogs: each page or dialog keeps its own theme wrapper and RtlState
// in its link, found from the control's parent.
#include "controls/add_on_pages.h"

#include <win/user.h>

namespace uic {
namespace {

struct LinkLooks {
    ThemeWrapper** theme = nullptr;
    const RtlState* rtl = nullptr;
};

// The page link of the control's parent, else its dialog link.
LinkLooks looksOf(AddOnWord control) {
    HWND parent = control ? GetParent(reinterpret_cast<HWND>(control)) : nullptr;
    if (parent == nullptr) return {};
    if (auto* page = static_cast<AddOnPageLink*>(GetPropW(parent, reinterpret_cast<LPCWSTR>(kAddOnPageProperty))))
        return {&page->theme, page->rtl};
    if (auto* dialog = static_cast<AddOnDialogLink*>(GetPropW(parent, reinterpret_cast<LPCWSTR>(kAddOnDialogProperty))))
        return {&dialog->theme, dialog->rtl};
    return {};
}

}  // namespace
}  // namespace uic

using namespace uic;

extern "C" AddOnWord uiThemeAddOn(AddOnWord control) noexcept {
    const LinkLooks looks = looksOf(control);
    return looks.theme ? static_cast<AddOnWord>(VisualStyleTest(looks.theme, reinterpret_cast<HWND>(control))) : 0;
}

extern "C" AddOnWord uiDrawAddOnThemeBackground(AddOnWord control, AddOnWord dc, AddOnWord rect) noexcept {
    const LinkLooks looks = looksOf(control);
    if (looks.theme == nullptr || *looks.theme == nullptr) return 0;
    WrapperDrawParentBackground(*looks.theme, reinterpret_cast<HWND>(control), reinterpret_cast<HDC>(dc),
                                reinterpret_cast<const RECT*>(rect));
    return 1;
}

extern "C" AddOnWord uiIsAddOnRightToLeft(AddOnWord control) noexcept { return looksOf(control).rtl ? 1 : 0; }

extern "C" AddOnWord uiGetAddOnLayoutDirection(AddOnWord control) noexcept {
    const RtlState* rtl = looksOf(control).rtl;
    return rtl ? static_cast<AddOnWord>(static_cast<LONG_PTR>(rtl->layoutMirrored)) : 0;
}
