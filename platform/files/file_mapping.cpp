// File mappings over mmap: of an open file, or of anonymous memory standing
// in for the paging file. A view holds its mapping alive, as on Windows.
#include "file_object.h"
#include "mapped_files.h"

#include "dx/handles.h"
#include "dx/text.h"
#include "win/errors.h"
#include "win/files.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dx::files;

namespace {

constexpr ULONGLONG kAllocationGranularity = 65536;

class MappingObject;

// One lock guards both maps. Names are weak, so a name alone does not keep a mapping alive; views
// are strong, so a mapped view does. The last reference to a named mapping must not be dropped
// with the lock held, since ~MappingObject takes it too.
struct Registry {
    std::mutex lock;
    std::map<std::u16string, std::weak_ptr<MappingObject>> names;
    struct View {
        size_t length;
        std::shared_ptr<MappingObject> mapping;
    };
    std::map<uintptr_t, View> views;
};

Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

// Owns its descriptor and closes it. For a file, addMappedFile and removeMappedFile must get the
// same key and size, which the const fields ensure.
class MappingObject : public dx::KernelObject {
public:
    MappingObject(int fd, ULONGLONG size, DWORD protection, std::u16string name, FileKey file)
        : KernelObject(dx::HandleKind::FileMapping), fd(fd), size(size), protection(protection), name(std::move(name)), file(file) {
        if (file.inode) addMappedFile(file, size);
    }
    ~MappingObject() override {
        ::close(fd);
        if (file.inode) removeMappedFile(file, size);
        if (name.empty()) return;
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        auto it = r.names.find(name);
        // Between the last reference going and the lock being taken here, another thread may have
        // stored a new mapping under this name. Only an expired entry is erased, so the new one
        // stays.
        if (it != r.names.end() && it->second.expired()) r.names.erase(it);
    }
    const int fd;
    const ULONGLONG size;
    const DWORD protection;
    const std::u16string name;
    const FileKey file;  // zero for memory alone
};

HANDLE fail(DWORD error) {
    SetLastError(error);
    return nullptr;
}

// The descriptor and size a new mapping of a file handle takes, or -1 with the last error set.
int descriptorOfFile(HANDLE file, DWORD protection, ULONGLONG& size) {
    auto object = fileOf(file);
    if (!object) return -1;
    // Copy-on-write asks only for read access, as its changes do not reach the file.
    DWORD needed = protection == PAGE_READWRITE ? (FILE_SHARE_READ | FILE_SHARE_WRITE) : FILE_SHARE_READ;
    if ((object->access() & needed) != needed) {
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    struct stat st {};
    if (::fstat(object->fd(), &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    ULONGLONG current = static_cast<ULONGLONG>(st.st_size);
    // A size of 0 means the file's whole current length, passed back through size so that the
    // mapping records the real value. An empty file leaves nothing to map.
    if (size == 0) {
        if (current == 0) {
            SetLastError(ERROR_FILE_INVALID);
            return -1;
        }
        size = current;
    }
    // An empty file with 8192 asked for PAGE_READWRITE is extended to 8192; a 100-byte file with
    // 200 asked for PAGE_READONLY is refused.
    if (size > current) {
        // Only a writable mapping may grow its file.
        if (protection != PAGE_READWRITE) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return -1;
        }
        if (::ftruncate(object->fd(), static_cast<off_t>(size)) != 0) {
            SetLastError(ERROR_DISK_FULL);
            return -1;
        }
    }
    // The mapping gets a descriptor of its own, so closing the file handle does not end it.
    int fd = ::fcntl(object->fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return fd;
}

int descriptorOfMemory(ULONGLONG size) {
    // There is no file here whose length could stand in for a size of 0.
    if (size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    int fd = ::memfd_create("dorvax-mapping", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        if (fd >= 0) ::close(fd);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
    return fd;
}

HANDLE createMapping(HANDLE file, DWORD protect, ULONGLONG size, const WCHAR* name) {
    // Only the low byte is taken as the page protection; higher bits such as SEC_COMMIT are
    // dropped.
    DWORD protection = protect & 0xff;
    if (protection != PAGE_READONLY && protection != PAGE_READWRITE && protection != PAGE_WRITECOPY) return fail(ERROR_INVALID_PARAMETER);
    std::u16string key(dx::wideView(name));
    Registry& r = registry();
    // Held from the lookup to the insertion, so two threads creating the same name cannot both
    // make a mapping.
    std::unique_lock guard(r.lock);
    if (!key.empty()) {
        auto it = r.names.find(key);
        if (it != r.names.end())
            if (auto existing = it->second.lock()) {
                // Unlocked before existing goes out of scope: other threads may have dropped their
                // references meanwhile, and the destructor needs this lock. The caller gets the
                // mapping with its own size and protection, whatever was asked.
                guard.unlock();
                HANDLE handle = dx::handleInsert(existing);
                if (handle) SetLastError(ERROR_ALREADY_EXISTS);
                return handle;
            }
    }
    int fd = file == INVALID_HANDLE_VALUE ? descriptorOfMemory(size) : descriptorOfFile(file, protection, size);
    if (fd < 0) return nullptr;
    FileKey file_ = file == INVALID_HANDLE_VALUE ? FileKey{} : keyOf(fd);
    auto mapping = std::make_shared<MappingObject>(fd, size, protection, key, file_);
    if (!key.empty()) r.names[key] = mapping;
    guard.unlock();
    HANDLE handle = dx::handleInsert(mapping);
    if (handle) SetLastError(ERROR_SUCCESS);
    return handle;
}

bool wantsWrite(DWORD access) { return access != FILE_MAP_COPY && (access & FILE_MAP_WRITE); }

LPVOID mapView(HANDLE handle, DWORD access, ULONGLONG offset, SIZE_T bytes) {
    auto mapping = dx::handleGet<MappingObject>(handle, dx::HandleKind::FileMapping);
    if (!mapping) return nullptr;
    if (!(access & (FILE_MAP_READ | FILE_MAP_WRITE | FILE_MAP_COPY))) return fail(ERROR_INVALID_PARAMETER);
    if (wantsWrite(access) && mapping->protection != PAGE_READWRITE) return fail(ERROR_ACCESS_DENIED);
    if (offset % kAllocationGranularity) return fail(ERROR_MAPPED_ALIGNMENT);
    // With offset below size, the subtractions that follow cannot wrap and a view is never empty.
    // A mapping of 70000 bytes viewed from 65536 with bytes 0 gives 4464.
    if (offset >= mapping->size) return fail(ERROR_ACCESS_DENIED);
    if (bytes == 0) bytes = static_cast<SIZE_T>(mapping->size - offset);
    if (bytes > mapping->size - offset) return fail(ERROR_ACCESS_DENIED);
    int prot = PROT_READ | (access == FILE_MAP_COPY || wantsWrite(access) ? PROT_WRITE : 0);
    // MAP_PRIVATE keeps a copy view's writes in its own pages; MAP_SHARED lets other views and the
    // file see them.
    int flags = access == FILE_MAP_COPY ? MAP_PRIVATE : MAP_SHARED;
    void* base = ::mmap(nullptr, bytes, prot, flags, mapping->fd, static_cast<off_t>(offset));
    if (base == MAP_FAILED) return fail(ERROR_NOT_ENOUGH_MEMORY);
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.views[reinterpret_cast<uintptr_t>(base)] = {bytes, std::move(mapping)};
    return base;
}

}  // namespace

DX_API HANDLE CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect, DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                                 LPCWSTR lpName) noexcept {
    try {
        return createMapping(hFile, flProtect, (static_cast<ULONGLONG>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow, lpName);
    } catch (...) {
        // An exception leaving a noexcept function would end the process, so it becomes an error
        // code here.
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

DX_API HANDLE OpenFileMappingW(DWORD dwDesiredAccess, BOOL, LPCWSTR lpName) noexcept {
    try {
        if (!lpName || !*lpName) return fail(ERROR_INVALID_PARAMETER);
        // Declared outside the locked block, so if this turns out to be the last reference it is
        // dropped after unlocking.
        std::shared_ptr<MappingObject> mapping;
        {
            Registry& r = registry();
            std::lock_guard guard(r.lock);
            auto it = r.names.find(std::u16string(dx::wideView(lpName)));
            if (it != r.names.end()) mapping = it->second.lock();
        }
        if (!mapping) return fail(ERROR_FILE_NOT_FOUND);
        if (wantsWrite(dwDesiredAccess) && mapping->protection != PAGE_READWRITE) return fail(ERROR_ACCESS_DENIED);
        return dx::handleInsert(mapping);
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

DX_API LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                            SIZE_T dwNumberOfBytesToMap) noexcept {
    try {
        return mapView(hFileMappingObject, dwDesiredAccess, (static_cast<ULONGLONG>(dwFileOffsetHigh) << 32) | dwFileOffsetLow,
                       dwNumberOfBytesToMap);
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

DX_API BOOL UnmapViewOfFile(LPCVOID lpBaseAddress) noexcept {
    std::shared_ptr<MappingObject> released;  // may be the last reference: let go outside the lock
    {
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        // Only the exact base address of a view matches; an address further inside is refused.
        auto it = r.views.find(reinterpret_cast<uintptr_t>(lpBaseAddress));
        if (it == r.views.end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        ::munmap(const_cast<void*>(lpBaseAddress), it->second.length);
        released = std::move(it->second.mapping);
        // Unmapping and erasing share one lock. Once unmapped, the address may be given to a new
        // view, whose entry has to wait until the old one is gone.
        r.views.erase(it);
    }
    return TRUE;
}

DX_API BOOL FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush) noexcept {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    uintptr_t address = reinterpret_cast<uintptr_t>(lpBaseAddress);
    // upper_bound gives the first view starting above the address, so the one before it is the
    // only one that can contain it; begin means there is none.
    auto it = r.views.upper_bound(address);
    if (it == r.views.begin()) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    --it;
    uintptr_t base = it->first, end = base + it->second.length;
    if (address >= end) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    // msync needs a page-aligned start. With 4096-byte pages, flushing 10 bytes at view offset
    // 4100 covers 4096 to 4110. The base is page-aligned itself, so rounding down stays inside the
    // view.
    uintptr_t from = address & ~(page - 1);
    // Zero, or more than the view has left, means up to the view's end. Comparing with end -
    // address avoids overflowing the sum.
    uintptr_t to = dwNumberOfBytesToFlush == 0 || dwNumberOfBytesToFlush > end - address ? end : address + dwNumberOfBytesToFlush;
    if (::msync(reinterpret_cast<void*>(from), to - from, MS_SYNC) != 0) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    return TRUE;
}
