/*
 * Maps Windows paths to files below a host directory named by an environment variable, and back
 * again. A path is first made absolute and canonical, using a process-wide current directory, then
 * lowercased and placed under a directory named after its drive letter. Stricter entry points
 * build on that by refusing symbolic links, device names, overlong paths and paths outside a given
 * folder. The current directory and the change listeners share one mutex, which is not held while
 * listeners run or paths are converted.
 */
#include "dx/paths.h"

#include "dx/text.h"
#include "win/errors.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace dx {
namespace {

struct RootState {
    std::mutex lock;
    std::vector<std::function<void()>> listeners;
    std::u16string currentDirectory = u"C:\\";
};

RootState& state() {
    static RootState* instance = new RootState;
    return *instance;
}

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

// Read from the environment on each call. Trailing slashes go, so "/m//" becomes "/m", while a
// lone "/" stays. Empty means that no root is set.
std::string machineRoot() {
    const char* root = std::getenv("DORVAX_ROOT");
    if (!root || !*root) return {};
    std::string r(root);
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    return r;
}

// The variable is set before the listeners run, so they already see the new root. They are called
// on a copy and outside the lock, which lets a listener call currentDirectory() without deadlock.
void setMachineRoot(const std::string& hostDirectory) {
    setenv("DORVAX_ROOT", hostDirectory.c_str(), 1);
    std::vector<std::function<void()>> listeners;
    {
        std::lock_guard guard(state().lock);
        state().currentDirectory = u"C:\\";
        listeners = state().listeners;
    }
    for (auto& listener : listeners) listener();
}

// A listener stays registered for the life of the process, so whatever it captures must last as
// long.
void onMachineRootChange(std::function<void()> listener) {
    std::lock_guard guard(state().lock);
    state().listeners.push_back(std::move(listener));
}

std::u16string currentDirectory() {
    std::lock_guard guard(state().lock);
    return state().currentDirectory;
}

bool setCurrentDirectory(std::u16string_view path) {
    // Done before locking, because canonicalWindowsPath may call currentDirectory(), which takes
    // the same mutex. Whether the directory exists is not checked.
    auto canonical = canonicalWindowsPath(path);
    if (!canonical) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    std::lock_guard guard(state().lock);
    state().currentDirectory = *canonical;
    return true;
}

// Answers the form X:\a\b with an upper-case drive, single backslashes and no dot components. It
// works on text alone and does not touch the disk or set the last error.
std::optional<std::u16string> canonicalWindowsPath(std::u16string_view path) {
    std::u16string full;
    // The NT forms a driver sees: \??\C:\..., \\?\C:\..., \SystemRoot\...
    if (path.starts_with(u"\\??\\") || path.starts_with(u"\\\\?\\")) path.remove_prefix(4);
    // Must precede the test for a leading separator, which would take \SystemRoot as a folder on
    // the current drive.
    if (path.size() >= 12 && equalsNoCase(path.substr(0, 12), u"\\SystemRoot\\")) {
        full = std::u16string(kWindowsDirectory) + u"\\" + std::u16string(path.substr(12));
    } else if (path.size() >= 2 && path[1] == u':') {
        if (path.size() == 2 || !isSeparator(path[2])) {
            // A drive-relative path: relative to the current directory when on that drive.
            std::u16string cwd = currentDirectory();
            // With C:\x as current directory, "C:a" becomes C:\x\a but "D:a" becomes D:\a, since
            // no directory is remembered for other drives.
            if (foldUpper(cwd[0]) != foldUpper(path[0])) full = std::u16string(path.substr(0, 2)) + u"\\" + std::u16string(path.substr(2));
            else full = cwd + u"\\" + std::u16string(path.substr(2));
        } else {
            full = std::u16string(path);
        }
    } else if (!path.empty() && isSeparator(path[0])) {
        if (path.size() > 1 && isSeparator(path[1])) return std::nullopt;  // UNC paths are not mapped
        full = currentDirectory().substr(0, 2) + std::u16string(path);
    } else {
        full = currentDirectory() + u"\\" + std::u16string(path);
    }

    WCHAR drive = foldUpper(full[0]);
    if (drive < u'A' || drive > u'Z') return std::nullopt;
    std::vector<std::u16string> parts;
    size_t i = 2;
    while (i < full.size()) {
        while (i < full.size() && isSeparator(full[i])) ++i;
        size_t start = i;
        while (i < full.size() && !isSeparator(full[i])) ++i;
        if (start == i) break;
        std::u16string part = full.substr(start, i - start);
        // Windows drops trailing dots and spaces of a component.
        while (!part.empty() && (part.back() == u'.' || part.back() == u' ') && part != u"." && part != u"..") part.pop_back();
        if (part.empty() || part == u".") continue;
        if (part == u"..") {
            // Climbing above the drive is refused, not clamped: C:\..\a has no canonical form.
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
            continue;
        }
        // The drive's colon was skipped above, so a colon here, as in "a.txt:b", makes the path
        // invalid.
        for (char16_t c : part)
            if (c < 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' || c == u'*' || c == u':') return std::nullopt;
        parts.push_back(std::move(part));
    }
    std::u16string out(1, drive);
    out += u":";
    for (auto& p : parts) out += u"\\" + p;
    // Only a bare drive ends in a backslash. checkedFilePath relies on this when it takes three
    // characters or fewer to be a drive.
    if (parts.empty()) out += u"\\";
    return out;
}

// With the root "/m", C:\Windows\Temp becomes "/m/c/windows/temp". Lowercasing makes spellings
// that differ in case reach the same host file, so files below the root need lower-case names.
std::optional<std::string> hostPath(std::u16string_view windowsPath) {
    std::string root = machineRoot();
    auto canonical = canonicalWindowsPath(windowsPath);
    if (root.empty() || !canonical) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    std::u16string lower = toLower(*canonical);
    std::string out = root + "/" + static_cast<char>(lower[0]);
    std::u16string_view rest(lower);
    rest.remove_prefix(2);
    for (char16_t c : rest) {
        if (c == u'\\') out.push_back('/');
        else out += utf16ToUtf8(std::u16string_view(&c, 1));
    }
    // For a bare drive the result is "/m/c/" at this point; the slash is dropped to give "/m/c".
    if (out.size() > root.size() + 2 && out.back() == '/') out.pop_back();
    return out;
}

// Tests each component below the root, but not the root itself. Components that do not exist are
// no links, so the path of a file yet to be created passes.
std::optional<std::string> hostPathWithoutLinks(std::u16string_view windowsPath) {
    namespace fs = std::filesystem;
    std::optional<std::string> host = hostPath(windowsPath);
    if (!host) return std::nullopt;
    const fs::path root = machineRoot();
    const fs::path relative = fs::path(*host).lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    fs::path walked = root;
    for (const auto& part : relative) {
        walked /= part;
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(walked, ec))) return std::nullopt;
    }
    return host;
}

// "nul.txt" and "COM1" are devices; "COM0" and "COM10" are not, since one digit from 1 to 9 must
// follow.
bool isDeviceName(std::u16string_view component) {
    // Windows takes the name before the first dot, trailing spaces dropped.
    std::u16string_view base = component.substr(0, component.find(u'.'));
    while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
    for (std::u16string_view device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$", u"CLOCK$"})
        if (equalsNoCase(base, device)) return true;
    if (base.size() != 4 || base[3] < u'1' || base[3] > u'9') return false;
    return equalsNoCase(base.substr(0, 3), u"COM") || equalsNoCase(base.substr(0, 3), u"LPT");
}

namespace {

constexpr std::size_t kMaxPathChars = 259;  // MAX_PATH with its terminating NUL

std::optional<std::u16string> refused(DWORD error) {
    SetLastError(error);
    return std::nullopt;
}

// The added backslash keeps C:\data2 from counting as below C:\data. The directory itself is not
// below itself either.
bool below(std::u16string_view path, std::u16string_view directory) {
    std::u16string prefix(directory);
    if (prefix.empty() || prefix.back() != u'\\') prefix += u'\\';
    return path.size() > prefix.size() && equalsNoCase(path.substr(0, prefix.size()), prefix);
}

}  // namespace

// The order of the checks decides which error a caller sees when several apply. The answer is the
// canonical Windows path, not the host path.
std::optional<std::u16string> checkedFilePath(std::u16string_view path, std::u16string_view directory) {
    if (path.empty()) return refused(ERROR_INVALID_NAME);
    if (path.starts_with(u"\\\\.\\")) return refused(ERROR_INVALID_NAME);  // \\.\DEVICE
    const std::optional<std::u16string> canonical = canonicalWindowsPath(path);
    if (!canonical) {
        const bool unc = path.size() > 1 && isSeparator(path[0]) && isSeparator(path[1]);
        return refused(unc ? ERROR_BAD_NETPATH : ERROR_INVALID_NAME);
    }
    if (canonical->size() <= 3) return refused(ERROR_INVALID_NAME);  // a drive, not a file
    std::u16string_view rest(*canonical);
    // Starts behind "C:\" and looks at each component, so C:\nul\a.txt is refused as well as
    // C:\a\nul.
    for (std::size_t at = 3; at <= rest.size();) {
        const std::size_t end = std::min(rest.find(u'\\', at), rest.size());
        if (isDeviceName(rest.substr(at, end - at))) return refused(ERROR_INVALID_NAME);
        at = end + 1;
    }
    if (canonical->size() > kMaxPathChars) return refused(ERROR_FILENAME_EXCED_RANGE);
    if (!directory.empty()) {
        const std::optional<std::u16string> folder = canonicalWindowsPath(directory);
        if (!folder || !below(*canonical, *folder)) return refused(ERROR_ACCESS_DENIED);
    }
    // The path is canonical by now, so a failure here means that no root is set.
    if (!hostPath(*canonical)) return refused(ERROR_PATH_NOT_FOUND);
    if (!hostPathWithoutLinks(*canonical)) return refused(ERROR_ACCESS_DENIED);
    return canonical;
}

// The reverse of hostPath, except that lost case stays lost: with the root "/m", "/m/c/windows"
// becomes C:\windows.
std::optional<std::u16string> windowsPathOf(const std::string& host) {
    std::string root = machineRoot();
    if (root.empty() || host.size() < root.size() + 2 || host.compare(0, root.size(), root) != 0 || host[root.size()] != '/')
        return std::nullopt;
    std::string rest = host.substr(root.size() + 1);
    if (rest.empty() || !(rest[0] >= 'a' && rest[0] <= 'z') || (rest.size() > 1 && rest[1] != '/')) return std::nullopt;
    std::u16string out(1, foldUpper(static_cast<char16_t>(rest[0])));
    out += u":";
    std::u16string tail = utf8ToUtf16(rest.substr(1));
    for (auto& c : tail)
        if (c == u'/') c = u'\\';
    out += tail.empty() ? u"\\" : tail;
    // The last pass refuses host names that Windows could not express, such as one containing a
    // colon.
    return canonicalWindowsPath(out);
}

}  // namespace dx
