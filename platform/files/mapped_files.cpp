/*
 * Keeps one process-wide table, guarded by a mutex, of the sizes of mappings by file, so that a
 * new file size can be checked against them. Every addMappedFile needs a removeMappedFile with the
 * same key and size.
 */
#include "mapped_files.h"

#include <map>
#include <mutex>

namespace dx::files {
namespace {

struct Mapped {
    std::mutex lock;
    std::multimap<FileKey, ULONGLONG> sizes;
};

Mapped& mapped() {
    // Never deleted, so the table and its mutex stay usable while static destructors run.
    static Mapped* instance = new Mapped;
    return *instance;
}

}  // namespace

void addMappedFile(const FileKey& key, ULONGLONG size) {
    std::lock_guard guard(mapped().lock);
    mapped().sizes.emplace(key, size);
}

void removeMappedFile(const FileKey& key, ULONGLONG size) {
    std::lock_guard guard(mapped().lock);
    auto [begin, end] = mapped().sizes.equal_range(key);
    for (auto it = begin; it != end; ++it)
        if (it->second == size) {
            // Only one entry goes, since another mapping of the file may have the same size.
            mapped().sizes.erase(it);
            return;
        }
}

bool isMappedBeyond(const FileKey& key, ULONGLONG newSize) {
    std::lock_guard guard(mapped().lock);
    auto [begin, end] = mapped().sizes.equal_range(key);
    for (auto it = begin; it != end; ++it)
        if (it->second > newSize) return true;
    return false;
}

}  // namespace dx::files
