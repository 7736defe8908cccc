// Debug text: to standard error when DORVAX_DEBUG is set, and to the
// process's listener when one is set.
#include "win/sysinfo.h"

#include "dx/debug_text.h"
#include "dx/text.h"
#include "win/strings.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

std::mutex listenerMutex;
dx::DebugTextListener listener;

// The listener is called outside the lock, so that it may give debug text
// of its own or change the listener.
void tell(std::u16string_view text) {
    dx::DebugTextListener current;
    {
        std::lock_guard lock(listenerMutex);
        current = listener;
    }
    if (current) current(text);
}

bool enabled() {
    const char* flag = std::getenv("DORVAX_DEBUG");
    return flag && *flag;
}

void emit(const std::string& utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

namespace dx {

DebugTextListener setDebugTextListener(DebugTextListener next) {
    std::lock_guard lock(listenerMutex);
    std::swap(listener, next);
    return next;
}

}  // namespace dx

DX_API void OutputDebugStringW(LPCWSTR lpOutputString) noexcept {
    if (!lpOutputString) return;
    try {
        const std::u16string_view text = dx::wideView(lpOutputString);
        tell(text);
        if (enabled()) emit(dx::utf16ToUtf8(text));
    } catch (...) {
    }
}

DX_API void OutputDebugStringA(LPCSTR lpOutputString) noexcept {
    if (!lpOutputString) return;
    try {
        const std::u16string wide = dx::ansiToWide(lpOutputString);
        tell(wide);
        if (enabled()) emit(dx::utf16ToUtf8(wide));
    } catch (...) {
    }
}
