// A window's data: the Get/SetWindowLong(Ptr)W fields and extra bytes, its
// text, its properties, and its place in the tree.
#include "window_state.h"

#include "dx/text.h"
#include "win/errors.h"

#include <algorithm>
#include <cstring>

namespace dx::user {
namespace {

// Reads and changes the data held in window records and answers questions about how windows are
// related. Negative indexes name fixed fields, while others are byte offsets into the window's
// extra bytes. Records are looked up and used under the state mutex, but it is released before a
// message is sent or a callback is run, since either may call back into these functions. Text
// calls therefore go to the window procedure as messages, and enumerations work on a copied list
// of handles. A lookup made before the mutex was released has to be repeated afterwards.
bool extraFits(const Window& window, int offset, size_t size) {
    // The sign is tested first because a cast -4 plus 8 would wrap round to 4 and pass. With 12
    // extra bytes, an 8-byte value fits at offset 4 but not at 5.
    if (offset < 0 || static_cast<size_t>(offset) + size > window.extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return false;
    }
    return true;
}

// A property name: an atom as "#n", a string folded to upper case.
std::u16string propertyKey(LPCWSTR name) {
    if (IS_INTRESOURCE(name)) {
        std::string digits = std::to_string(LOWORD(name));
        // The leading control character keeps the key of atom 5 apart from that of a property
        // named by the string "#5".
        return u"\x1#" + std::u16string(digits.begin(), digits.end());
    }
    return dx::toUpper(dx::wideView(name));
}

// The caller holds the lock. Zero is a valid value for several fields, so ok tells it apart from
// an unknown index.
LONG_PTR readField(Window& window, int index, bool& ok) {
    ok = true;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window.proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window.instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(isChildWindow(window) ? window.parent : window.owner);
    case GWLP_ID: return window.id;
    // Going through LONG extends the sign, so a style with WS_POPUP (0x80000000) comes back
    // negative from the 64-bit call just as from the 32-bit one.
    case GWL_STYLE: return static_cast<LONG>(window.style);
    case GWL_EXSTYLE: return static_cast<LONG>(window.exStyle);
    case GWLP_USERDATA: return window.userData;
    default: ok = false; SetLastError(ERROR_INVALID_INDEX); return 0;
    }
}

// Returns 0 on failure as well as for a stored zero; only the last error tells them apart. The
// bytes are copied because the offset need not be aligned for T.
template <class T>
T readExtra(HWND hwnd, int index) {
    Lock lock(state().mutex);
    auto window = checkedWindow(hwnd);
    if (!window || !extraFits(*window, index, sizeof(T))) return 0;
    T v;
    std::memcpy(&v, window->extra.data() + index, sizeof v);
    return v;
}

template <class T>
T writeExtra(HWND hwnd, int index, T value) {
    Lock lock(state().mutex);
    auto window = checkedWindow(hwnd);
    if (!window || !extraFits(*window, index, sizeof(T))) return 0;
    T old;
    // The old value is taken before it is overwritten, as the setters return what was there.
    std::memcpy(&old, window->extra.data() + index, sizeof old);
    std::memcpy(window->extra.data() + index, &value, sizeof value);
    return old;
}

LONG_PTR getLong(HWND hwnd, int index, size_t size) {
    // The caller's width decides how much must fit: with 4 extra bytes, offset 0 works for
    // GetWindowLongW but not for an 8-byte GetWindowLongPtrW.
    if (index >= 0) return size == sizeof(LONG) ? readExtra<LONG>(hwnd, index) : readExtra<LONG_PTR>(hwnd, index);
    Lock lock(state().mutex);
    auto window = checkedWindow(hwnd);
    if (!window) return 0;
    bool ok;
    // The flag can be ignored here, as an unknown index has already set the error and yields 0.
    return readField(*window, index, ok);
}

// Styles change with WM_STYLECHANGING (which may alter them) and WM_STYLECHANGED.
LONG_PTR setStyle(HWND hwnd, int index, DWORD value) {
    DWORD old;
    {
        Lock lock(state().mutex);
        auto window = checkedWindow(hwnd);
        if (!window) return 0;
        old = index == GWL_STYLE ? window->style : window->exStyle;
    }
    // Matches the layout of STYLESTRUCT, which is what the receiver of both messages expects
    // behind lParam.
    struct {
        DWORD styleOld;
        DWORD styleNew;
    } change{old, value};
    // Sent without the lock. The handler may write to styleNew, and whatever it leaves there is
    // what gets stored.
    sendTo(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    {
        Lock lock(state().mutex);
        // Looked up again because the handler may have destroyed the window in the meantime.
        auto window = checkedWindow(hwnd);
        if (!window) return 0;
        (index == GWL_STYLE ? window->style : window->exStyle) = change.styleNew;
    }
    // Comes after the new style is stored, so a handler that queries the window already sees it.
    sendTo(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    return static_cast<LONG>(old);
}

LONG_PTR setLong(HWND hwnd, int index, LONG_PTR value, size_t size) {
    if (index >= 0)
        return size == sizeof(LONG) ? writeExtra<LONG>(hwnd, index, static_cast<LONG>(value))
                                    : writeExtra<LONG_PTR>(hwnd, index, value);
    // Branches off before the lock is taken, since setStyle sends messages and manages the lock
    // itself.
    if (index == GWL_STYLE || index == GWL_EXSTYLE) return setStyle(hwnd, index, static_cast<DWORD>(value));
    Lock lock(state().mutex);
    auto window = checkedWindow(hwnd);
    if (!window) return 0;
    bool ok;
    // Fetches the return value and also rejects unknown indexes, which is why the switch below
    // needs no default.
    LONG_PTR old = readField(*window, index, ok);
    if (!ok) return 0;
    switch (index) {
    case GWLP_WNDPROC: window->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: window->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT:
        // Only the owner of a window that is not a child is changed here. A child keeps its
        // parent, because moving it also means changing the sibling lists, as SetParent does.
        if (!isChildWindow(*window)) window->owner = reinterpret_cast<HWND>(value);
        break;
    case GWLP_ID: window->id = value; break;
    case GWLP_USERDATA: window->userData = value; break;
    }
    return old;
}

}  // namespace
}  // namespace dx::user

using namespace dx::user;

DX_API LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) noexcept { return getLong(hWnd, nIndex, sizeof(LONG_PTR)); }
DX_API LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) noexcept {
    return setLong(hWnd, nIndex, dwNewLong, sizeof(LONG_PTR));
}
DX_API LONG GetWindowLongW(HWND hWnd, int nIndex) noexcept {
    return static_cast<LONG>(getLong(hWnd, nIndex, sizeof(LONG)));
}
DX_API LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) noexcept {
    return static_cast<LONG>(setLong(hWnd, nIndex, dwNewLong, sizeof(LONG)));
}
// Goes straight to the extra bytes, so negative field indexes are refused with
// ERROR_INVALID_INDEX.
DX_API WORD GetWindowWord(HWND hWnd, int nIndex) noexcept { return readExtra<WORD>(hWnd, nIndex); }
DX_API WORD SetWindowWord(HWND hWnd, int nIndex, WORD wNewWord) noexcept { return writeExtra<WORD>(hWnd, nIndex, wNewWord); }

DX_API int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) noexcept {
    if (!lpString || nMaxCount <= 0) return 0;
    // Emptied first, so the caller has a terminated string even if the handle is bad or the
    // procedure writes nothing.
    lpString[0] = 0;
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The text is whatever the window procedure answers, which need not be the text stored in the
    // record.
    return static_cast<int>(SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

DX_API int GetWindowTextLengthW(HWND hWnd) noexcept {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

DX_API BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) noexcept {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

DX_API BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData) noexcept {
    if (!lpString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Building the key and growing the list allocate memory; a failure must not leave this
    // noexcept function as an exception.
    try {
        Lock lock(state().mutex);
        auto window = checkedWindow(hWnd);
        if (!window) return FALSE;
        std::u16string key = propertyKey(lpString);
        // An existing key is overwritten in place, so each key occurs once and the other property
        // calls can stop at the first match.
        for (auto& [name, value] : window->properties)
            if (name == key) {
                value = hData;
                return TRUE;
            }
        window->properties.emplace_back(std::move(key), hData);
        return TRUE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

// A null result means a missing property, a bad window or a property stored as null.
DX_API HANDLE GetPropW(HWND hWnd, LPCWSTR lpString) noexcept {
    if (!lpString) return nullptr;
    Lock lock(state().mutex);
    auto window = checkedWindow(hWnd);
    if (!window) return nullptr;
    std::u16string key = propertyKey(lpString);
    for (auto& [name, value] : window->properties)
        if (name == key) return value;
    return nullptr;
}

DX_API HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString) noexcept {
    if (!lpString) return nullptr;
    Lock lock(state().mutex);
    auto window = checkedWindow(hWnd);
    if (!window) return nullptr;
    std::u16string key = propertyKey(lpString);
    auto& props = window->properties;
    for (auto it = props.begin(); it != props.end(); ++it)
        if (it->first == key) {
            // Copied out before erase invalidates the iterator. Only the entry is removed; the
            // object behind the handle is left to the caller.
            HANDLE value = it->second;
            props.erase(it);
            return value;
        }
    return nullptr;
}

DX_API HWND GetParent(HWND hWnd) noexcept {
    Lock lock(state().mutex);
    auto window = checkedWindow(hWnd);
    if (!window) return nullptr;
    if (isChildWindow(*window)) return window->parent;
    // The owner is reported only for pop-ups; an overlapped window gives null even if it has one.
    return (window->style & WS_POPUP) ? window->owner : nullptr;
}

DX_API HWND GetAncestor(HWND hwnd, UINT gaFlags) noexcept {
    Lock lock(state().mutex);
    auto window = checkedWindow(hwnd);
    if (!window) return nullptr;
    switch (gaFlags) {
    // Unlike GetParent this does not report an owner; a window that is no child answers with the
    // desktop's value.
    case GA_PARENT: return isChildWindow(*window) ? window->parent : GetDesktopWindow();
    case GA_ROOT: return rootOf(window)->handle;
    case GA_ROOTOWNER: {
        auto root = rootOf(window);
        // Alternates between owner and root: a dialog owned by a button leads to the button, then
        // to the button's top-level window, and on from there. A handle that no longer names a
        // window ends the climb at the last root found.
        while (root->owner)
            if (auto owner = windowOf(root->owner)) root = rootOf(owner);
            else break;
        return root->handle;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

DX_API HWND SetParent(HWND hWndChild, HWND hWndNewParent) noexcept {
    Lock lock(state().mutex);
    auto window = checkedWindow(hWndChild);
    if (!window) return nullptr;
    if (hWndNewParent && !checkedWindow(hWndNewParent)) return nullptr;
    // Only moves a child from one window to another; it neither detaches a child nor turns a
    // top-level window into one.
    if (!isChildWindow(*window) || !hWndNewParent) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HWND old = window->parent;
    // The order matters: the handle must leave the old parent's list before the parent field
    // changes, since siblingsOf is asked again afterwards to give the new list.
    std::erase(siblingsOf(*window), hWndChild);
    window->parent = hWndNewParent;
    // Goes to the front, the end that GW_HWNDFIRST and GetTopWindow report as the top.
    siblingsOf(*window).insert(siblingsOf(*window).begin(), hWndChild);
    return old;
}

DX_API HWND GetDesktopWindow() noexcept {
    // The desktop is no window of ours; a fixed, never-issued value names it.
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x10010));
}

DX_API HWND GetWindow(HWND hWnd, UINT uCmd) noexcept {
    Lock lock(state().mutex);
    auto window = checkedWindow(hWnd);
    if (!window) return nullptr;
    if (uCmd == GW_CHILD) return window->children.empty() ? nullptr : window->children.front();
    if (uCmd == GW_OWNER) return isChildWindow(*window) ? nullptr : window->owner;
    if (uCmd == GW_ENABLEDPOPUP) return nullptr;
    auto& siblings = siblingsOf(*window);
    // The neighbours come from the handle's position. In a list A, B, C, the next after B is C,
    // the previous is A, and the next after C is null.
    auto at = std::find(siblings.begin(), siblings.end(), hWnd);
    if (at == siblings.end()) return nullptr;
    switch (uCmd) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return at + 1 == siblings.end() ? nullptr : *(at + 1);
    case GW_HWNDPREV: return at == siblings.begin() ? nullptr : *(at - 1);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

DX_API HWND GetTopWindow(HWND hWnd) noexcept {
    if (!hWnd) {
        Lock lock(state().mutex);
        return state().topLevel.empty() ? nullptr : state().topLevel.front();
    }
    return GetWindow(hWnd, GW_CHILD);
}

namespace {

// Needs the lock held. Lists each child directly before its own descendants: A with child A1,
// followed by B, gives A, A1, B.
std::vector<HWND> childrenOf(HWND parent, bool deep) {
    std::vector<HWND> out;
    auto window = windowOf(parent);
    if (!window) return out;
    for (HWND child : window->children) {
        out.push_back(child);
        if (deep) {
            auto below = childrenOf(child, true);
            out.insert(out.end(), below.begin(), below.end());
        }
    }
    return out;
}

// Runs without the lock, as the callback may create or destroy windows. Each handle is checked
// just before its turn, so windows that are gone by then are skipped. The first callback to return
// zero ends the walk with FALSE; an empty list gives TRUE.
BOOL enumerate(const std::vector<HWND>& list, WNDENUMPROC proc, LPARAM lParam) {
    for (HWND hwnd : list)
        if (IsWindow(hwnd) && !proc(hwnd, lParam)) return FALSE;
    return TRUE;
}

}  // namespace

DX_API BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) noexcept {
    if (!lpEnumFunc) return FALSE;
    std::vector<HWND> list;
    {
        Lock lock(state().mutex);
        // Copied so that changes made by the callbacks cannot disturb the iteration.
        list = state().topLevel;
    }
    return enumerate(list, lpEnumFunc, lParam);
}

DX_API BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) noexcept {
    if (!lpEnumFunc) return FALSE;
    std::vector<HWND> list;
    {
        Lock lock(state().mutex);
        // Without a parent, the list holds every top-level window, each followed by its
        // descendants.
        if (hWndParent) list = childrenOf(hWndParent, true);
        else
            for (HWND top : state().topLevel) {
                list.push_back(top);
                auto below = childrenOf(top, true);
                list.insert(list.end(), below.begin(), below.end());
            }
    }
    return enumerate(list, lpEnumFunc, lParam);
}

DX_API BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam) noexcept {
    if (!lpfn) return FALSE;
    std::vector<HWND> list;
    {
        Lock lock(state().mutex);
        // Picks top-level windows only; children of the thread are not listed.
        for (HWND top : state().topLevel)
            if (auto w = windowOf(top); w && w->thread == dwThreadId) list.push_back(top);
    }
    return enumerate(list, lpfn, lParam);
}

// Returns the first match from the front of the top-level list; a null argument leaves that
// condition out. The stored text is compared directly rather than asked for with WM_GETTEXT, so
// the lock can stay held throughout.
DX_API HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) noexcept {
    Lock lock(state().mutex);
    for (HWND top : state().topLevel) {
        auto w = windowOf(top);
        if (!w) continue;
        if (lpClassName) {
            bool match = IS_INTRESOURCE(lpClassName) ? w->windowClass->atom == LOWORD(lpClassName)
                                                     : dx::equalsNoCase(w->windowClass->name, dx::wideView(lpClassName));
            if (!match) continue;
        }
        // Unlike the class name, the title must match exactly, including case.
        if (lpWindowName && w->text != dx::wideView(lpWindowName)) continue;
        return top;
    }
    return nullptr;
}

DX_API HWND GetDlgItem(HWND hDlg, int nIDDlgItem) noexcept {
    Lock lock(state().mutex);
    auto window = checkedWindow(hDlg);
    if (!window) return nullptr;
    // Searches direct children only, and among duplicate ids the one nearest the front wins.
    for (HWND child : window->children)
        if (auto c = windowOf(child); c && static_cast<int>(c->id) == nIDDlgItem) return child;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

DX_API int GetDlgCtrlID(HWND hWnd) noexcept {
    Lock lock(state().mutex);
    auto window = checkedWindow(hWnd);
    // Zero means a bad handle or a window that is no child, but a child whose id is 0 gives the
    // same result.
    if (!window || !isChildWindow(*window)) return 0;
    return static_cast<int>(window->id);
}
