/*
 * Turns the dialogs' item lists into in-memory templates and keeps the state the dialogs share.
 * The templates come back as byte vectors, which the caller keeps alive while it creates the
 * window from them. The error is held per thread, so a dialog failing on one thread doesn't change
 * what CommDlgExtendedError answers on another.
 */
#include "dialog_layout.h"

#include "dx/dialog_template.h"
#include "win/commdlg.h"

namespace dx::comdlg {
namespace {

thread_local DWORD extendedError = 0;

}  // namespace

std::vector<BYTE> dialogTemplate(short cx, short cy, std::u16string_view caption, const std::vector<LayoutItem>& items) {
    std::vector<user::TemplateItemLayout> layout;
    layout.reserve(items.size());
    for (const LayoutItem& item : items)
        layout.push_back({item.style | WS_CHILD | WS_VISIBLE, item.x, item.y, item.cx, item.cy, item.id, item.cls, item.title});
    return user::writeDialogTemplate(DS_MODALFRAME | DS_SETFONT | DS_3DLOOK | WS_POPUP | WS_CAPTION | WS_SYSMENU, cx, cy, caption,
                                     layout);
}

std::vector<BYTE> emptyChildTemplate() {
    return user::writeDialogTemplate(DS_CONTROL | DS_SETFONT | DS_3DLOOK | WS_CHILD | WS_CLIPSIBLINGS, 0, 0, u"", {});
}

void setExtendedError(DWORD error) noexcept { extendedError = error; }

void sendHelpMessage(HWND owner, HWND dialog, LPARAM structure) noexcept {
    UINT message = RegisterWindowMessageW(HELPMSGSTRINGW);
    // Without an owner, or when registering the message failed, there is nobody to tell and
    // nothing is sent.
    if (owner && message) SendMessageW(owner, message, reinterpret_cast<WPARAM>(dialog), structure);
}

}  // namespace dx::comdlg

DX_API DWORD CommDlgExtendedError() noexcept { return dx::comdlg::extendedError; }
