// Feeds any UTF-16 text to the path canonicaliser and the checked path of
// a file to write or delete: the text up to the first U+0001 is the path,
// the rest the directory it must lie below. A canonical path is its own
// canonical form; a checked path is the path's canonical form, within
// MAX_PATH, with no device name and no link on the way, and below the
// directory when one is given.
#include "dx/paths.h"
#include "dx/text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string root = (std::filesystem::temp_directory_path() / "dorvax-paths-fuzz-XXXXXX").string();
    if (!mkdtemp(root.data())) std::abort();
    std::filesystem::create_directories(root + "/c/pageover");
    std::filesystem::create_directories(root + "/outside");
    std::filesystem::create_directory_symlink(root + "/outside", root + "/c/pageover/lnk");
    dx::setMachineRoot(root);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), data, text.size() * 2);
    const std::size_t cut = text.find(u'\x01');
    const std::u16string path = text.substr(0, cut);
    const std::u16string directory = cut == std::u16string::npos ? std::u16string() : text.substr(cut + 1);
    const auto canonical = dx::canonicalWindowsPath(path);
    if (canonical) {
        if (canonical->size() < 3 || (*canonical)[1] != u':' || (*canonical)[2] != u'\\') std::abort();
        if (dx::canonicalWindowsPath(*canonical) != canonical) std::abort();
    }
    const auto checked = dx::checkedFilePath(path, directory);
    if (!checked) return 0;
    if (checked != canonical || checked->size() > 259 || !dx::hostPathWithoutLinks(*checked)) std::abort();
    for (std::size_t at = 3; at <= checked->size();) {
        const std::size_t end = std::min(checked->find(u'\\', at), checked->size());
        if (dx::isDeviceName(std::u16string_view(*checked).substr(at, end - at))) std::abort();
        at = end + 1;
    }
    if (!directory.empty()) {
        std::u16string folder = dx::canonicalWindowsPath(directory).value();
        if (folder.back() != u'\\') folder += u'\\';
        if (checked->size() <= folder.size() || !dx::equalsNoCase(checked->substr(0, folder.size()), folder))
            std::abort();
    }
    return 0;
}
