/*
 * Keeps two per-job records: PostScript the application injects, replayed by point in arrival
 * order, and the downloaded font names for the trailer's list. Font names live in chunks, with
 * entries holding offsets into them and two hash tables finding an entry by name or by safe form.
 * Dropping a safe form's older name only clears its listed mark, so entry numbers stay the same
 * until clear().
 */
#include "templates/injection_list.h"

#include <algorithm>
#include <string>

namespace pscore {

bool InjectionList::append(WORD point, WORD page, std::span<const BYTE> data) {
    // bytes_ never passes kCapacity, so the room left cannot wrap below zero, while adding the
    // sizes first could overflow.
    if (data.size() > kCapacity - bytes_) return false;
    records_.push_back({point, page, {data.begin(), data.end()}});
    bytes_ += data.size();
    return true;
}

bool InjectionList::emit(WORD point, LONG applicationPage, const std::function<bool(std::string_view)>& write,
                         bool* failed) const {
    bool found = false;
    for (const Record& r : records_) {
        if (r.point != point) continue;
        found = true;
        bool pageBound = point >= 100 && point <= 107;
        if (pageBound && r.page != 0 && r.page != applicationPage) continue;
        if (!write({reinterpret_cast<const char*>(r.data.data()), r.data.size()})) {
            if (failed) *failed = true;
            break;
        }
    }
    return found;
}

void InjectionList::clear() {
    records_.clear();
    bytes_ = 0;
}

namespace {

constexpr std::size_t kChunk = 64u << 10;

}  // namespace

std::string_view SuppliedFonts::rawOf(const Entry& entry) const {
    return {chunks_[entry.chunk].data() + entry.rawAt, entry.rawLength};
}

std::string_view SuppliedFonts::safeOf(const Entry& entry) const {
    const char* raw = chunks_[entry.chunk].data() + entry.rawAt;
    return {entry.safeFollows ? raw + entry.rawLength : raw, entry.safeLength};
}

std::uint32_t* SuppliedFonts::slotOf(std::vector<std::uint32_t>& slots, bool bySafe, std::string_view text) {
    // Works as a modulus only because table sizes are powers of two: 64, then doubled.
    const std::size_t mask = slots.size() - 1;
    // The probe ends at an empty slot, which exists because add keeps at least half of the slots
    // free.
    for (std::size_t i = std::hash<std::string_view>{}(text) & mask;; i = (i + 1) & mask) {
        std::uint32_t& slot = slots[i];
        if (slot == 0) return &slot;
        const Entry& entry = entries_[slot - 1];
        if ((bySafe ? safeOf(entry) : rawOf(entry)) == text) return &slot;
    }
}

void SuppliedFonts::growTables() {
    const std::size_t size = rawSlots_.empty() ? 64 : rawSlots_.size() * 2;
    rawSlots_.assign(size, 0);
    safeSlots_.assign(size, 0);
    for (std::uint32_t n = 0; n < entries_.size(); ++n) {
        const Entry& entry = entries_[n];
        *slotOf(rawSlots_, false, rawOf(entry)) = n + 1;
        if (entry.listed) *slotOf(safeSlots_, true, safeOf(entry)) = n + 1;
    }
}

void SuppliedFonts::add(std::string_view name, std::string_view safe) {
    name = name.substr(0, 0xFFFF);
    safe = safe.substr(0, 0xFF);
    // Must run before slotOf, as growing replaces the slots that raw points into. The 33rd name
    // meets 33 x 2 > 64 and takes the tables to 128 slots.
    if ((entries_.size() + 1) * 2 > rawSlots_.size()) growTables();
    std::uint32_t* raw = slotOf(rawSlots_, false, name);
    if (*raw != 0) return;
    // The name, then its safe form unless the name begins with it.
    const bool sameStart = name.substr(0, safe.size()) == safe;
    const std::size_t bytes = name.size() + (sameStart ? 0 : safe.size());
    // A chunk is never enlarged; a tail that is too short stays unused. With 65530 of 65536 bytes
    // used, a 10-byte name starts a new chunk.
    if (chunks_.empty() || chunks_.back().size() - lastUsed_ < bytes) {
        chunks_.emplace_back(kChunk > bytes ? kChunk : bytes);
        lastUsed_ = 0;
    }
    char* at = chunks_.back().data() + lastUsed_;
    std::copy(name.begin(), name.end(), at);
    if (!sameStart) std::copy(safe.begin(), safe.end(), at + name.size());
    const Entry entry{static_cast<std::uint32_t>(chunks_.size() - 1), static_cast<std::uint32_t>(lastUsed_),
                      static_cast<std::uint16_t>(name.size()), static_cast<std::uint8_t>(safe.size()), !sameStart,
                      !safe.empty()};
    lastUsed_ += bytes;
    entries_.push_back(entry);
    *raw = static_cast<std::uint32_t>(entries_.size());
    if (!entry.listed) return;
    // The newest name of a safe form stands for it in the list.
    std::uint32_t* shown = slotOf(safeSlots_, true, safe);
    // The older entry stays in entries_ and in the name table, so adding its name again is still
    // seen as a repeat.
    if (*shown != 0) entries_[*shown - 1].listed = false;
    *shown = static_cast<std::uint32_t>(entries_.size());
}

void SuppliedFonts::clear() {
    entries_.clear();
    rawSlots_.clear();
    safeSlots_.clear();
    chunks_.clear();
    lastUsed_ = 0;
}

void SuppliedFonts::forEachNewestFirst(const std::function<void(std::string_view)>& visit) const {
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        if (entry->listed) visit(safeOf(*entry));
    }
}

}  // namespace pscore
