/*
 * Keeps the registry's keys and values in two SQLite tables and answers lookups, edits and
 * enumerations by key id. A key row points to its parent, so a path is walked one name at a time;
 * names are matched by their folded bytes and returned in their stored spelling. Lookups by id or
 * name, and the read of all values, pass through cached, which asks the active read cache before
 * the database. Edits go straight to the database and then stamp the changed key, or the parent of
 * an added or removed one, through touch. SQLite results become registry errors in failed.
 */
#include "store.h"


#include "names.h"
#include "read_cache.h"
#include "win/errors.h"

#include <chrono>
#include <cstdint>
#include <cstring>

namespace dx::registry {
namespace {

// 100-nanosecond ticks since 1601-01-01, as FILETIME counts.
ULONGLONG now() {
    // The distance from 1601 to 1970 in 100-nanosecond ticks. One second after the Unix epoch
    // gives 116444736010000000.
    constexpr ULONGLONG kUnixEpochTicks = 116444736000000000ull;
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return kUnixEpochTicks + static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100);
}

// writing tells the translation whether a write or a read failed, so each caller must pass the
// kind of statement it ran.
LONG failed(int rc, bool writing) { return errorFromSqlite(rc, writing); }

// Runs a write for its effect alone, with a single step. Changing no rows also ends in SQLITE_DONE
// and counts as success; a caller that must know whether a row was hit uses RETURNING instead, as
// removeValue does.
LONG expectDone(Statement& statement) {
    int rc = statement.step();
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? ERROR_SUCCESS : failed(rc, true);
}

// Stamps the key with the present time. An id without a row is no error here, since the update
// then simply changes nothing.
LONG touch(KeyId key) {
    Statement update("UPDATE registry_key SET written = ?2 WHERE id = ?1");
    update.bind(1, key).bind(2, static_cast<sqlite3_int64>(now()));
    return expectDone(update);
}

// A lookup's answer from the read cache when it holds one, else from the
// store (query), kept for the next read of the same snapshot.
template <class Query>
LONG cached(ReadCache::Lookup lookup, KeyId id, std::string_view folded, CachedAnswer& answer, Query&& query) {
    // Null when no cache is active; each lookup then goes to the database. The writers here
    // neither update nor clear the cache, so a kept answer holds just for the snapshot it was read
    // from.
    ReadCache* cache = activeReadCache();
    if (cache) {
        if (const CachedAnswer* found = cache->find(lookup, id, folded)) {
            // Copied rather than handed out, because readValue moves the data out of its answer
            // and would otherwise empty the cached entry. The kept error comes along, so "not
            // found" is answered from the cache too.
            answer = *found;
            return answer.error;
        }
    }
    int rc = query(answer);
    // A database failure returns before keep, so a passing error is not remembered as an answer.
    // For the other two results the query must have set answer.error, which is what gets returned.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failed(rc, false);
    if (cache) cache->keep(lookup, id, folded, answer);
    return answer.error;
}

// A cached lookup by a key id and a folded name, bound as ?1 and ?2 of sql;
// take copies what a found row answers.
template <class Take>
LONG findByName(ReadCache::Lookup lookup, const char* sql, KeyId id, std::string_view folded, CachedAnswer& answer, Take&& take) {
    return cached(lookup, id, folded, answer, [&](CachedAnswer& found) {
        Statement find(sql);
        find.bind(1, id).bindBytes(2, folded);
        int rc = find.step();
        // No row is a normal answer, kept like a found one, which spares a repeated search for a
        // missing name.
        found.error = rc == SQLITE_ROW ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        // take runs while the statement still stands on its row. It must copy any bytes it wants,
        // since SQLite's column memory does not outlive the statement.
        if (rc == SQLITE_ROW) take(find, found);
        return rc;
    });
}

LONG findSubkey(KeyId parent, std::u16string_view name, KeyId& child) {
    CachedAnswer answer;
    LONG error = findByName(ReadCache::Lookup::Subkey, "SELECT id FROM registry_key WHERE parent = ?1 AND folded = ?2",
                            parent, foldedBytes(name), answer,
                            [](const Statement& row, CachedAnswer& found) { found.id = row.integer(0); });
    // child is written only on success. findPath and createPath pass the same variable as parent
    // and child, and createPath needs it to still hold the parent when the name is missing.
    if (error == ERROR_SUCCESS) child = answer.id;
    return error;
}

LONG insertSubkey(KeyId parent, std::u16string_view name, const std::u16string* className, KeyId& child) {
    {
        // RETURNING delivers the new id as a row, so success here is SQLITE_ROW. The inner block
        // destroys the statement before touch starts the next one.
        Statement insert(
            "INSERT INTO registry_key(parent, folded, spelling, class, written) VALUES (?1, ?2, ?3, ?4, ?5) RETURNING id");
        insert.bind(1, parent).bindBytes(2, foldedBytes(name)).bindBytes(3, spellingBytes(name));
        // A null className stores NULL, which stays distinct in the table from an empty class
        // name.
        if (className) insert.bindBytes(4, spellingBytes(*className));
        else insert.bindNull(4);
        insert.bind(5, static_cast<sqlite3_int64>(now()));
        int rc = insert.step();
        if (rc != SQLITE_ROW) return failed(rc, true);
        child = insert.integer(0);
    }
    return touch(parent);
}

// Limits a count or length to what a DWORD can hold: -1 becomes 0 and 0x100000000 becomes
// 0xffffffff, where a bare cast would give 0.
DWORD clampToDword(sqlite3_int64 n) { return n < 0 ? 0 : n > 0xffffffffll ? 0xffffffffu : static_cast<DWORD>(n); }

}  // namespace

LONG keyExists(KeyId key) {
    CachedAnswer answer;
    return cached(ReadCache::Lookup::KeyExists, key, {}, answer, [&](CachedAnswer& found) {
        Statement find("SELECT 1 FROM registry_key WHERE id = ?1");
        find.bind(1, key);
        int rc = find.step();
        // A missing id answers ERROR_KEY_DELETED and a missing name ERROR_FILE_NOT_FOUND, so a
        // caller can tell a vanished base key from a path that does not exist.
        found.error = rc == SQLITE_ROW ? ERROR_SUCCESS : ERROR_KEY_DELETED;
        return rc;
    });
}

// An empty list of names answers the base itself, once it is known to exist. After a miss key
// holds the last key reached: for A, B, C with B missing, it is the id of A.
LONG findPath(KeyId base, const std::vector<std::u16string_view>& names, KeyId& key) {
    LONG error = keyExists(base);
    if (error != ERROR_SUCCESS) return error;
    key = base;
    for (auto name : names) {
        error = findSubkey(key, name, key);
        if (error != ERROR_SUCCESS) return error;
    }
    return ERROR_SUCCESS;
}

// created speaks for the last name alone. With A present and B missing, the path A, B finds A,
// inserts B and answers true; an empty path answers false. Keys inserted before a later failure
// are not taken back here.
LONG createPath(KeyId base, const std::vector<std::u16string_view>& names, const std::u16string* className, KeyId& key,
                bool& created) {
    LONG error = keyExists(base);
    if (error != ERROR_SUCCESS) return error;
    key = base;
    created = false;
    for (size_t i = 0; i < names.size(); ++i) {
        error = findSubkey(key, names[i], key);
        if (error == ERROR_FILE_NOT_FOUND) {
            // key still holds the parent after the miss and receives the new id. The class name
            // goes to the last key; those made on the way get none.
            error = insertSubkey(key, names[i], i + 1 == names.size() ? className : nullptr, key);
            created = error == ERROR_SUCCESS;
        } else {
            created = false;
        }
        if (error != ERROR_SUCCESS) return error;
    }
    return ERROR_SUCCESS;
}

LONG readValue(KeyId key, std::u16string_view name, StoredValue& value) {
    CachedAnswer answer;
    LONG error = findByName(ReadCache::Lookup::Value, "SELECT type, data FROM registry_value WHERE key = ?1 AND folded = ?2",
                            key, foldedBytes(name), answer, [](const Statement& row, CachedAnswer& found) {
                                found.type = static_cast<DWORD>(row.integer(0));
                                found.data = std::string(row.bytes(1));
                            });
    // On an error value is left as the caller passed it. The move is harmless because answer is
    // this call's own copy.
    if (error == ERROR_SUCCESS) {
        value.type = answer.type;
        value.data = std::move(answer.data);
    }
    return error;
}

LONG writeValue(KeyId key, std::u16string_view name, DWORD type, std::string_view data) {
    {
        // An existing value keeps the spelling it was created with, as Windows keeps it.
        Statement upsert(
            "INSERT INTO registry_value(key, folded, spelling, type, data) VALUES (?1, ?2, ?3, ?4, ?5) "
            "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data");
        upsert.bind(1, key).bindBytes(2, foldedBytes(name)).bindBytes(3, spellingBytes(name)).bind(4, type).bindBytes(5, data);
        LONG error = expectDone(upsert);
        if (error != ERROR_SUCCESS) return error;
    }
    return touch(key);
}

LONG removeValue(KeyId key, std::u16string_view name) {
    {
        // RETURNING 1 yields a row when something was deleted, so one statement both deletes and
        // tells whether the value existed. A miss returns before touch and leaves the key's time
        // alone.
        Statement remove("DELETE FROM registry_value WHERE key = ?1 AND folded = ?2 RETURNING 1");
        remove.bind(1, key).bindBytes(2, foldedBytes(name));
        int rc = remove.step();
        if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
        if (rc != SQLITE_ROW) return failed(rc, true);
    }
    return touch(key);
}

// index is a position in folded-name order, counted from 0 on each call. Removing value 0 between
// two calls moves the old value 1 to index 0, so a loop that deletes while it counts upward skips
// entries.
LONG valueAt(KeyId key, DWORD index, std::u16string& name, StoredValue& value) {
    Statement find("SELECT spelling, type, data FROM registry_value WHERE key = ?1 ORDER BY folded LIMIT 1 OFFSET ?2");
    find.bind(1, key).bind(2, index);
    int rc = find.step();
    if (rc == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
    if (rc != SQLITE_ROW) return failed(rc, false);
    std::string_view spelling = find.bytes(0);
    name = spellingFromBytes(spelling.data(), spelling.size());
    value.type = static_cast<DWORD>(find.integer(1));
    value.data = std::string(find.bytes(2));
    return ERROR_SUCCESS;
}

namespace {

// A key's values packed into one cached answer: for each, its spelling,
// type and data, each length first.
void packValue(std::string& out, std::string_view spelling, DWORD type, std::string_view data) {
    // Lengths are 32-bit and in the machine's own byte order. A value with an 8-byte spelling and
    // 4 bytes of data takes 4 + 8 + 4 + 4 + 4 = 24 bytes.
    auto put = [&](std::string_view bytes) {
        const auto size = static_cast<std::uint32_t>(bytes.size());
        out.append(reinterpret_cast<const char*>(&size), sizeof size).append(bytes);
    };
    put(spelling);
    out.append(reinterpret_cast<const char*>(&type), sizeof type);
    put(data);
}

void unpackValues(std::string_view packed, std::vector<std::pair<std::u16string, StoredValue>>& values) {
    auto take = [&](size_t n) {
        // substr stops at the end of the data, so removing part.size() instead of n cannot run
        // past it.
        std::string_view part = packed.substr(0, n);
        packed.remove_prefix(part.size());
        return part;
    };
    auto takeSize = [&] {
        std::uint32_t size = 0;
        // Copied with memcpy because a length may start at any offset after names and data of odd
        // sizes.
        std::memcpy(&size, take(sizeof size).data(), sizeof size);
        return size;
    };
    // Twelve bytes, two lengths and a type, is the smallest record: an unnamed value without data.
    // The comparison has to include equality, or such a value at the end would be lost.
    while (packed.size() >= 2 * sizeof(std::uint32_t) + sizeof(DWORD)) {
        std::string_view spelling = take(takeSize());
        StoredValue value;
        std::memcpy(&value.type, take(sizeof value.type).data(), sizeof value.type);
        value.data = std::string(take(takeSize()));
        values.emplace_back(spellingFromBytes(spelling.data(), spelling.size()), std::move(value));
    }
}

}  // namespace

LONG allValues(KeyId key, std::vector<std::pair<std::u16string, StoredValue>>& values) {
    // Cleared first, so that a failed read leaves an empty list and not the caller's old entries.
    values.clear();
    CachedAnswer answer;
    LONG error = cached(ReadCache::Lookup::AllValues, key, {}, answer, [&](CachedAnswer& found) {
        Statement find("SELECT spelling, type, data FROM registry_value WHERE key = ?1 ORDER BY folded");
        find.bind(1, key);
        // The loop's last result is what cached judges. A failure after some rows is returned as
        // an error, and the values packed so far are neither kept nor unpacked.
        int rc;
        while ((rc = find.step()) == SQLITE_ROW) packValue(found.data, find.bytes(0), static_cast<DWORD>(find.integer(1)), find.bytes(2));
        // A key without values is a success with an empty answer, not a missing item.
        found.error = ERROR_SUCCESS;
        return rc;
    });
    if (error == ERROR_SUCCESS) unpackValues(answer.data, values);
    return error;
}

// Works by position like valueAt, with the same shift when subkeys come or go between calls.
LONG subkeyAt(KeyId key, DWORD index, SubkeyEntry& entry) {
    Statement find("SELECT spelling, class, written FROM registry_key WHERE parent = ?1 ORDER BY folded LIMIT 1 OFFSET ?2");
    find.bind(1, key).bind(2, index);
    int rc = find.step();
    if (rc == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
    if (rc != SQLITE_ROW) return failed(rc, false);
    std::string_view spelling = find.bytes(0), className = find.bytes(1);
    entry.name = spellingFromBytes(spelling.data(), spelling.size());
    entry.className = spellingFromBytes(className.data(), className.size());
    entry.written = static_cast<ULONGLONG>(find.integer(2));
    return ERROR_SUCCESS;
}

LONG keyInfo(KeyId key, KeyInfo& info) {
    {
        Statement self("SELECT class, written FROM registry_key WHERE id = ?1");
        self.bind(1, key);
        int rc = self.step();
        // Only this first query can reveal a missing key; the counts below would just answer zeros
        // for it.
        if (rc == SQLITE_DONE) return ERROR_KEY_DELETED;
        if (rc != SQLITE_ROW) return failed(rc, false);
        std::string_view className = self.bytes(0);
        info.className = spellingFromBytes(className.data(), className.size());
        info.written = static_cast<ULONGLONG>(self.integer(1));
    }
    {
        // An aggregate returns one row even for no subkeys, so anything but a row is a failure.
        // max is then NULL, which coalesce turns into 0. Names are stored with two bytes a
        // character, so 18 bytes count as 9.
        Statement subkeys(
            "SELECT count(*), coalesce(max(length(spelling)), 0) / 2, coalesce(max(length(class)), 0) / 2 "
            "FROM registry_key WHERE parent = ?1");
        subkeys.bind(1, key);
        int rc = subkeys.step();
        if (rc != SQLITE_ROW) return failed(rc, false);
        info.subkeys = clampToDword(subkeys.integer(0));
        info.maxSubkeyName = clampToDword(subkeys.integer(1));
        info.maxSubkeyClass = clampToDword(subkeys.integer(2));
    }
    // The longest data stays in bytes; just the name length is halved.
    Statement values(
        "SELECT count(*), coalesce(max(length(spelling)), 0) / 2, coalesce(max(length(data)), 0) "
        "FROM registry_value WHERE key = ?1");
    values.bind(1, key);
    int rc = values.step();
    if (rc != SQLITE_ROW) return failed(rc, false);
    info.values = clampToDword(values.integer(0));
    info.maxValueName = clampToDword(values.integer(1));
    info.maxValueData = clampToDword(values.integer(2));
    return ERROR_SUCCESS;
}

LONG removeKey(KeyId key) {
    // The two root keys cannot be removed, whether or not they are empty.
    if (key == kMachineKeyId || key == kUserKeyId) return ERROR_ACCESS_DENIED;
    {
        Statement child("SELECT 1 FROM registry_key WHERE parent = ?1 LIMIT 1");
        child.bind(1, key);
        int rc = child.step();
        if (rc == SQLITE_ROW) return ERROR_ACCESS_DENIED;  // as Windows NT refuses it
        if (rc != SQLITE_DONE) return failed(rc, false);
    }
    {
        Statement values("DELETE FROM registry_value WHERE key = ?1");
        values.bind(1, key);
        LONG error = expectDone(values);
        if (error != ERROR_SUCCESS) return error;
    }
    KeyId parent;
    {
        // The parent is taken from the deleted row itself, as it could not be looked up
        // afterwards, and touch needs it.
        Statement self("DELETE FROM registry_key WHERE id = ?1 RETURNING parent");
        self.bind(1, key);
        int rc = self.step();
        if (rc == SQLITE_DONE) return ERROR_KEY_DELETED;
        if (rc != SQLITE_ROW) return failed(rc, true);
        parent = self.integer(0);
    }
    return touch(parent);
}

LONG removeTree(KeyId key, bool withKey) {
    // A root may be emptied, with withKey false, but not removed.
    if (withKey && (key == kMachineKeyId || key == kUserKeyId)) return ERROR_ACCESS_DENIED;
    {
        // Must run before the keys are deleted, because the tree is found through their rows; the
        // other order would leave values behind without a key. It starts at the key itself, so the
        // key's own values go too.
        Statement values(
            "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM registry_key k JOIN tree t ON k.parent = t.id) "
            "DELETE FROM registry_value WHERE key IN tree");
        values.bind(1, key);
        LONG error = expectDone(values);
        if (error != ERROR_SUCCESS) return error;
    }
    {
        // Starts at the children, so the key's own row stays. For K with A and A\B below it, the
        // first statement clears the values of all three and this one deletes A and A\B.
        Statement keys(
            "WITH RECURSIVE tree(id) AS (SELECT id FROM registry_key WHERE parent = ?1 "
            "UNION ALL SELECT k.id FROM registry_key k JOIN tree t ON k.parent = t.id) "
            "DELETE FROM registry_key WHERE id IN tree");
        keys.bind(1, key);
        LONG error = expectDone(keys);
        if (error != ERROR_SUCCESS) return error;
    }
    // With its subkeys gone the key passes removeKey's check for children, and removeKey stamps
    // the parent. Otherwise the emptied key is stamped.
    return withKey ? removeKey(key) : touch(key);
}

}  // namespace dx::registry
