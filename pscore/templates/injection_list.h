// PostScript that the application injects at named points of the job, kept in
// arrival order and emitted by the templates' injection items.
#pragma once

#include <win/types.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pscore {

class InjectionList {
public:
    // Bytes kept for one job at most; an injection past it is refused.
    static constexpr std::size_t kCapacity = 16u << 20;

    bool append(WORD point, WORD page, std::span<const BYTE> data);
    // Writes every injection for the point, in arrival order; points 100-107
    // only on their page (page 0: every page). Answers whether any injection
    // for the point exists, also one skipped for its page. A failed write
    // stops and sets *failed.
    bool emit(WORD point, LONG applicationPage, const std::function<bool(std::string_view)>& write, bool* failed) const;
    bool empty() const { return records_.empty(); }
    void clear();

private:
    struct Record {
        WORD point;
        WORD page;
        std::vector<BYTE> data;
    };
    std::vector<Record> records_;
    std::size_t bytes_ = 0;
};

// Names of the fonts the job downloads, for the trailer's supplied-font list:
// newest first, each name once, and each safe form (what the list shows)
// once, where the newest name of that form stands. Kept as the list will
// show it, a few bytes past each name's own, so that neither a long job nor
// the list's writing at its end holds copies of the names.
class SuppliedFonts {
public:
    // A name with its safe form; an empty safe form is never listed. Names
    // are taken up to 65535 bytes, safe forms up to 255.
    void add(std::string_view name, std::string_view safe);
    void clear();
    // Each safe form the list shows, newest first.
    void forEachNewestFirst(const std::function<void(std::string_view)>& visit) const;

private:
    struct Entry {
        std::uint32_t chunk;
        std::uint32_t rawAt;  // in the chunk, the safe form right after unless it is the name itself
        std::uint16_t rawLength;
        std::uint8_t safeLength;
        bool safeFollows : 1;  // else the safe form is the name's start
        bool listed : 1;
    };
    // Open-addressed tables of entry numbers + 1 (0: empty), by the name or
    // by the safe form.
    std::string_view rawOf(const Entry& entry) const;
    std::string_view safeOf(const Entry& entry) const;
    std::uint32_t* slotOf(std::vector<std::uint32_t>& slots, bool bySafe, std::string_view text);
    void growTables();

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> rawSlots_, safeSlots_;
    std::vector<std::vector<char>> chunks_;  // the names' bytes, kChunk a chunk (a longer name its own)
    std::size_t lastUsed_ = 0;                      // bytes used of the last chunk
};

}  // namespace pscore
