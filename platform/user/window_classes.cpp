// The class table: classes of a module instance, global classes
// (CS_GLOBALCLASS, found from any instance) and the system's own classes.
// Names are compared without case; each class has an atom.
#include "window_classes.h"

#include "dx/text.h"
#include "win/errors.h"

#include <cstring>

namespace dx::user {
namespace {

// Keeps one list of window classes and serves the calls that register, remove, query and change
// them. System and application classes pass through the same registration routine and differ by a
// flag, while searches by name go through one lookup with a fixed precedence. Calls that start
// from a window skip that lookup and use the class record the window points to. The list and its
// records are used under the state mutex, and the system classes are set up before that mutex is
// taken. Failures return 0 or FALSE with the last error set.
bool sameName(const WindowClass& c, LPCWSTR name) {
    // Here the pointer's value is the atom itself, so it must not be read as a string.
    if (IS_INTRESOURCE(name)) return c.atom == LOWORD(name);
    return dx::equalsNoCase(c.name, dx::wideView(name));
}

// A local class of the instance first, then a global class, then a system class.
std::shared_ptr<WindowClass> lookup(LPCWSTR name, HINSTANCE instance) {
    // Takes no lock, so the caller must hold the state mutex while the list is walked.
    auto& classes = state().classes;
    // One full pass per kind makes precedence independent of registration order: an application's
    // own "Button" is found before the system's, although the system's was registered earlier.
    for (int pass = 0; pass < 3; ++pass)
        for (auto& c : classes) {
            if (!sameName(*c, name)) continue;
            bool global = (c->style & CS_GLOBALCLASS) != 0;
            if (pass == 0 && !c->system && !global && c->instance == instance) return c;
            if (pass == 1 && !c->system && global) return c;
            if (pass == 2 && c->system) return c;
        }
    return nullptr;
}

// Checks the input, then looks for a duplicate, and adds the finished record last, so a failure on
// the way leaves no half-built class in the list. Allocation failures leave as exceptions.
ATOM registerClass(const WNDCLASSEXW& wc, bool system) {
    // The empty-string test reads the name only when it is a real pointer. An atom is refused as a
    // name for a new class, and 40000 extra bytes are still accepted.
    if (!wc.lpszClassName || (!IS_INTRESOURCE(wc.lpszClassName) && !*wc.lpszClassName) || wc.cbClsExtra < 0 ||
        wc.cbWndExtra < 0 || wc.cbClsExtra > 40000 || wc.cbWndExtra > 40000 || IS_INTRESOURCE(wc.lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    State& s = state();
    Lock lock(s.mutex);
    for (auto& c : s.classes) {
        // System and application classes do not clash with each other, which lets an application
        // register its own class under a system name.
        if (!sameName(*c, wc.lpszClassName) || c->system != system) continue;
        // It is enough that either class is global. Two local classes of the same name clash only
        // if they share an instance.
        bool global = (c->style & CS_GLOBALCLASS) || ((wc.style & CS_GLOBALCLASS) != 0);
        if (system || global || c->instance == wc.hInstance) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    auto c = std::make_shared<WindowClass>();
    c->name = std::u16string(dx::wideView(wc.lpszClassName));
    if (c->name.size() > 1 && c->name[0] == u'#') {
        // "#32770" and its like name the system's numbered classes.
        c->atom = static_cast<ATOM>(std::stoul(dx::utf16ToUtf8(c->name.substr(1))));
    } else {
        // The counter stops at 0xFFFF, so the last atom issued is 0xFFFE and it cannot wrap to 0,
        // which callers read as failure.
        if (s.nextAtom == 0xFFFF) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        c->atom = s.nextAtom++;
    }
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->windowExtra = wc.cbWndExtra;
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->iconSmall = wc.hIconSm;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) c->menuName = std::u16string(dx::wideView(wc.lpszMenuName));
    // Starts zeroed. The vector's size is also the limit for class-long offsets and the value
    // reported for GCL_CBCLSEXTRA.
    c->extra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
    c->system = system;
    s.classes.push_back(c);
    return c->atom;
}

// Leaves cbSize as the caller set it. The class name is lent, not copied: it points into the
// record's own string.
void fill(const WindowClass& c, WNDCLASSEXW& wc) {
    wc.style = c.style;
    wc.lpfnWndProc = c.proc;
    wc.cbClsExtra = static_cast<int>(c.extra.size());
    wc.cbWndExtra = c.windowExtra;
    wc.hInstance = c.instance;
    wc.hIcon = c.icon;
    wc.hCursor = c.cursor;
    wc.hbrBackground = c.background;
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = c.name.c_str();
    wc.hIconSm = c.iconSmall;
}

}  // namespace

// The returned pointer shares ownership, so the record stays alive for its holder even after it is
// erased from the list.
std::shared_ptr<WindowClass> findClassLocked(LPCWSTR name, HINSTANCE instance) { return lookup(name, instance); }

ATOM registerSystemClass(const WNDCLASSEXW& wc) { return registerClass(wc, true); }

}  // namespace dx::user

using namespace dx::user;

DX_API ATOM RegisterClassExW(const WNDCLASSEXW* lpWndClass) noexcept {
    if (!lpWndClass || lpWndClass->cbSize != sizeof(WNDCLASSEXW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Has to run before registerClass, which takes the lock that this call must not be made under.
    ensureSystemClasses();
    // An exception leaving a noexcept function would end the process, so it becomes an error code
    // here.
    try {
        return registerClass(*lpWndClass, false);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

DX_API ATOM RegisterClassW(const WNDCLASSW* lpWndClass) noexcept {
    if (!lpWndClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The size is filled in so that the extended call accepts the structure; the small icon, which
    // the older one lacks, is null.
    WNDCLASSEXW wc{sizeof(WNDCLASSEXW), lpWndClass->style, lpWndClass->lpfnWndProc, lpWndClass->cbClsExtra,
                   lpWndClass->cbWndExtra, lpWndClass->hInstance, lpWndClass->hIcon, lpWndClass->hCursor,
                   lpWndClass->hbrBackground, lpWndClass->lpszMenuName, lpWndClass->lpszClassName, nullptr};
    return RegisterClassExW(&wc);
}

DX_API BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance) noexcept {
    if (!lpClassName) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    ensureSystemClasses();
    State& s = state();
    Lock lock(s.mutex);
    auto c = findClassLocked(lpClassName, hInstance);
    // If an application class hides a system class, the first call removes the application's; a
    // second call finds the system's and fails here.
    if (!c || c->system) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (c->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    // Compares pointers, not names, so just the record found above is removed.
    std::erase(s.classes, c);
    return TRUE;
}

DX_API BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, LPWNDCLASSEXW lpwcx) noexcept {
    if (!lpwcx || !lpszClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ensureSystemClasses();
    Lock lock(state().mutex);
    auto c = findClassLocked(lpszClass, hInstance);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    fill(*c, *lpwcx);
    // The atom serves as the true value, so callers get a nonzero result that also identifies the
    // class.
    return c->atom;
}

DX_API BOOL GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass) noexcept {
    if (!lpWndClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Goes through the extended call, which also checks the class name; the small icon is dropped
    // when copying back.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    BOOL atom = GetClassInfoExW(hInstance, lpClassName, &wc);
    if (!atom) return FALSE;
    *lpWndClass = WNDCLASSW{wc.style, wc.lpfnWndProc, wc.cbClsExtra, wc.cbWndExtra, wc.hInstance, wc.hIcon,
                            wc.hCursor, wc.hbrBackground, wc.lpszMenuName, wc.lpszClassName};
    return atom;
}

DX_API int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) noexcept {
    Lock lock(state().mutex);
    auto window = checkedWindow(hWnd);
    if (!window) return 0;
    if (!lpClassName || nMaxCount <= 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::u16string& name = window->windowClass->name;
    // The limit includes the terminator: with nMaxCount 4, "STATIC" becomes "STA" and 3 is
    // returned.
    size_t n = std::min(name.size(), static_cast<size_t>(nMaxCount - 1));
    std::memcpy(lpClassName, name.data(), n * sizeof(WCHAR));
    lpClassName[n] = 0;
    return static_cast<int>(n);
}

DX_API ULONG_PTR GetClassLongPtrW(HWND hWnd, int nIndex) noexcept {
    Lock lock(state().mutex);
    auto window = checkedWindow(hWnd);
    if (!window) return 0;
    const WindowClass& c = *window->windowClass;
    if (nIndex >= 0) {
        // The whole value must fit: with 8 extra bytes and 8-byte values, offset 0 passes, while 4
        // gives 12 and is refused.
        if (static_cast<size_t>(nIndex) + sizeof(ULONG_PTR) > c.extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        ULONG_PTR v;
        // Copied by bytes because the offset need not be aligned.
        std::memcpy(&v, c.extra.data() + nIndex, sizeof v);
        return v;
    }
    switch (nIndex) {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.iconSmall);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.windowExtra);
    case GCL_CBCLSEXTRA: return c.extra.size();
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_STYLE: return c.style;
    case GCW_ATOM: return c.atom;
    case GCLP_MENUNAME: return reinterpret_cast<ULONG_PTR>(c.menuName.empty() ? nullptr : c.menuName.c_str());
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
}

DX_API DWORD GetClassLongW(HWND hWnd, int nIndex) noexcept {
    return static_cast<DWORD>(GetClassLongPtrW(hWnd, nIndex));
}

// Writes to the shared class record, not to the one window named. GCLP_WNDPROC therefore differs
// from GWLP_WNDPROC in SetWindowLongPtrW, which replaces the procedure of a single window.
DX_API ULONG_PTR SetClassLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) noexcept {
    Lock lock(state().mutex);
    auto window = checkedWindow(hWnd);
    if (!window) return 0;
    WindowClass& c = *window->windowClass;
    ULONG_PTR old = 0;
    if (nIndex >= 0) {
        if (static_cast<size_t>(nIndex) + sizeof(ULONG_PTR) > c.extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        std::memcpy(&old, c.extra.data() + nIndex, sizeof old);
        std::memcpy(c.extra.data() + nIndex, &dwNewLong, sizeof dwNewLong);
        return old;
    }
    // Generic because the fields are different pointer types; the reference has to be stripped
    // from decltype to get a type to cast to.
    auto swap = [&](auto& field) {
        old = reinterpret_cast<ULONG_PTR>(field);
        field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(dwNewLong);
    };
    switch (nIndex) {
    case GCLP_HBRBACKGROUND: swap(c.background); break;
    case GCLP_HCURSOR: swap(c.cursor); break;
    case GCLP_HICON: swap(c.icon); break;
    case GCLP_HICONSM: swap(c.iconSmall); break;
    case GCLP_WNDPROC: swap(c.proc); break;
    // The style is an integer, to which the pointer casts in swap do not apply.
    case GCL_STYLE:
        old = c.style;
        c.style = static_cast<UINT>(dwNewLong);
        break;
    // Indexes that can be read but not set here, such as GCW_ATOM, also end up here, with nothing
    // changed.
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
    return old;
}
