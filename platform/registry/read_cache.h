// What the lookups of this process found in the store, kept while the store
// is unchanged: a read answered from here costs one check of the store's
// version instead of a query per key on the path and one for the value.
//
// The cache belongs to the connection and answers only inside a read outside
// a group (inRead). Each such read first asks the store for its version
// (PRAGMA data_version, which moves with every commit of another connection,
// of this process or another) and drops everything when it moved; every write
// of this connection drops it too. Writes never go through it, so it changes
// nothing of how they reach the disk.
#pragma once

#include "win/types.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace dx::registry {

// What one lookup answered: its error (ERROR_SUCCESS or the not-found error
// of the lookup), a key id, a value's type and data.
struct CachedAnswer {
    LONG error = 0;
    sqlite3_int64 id = 0;
    DWORD type = 0;
    std::string data;
};

class ReadCache {
public:
    enum class Lookup : char { KeyExists = 'k', Subkey = 's', Value = 'v', AllValues = 'a' };

    // Drops everything when version is not the one the answers were found under.
    void validate(std::int64_t version);
    void clear();

    const CachedAnswer* find(Lookup lookup, sqlite3_int64 id, std::string_view folded);
    void keep(Lookup lookup, sqlite3_int64 id, std::string_view folded, CachedAnswer answer);

private:
    static std::string keyOf(Lookup lookup, sqlite3_int64 id, std::string_view folded);

    std::unordered_map<std::string, CachedAnswer> answers_;
    std::size_t bytes_ = 0;
    std::int64_t version_ = -1;
};

// The connection's cache while a read outside a group runs, else null.
ReadCache* activeReadCache();

}  // namespace dx::registry
