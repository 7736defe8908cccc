// MessageBoxW's dialog: a "#32770" dialog made from a template written for
// the box (icon, text, one push button per answer), owned by the caller's
// top-level window and run modally. Hooks and subclasses see it as any
// dialog; the buttons, Enter, Esc, Tab, arrows and mnemonics answer it.
// Left alone (no input, no idle hook acting) it takes the unattended answer.
#include "dialog_state.h"
#include "dx/interface_texts.h"
#include "message_box.h"
#include "paint_tools.h"
#include "window_classes.h"

#include "dx/messagebox.h"
#include "dx/text.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_text.h"
#include "win/strings.h"
#include "win/sync.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace dx::user {
namespace {

constexpr WORD kTextId = 0xFFFF;  // the message's static, as Windows numbers it
constexpr WORD kIconId = 20;
constexpr WORD kPointSize = 8;
constexpr char16_t kFace[] = u"MS Shell Dlg";

// Dialog units of the layout.
constexpr int kMargin = 7;
constexpr int kGap = 7;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 4;

struct Box {
    UINT type = 0;
    std::vector<INT> buttons;
    INT defaultId = IDOK;
    HWND owner = nullptr;
};

const char16_t* englishButtonText(INT id) {
    switch (id) {
    case IDOK: return u"OK";
    case IDCANCEL: return u"Cancel";
    case IDABORT: return u"&Abort";
    case IDRETRY: return u"&Retry";
    case IDIGNORE: return u"&Ignore";
    case IDYES: return u"&Yes";
    case IDNO: return u"&No";
    case IDHELP: return u"&Help";
    case IDTRYAGAIN: return u"&Try Again";
    case IDCONTINUE: return u"&Continue";
    default: return u"";
    }
}

const char16_t* buttonText(INT id) { return dx::interfaceText(englishButtonText(id)); }

// The system icon of the style's icon bits, 0 for none.
WORD iconOf(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return 32513;
    case MB_ICONQUESTION: return 32514;
    case MB_ICONEXCLAMATION: return 32515;
    case MB_ICONASTERISK: return 32516;
    default: return 0;
    }
}

// A DLGTEMPLATE and its items, each item on a DWORD boundary.
class TemplateWriter {
public:
    void word(WORD w) {
        bytes.push_back(static_cast<BYTE>(w & 0xFF));
        bytes.push_back(static_cast<BYTE>(w >> 8));
    }
    void dword(DWORD d) {
        word(static_cast<WORD>(d & 0xFFFF));
        word(static_cast<WORD>(d >> 16));
    }
    void text(std::u16string_view t) {
        for (char16_t c : t) word(c);
        word(0);
    }
    void align() {
        while (bytes.size() % 4) bytes.push_back(0);
    }
    void item(DWORD style, RECT r, WORD id, WORD classOrdinal, std::u16string_view title, WORD titleOrdinal = 0,
              DWORD exStyle = 0) {
        align();
        dword(style | WS_CHILD | WS_VISIBLE);
        dword(exStyle);
        word(static_cast<WORD>(r.left));
        word(static_cast<WORD>(r.top));
        word(static_cast<WORD>(r.right - r.left));
        word(static_cast<WORD>(r.bottom - r.top));
        word(id);
        word(0xFFFF);
        word(classOrdinal);
        if (titleOrdinal) {
            word(0xFFFF);
            word(titleOrdinal);
        } else {
            text(title);
        }
        word(0);  // no creation data
    }
    std::vector<BYTE> bytes;
};

// Pixels to dialog units of the box's font, rounded up so that nothing is cut.
int unitsAcross(int pixels, SIZE base) { return (pixels * 4 + static_cast<int>(base.cx) - 1) / static_cast<int>(base.cx); }
int unitsDown(int pixels, SIZE base) { return (pixels * 8 + static_cast<int>(base.cy) - 1) / static_cast<int>(base.cy); }

// The pixel extent of the text as the box's static lays it out, and of the caption on one line.
struct Measured {
    SIZE text{};
    int caption = 0;
};

Measured measure(std::u16string_view text, std::u16string_view caption) {
    Measured out;
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontW(-MulDiv(kPointSize, 96, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, 0, 0, DEFAULT_PITCH | FF_DONTCARE, kFace);
    if (!dc || !font) {
        if (font) DeleteObject(font);
        if (dc) DeleteDC(dc);
        return out;
    }
    HGDIOBJ old = SelectObject(dc, font);
    // A long text wraps at five eighths of the screen, as Windows wraps it.
    RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN) * 5 / 8, 0};
    std::u16string t(text.empty() ? std::u16string_view(u" ") : text);
    DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    out.text = SIZE{r.right - r.left, r.bottom - r.top};
    // The caption is drawn in the title bar's font, not the box's.
    SelectObject(dc, captionFont());
    SIZE c{};
    std::u16string title(caption);
    GetTextExtentPoint32W(dc, title.c_str(), static_cast<int>(title.size()), &c);
    out.caption = c.cx;
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return out;
}

std::vector<BYTE> boxTemplate(const Box& box, std::u16string_view text, std::u16string_view caption) {
    SIZE base = dialogBaseUnits(kPointSize);
    Measured size = measure(text, caption);
    WORD icon = iconOf(box.type);
    int iconWidth = icon ? unitsAcross(GetSystemMetrics(SM_CXICON), base) : 0;
    int iconHeight = icon ? unitsDown(GetSystemMetrics(SM_CYICON), base) : 0;
    int textWidth = unitsAcross(static_cast<int>(size.text.cx), base) + 1;
    int textHeight = unitsDown(static_cast<int>(size.text.cy), base);
    int textLeft = kMargin + (icon ? iconWidth + kGap : 0);
    int content = std::max(iconHeight, textHeight);
    int textTop = kMargin + (content - textHeight) / 2;
    int count = static_cast<int>(box.buttons.size());
    int row = count * kButtonWidth + (count - 1) * kButtonGap;
    // Room for the caption's text whole: its margins, the close box beside
    // it and the frame on either side of the title bar.
    int captionWidth = unitsAcross(size.caption + GetSystemMetrics(SM_CXSIZE) + 2 * GetSystemMetrics(SM_CXDLGFRAME) + 8,
                                   base);
    int width = std::max({textLeft + textWidth + kMargin, row + 2 * kMargin, captionWidth});
    int buttonsTop = kMargin + content + kGap;
    int height = buttonsTop + kButtonHeight + kMargin;

    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_NOIDLEMSG | DS_CENTER;
    DWORD exStyle = (box.type & (MB_TOPMOST | MB_SYSTEMMODAL)) ? WS_EX_TOPMOST : 0;
    TemplateWriter t;
    t.dword(style);
    t.dword(exStyle);
    t.word(static_cast<WORD>(count + 1 + (icon ? 1 : 0)));
    t.word(0);
    t.word(0);
    t.word(static_cast<WORD>(width));
    t.word(static_cast<WORD>(height));
    t.word(0);  // no menu
    t.word(0);  // the dialog class
    t.text(caption);
    t.word(kPointSize);
    t.text(kFace);
    if (icon) t.item(SS_ICON, RECT{kMargin, kMargin + (content - iconHeight) / 2, kMargin + iconWidth, kMargin + (content + iconHeight) / 2}, kIconId, 0x82, {}, icon);
    DWORD textStyle = SS_NOPREFIX | WS_GROUP | ((box.type & MB_RIGHT) ? SS_RIGHT : SS_LEFT);
    // MB_RTLREADING: the text reads right to left.
    const DWORD textExStyle = (box.type & MB_RTLREADING) ? WS_EX_RTLREADING : 0;
    t.item(textStyle, RECT{textLeft, textTop, textLeft + textWidth, textTop + textHeight}, kTextId, 0x82, text, 0,
           textExStyle);
    int x = (width - row) / 2;
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        INT id = box.buttons[i];
        DWORD buttonStyle = WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (id == box.defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        t.item(buttonStyle, RECT{x, buttonsTop, x + kButtonWidth, buttonsTop + kButtonHeight}, static_cast<WORD>(id), 0x80,
               buttonText(id));
        x += kButtonWidth + kButtonGap;
    }
    return std::move(t.bytes);
}

bool offers(const Box& box, INT id) { return std::find(box.buttons.begin(), box.buttons.end(), id) != box.buttons.end(); }

// A button pressed (or Esc, the close box, a scripted answer): the box ends
// with it. Help tells the owner and leaves the box open; Esc ends a box
// without Cancel only when its one answer is OK.
void press(HWND dialog, const Box& box, INT id) {
    if (id == IDHELP && offers(box, IDHELP)) {
        HELPINFO info{};
        info.cbSize = sizeof info;
        info.iContextType = HELPINFO_WINDOW;
        info.iCtrlId = IDHELP;
        info.hItemHandle = GetDlgItem(dialog, IDHELP);
        if (box.owner) SendMessageW(box.owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        return;
    }
    if (offers(box, id)) {
        EndDialog(dialog, id);
    } else if (id == IDCANCEL && (box.type & MB_TYPEMASK) == MB_OK) {
        EndDialog(dialog, IDOK);
    }
}

INT_PTR CALLBACK boxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* box = reinterpret_cast<Box*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(reinterpret_cast<Box*>(lParam)->defaultId), 0);
        return FALSE;  // the focus goes to the default button when the box shows
    case WM_COMMAND:
        if (!box || HIWORD(wParam) != BN_CLICKED) return FALSE;
        press(dialog, *box, LOWORD(wParam));
        return TRUE;
    default: return FALSE;
    }
}

bool ended(HWND dialog) {
    Lock lock(state().mutex);
    auto d = dialogOf(dialog);
    return !d || d->ended;
}

// The windows a box disables: its owner's top-level window, or for a
// task-modal box without owner every enabled top-level window of the thread.
std::vector<HWND> windowsToDisable(HWND root, UINT type) {
    std::vector<HWND> out;
    if (root) {
        if (IsWindowEnabled(root)) out.push_back(root);
        return out;
    }
    if (!(type & MB_TASKMODAL)) return out;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM list) -> BOOL {
            if (IsWindowEnabled(hwnd) && IsWindowVisible(hwnd)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
}

}  // namespace

INT runMessageBoxDialog(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    ensureSystemClasses();
    Box box;
    box.type = type;
    box.buttons = messageBoxButtons(type);
    size_t defaultIndex = (type & MB_DEFMASK) >> 8;
    box.defaultId = box.buttons[defaultIndex < box.buttons.size() ? defaultIndex : 0];
    HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    box.owner = root;
    std::vector<BYTE> bytes = boxTemplate(box, wideView(text), wideView(caption));
    std::vector<HWND> disabled = windowsToDisable(root, type);
    for (HWND w : disabled) EnableWindow(w, FALSE);
    HWND dialog = createDialog(nullptr, bytes, root, boxProc, reinterpret_cast<LPARAM>(&box), true);
    if (!dialog) {
        DWORD error = GetLastError();
        for (HWND w : disabled) EnableWindow(w, TRUE);
        SetLastError(error ? error : static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return 0;
    }
    HWND defaultButton = GetDlgItem(dialog, box.defaultId);
    {
        Lock lock(state().mutex);
        if (auto d = dialogOf(dialog)) {
            d->savedFocus = defaultButton;  // where the activation puts the focus
            d->owner = root;
            // EndDialog gives the owner back before the box goes, so that it takes the activation.
            d->ownerDisabled = root && !disabled.empty() && !d->ended;
        }
    }
    if (root && !disabled.empty()) disabled.clear();
    ShowWindow(dialog, SW_SHOWNORMAL);
    MessageBeep(type & MB_ICONMASK);
    if (!(type & MB_NOFOCUS) && defaultButton && GetFocus() != defaultButton && IsChild(dialog, GetFocus()))
        SetFocus(defaultButton);
    bool quit = !runModalLoop(dialog, [&] { return ended(dialog); },
                              [&] {
                                  INT answer = unattendedMessageBoxAnswer(type);
                                  SendMessageW(dialog, WM_COMMAND, MAKELONG(answer, BN_CLICKED),
                                               reinterpret_cast<LPARAM>(GetDlgItem(dialog, answer)));
                                  if (!ended(dialog)) EndDialog(dialog, answer);
                              });
    INT answer = 0;
    bool enableOwner = false;
    {
        Lock lock(state().mutex);
        if (auto d = dialogOf(dialog)) {
            answer = d->ended && !quit ? static_cast<INT>(d->result) : 0;
            enableOwner = d->ownerDisabled;
            d->ownerDisabled = false;
        }
    }
    if (enableOwner) EnableWindow(root, TRUE);
    for (HWND w : disabled) EnableWindow(w, TRUE);
    DestroyWindow(dialog);
    return answer;
}

}  // namespace dx::user
