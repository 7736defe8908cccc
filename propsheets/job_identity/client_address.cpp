// The client's IP address and PC name, learnt from the package's companion
// program DORVAXZ.EXE: it shows two top-level windows whose texts are the
// address and the name, and goes away when they are closed. Its texts end
// up in a PJL header, so only what an address or a name can hold is taken.
#include "job_identity.h"

#include <win/files.h>
#include <win/process.h>
#include <win/sync.h>
#include <win/time.h>
#include <win/user.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

namespace ps {
namespace {

constexpr DWORD kWait = 40000;
constexpr DWORD kPollPause = 10;
constexpr int kTextChars = 255;
constexpr char16_t kIpClass[] = u"DORVAXZ.IP";
constexpr char16_t kPcClass[] = u"DORVAXZ.PC";

std::u16string windowText(HWND w) {
    WCHAR buffer[kTextChars + 1] = {};
    const int n = GetWindowTextW(w, buffer, kTextChars + 1);
    return std::u16string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// One polling pass keeps the thread's queue moving: one message at most.
void dispatchOne() {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool addressText(std::u16string_view t) {
    if (t.empty()) return false;
    for (const char16_t c : t) {
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u':')) return false;
    }
    return true;
}

bool pcNameText(std::u16string_view t) {
    if (t.empty()) return false;
    for (const char16_t c : t) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'-'))
            return false;
    }
    return true;
}

// The companion program, from the driver directories only, its path quoted.
bool startCompanion() {
    WCHAR system[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    for (const char16_t* version : {u"3", u"2"}) {
        const std::u16string line =
            u"\"" + std::u16string(system) + u"\\spool\\drivers\\w32x86\\" + version + u"\\DORVAXZ.EXE\" /IP /PC";
        if (WinExec(narrowTo(line, 4 * line.size()).c_str(), SW_HIDE) >= 32) return true;
    }
    return false;
}

}  // namespace

LONG piWaitHelperWindows(const WCHAR* ipClass, const WCHAR* pcClass, std::u16string* ipText, std::u16string* pcText,
                         DWORD timeout, LONG mode) noexcept {
    if (ipClass == nullptr || pcClass == nullptr) return 0;
    try {
        const DWORD start = GetTickCount();
        for (;;) {
            HWND ip = FindWindowW(ipClass, nullptr);
            HWND pc = FindWindowW(pcClass, nullptr);
            if (mode == 1 && ip == nullptr && pc == nullptr) return 1;
            if (mode == 2 && ip != nullptr && pc != nullptr) {
                if (ipText) *ipText = windowText(ip);
                if (pcText) *pcText = windowText(pc);
                SendMessageW(ip, WM_CLOSE, 0, 0);
                SendMessageW(pc, WM_CLOSE, 0, 0);
                return 1;
            }
            dispatchOne();
            if (GetTickCount() - start > timeout) return 0;
            Sleep(kPollPause);
        }
    } catch (...) {
        return 0;
    }
}

LONG piQueryClientAddress(std::u16string& address, std::u16string& pcName) noexcept {
    try {
        address.clear();
        pcName.clear();
        if (!piWaitHelperWindows(kIpClass, kPcClass, nullptr, nullptr, kWait, 1)) return 0;
        if (!startCompanion()) return 0;
        std::u16string ip, pc;
        if (!piWaitHelperWindows(kIpClass, kPcClass, &ip, &pc, kWait, 2)) return 0;
        if (!addressText(ip) || !pcNameText(pc)) return 0;
        address = widen(narrowTo(ip, 15));
        if (pc.size() > 16) pc.resize(16);
        pcName = widen(narrowTo(pc, 15));
        return 1;
    } catch (...) {
        return 0;
    }
}

}  // namespace ps
