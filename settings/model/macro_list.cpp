#include "settings/macro_list.h"

#include <dx/byte_reader.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace ds {
namespace {

// Longer strings than this make no record: a path holds at most 259
// characters, a title read from a file's head at most 514.
constexpr std::size_t kMaxRecordText = 4096;

bool readString(const dx::ByteReader& record, DWORD size, DWORD offset, std::u16string& out) {
    if (offset < kMacroRecordHead || offset >= size || (offset & 1) != 0) return false;
    dx::ByteReader text = record.at(offset);
    out = text.readText16();
    return text.ok();
}

void putWord(BYTE* at, DWORD value) { std::memcpy(at, &value, sizeof value); }

void putText(BYTE* at, std::u16string_view text) {
    std::memcpy(at, text.data(), text.size() * 2);
    std::memset(at + text.size() * 2, 0, 2);
}

// The end of the good run: where a new record goes.
DWORD runEnd(const std::vector<MacroRecordView>& records) {
    return records.empty() ? 0 : records.back().offset + records.back().size;
}

}  // namespace

std::vector<MacroRecordView> macroRecords(const BYTE* data, DWORD size) {
    std::vector<MacroRecordView> records;
    if (data == nullptr) return records;
    const dx::ByteReader list({data, size});
    DWORD at = 0;
    while (size - at > kMacroRecordHead) {
        dx::ByteReader head = list.at(at);
        MacroRecordView r{};
        r.offset = at;
        r.size = head.read<DWORD>();
        r.id = head.read<DWORD>();
        r.destination = head.read<DWORD>();
        const DWORD pathOffset = head.read<DWORD>();
        const DWORD titleOffset = head.read<DWORD>();
        if (!head.ok() || r.size == 0) break;
        if (r.size < kSmallestMacroRecord || r.size > size - at) break;
        const dx::ByteReader record = list.window(at, r.size);
        if (!readString(record, r.size, pathOffset, r.path) || !readString(record, r.size, titleOffset, r.title)) break;
        records.push_back(std::move(r));
        at += records.back().size;
    }
    return records;
}

bool MacroList::find(std::u16string_view path, MacroRecordView& out) const {
    for (auto& r : records())
        if (r.path == path) {
            out = std::move(r);
            return true;
        }
    return false;
}

// The records behind move down; what lay behind the live run (at most a
// bad record, which ended the list) is cleared rather than moved, so moving
// it could never make it read as a record.
bool MacroList::remove(std::u16string_view path) {
    MacroRecordView r;
    if (!find(path, r)) return false;
    const DWORD end = runEnd(records());
    const auto begin = bytes_.begin() + r.offset;
    std::move(begin + r.size, bytes_.begin() + end, begin);
    std::fill(bytes_.begin() + (end - r.size), bytes_.end(), BYTE{0});
    return true;
}

bool MacroList::add(std::u16string_view path, std::u16string_view title, DWORD id, DWORD destination) {
    if (path.size() > kMaxRecordText || title.size() > kMaxRecordText) return false;
    remove(path);
    const std::vector<MacroRecordView> live = records();
    const DWORD recordSize = static_cast<DWORD>(kSmallestMacroRecord + 2 * (path.size() + title.size()));
    const DWORD end = runEnd(live);
    if (live.empty()) {
        bytes_.assign(recordSize + kMacroRecordHead, 0);
    } else if (size() - end < recordSize + kMacroRecordHead) {
        bytes_.resize(size() + recordSize, 0);
    }
    // Whatever lay behind the run (a bad record) goes: the new record and its
    // zero head replace it.
    const DWORD needed = end + recordSize + kMacroRecordHead;
    if (size() < needed) bytes_.resize(needed, 0);
    BYTE* at = bytes_.data() + end;
    const DWORD titleOffset = static_cast<DWORD>(kMacroRecordHead + 2 * (path.size() + 1));
    putWord(at, recordSize);
    putWord(at + 4, id);
    putWord(at + 8, destination);
    putWord(at + 12, kMacroRecordHead);
    putWord(at + 16, titleOffset);
    putText(at + kMacroRecordHead, path);
    putText(at + titleOffset, title);
    std::fill(bytes_.begin() + end + recordSize, bytes_.begin() + needed, BYTE{0});
    return true;
}

bool MacroList::setDestination(std::u16string_view path, DWORD destination) {
    MacroRecordView r;
    if (!find(path, r)) return false;
    putWord(bytes_.data() + r.offset + 8, destination);
    return true;
}

DWORD MacroList::newId() const {
    std::set<DWORD> used;
    for (const auto& r : records()) used.insert(r.id);
    DWORD id = 1;
    while (used.count(id) != 0) ++id;
    return id;
}

}  // namespace ds
