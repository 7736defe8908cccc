// The player's command line, as the interface half builds it:
//   <player> -j"<journal>" -l<language library> -d
#include "frame/player_frame.h"

#include <win/modules.h>

#include <cctype>
#include <cstring>
#include <string>

namespace player {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A value runs to the next blank (a tab belongs to it), which is overwritten
// with a terminating zero; answers where the parse goes on.
char* endValue(char* p) {
    while (*p && *p != ' ') ++p;
    if (*p == ' ') *p++ = '\0';
    return p;
}

// A file name with no folder, drive or character a file name cannot hold.
bool isBareName(const char* name) {
    if (!*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    for (const char* c = name; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || std::strchr("\\/:*?\"<>|", *c)) return false;
    return true;
}

// -j: quoted or up to the next blank. A quotation mark is never part of the
// path (the driver refuses such paths when it builds the line); an unclosed
// quote fails.
char* journalValue(char* p, char** value) {
    if (*p != '"') {
        *value = p;
        char* next = endValue(p);
        return std::strchr(*value, '"') ? nullptr : next;
    }
    char* close = std::strchr(p + 1, '"');
    if (!close) return nullptr;
    *close = '\0';
    *value = p + 1;
    char* rest = close + 1;
    char* next = endValue(rest);
    return std::strchr(rest, '"') ? nullptr : next;
}

}  // namespace

bool jpParseCommandLine(PlayerContext& ctx, LPSTR line, LPSTR* journalPath, LPSTR* libraryName) {
    char* journal = nullptr;
    char* library = nullptr;
    char* p = line;
    while (p && *p) {
        while (isBlank(*p)) ++p;
        if (*p != '-') break;
        const char option = static_cast<char>(std::tolower(static_cast<unsigned char>(p[1])));
        if (!option || !std::strchr("djlp", option)) break;
        p += 2;
        switch (option) {
        case 'j': p = journalValue(p, &journal); break;
        case 'l':
            library = p;
            p = endValue(p);
            if (!isBareName(library)) return false;
            break;
        case 'd':
            ctx.playFlags |= kPlayDeleteJournal;
            p = endValue(p);
            break;
        default: p = endValue(p); break;
        }
        if (!p) return false;
    }
    if (!journal || !library) return false;
    *journalPath = journal;
    *libraryName = library;
    return true;
}

HMODULE jpLoadLanguageLibrary(PlayerContext& ctx, LPCSTR name) {
    char own[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(ctx.instance, own, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    char* cut = std::strrchr(own, '\\');
    if (!cut) return nullptr;
    cut[1] = '\0';
    const std::string path = std::string(own) + name;
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

}  // namespace player
