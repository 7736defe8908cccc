#include "known_files.h"

#include <dx/byte_reader.h>
#include <dx/paths.h>
#include <dx/text.h>

#include <filesystem>
#include <optional>

namespace outhooks {

namespace {

// No component between the machine root and the file may be a link: a link
// would lead a known name to a file of someone else's choosing.
bool hasNoLink(const std::string& host) {
    namespace fs = std::filesystem;
    const fs::path root = dx::machineRoot();
    fs::path walked = root;
    const fs::path relative = fs::path(host).lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") return false;
    for (const auto& part : relative) {
        walked /= part;
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(walked, ec))) return false;
    }
    return true;
}

}  // namespace

void KnownFiles::add(std::u16string_view path) {
    if (auto canonical = dx::canonicalWindowsPath(path)) paths_.push_back(std::move(*canonical));
}

bool KnownFiles::knows(std::u16string_view path) const {
    if (path.empty()) return false;
    const std::optional<std::u16string> canonical = dx::canonicalWindowsPath(path);
    if (!canonical) return false;
    bool listed = false;
    for (const auto& known : paths_) listed = listed || dx::equalsNoCase(known, *canonical);
    if (!listed) return false;
    const std::optional<std::string> host = dx::hostPath(*canonical);
    return host && hasNoLink(*host);
}

std::vector<std::u16string> overlayPaths(const BYTE* data, DWORD size) {
    constexpr DWORD kRecordHead = 20;
    const dx::ByteReader list({data, size});
    std::vector<std::u16string> paths;
    DWORD at = 0;
    while (size - at > kRecordHead) {
        dx::ByteReader head = list.at(at);
        const DWORD recordSize = head.read<DWORD>();
        head.skip(8);
        const DWORD pathOffset = head.read<DWORD>();
        if (!head.ok() || recordSize == 0) break;
        if (recordSize < kRecordHead || recordSize > size - at) break;
        if (pathOffset < kRecordHead || pathOffset >= recordSize) break;
        dx::ByteReader path = list.window(at, recordSize).at(pathOffset);
        std::u16string text = path.readText16();
        if (!path.ok()) break;  // no NUL inside the record
        if (!text.empty()) paths.push_back(std::move(text));
        at += recordSize;
    }
    return paths;
}

}  // namespace outhooks
