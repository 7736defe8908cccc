// The overlay list of a printer ("MacroData" under the printer data key
// "MacroInfo"): a run of records {size, id, destination, path offset, title
// offset, path, title}, UTF-16 strings with their NULs, ended by at least 20
// zero bytes. The list lives in per-printer data every user of the printer
// can change, so it is outside input: each record is checked against the
// bytes there are, and the first bad one ends the list. The interface half
// edits it; the spooler hooks only read its paths.
#pragma once

#include <win/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace ds {

inline constexpr DWORD kMacroRecordHead = 20;  // five words; also the zero head behind the run
inline constexpr DWORD kSmallestMacroRecord = 24;  // the head and two empty strings

struct MacroRecordView {
    DWORD offset;  // in the list's bytes
    DWORD size;
    DWORD id;
    DWORD destination;
    std::u16string path;
    std::u16string title;
};

// The good records of a stored list, in their order; the walk stops at a
// size of 0, at fewer than 21 bytes left, or at the first bad record (size
// below 24 or past the bytes, an offset outside the record or odd, a string
// without its NUL inside the record).
std::vector<MacroRecordView> macroRecords(const BYTE* data, DWORD size);

// A list held for editing. Its stored length may exceed the live run:
// removing a record moves the records behind it down and keeps the length;
// the bytes behind the live run become zeros.
class MacroList {
public:
    MacroList() = default;
    explicit MacroList(std::vector<BYTE> bytes) : bytes_(std::move(bytes)) {}

    const std::vector<BYTE>& bytes() const { return bytes_; }
    std::vector<MacroRecordView> records() const { return macroRecords(bytes_.data(), size()); }
    DWORD size() const { return static_cast<DWORD>(bytes_.size()); }

    // The first record of the path (compared exactly), or none.
    bool find(std::u16string_view path, MacroRecordView& out) const;
    // Removes the first record of the path; false when there is none.
    bool remove(std::u16string_view path);
    // Removes a record of the same path, then writes the new one behind the
    // last good record with 20 zero bytes after it, growing the block by the
    // record's size when fewer bytes lie behind. False for a path or title
    // too long for a record.
    bool add(std::u16string_view path, std::u16string_view title, DWORD id, DWORD destination);
    // Sets the destination of the record of the path; false without one.
    bool setDestination(std::u16string_view path, DWORD destination);
    // The smallest id of 1 or more no record carries.
    DWORD newId() const;

private:
    std::vector<BYTE> bytes_;
};

}  // namespace ds
