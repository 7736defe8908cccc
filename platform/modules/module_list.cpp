/*
 * Keeps the process's list of loaded modules and takes each one from opening to closing.
 * loadModuleFile() either adds a reference to a listed module or opens the file, demands a
 * descriptor, registers a handle and runs the entry point; releaseModule() drops references and
 * undoes this after the last. Both hold the recursive loaderLock(), which guards the list and the
 * counts. The program is created once, stays outside the list and is never unloaded.
 */
#include "elf_image.h"
#include "module_object.h"

#include "dx/paths.h"
#include "dx/text.h"
#include "win/errors.h"
#include "win/modules.h"
#include "win/sysinfo.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace dx::modules {
namespace {

// Hands out the list itself, so callers must hold loaderLock() for as long as they use the
// reference.
std::vector<std::shared_ptr<ModuleObject>>& moduleList() {
    static std::vector<std::shared_ptr<ModuleObject>> list;
    return list;
}

const ModuleDescriptor* descriptorOf(void* library) {
    // Looked up with ownSymbol() so that the descriptor of a library this one depends on is not
    // mistaken for its own.
    auto* d = static_cast<const ModuleDescriptor*>(ownSymbol(library, "dxModuleDescriptor"));
    return d && d->magic == kModuleDescriptorMagic ? d : nullptr;
}

std::string programHostPath() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink does not terminate its result, so the length has to come from n. A failure gives an
    // empty path.
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// A data-file request may share a module that is already running, but not the reverse, because a
// data-file mapping never had its entry point called. The same file can therefore be listed twice.
std::shared_ptr<ModuleObject> findByPath(const std::u16string& windowsPath, const std::string& hostPath, bool dataFile) {
    for (const auto& m : moduleList()) {
        if (m->dataFile && !dataFile) continue;  // a data-file mapping is no module to run
        if (m->hostPath == hostPath || (!windowsPath.empty() && equalsNoCase(m->windowsPath, windowsPath))) return m;
    }
    return nullptr;
}

// Withdraws the module from the list and the handle table. The ELF object is closed later, by the
// destructor, when the last shared_ptr goes.
void unload(const std::shared_ptr<ModuleObject>& module) {
    auto& list = moduleList();
    list.erase(std::remove(list.begin(), list.end(), module), list.end());
    for (auto& [entry, handle] : module->resourceHandles) handleRemove(handle);
    module->resourceHandles.clear();
    handleRemove(module->handle);
}

}  // namespace

ModuleObject::~ModuleObject() {
    if (library && !program) dlclose(library);
}

std::recursive_mutex& loaderLock() {
    static std::recursive_mutex lock;
    return lock;
}

void* ownSymbol(void* library, const char* name) {
    // dlsym on a handle also searches the object's dependencies, so the link maps are compared to
    // reject a symbol found elsewhere.
    void* symbol = dlsym(library, name);
    if (!symbol) return nullptr;
    link_map* own = nullptr;
    link_map* found = nullptr;
    Dl_info info;
    if (dlinfo(library, RTLD_DI_LINKMAP, &own) != 0 || !dladdr1(symbol, &info, reinterpret_cast<void**>(&found), RTLD_DL_LINKMAP)) return nullptr;
    return own == found ? symbol : nullptr;
}

std::shared_ptr<ModuleObject> programModule() {
    std::lock_guard guard(loaderLock());
    static std::shared_ptr<ModuleObject> program;
    if (!program) {
        auto m = std::make_shared<ModuleObject>();
        m->program = true;
        m->library = dlopen(nullptr, RTLD_NOW);
        m->descriptor = descriptorOf(m->library);
        m->resources = static_cast<const ResourceTable*>(ownSymbol(m->library, "dxModuleResources"));
        m->hostPath = programHostPath();
        m->windowsPath = windowsPathOf(m->hostPath).value_or(std::u16string());
        m->handle = static_cast<HMODULE>(handleInsert(m));
        // The static is still unset at this point, so a failed handle insertion is tried again on
        // the next call.
        if (!m->handle) return nullptr;
        program = m;
    }
    return program;
}

std::shared_ptr<ModuleObject> moduleFromHandle(HMODULE handle) {
    if (!handle) return programModule();
    auto m = handleGet<ModuleObject>(handle, HandleKind::Module);
    if (!m) SetLastError(ERROR_MOD_NOT_FOUND);
    return m;
}

std::vector<std::shared_ptr<ModuleObject>> loadedModules() {
    std::lock_guard guard(loaderLock());
    // Returns a copy, so callers can walk it without the lock, and the entries keep their modules
    // mapped meanwhile.
    return moduleList();
}

HMODULE loadModuleFile(const std::u16string& windowsPath, const std::string& hostPath, bool dataFile) {
    std::lock_guard guard(loaderLock());
    if (auto loaded = findByPath(windowsPath, hostPath, dataFile)) {
        ++loaded->references;
        return loaded->handle;
    }
    if (access(hostPath.c_str(), R_OK) != 0) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Checked before the system loader maps it: a damaged file fails here instead of faulting there.
    if (const DWORD problem = elfFileProblem(hostPath)) {
        SetLastError(problem);
        return nullptr;
    }
    // RTLD_NOW makes an unresolved symbol fail here and not at some later call; RTLD_LOCAL keeps
    // the module's symbols from serving objects loaded afterwards.
    void* library = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {  // a module it needs is missing, or a symbol
        if (const char* reason = dlerror()) OutputDebugStringA((std::string("LoadLibrary: ") + reason + "\n").c_str());
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    auto m = std::make_shared<ModuleObject>();
    m->library = library;
    m->descriptor = descriptorOf(library);
    if (!m->descriptor) {  // an ELF object, but not a package module
        SetLastError(ERROR_BAD_EXE_FORMAT);
        // Leaving here destroys m, whose destructor closes the library.
        return nullptr;
    }
    m->resources = static_cast<const ResourceTable*>(ownSymbol(library, "dxModuleResources"));
    m->windowsPath = windowsPath;
    m->hostPath = hostPath;
    m->dataFile = dataFile;
    m->references = 1;
    m->handle = static_cast<HMODULE>(handleInsert(m));
    if (!m->handle) return nullptr;
    // Listed before the entry point runs, so that code can already use its own handle or find its
    // module by name. A refusal takes the entry out again.
    moduleList().push_back(m);
    if (!dataFile && m->descriptor->entryPoint && !m->descriptor->entryPoint(m->handle, DLL_PROCESS_ATTACH, nullptr)) {
        unload(m);
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    return m->handle;
}

bool releaseModule(HMODULE handle) {
    std::lock_guard guard(loaderLock());
    auto m = handleGet<ModuleObject>(handle, HandleKind::Module);
    if (!m) return false;
    // Reported as success although nothing changes, so unmatched frees of these modules do no
    // harm.
    if (m->program || m->pinned) return true;
    if (m->references > 1) {
        --m->references;
        return true;
    }
    m->references = 0;
    // m keeps the code mapped through the detach call and unload(). Being declared after the
    // guard, it is released while the lock is still held.
    if (!m->dataFile && m->descriptor->entryPoint) m->descriptor->entryPoint(m->handle, DLL_PROCESS_DETACH, nullptr);
    unload(m);
    return true;
}

}  // namespace dx::modules
