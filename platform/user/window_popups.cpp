// Owned pop-ups and the threads that share input: GetLastActivePopup and
// AttachThreadInput.
#include "window_state.h"

#include "win/errors.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace dx::user {
namespace {

bool ownedBy(const std::shared_ptr<Window>& window, HWND owner) {
    for (auto w = windowOf(window->owner); w; w = windowOf(w->owner))
        if (w->handle == owner) return true;
    return false;
}

}  // namespace
}  // namespace dx::user

using namespace dx::user;

DX_API HWND GetLastActivePopup(HWND hWnd) noexcept {
    Lock lock(state().mutex);
    auto window = checkedWindow(hWnd);
    if (!window) return nullptr;
    if (isChildWindow(*window) || window->owner) return hWnd;
    auto popup = windowOf(window->lastActivePopup);
    // A pop-up hidden or handed to another owner since is no longer its last.
    if (!popup || !(popup->style & WS_VISIBLE) || !ownedBy(popup, hWnd)) return hWnd;
    return popup->handle;
}

namespace dx::user {
namespace {

// The pairs joined, {attached, attached to}. The window system keeps one
// focus, one active window and one key state for the whole process, so
// joined threads share them already; the pairs are kept so that parting
// answers as Windows does.
std::vector<std::pair<DWORD, DWORD>>& attachments() {
    static std::vector<std::pair<DWORD, DWORD>> pairs;
    return pairs;
}

bool hasQueue(DWORD thread) {
    auto& queues = state().queues;
    auto it = queues.find(thread);
    return it != queues.end() && it->second && it->second->alive;
}

}  // namespace
}  // namespace dx::user

DX_API BOOL AttachThreadInput(DWORD idAttach, DWORD idAttachTo, BOOL fAttach) noexcept {
    try {
        Lock lock(state().mutex);
        if (idAttach == idAttachTo || !hasQueue(idAttach) || !hasQueue(idAttachTo)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        auto& pairs = attachments();
        std::erase_if(pairs, [](const std::pair<DWORD, DWORD>& p) { return !hasQueue(p.first) || !hasQueue(p.second); });
        auto at = std::find(pairs.begin(), pairs.end(), std::pair{idAttach, idAttachTo});
        if (fAttach) {
            if (at == pairs.end()) pairs.emplace_back(idAttach, idAttachTo);
            return TRUE;
        }
        if (at == pairs.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        pairs.erase(at);
        return TRUE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}
