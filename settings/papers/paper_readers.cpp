/*
 * Reads user paper records from the printer's data store or from a file in the system directory
 * and parses them into a list. Both readers bound the size first, collect the bytes and pass them
 * to parseUserPapers. They keep two outcomes apart: an empty list means that no records are
 * stored, while nullopt means that the reading failed.
 */
#include "settings/paper_readers.h"

#include <win/errors.h>
#include <win/files.h>
#include <win/handleapi.h>
#include <win/registry.h>

#include <algorithm>

namespace ds {

UserPaperList parseUserPapers(std::span<const BYTE> bytes, DWORD capacity, DWORD paperCount) {
    UserPaperList papers;
    // The division drops an incomplete record at the end: 400 bytes hold two records of 188 and
    // the last 24 are ignored.
    const std::size_t records = std::min<std::size_t>(bytes.size() / kUserPaperRecordSize, capacity);
    for (std::size_t i = 0; i < records; ++i) {
        std::span<const BYTE, kUserPaperRecordSize> record(bytes.data() + i * kUserPaperRecordSize, kUserPaperRecordSize);
        // A refused record is stored as an empty entry, because a paper's place in the list
        // determines its id.
        papers.push_back(parseUserPaper(record, paperCount));
    }
    return papers;
}

std::optional<UserPaperList> readStoredUserPapers(const PrinterDataStore& store, HANDLE printer,
                                                           DWORD capacity, DWORD paperCount) {
    if (printer == nullptr) return std::nullopt;
    DWORD type = 0, needed = 0;
    const DWORD query = store.getData(printer, kUserPaperValue, &type, nullptr, 0, &needed);
    if (query == ERROR_FILE_NOT_FOUND || (query == ERROR_SUCCESS && needed == 0)) return UserPaperList{};
    if (query != ERROR_MORE_DATA && query != ERROR_SUCCESS) return std::nullopt;
    // The size comes from the store, so it is limited before it decides an allocation.
    if (needed > kMaxStoredUserPapers * kUserPaperRecordSize) return std::nullopt;
    std::vector<BYTE> bytes(needed);
    DWORD read = 0;
    // The value can change between the two calls; if it has outgrown the buffer, the reading
    // fails.
    if (store.getData(printer, kUserPaperValue, &type, bytes.data(), needed, &read) != ERROR_SUCCESS || read > needed)
        return std::nullopt;
    if (type != REG_BINARY) return UserPaperList{};  // a file's base name, not records
    bytes.resize(read);
    return parseUserPapers(bytes, capacity, paperCount);
}

std::optional<std::u16string> userPaperFilePath(std::u16string_view baseName) {
    if (baseName.empty()) return std::nullopt;
    WCHAR directory[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(directory, MAX_PATH);
    // A length of MAX_PATH or more is the size the buffer would have needed, not a copied path.
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
    std::u16string path(directory, length);
    path += u'\\';
    // Separators in the name become underscores, so "a/b" stays one file name, "a_b.upm".
    for (char16_t c : baseName) path += (c == u'/' || c == u'\\') ? u'_' : c;
    path += u".upm";
    return path;
}

std::optional<UserPaperList> readUserPaperFile(const std::u16string& path, DWORD capacity, DWORD paperCount) {
    constexpr DWORD kRandomAccess = 0x10000000;  // FILE_FLAG_RANDOM_ACCESS
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, kRandomAccess, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return UserPaperList{};
        return std::nullopt;
    }
    std::vector<BYTE> bytes(std::min(capacity, kMaxStoredUserPapers) * kUserPaperRecordSize);
    DWORD total = 0;
    bool failed = false;
    while (total < bytes.size()) {
        DWORD read = 0;
        if (!ReadFile(file, bytes.data() + total, static_cast<DWORD>(bytes.size()) - total, &read, nullptr)) {
            failed = true;
            break;
        }
        // End of file: a file shorter than the buffer is normal, and only the bytes read are
        // parsed.
        if (read == 0) break;
        total += read;
    }
    CloseHandle(file);
    if (failed) return std::nullopt;
    bytes.resize(total);
    return parseUserPapers(bytes, capacity, paperCount);
}

}  // namespace ds
