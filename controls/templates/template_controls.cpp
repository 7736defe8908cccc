// The controls of a page or dialog, made by the core from the template's
// items once the empty window exists.
#include "controls/dialog_templates.h"
#include "controls/rtl_layout.h"

#include "templates/rtl_rules.h"
#include "templates/template_walk.h"

#include <win/resources.h>
#include <win/user.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

#include <algorithm>
#include <string>

namespace uic {
namespace {

constexpr int kTitleBuffer = static_cast<int>(kTemplateTextLength) + 1;

std::u16string moduleString(HMODULE module, UINT id) {
    WCHAR text[kTitleBuffer] = {};
    LoadStringW(module, id, text, kTitleBuffer);
    return text;
}

std::u16string cut(LPCWSTR text) {
    std::u16string s = text ? text : u"";
    if (s.size() > kTemplateTextLength) s.resize(kTemplateTextLength);
    return s;
}

// "#<digits>" with an id other than 0 names a text; anything else is
// shown as written.
std::u16string controlTitle(const TemplateField& title, HMODULE module, PageData* textSource) {
    if (title.isOrdinal) return moduleString(module, title.ordinal);
    if (title.text.empty() || title.text[0] != u'#') return title.text;
    LPCWSTR at = title.text.c_str() + 1;
    const DWORD id = parseNumber(&at, 0);
    if (id == 0) return title.text;
    if (textSource) return cut(loadSheetText(textSource, textSource->resourceInstance, id, 0));
    return moduleString(module, id);
}

struct Placement {
    int x, y, cx, cy;
};

Placement inPixels(HWND window, const TemplateControl& c) {
    // Each value converts on its own, as the dialog manager converts them.
    RECT r{c.x, c.y, c.cx, c.cy};
    MapDialogRect(window, &r);
    return {r.left, r.top, r.right, r.bottom};
}

}  // namespace

HWND createTemplateControl(HWND window, const TemplateControl& c, HMODULE module, PageData* textSource,
                           RtlItemMatcher& matcher, HFONT font, POINT origin) noexcept {
    const LPCWSTR ordinalClass = c.windowClass.isOrdinal ? templateClassName(c.windowClass.ordinal) : nullptr;
    if (c.windowClass.isOrdinal && ordinalClass == nullptr) return nullptr;  // no such predefined class
    const std::u16string className = ordinalClass ? std::u16string(ordinalClass) : c.windowClass.text;
    DWORD style = c.style, exStyle = c.exStyle | WS_EX_NOPARENTNOTIFY;
    // A control of no size is a holder of a setting, which the user never
    // sees: it is no stop of the keyboard. It keeps its visible style, by
    // which its item tells whether it is shown.
    if (c.cx <= 0 || c.cy <= 0) style &= ~WS_TABSTOP;
    Placement at = inPixels(window, c);
    at.x += origin.x;
    at.y += origin.y;
    if (style & WS_BORDER) {
        style &= ~WS_BORDER;
        exStyle |= WS_EX_CLIENTEDGE;
    }
    const std::u16string title = controlTitle(c.title, module, textSource);
    {
        RtlLookup rtl(window);
        if (rtl.readingOrder()) {
            RECT client{};
            GetClientRect(window, &client);
            at.x = mirroredX(client.right, at.x, at.cx);
            matcher.apply(c.id, style, exStyle);
        }
    }
    HWND control = CreateWindowExW(exStyle, className.c_str(), title.c_str(), style, at.x, at.y, at.cx, at.cy, window,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(c.id)), module, nullptr);
    if (control && font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}


INT CreateTemplateControls(HWND window, LPCWSTR name, HMODULE module, PageData* textSource,
                           const PageDescription* pageItems) noexcept {
    return createControlsFromBytes(window, templateResource(module, name), module, textSource, pageItems);
}

INT createControlsFromBytes(HWND window, std::span<const BYTE> bytes, HMODULE module, PageData* textSource,
                            const PageDescription* pageItems) noexcept {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    const auto walk = walkTemplate(bytes);
    if (!walk) return 0;
    if (walk->header.exStyle != 0)
        SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) | static_cast<LONG>(walk->header.exStyle));
    RtlItemMatcher matcher(pageItems ? pageItems->items : nullptr, pageItems ? pageItems->itemCount : 0);
    for (const TemplateControl& c : walk->controls) createTemplateControl(window, c, module, textSource, matcher, font, {});
    return 1;
}

}  // namespace uic
