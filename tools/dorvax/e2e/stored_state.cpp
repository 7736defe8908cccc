/*
 * Reads the state kept under a machine root and words the difference between two readings. The
 * registry database is read as rows and the other files as bytes, so a caller can take one reading
 * before a step and one after and compare them for equality. The two functions that word
 * differences return text for a failure message and decide nothing themselves. No state is kept
 * between calls.
 */
#include "stored_state.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

// Cuts the row to 160 bytes and shows each byte outside 32 to 126 as a dot, the column separator
// included.
std::string printable(const std::string& row) {
    std::string out;
    for (unsigned char c : row.substr(0, 160)) out += (c >= 32 && c < 127) ? static_cast<char>(c) : '.';
    return out;
}

}  // namespace

// A file that cannot be opened gives empty bytes, just as an empty file does.
Bytes fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> registryRows(const fs::path& root) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((root / "registry.db").string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, so it is closed here too.
        sqlite3_close(db);
        return rows;
    }
    // The fixed order lets two readings compare equal as vectors. Both queries give four columns,
    // which the loop below counts on.
    const char* queries[] = {"SELECT id, parent, folded, class FROM registry_key ORDER BY id",
                             "SELECT key, folded, type, data FROM registry_value ORDER BY key, folded"};
    for (const char* query : queries) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, query, -1, &statement, nullptr);
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < 4; ++c) {
                const auto* at = static_cast<const char*>(sqlite3_column_blob(statement, c));
                // SQLite gives a null pointer for NULL and for an empty blob, so both add nothing;
                // numbers arrive as text. Columns 12, 3, "ab", NULL become "12", "3", "ab" and "",
                // each followed by 0x1f.
                row.append(at ? at : "", static_cast<size_t>(sqlite3_column_bytes(statement, c)));
                row.push_back('\x1f');
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

std::map<std::string, Bytes> dataFiles(const fs::path& root) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        const std::string name = entry.path().filename().string();
        // The prefix also covers SQLite's side files, such as registry.db-wal; the registry is
        // compared by its rows instead.
        if (ext == ".dll" || ext == ".exe" || ext == ".ocx" || ext == ".so" || name.rfind("registry.db", 0) == 0)
            continue;
        files[entry.path().string()] = fileBytes(entry.path());
    }
    return files;
}

std::string changes(const Stored& before, const Stored& after) {
    std::string out;
    // A row whose data changed is listed twice, once as gone and once as new.
    std::set<std::string> was(before.registry.begin(), before.registry.end());
    std::set<std::string> is(after.registry.begin(), after.registry.end());
    for (const std::string& row : was)
        if (!is.count(row)) out += "\n  registry row gone: " + printable(row);
    for (const std::string& row : is)
        if (!was.count(row)) out += "\n  registry row new:  " + printable(row);
    for (const auto& [path, bytes] : after.files) {
        auto old = before.files.find(path);
        if (old == before.files.end()) out += "\n  file new: " + path;
        else if (old->second != bytes) out += "\n  file changed: " + path;
    }
    for (const auto& [path, bytes] : before.files)
        if (!after.files.count(path)) out += "\n  file gone: " + path;
    return out;
}

std::string differences(const Bytes& a, const Bytes& b) {
    std::string out = "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ", offsets:";
    int shown = 0;
    // Only the common length is compared, up to 24 differences: {1,2,3} against {1,5} gives "sizes
    // 3/2, offsets: 1(2->5)".
    for (size_t i = 0; i < std::min(a.size(), b.size()) && shown < 24; ++i)
        if (a[i] != b[i]) out += " " + std::to_string(i) + "(" + std::to_string(a[i]) + "->" + std::to_string(b[i]) + ")", ++shown;
    return out;
}

}  // namespace dorvax::e2e
