// DORVAXQ.EXE: the journal player. WinMain takes the command line after the
// program's own name, in the ANSI code page, as Windows hands it over.
#include "frame/player_frame.h"

#include <win/modules.h>
#include <win/process.h>
#include <win/strings.h>

#include <string>
#include <vector>

namespace {

// After the program token: quoted up to the closing quote, else to the first blank.
const char16_t* argumentsOf(const char16_t* line) {
    const char16_t* p = line;
    if (*p == u'"') {
        ++p;
        while (*p && *p != u'"') ++p;
        if (*p) ++p;
    } else {
        while (*p && *p != u' ' && *p != u'\t') ++p;
    }
    while (*p == u' ' || *p == u'\t') ++p;
    return p;
}

// The arguments in the ANSI code page; empty when a character has no ANSI
// form (a path that changed on the way would name another file).
std::vector<char> ansiArguments(const char16_t* arguments) {
    std::vector<char> none(1, '\0');
    const int bytes = WideCharToMultiByte(CP_ACP, 0, arguments, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return none;
    std::vector<char> ansi(static_cast<std::size_t>(bytes));
    if (WideCharToMultiByte(CP_ACP, 0, arguments, -1, ansi.data(), bytes, nullptr, nullptr) != bytes) return none;
    const int chars = MultiByteToWideChar(CP_ACP, 0, ansi.data(), -1, nullptr, 0);
    if (chars <= 0) return none;
    std::u16string back(static_cast<std::size_t>(chars), u'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), -1, back.data(), chars);
    back.pop_back();
    if (back != std::u16string(arguments)) return none;
    return ansi;
}

}  // namespace

int main() {
    std::vector<char> line = ansiArguments(argumentsOf(GetCommandLineW()));
    return WinMain(GetModuleHandleW(nullptr), nullptr, line.data(), 0);
}
