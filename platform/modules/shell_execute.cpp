// ShellExecuteW in its safe form: URLs of http, https and mailto are
// recorded, package programs in the driver directory are started, nothing
// else is run.
#include "module_names.h"

#include "dx/paths.h"
#include "dx/shell.h"
#include "dx/text.h"
#include "win/errors.h"
#include "win/handleapi.h"
#include "win/process.h"

#include <mutex>

namespace {

std::mutex urlLock;
std::vector<std::u16string> urls;

// The scheme of a URL ("http" of "http://..."), or nothing for a path.
std::u16string schemeOf(std::u16string_view target) {
    size_t colon = target.find(u':');
    if (colon == std::u16string_view::npos || colon < 2) return {};  // "C:\..." is a drive, not a scheme
    for (char16_t c : target.substr(0, colon))
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.')) return {};
    return dx::toLower(target.substr(0, colon));
}

HINSTANCE answer(INT_PTR value) { return reinterpret_cast<HINSTANCE>(value); }

constexpr INT_PTR kSuccess = 42;  // any value above 32

}  // namespace

namespace dx {

std::vector<std::u16string> shellOpenedUrls() {
    std::lock_guard guard(urlLock);
    return urls;
}

void clearShellOpenedUrls() {
    std::lock_guard guard(urlLock);
    urls.clear();
}

}  // namespace dx

DX_API HINSTANCE ShellExecuteW(HWND, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory, INT) noexcept {
    try {
        std::u16string_view operation = dx::wideView(lpOperation);
        if (!lpFile || !*lpFile || !(operation.empty() || dx::equalsNoCase(operation, u"open"))) {
            SetLastError(ERROR_NO_ASSOCIATION);
            return answer(SE_ERR_NOASSOC);
        }
        std::u16string_view file = dx::wideView(lpFile);
        std::u16string scheme = schemeOf(file);
        if (!scheme.empty()) {
            if (scheme != u"http" && scheme != u"https" && scheme != u"mailto") {
                SetLastError(ERROR_ACCESS_DENIED);
                return answer(SE_ERR_ACCESSDENIED);
            }
            std::lock_guard guard(urlLock);
            urls.emplace_back(file);
            return answer(kSuccess);
        }
        // A program: relative names are taken in the driver directory, and the
        // program must lie there and be one (.EXE).
        std::u16string path(file);
        if (dx::modules::isBareName(path)) path = std::u16string(dx::kDriverDirectory) + u"\\" + path;
        auto canonical = dx::canonicalWindowsPath(path);
        std::u16string_view name = canonical ? dx::modules::fileNamePart(*canonical) : std::u16string_view();
        bool inDriverDirectory = canonical && canonical->size() > name.size() &&
                                 dx::equalsNoCase(std::u16string_view(*canonical).substr(0, canonical->size() - name.size() - 1), dx::kDriverDirectory);
        bool isProgram = name.size() > 4 && dx::equalsNoCase(name.substr(name.size() - 4), u".exe");
        if (!inDriverDirectory || !isProgram) {
            SetLastError(ERROR_ACCESS_DENIED);
            return answer(SE_ERR_ACCESSDENIED);
        }
        std::u16string commandLine = u"\"" + *canonical + u"\"";
        if (lpParameters && *lpParameters) commandLine += u" " + std::u16string(dx::wideView(lpParameters));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(canonical->c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, lpDirectory, &startup, &info)) {
            DWORD error = GetLastError();
            return answer(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? static_cast<INT_PTR>(error) : SE_ERR_ACCESSDENIED);
        }
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        return answer(kSuccess);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return answer(0);
    }
}
