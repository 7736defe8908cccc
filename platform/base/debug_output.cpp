// Debug text: to standard error when DORVAX_DEBUG is set, else nowhere.
#include "win/sysinfo.h"

#include "dx/text.h"
#include "win/strings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool enabled() {
    const char* flag = std::getenv("DORVAX_DEBUG");
    return flag && *flag;
}

void emit(const std::string& utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

DX_API void OutputDebugStringW(LPCWSTR lpOutputString) noexcept {
    if (!lpOutputString || !enabled()) return;
    try {
        emit(dx::utf16ToUtf8(dx::wideView(lpOutputString)));
    } catch (...) {
    }
}

DX_API void OutputDebugStringA(LPCSTR lpOutputString) noexcept {
    if (!lpOutputString || !enabled()) return;
    try {
        emit(dx::utf16ToUtf8(dx::ansiToWide(lpOutputString)));
    } catch (...) {
    }
}
