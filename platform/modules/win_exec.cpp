// WinExec in its safe form: a command line is outside input, so no process
// is ever started from it. The line is recorded; a program for which the
// caller (a test) handed in an in-process stand-in runs that instead.
#include "module_names.h"

#include "dx/paths.h"
#include "dx/shell.h"
#include "dx/text.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/process.h"

#include <map>
#include <mutex>

namespace {

std::mutex execLock;
std::vector<dx::WinExecRecord> records;
std::map<std::u16string, dx::WinExecStandIn> standIns;  // by canonical path, lower case

constexpr UINT kStarted = 33;  // any value above 31

bool isFile(const std::u16string& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The canonical path a program name means: a bare name is looked for in the
// system and the Windows directory, a name without extension gets ".exe".
std::u16string programPath(std::u16string name) {
    if (dx::modules::fileNamePart(name).find(u'.') == std::u16string_view::npos) name += u".exe";
    if (dx::modules::isBareName(name)) {
        for (std::u16string_view folder : {dx::kSystemDirectory, dx::kWindowsDirectory}) {
            std::u16string candidate = std::u16string(folder) + u"\\" + name;
            if (isFile(candidate)) return candidate;
        }
        return std::u16string(dx::kSystemDirectory) + u"\\" + name;
    }
    auto canonical = dx::canonicalWindowsPath(name);
    return canonical ? *canonical : std::u16string();
}

struct Program {
    std::u16string path;
    std::u16string arguments;
};

// The program of a command line: a quoted name, else the shortest prefix up
// to a blank that names a file (so "C:\Program Files\x.exe a" finds x.exe),
// else the first word.
Program programOf(std::u16string_view line) {
    while (!line.empty() && line.front() == u' ') line.remove_prefix(1);
    if (!line.empty() && line.front() == u'"') {
        size_t close = line.find(u'"', 1);
        std::u16string_view name = line.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1);
        std::u16string_view rest = close == std::u16string_view::npos ? std::u16string_view() : line.substr(close + 1);
        while (!rest.empty() && rest.front() == u' ') rest.remove_prefix(1);
        return {programPath(std::u16string(name)), std::u16string(rest)};
    }
    auto split = [&](size_t at) {
        std::u16string_view rest = at == std::u16string_view::npos ? std::u16string_view() : line.substr(at + 1);
        return Program{programPath(std::u16string(line.substr(0, at))), std::u16string(rest)};
    };
    for (size_t at = line.find(u' '); at != std::u16string_view::npos; at = line.find(u' ', at + 1)) {
        Program candidate = split(at);
        if (!candidate.path.empty() && (isFile(candidate.path) || standIns.count(dx::toLower(candidate.path)))) return candidate;
    }
    Program whole = split(std::u16string_view::npos);
    if (!whole.path.empty() && (isFile(whole.path) || standIns.count(dx::toLower(whole.path)))) return whole;
    return split(line.find(u' '));
}

struct Decision {
    UINT answer;
    dx::WinExecStandIn standIn;  // what runs in place of the program, if anything
    std::u16string arguments;
};

Decision decide(std::u16string_view line) {
    Program program = programOf(line);
    if (program.path.empty()) return {ERROR_PATH_NOT_FOUND, {}, {}};
    auto standIn = standIns.find(dx::toLower(program.path));
    if (standIn != standIns.end()) return {kStarted, standIn->second, program.arguments};
    // A real program of the root is still not run: the caller learns it was
    // refused, as for a program it may not start.
    return {isFile(program.path) ? static_cast<UINT>(ERROR_ACCESS_DENIED) : static_cast<UINT>(ERROR_FILE_NOT_FOUND), {}, {}};
}

}  // namespace

namespace dx {

std::vector<WinExecRecord> winExecRecords() {
    std::lock_guard guard(execLock);
    return records;
}

void clearWinExecRecords() {
    std::lock_guard guard(execLock);
    records.clear();
    standIns.clear();
}

void setWinExecStandIn(std::u16string_view programPath, WinExecStandIn standIn) {
    auto canonical = canonicalWindowsPath(programPath);
    if (!canonical) return;
    std::lock_guard guard(execLock);
    if (standIn) standIns[toLower(*canonical)] = std::move(standIn);
    else standIns.erase(toLower(*canonical));
}

}  // namespace dx

DX_API UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow) noexcept {
    try {
        if (!lpCmdLine || !*lpCmdLine) return ERROR_FILE_NOT_FOUND;
        std::u16string line = dx::ansiToWide(lpCmdLine);
        Decision decision;
        {
            std::lock_guard guard(execLock);
            decision = decide(line);
            records.push_back({line, uCmdShow, decision.answer});
        }
        // Outside the lock: a stand-in may itself call WinExec.
        if (decision.standIn) decision.standIn(decision.arguments);
        return decision.answer;
    } catch (...) {
        return 0;  // out of memory
    }
}
