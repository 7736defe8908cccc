/*
 * Keeps the table that lets named objects be shared, and creates or opens handles to them. Both
 * entry points reduce a name to its key, look it up under one lock and compare kinds before they
 * hand out a handle. Unnamed objects bypass the table.
 */
#include "names.h"

#include "dx/text.h"
#include "win/errors.h"

#include <map>
#include <mutex>

namespace dx {
namespace {

struct Names {
    std::mutex lock;
    // Weak, so a name does not keep its object alive; an entry expires with the last reference to
    // the object.
    std::map<std::u16string, std::weak_ptr<WaitableObject>> objects;
};

Names& names() {
    // Never deleted, so calls made during static destruction still find the table.
    static auto* instance = new Names;
    return *instance;
}

constexpr std::u16string_view kPrefixes[] = {u"Global\\", u"Local\\"};

// The key a name is kept under: one session, so "Global\" and "Local\" name
// the same objects as a bare name. False with the last error for a bad name.
bool nameKey(LPCWSTR name, std::u16string& key) {
    std::u16string_view view(name);
    // Checked before the prefix is cut off, so the prefix counts towards the limit.
    if (view.size() > MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    for (auto prefix : kPrefixes) {
        if (view.starts_with(prefix)) {
            view.remove_prefix(prefix.size());
            // At most one prefix goes: Global\Local\x leaves Local\x, whose backslash is refused
            // below.
            break;
        }
    }
    if (view.find(u'\\') != std::u16string_view::npos) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    key.assign(view);
    return true;
}

HANDLE insertWithError(std::shared_ptr<WaitableObject> object, DWORD error) {
    HANDLE handle = handleInsert(std::move(object));
    // Set after the insertion, and for ERROR_SUCCESS too, so the caller can tell a new object from
    // ERROR_ALREADY_EXISTS.
    if (handle) SetLastError(error);
    return handle;
}

}  // namespace

HANDLE createObject(LPCWSTR name, HandleKind kind,
                    const std::function<std::shared_ptr<WaitableObject>()>& make) noexcept {
    try {
        if (name == nullptr || *name == 0) {
            auto object = make();
            return object ? insertWithError(std::move(object), ERROR_SUCCESS) : nullptr;
        }
        std::u16string key;
        if (!nameKey(name, key)) return nullptr;
        Names& n = names();
        // Held from lookup to registration, so two threads creating the same name cannot both make
        // an object. make runs under it and must not look up a name itself, as the mutex is not
        // recursive.
        std::lock_guard guard(n.lock);
        std::erase_if(n.objects, [](const auto& entry) { return entry.second.expired(); });
        auto found = n.objects.find(key);
        auto existing = found == n.objects.end() ? nullptr : found->second.lock();
        if (existing) {  // (its last handle may have closed since the sweep)
            if (existing->kind() != kind) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            return insertWithError(std::move(existing), ERROR_ALREADY_EXISTS);
        }
        auto object = make();
        if (!object) return nullptr;
        HANDLE handle = insertWithError(object, ERROR_SUCCESS);
        // Also replaces an entry that expired after the sweep, which a plain insert would leave in
        // place.
        if (handle) n.objects.insert_or_assign(std::move(key), object);
        return handle;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HANDLE openObject(LPCWSTR name, HandleKind kind) noexcept {
    // Without a name there is nothing to look up, whereas createObject makes an unnamed object.
    if (name == nullptr || *name == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        std::u16string key;
        if (!nameKey(name, key)) return nullptr;
        Names& n = names();
        std::lock_guard guard(n.lock);
        auto found = n.objects.find(key);
        auto existing = found == n.objects.end() ? nullptr : found->second.lock();
        if (!existing) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        if (existing->kind() != kind) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // existing has held the object since the lookup, so it cannot vanish before the new handle
        // refers to it.
        return handleInsert(std::move(existing));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

AnsiName::AnsiName(LPCSTR name) : null_(name == nullptr) {
    if (!null_) text_ = ansiToWide(name);
}

}  // namespace dx
