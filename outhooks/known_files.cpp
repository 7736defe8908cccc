/*
 * Keeps two lists of canonical paths and answers whether a path is on one of them, comparing
 * without regard to case. Both stored and queried paths are put in canonical form, so different
 * spellings meet; a path without one is dropped on add and refused on lookup. Overlay records
 * parsed by the settings core are reduced here to their non-empty paths.
 */
#include "known_files.h"

#include <dx/paths.h>
#include <dx/text.h>
#include <settings/macro_list.h>

#include <optional>

namespace outhooks {

void KnownFiles::add(std::u16string_view path) {
    if (auto canonical = dx::canonicalWindowsPath(path)) paths_.push_back(std::move(*canonical));
}

void KnownFiles::addCreatable(std::u16string_view path) {
    add(path);
    if (auto canonical = dx::canonicalWindowsPath(path)) creatable_.push_back(std::move(*canonical));
}

namespace {

bool listedIn(const std::vector<std::u16string>& paths, std::u16string_view path) {
    if (path.empty()) return false;
    const std::optional<std::u16string> canonical = dx::canonicalWindowsPath(path);
    if (!canonical) return false;
    bool listed = false;
    for (const auto& known : paths) listed = listed || dx::equalsNoCase(known, *canonical);
    // checkedFilePath runs at lookup, not at add, so the answer follows the disk as it is now.
    return listed && dx::checkedFilePath(*canonical).has_value();
}

}  // namespace

bool KnownFiles::knows(std::u16string_view path) const { return listedIn(paths_, path); }

bool KnownFiles::mayCreate(std::u16string_view path) const { return listedIn(creatable_, path); }

std::vector<std::u16string> overlayPaths(const BYTE* data, DWORD size) {
    std::vector<std::u16string> paths;
    for (auto& record : ds::macroRecords(data, size))
        if (!record.path.empty()) paths.push_back(std::move(record.path));
    return paths;
}

}  // namespace outhooks
