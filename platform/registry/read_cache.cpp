/*
 * Keeps lookup answers in one hash map under a key made of lookup kind, id and folded name.
 * validate has to run before find in each read, because it is what drops answers found under
 * another store version.
 */
#include "read_cache.h"

namespace dx::registry {
namespace {

// Bounds on what one process keeps; past them the cache starts afresh.
constexpr std::size_t kMaxAnswers = 1u << 16;
constexpr std::size_t kMaxBytes = 16u << 20;

}  // namespace

void ReadCache::validate(std::int64_t version) {
    if (version == version_) return;
    clear();
    version_ = version;
}

void ReadCache::clear() {
    answers_.clear();
    bytes_ = 0;
    version_ = -1;
}

std::string ReadCache::keyOf(Lookup lookup, sqlite3_int64 id, std::string_view folded) {
    std::string key(1 + sizeof id, static_cast<char>(lookup));
    // The id has a fixed width, so the name that follows cannot run into it.
    for (std::size_t i = 0; i < sizeof id; ++i) key[1 + i] = static_cast<char>(static_cast<std::uint64_t>(id) >> (8 * i));
    key.append(folded);
    return key;
}

const CachedAnswer* ReadCache::find(Lookup lookup, sqlite3_int64 id, std::string_view folded) {
    auto found = answers_.find(keyOf(lookup, id, folded));
    // The pointer holds until the cache is cleared or this entry is replaced.
    return found == answers_.end() ? nullptr : &found->second;
}

void ReadCache::keep(Lookup lookup, sqlite3_int64 id, std::string_view folded, CachedAnswer answer) {
    std::string key = keyOf(lookup, id, folded);
    std::size_t size = key.size() + answer.data.size() + sizeof answer;
    if (answers_.size() >= kMaxAnswers || bytes_ + size > kMaxBytes) {
        // clear also forgets the version; it is put back because the answer about to be kept was
        // found under it.
        std::int64_t version = version_;
        clear();
        version_ = version;
    }
    if (answers_.insert_or_assign(std::move(key), std::move(answer)).second) bytes_ += size;
}

}  // namespace dx::registry
