/*
 * Resolves a module name to a loaded module or to an existing file. Both lookups first settle the
 * extension and then split on whether the name is bare: a bare name is compared by file name or
 * tried in two directories, while a name with a path is made canonical and used whole. No state is
 * kept here; the candidates come from loadedModules() and programModule().
 */
#include "module_names.h"

#include "dx/paths.h"
#include "dx/text.h"
#include "win/errors.h"

#include <unistd.h>

namespace dx::modules {
namespace {

// Leaves out the final backslash, so callers add their own: "C:\app\x.exe" gives "C:\app".
std::u16string_view directoryPart(std::u16string_view windowsPath) {
    size_t slash = windowsPath.find_last_of(u'\\');
    return slash == std::u16string_view::npos ? std::u16string_view() : windowsPath.substr(0, slash);
}

std::optional<ModuleFile> existingFile(const std::u16string& windowsPath) {
    auto canonical = canonicalWindowsPath(windowsPath);
    if (!canonical) return std::nullopt;
    auto host = hostPath(*canonical);
    // Tests existence only; loadModuleFile() checks that the file can be read.
    if (!host || access(host->c_str(), F_OK) != 0) return std::nullopt;
    return ModuleFile{*canonical, *host};
}

}  // namespace

bool isBareName(std::u16string_view name) { return name.find_first_of(u"\\/:") == std::u16string_view::npos; }

// "foo" becomes "foo.DLL", "foo." becomes "foo" and "foo.drv" stays. Only the last path component
// is examined, so "a.b\foo" still gains the extension.
std::u16string withDefaultExtension(std::u16string_view name) {
    std::u16string_view file = fileNamePart(name);
    if (!file.empty() && file.back() == u'.') return std::u16string(name.substr(0, name.size() - 1));
    if (file.find(u'.') == std::u16string_view::npos) return std::u16string(name) + u".DLL";
    return std::u16string(name);
}

std::u16string_view fileNamePart(std::u16string_view windowsPath) {
    size_t slash = windowsPath.find_last_of(u"\\/");
    return slash == std::u16string_view::npos ? windowsPath : windowsPath.substr(slash + 1);
}

std::shared_ptr<ModuleObject> findLoadedModule(std::u16string_view name, bool includeDataFiles) {
    std::u16string wanted = withDefaultExtension(name);
    bool bare = isBareName(wanted);
    std::optional<std::u16string> canonical = bare ? std::nullopt : canonicalWindowsPath(wanted);
    if (!bare && !canonical) return nullptr;
    auto matches = [&](const ModuleObject& m) {
        // A module outside the machine root has no Windows path, so it cannot be found by name.
        if (m.windowsPath.empty()) return false;
        return bare ? equalsNoCase(fileNamePart(m.windowsPath), wanted) : equalsNoCase(m.windowsPath, *canonical);
    };
    for (const auto& m : loadedModules())
        if ((includeDataFiles || !m->dataFile) && matches(*m)) return m;
    // The program is missing from the list and is tried after it.
    auto program = programModule();
    if (program && matches(*program)) return program;
    return nullptr;
}

std::optional<ModuleFile> findModuleFile(std::u16string_view name) {
    std::u16string file = withDefaultExtension(name);
    std::optional<ModuleFile> found;
    if (!isBareName(file)) {
        found = existingFile(file);
    } else {
        auto program = programModule();
        // This view points into program's path, so program must stay in scope while it is used.
        std::u16string_view programDirectory = program ? directoryPart(program->windowsPath) : std::u16string_view();
        // An empty directory is skipped, as it would turn the bare name into a path from the root.
        // The program's directory comes first and so wins over the system one.
        if (!programDirectory.empty()) found = existingFile(std::u16string(programDirectory) + u"\\" + file);
        if (!found) found = existingFile(std::u16string(kSystemDirectory) + u"\\" + file);
    }
    if (!found) SetLastError(ERROR_MOD_NOT_FOUND);
    return found;
}

}  // namespace dx::modules
