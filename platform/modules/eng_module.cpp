// The engine's module services: EngLoadModule maps any file read-only; when
// the file is a package module its resources are reachable too.
#include "elf_image.h"
#include "resource_lookup.h"

#include "dx/paths.h"
#include "dx/text.h"
#include "win/engmodule.h"
#include "win/errors.h"
#include "win/modules.h"

#include <fcntl.h>
#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dx::modules;

namespace {

// Keeps what one EngLoadModule handle needs alive: the mapping and, for a package module, one
// LoadLibraryExW reference. The destructor gives both back, so pointers into the mapping or the
// module's resources must not outlive the object.
class EngModuleObject : public dx::KernelObject {
public:
    EngModuleObject() : KernelObject(dx::HandleKind::Other) {}
    ~EngModuleObject() override {
        if (base) munmap(base, size);
        if (module) FreeLibrary(module);
    }
    void* base = nullptr;
    size_t size = 0;
    HMODULE module = nullptr;  // the same file as a data-file module, when it is a package module
};

// Null comes back both for a handle that is not found and for one that belongs to another kind of
// object. The error is set here, so callers only test the pointer.
std::shared_ptr<EngModuleObject> engModule(HANDLE h) {
    auto object = std::dynamic_pointer_cast<EngModuleObject>(dx::handleLookup(h));
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

// Maps the whole file read-only; an empty file maps to no bytes.
bool mapFile(const std::string& host, EngModuleObject& object) {
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return false;
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // mmap refuses a length of zero, so an empty file skips it and still succeeds, with base null
    // and size 0. The destructor and EngMapModule both rely on null meaning "nothing mapped".
    if (ok && st.st_size > 0) {
        void* base = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        ok = base != MAP_FAILED;
        if (ok) {
            object.base = base;
            object.size = static_cast<size_t>(st.st_size);
        }
    }
    // The mapping stays valid without the descriptor, so it is closed on success and failure
    // alike.
    close(fd);
    if (!ok) SetLastError(ERROR_ACCESS_DENIED);
    return ok;
}

}  // namespace

DX_API HANDLE EngLoadModule(LPWSTR pwsz) noexcept {
    if (!pwsz) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto host = dx::hostPath(dx::wideView(pwsz));
        if (!host) return nullptr;
        auto object = std::make_shared<EngModuleObject>();
        if (!mapFile(*host, *object)) return nullptr;
        std::span<const unsigned char> bytes(static_cast<const unsigned char*>(object->base), object->size);
        // The check reads the mapped bytes and has to come before LoadLibraryExW, which hands the
        // file on to be loaded as a module.
        if (hasElfMagic(bytes)) {
            // A module cut short or of another machine is refused, not read as plain data.
            if (!elfImageSound(bytes)) {
                SetLastError(ERROR_BAD_EXE_FORMAT);
                return nullptr;
            }
            // The load may fail and set an error although EngLoadModule itself succeeds, so the
            // caller's last error is put back. With module left null, EngMapModule still works but
            // EngFindResource finds nothing.
            DWORD error = GetLastError();
            object->module = LoadLibraryExW(pwsz, nullptr, LOAD_LIBRARY_AS_DATAFILE);
            SetLastError(error);  // a file that is no package module is plain data
        }
        return dx::handleInsert(object);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DX_API void EngFreeModule(HANDLE h) noexcept {
    try {
        // The lookup restricts removal to handles made by EngLoadModule; an HMODULE from
        // LoadLibrary is left alone.
        if (engModule(h)) dx::handleRemove(h);
    } catch (...) {
    }
}

DX_API PVOID EngFindResource(HANDLE h, INT iName, INT iType, PULONG pulSize) noexcept {
    try {
        std::shared_ptr<ModuleObject> module;
        // Two kinds of handle are accepted: a loaded module's own, and one from EngLoadModule,
        // whose object has kind Other and leads to its data-file module.
        if (auto object = dx::handleLookup(h); object && object->kind() == dx::HandleKind::Module) {
            module = moduleFromHandle(static_cast<HMODULE>(h));
        } else if (auto eng = engModule(h); eng && eng->module) {
            module = moduleFromHandle(eng->module);
        }
        if (!module) return nullptr;
        // Keys are 16 bits wide. Without this test the casts below would wrap, and a request for
        // 65537 would find resource 1.
        if (iName < 0 || iName > 0xffff || iType < 0 || iType > 0xffff) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // The lookup takes type before name, the reverse of this function's parameters.
        const dx::ResourceEntry* e = findResourceEntry(*module, resourceKey(static_cast<WORD>(iType)), resourceKey(static_cast<WORD>(iName)), 0);
        if (!e) return nullptr;
        if (pulSize) *pulSize = e->size;
        return const_cast<BYTE*>(e->data);
    } catch (...) {
        return nullptr;
    }
}

DX_API PVOID EngMapModule(HANDLE h, PULONG pSize) noexcept {
    try {
        auto eng = engModule(h);
        if (!eng) return nullptr;
        if (pSize) *pSize = static_cast<ULONG>(eng->size);
        // Null means failure to the caller, so an empty file is answered with the address of this
        // static byte and a size of 0.
        static const BYTE kNoBytes[1] = {0};
        return eng->base ? eng->base : const_cast<BYTE*>(kNoBytes);
    } catch (...) {
        return nullptr;
    }
}
