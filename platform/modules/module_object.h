// The platform's list of loaded modules. A module is an ELF object opened
// with dlopen that shows a dx::ModuleDescriptor (see dx/module.h); the
// program itself is one too. Module handles come from the handle table.
#pragma once

#include "dx/handles.h"
#include "dx/module.h"

#include <map>
#include <memory>
#include <vector>
#include <mutex>
#include <string>

namespace dx::modules {

class ModuleObject : public KernelObject {
public:
    ModuleObject() : KernelObject(HandleKind::Module) {}
    ~ModuleObject() override;  // closes the ELF object

    void* library = nullptr;  // dlopen handle
    const ModuleDescriptor* descriptor = nullptr;  // null only for a program without one
    const ResourceTable* resources = nullptr;  // null when the module has none
    std::u16string windowsPath;  // as loaded; empty when the file lies outside the root
    std::string hostPath;
    bool dataFile = false;  // loaded for its resources only
    bool program = false;
    HMODULE handle = nullptr;
    DWORD references = 0;  // guarded by loaderLock()
    bool pinned = false;
    // One resource handle per resource found, removed when the module unloads.
    std::map<const ResourceEntry*, HANDLE> resourceHandles;  // guarded by loaderLock()
};

// Held while the module list changes and while entry points run (an entry
// point may load or free other modules: the lock is recursive).
std::recursive_mutex& loaderLock();

// The module behind a handle; null means the program. Null with
// ERROR_MOD_NOT_FOUND when the handle names no loaded module.
std::shared_ptr<ModuleObject> moduleFromHandle(HMODULE handle);

// The program as a module, made on first use.
std::shared_ptr<ModuleObject> programModule();

// The loaded modules (not the program), oldest first.
std::vector<std::shared_ptr<ModuleObject>> loadedModules();

// Opens the module file at hostPath (Windows path windowsPath, as it will be
// reported) or adds a reference to it when it is loaded already. Calls the
// entry point on the first load unless dataFile. Null with the last error.
HMODULE loadModuleFile(const std::u16string& windowsPath, const std::string& hostPath, bool dataFile);

// Drops a reference; the last one detaches and unloads. False with
// ERROR_INVALID_HANDLE for a handle that is not a module.
bool releaseModule(HMODULE handle);

// Resolves a symbol of the ELF object itself (not of the objects it depends on).
void* ownSymbol(void* library, const char* name);

}  // namespace dx::modules
