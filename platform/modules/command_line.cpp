/*
 * Takes Windows command lines apart, puts them together and answers the process's own.
 * GetCommandLineW builds its line on the first call, from the variable the parent set or else by
 * passing the arguments in /proc/self/cmdline to joinArguments; GetCommandLineA converts that same
 * line. The quoting in joinArguments mirrors the backslash rules of splitArguments, so a change to
 * one needs a matching change to the other.
 */
#include "command_line.h"

#include "ansi.h"

#include "dx/text.h"
#include "win/process.h"

#include <fstream>
#include <iterator>
#include <cstdlib>

namespace dx::modules {
namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

std::u16string programToken(std::u16string_view line) {
    size_t start = 0;
    while (start < line.size() && isBlank(line[start])) ++start;
    // Backslashes escape nothing here, and a quote that is never closed takes the rest of the
    // line.
    if (start < line.size() && line[start] == u'"') {
        size_t end = line.find(u'"', start + 1);
        return std::u16string(line.substr(start + 1, end == std::u16string_view::npos ? std::u16string_view::npos : end - start - 1));
    }
    size_t end = start;
    while (end < line.size() && !isBlank(line[end])) ++end;
    return std::u16string(line.substr(start, end - start));
}

std::vector<std::u16string> splitArguments(std::u16string_view line) {
    std::vector<std::u16string> out;
    size_t i = 0;
    for (;;) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size()) break;
        std::u16string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || !isBlank(line[i]))) {
            size_t backslashes = 0;
            while (i < line.size() && line[i] == u'\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == u'"') {
                // With a\\\"b the run is three: one backslash is kept and the odd one makes the
                // quote literal, giving a\"b.
                arg.append(backslashes / 2, u'\\');
                if (backslashes % 2) {
                    arg += u'"';
                } else {
                    // The quote itself is dropped, so "" yields an empty argument.
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg.append(backslashes, u'\\');
                // Checked again because a blank right after the backslashes ends an unquoted
                // argument and must not be swallowed.
                if (i < line.size() && (quoted || !isBlank(line[i]))) arg += line[i++];
            }
        }
        out.push_back(std::move(arg));
    }
    return out;
}

std::u16string joinArguments(const std::vector<std::u16string>& arguments) {
    std::u16string out;
    for (const std::u16string& a : arguments) {
        if (!out.empty()) out += u' ';
        // An empty argument has to be quoted, or it would vanish when the line is split.
        if (!a.empty() && a.find_first_of(u" \t\"") == std::u16string::npos) {
            out += a;
            continue;
        }
        out += u'"';
        size_t backslashes = 0;
        for (char16_t c : a) {
            if (c == u'\\') {
                ++backslashes;
                continue;
            }
            // Backslashes double only before a quote, plus one to escape it: a\"b is written
            // a\\\"b.
            out.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
            backslashes = 0;
            out += c;
        }
        // Doubled so that a trailing backslash does not escape the closing quote.
        out.append(backslashes * 2, u'\\');
        out += u'"';
    }
    return out;
}

namespace {

// Given by the parent, or made from the host's arguments.
std::u16string startupCommandLine() {
    if (const char* given = std::getenv(kCommandLineVariable)) return utf8ToUtf16(given);
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::u16string> args;
    for (size_t start = 0; start < raw.size();) {
        size_t end = raw.find('\0', start);
        if (end == std::string::npos) end = raw.size();
        args.push_back(utf8ToUtf16(raw.substr(start, end - start)));
        start = end + 1;
    }
    return joinArguments(args);
}

}  // namespace

}  // namespace dx::modules

DX_API LPWSTR GetCommandLineW() noexcept {
    // Made once and kept, so the returned pointer stays valid between calls. A failure gives an
    // empty line, since nothing may be thrown out of a noexcept function.
    static std::u16string line = [] {
        try {
            return dx::modules::startupCommandLine();
        } catch (...) {
            return std::u16string();
        }
    }();
    return line.data();
}

DX_API LPSTR GetCommandLineA() noexcept {
    static std::string line = [] {
        try {
            return dx::modules::ansiFromWide(dx::wideView(GetCommandLineW()));
        } catch (...) {
            return std::string();
        }
    }();
    return line.data();
}
