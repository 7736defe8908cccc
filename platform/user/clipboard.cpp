// The process clipboard: a lock taken by OpenClipboard and given back by
// CloseClipboard, and one global memory block per format. Only the thread
// that opened it may change it, as on the desktop.
#include "win/clipboard.h"
#include "win/errors.h"
#include "win/memory.h"

#include <map>
#include <mutex>
#include <thread>

namespace {

struct Clipboard {
    // Held for the length of one call only. The longer hold between OpenClipboard and
    // CloseClipboard is kept in open and opener.
    std::mutex lock;
    bool open = false;
    std::thread::id opener;
    HWND openWindow = nullptr;
    HWND owner = nullptr;
    std::map<UINT, HGLOBAL> data;
};

Clipboard& board() {
    static Clipboard c;
    return c;
}

// The caller's thread holds the clipboard open.
bool openedHere(Clipboard& c) { return c.open && c.opener == std::this_thread::get_id(); }

void freeAll(Clipboard& c) {
    for (auto& [format, memory] : c.data) GlobalFree(memory);
    c.data.clear();
}

}  // namespace

DX_API BOOL OpenClipboard(HWND hWndNewOwner) noexcept {
    Clipboard& c = board();
    std::lock_guard guard(c.lock);
    // The thread that holds the clipboard may open it again; this replaces the window, and a
    // single CloseClipboard still ends it.
    if (c.open && !openedHere(c)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    c.open = true;
    c.opener = std::this_thread::get_id();
    c.openWindow = hWndNewOwner;
    return TRUE;
}

DX_API BOOL CloseClipboard() noexcept {
    Clipboard& c = board();
    std::lock_guard guard(c.lock);
    if (!openedHere(c)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    // The data and the owner stay, so that the next opener can read them.
    c.open = false;
    c.openWindow = nullptr;
    return TRUE;
}

DX_API BOOL EmptyClipboard() noexcept {
    Clipboard& c = board();
    std::lock_guard guard(c.lock);
    if (!openedHere(c)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    freeAll(c);
    // Opening alone does not change the owner; it passes to the opener's window here, and becomes
    // null if OpenClipboard was given none.
    c.owner = c.openWindow;
    return TRUE;
}

DX_API HANDLE GetClipboardData(UINT uFormat) noexcept {
    Clipboard& c = board();
    std::lock_guard guard(c.lock);
    if (!openedHere(c)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    auto found = c.data.find(uFormat);
    // The block still belongs to the clipboard: the caller must not free it, and it ends when the
    // format is replaced or the clipboard emptied.
    return found == c.data.end() ? nullptr : found->second;
}

DX_API HANDLE SetClipboardData(UINT uFormat, HANDLE hMem) noexcept {
    Clipboard& c = board();
    std::lock_guard guard(c.lock);
    if (!openedHere(c)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    // A refused block has not been stored, so it remains the caller's; after success the clipboard
    // frees it.
    if (hMem == nullptr || uFormat == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto memory = static_cast<HGLOBAL>(hMem);
    auto [place, added] = c.data.try_emplace(uFormat, memory);
    if (!added) {
        // Setting the same handle again must not free it, or the map would keep a dead block.
        if (place->second != memory) GlobalFree(place->second);
        place->second = memory;
    }
    return hMem;
}

DX_API BOOL IsClipboardFormatAvailable(UINT format) noexcept {
    // Needs no open clipboard, only the lock.
    Clipboard& c = board();
    std::lock_guard guard(c.lock);
    return c.data.count(format) ? TRUE : FALSE;
}

DX_API HWND GetClipboardOwner() noexcept {
    Clipboard& c = board();
    std::lock_guard guard(c.lock);
    return c.owner;
}
