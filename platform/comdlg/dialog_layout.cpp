#include "dialog_layout.h"

#include "win/commdlg.h"

namespace dx::comdlg {
namespace {

thread_local DWORD extendedError = 0;

void putWord(std::vector<BYTE>& out, WORD v) {
    out.push_back(static_cast<BYTE>(v & 0xff));
    out.push_back(static_cast<BYTE>(v >> 8));
}
void putDword(std::vector<BYTE>& out, DWORD v) {
    putWord(out, static_cast<WORD>(v));
    putWord(out, static_cast<WORD>(v >> 16));
}
void putText(std::vector<BYTE>& out, std::u16string_view text) {
    for (char16_t c : text) putWord(out, c);
    putWord(out, 0);
}

void putHeader(std::vector<BYTE>& out, DWORD style, short cx, short cy, std::u16string_view caption, size_t count) {
    putDword(out, style);
    putDword(out, WS_EX_CONTROLPARENT);
    putWord(out, static_cast<WORD>(count));
    for (short v : {short(0), short(0), cx, cy}) putWord(out, static_cast<WORD>(v));
    putWord(out, 0);  // no menu
    putWord(out, 0);  // the dialog class
    putText(out, caption);
    putWord(out, 8);
    putText(out, u"MS Shell Dlg");
}

}  // namespace

std::vector<BYTE> dialogTemplate(short cx, short cy, std::u16string_view caption, const std::vector<LayoutItem>& items) {
    std::vector<BYTE> out;
    putHeader(out, DS_MODALFRAME | DS_SETFONT | DS_3DLOOK | WS_POPUP | WS_CAPTION | WS_SYSMENU, cx, cy, caption, items.size());
    for (const LayoutItem& item : items) {
        while (out.size() % 4) out.push_back(0);
        putDword(out, item.style | WS_CHILD | WS_VISIBLE);
        putDword(out, 0);
        for (short v : {item.x, item.y, item.cx, item.cy}) putWord(out, static_cast<WORD>(v));
        putWord(out, item.id);
        putText(out, item.cls);
        putText(out, item.title);
        putWord(out, 0);
    }
    return out;
}

std::vector<BYTE> emptyChildTemplate() {
    std::vector<BYTE> out;
    putHeader(out, DS_CONTROL | DS_SETFONT | DS_3DLOOK | WS_CHILD | WS_CLIPSIBLINGS, 0, 0, u"", 0);
    return out;
}

void setExtendedError(DWORD error) noexcept { extendedError = error; }

void sendHelpMessage(HWND owner, HWND dialog, LPARAM structure) noexcept {
    UINT message = RegisterWindowMessageW(HELPMSGSTRINGW);
    if (owner && message) SendMessageW(owner, message, reinterpret_cast<WPARAM>(dialog), structure);
}

}  // namespace dx::comdlg

DX_API DWORD CommDlgExtendedError() noexcept { return dx::comdlg::extendedError; }
