// The per-thread CBT hooks that give dialogs the system makes for the core
// (message boxes, file dialogs) the look: the hook notices the "#32770"
// window being made and attaches the look when the next window (its first
// control) is made, so the dialog is subclassed before it is shown. The
// dialog remembered and the pending flag live in the thread's own entry:
// two threads' boxes never take each other's look.
#include "legacy/legacy_parts.h"

#include <win/sync.h>
#include <win/user_input.h>

#include <cstring>
#include <mutex>

namespace uic {
namespace {

constexpr ULONG_PTR kDialogAtom = 32770;

struct HookEntry {
    DWORD thread = 0;  // 0: free
    HHOOK hook = nullptr;
    HWND remembered = nullptr;
    bool pending = false;
};

HookEntry entries[kDialogHookEntries];
// Threads install and remove their entries at the same time; the lock keeps
// two of them from taking one free entry.
std::mutex entriesLock;

HookEntry* entryOf(DWORD thread) {
    for (HookEntry& e : entries)
        if (e.thread != 0 && e.thread == thread) return &e;
    return nullptr;
}

bool isDialogClass(LPCWSTR name) {
    if (name == nullptr) return false;
    if (IS_INTRESOURCE(name)) return reinterpret_cast<ULONG_PTR>(name) == kDialogAtom;
    static constexpr char16_t kDialogName[] = u"#32770";
    return std::memcmp(name, kDialogName, sizeof kDialogName) == 0;
}

LRESULT CALLBACK dialogHook(int code, WPARAM wParam, LPARAM lParam) noexcept {
    HHOOK hook = nullptr;
    HWND attach = nullptr;
    {
        std::lock_guard<std::mutex> lock(entriesLock);
        HookEntry* e = entryOf(GetCurrentThreadId());
        if (e == nullptr) return 0;
        hook = e->hook;
        if (code == HCBT_CREATEWND) {
            const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
            if (create && create->lpcs && isDialogClass(create->lpcs->lpszClass)) {
                e->remembered = reinterpret_cast<HWND>(wParam);
                e->pending = true;
            } else if (e->pending) {
                e->pending = false;
                attach = e->remembered;
            }
        }
    }
    if (attach) AttachLegacyLook(attach, TRUE);
    return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

namespace legacy {

void forgetDialogHooks() {
    std::lock_guard<std::mutex> lock(entriesLock);
    for (HookEntry& e : entries) e = HookEntry{};
}

}  // namespace legacy

void InstallDialogHook(HINSTANCE instance) noexcept {
    const DWORD thread = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(entriesLock);
    if (entryOf(thread)) return;
    for (HookEntry& e : entries) {
        if (e.thread != 0) continue;
        HHOOK hook = SetWindowsHookExW(WH_CBT, dialogHook, instance, thread);
        if (hook) e = HookEntry{thread, hook, nullptr, false};
        return;
    }
}

void RemoveDialogHook() noexcept {
    std::lock_guard<std::mutex> lock(entriesLock);
    HookEntry* e = entryOf(GetCurrentThreadId());
    if (e == nullptr) return;
    UnhookWindowsHookEx(e->hook);
    *e = HookEntry{};
}

}  // namespace uic
