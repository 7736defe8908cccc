/*
 * Finds out, for an installed printer, which of its driver's files keeps it from working, and
 * words that for the user. packageFileProblem goes through the files in the driver's order and
 * returns at the first problem. A missing file counts only if the package ships it; one that
 * exists and is named as a DLL is also test-loaded.
 */
#include "package_files.h"
#include "commands.h"
#include "error_text.h"
#include "printer_files.h"

#include <dx/paths.h>
#include <dx/text.h>
#include <win/errors.h>
#include <win/modules.h>

#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace dorvax {

std::string missingFileText(const std::string& name) {
    return "the package file " + name + " is missing ('dorvax install' puts it back)";
}

namespace {

bool isModuleName(const std::u16string& file) {
    return file.size() > 4 && dx::equalsNoCase(std::u16string_view(file).substr(file.size() - 4), u".DLL");
}

}  // namespace

std::string packageFileProblem(const std::u16string& printer) {
    for (const std::u16string& file : driverFilesOf(printer)) {
        std::string name = dx::utf16ToUtf8(file);
        std::optional<std::string> host = dx::hostPath(file);
        std::error_code ec;
        // Only files the package ships are missed: the others are optional.
        bool shipped = packageShips(name.substr(name.find_last_of('\\') + 1));
        if (!host || !fs::is_regular_file(*host, ec)) {
            if (!shipped) continue;
            return missingFileText(name);
        }
        if (!isModuleName(file)) continue;
        // Loaded as data, the module is mapped but its DllMain does not run, so the test has no
        // side effects of the driver's own.
        HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (module) {
            FreeLibrary(module);
            continue;
        }
        DWORD code = GetLastError();
        if (code == ERROR_BAD_EXE_FORMAT)
            return "the package file " + name + " is damaged: " + systemErrorText(code, name) +
                   " ('dorvax install' puts it back)";
    }
    return {};
}

}  // namespace dorvax
