// The 188-byte record of a user-defined paper as it is stored (printer data
// or ".upm" file), read through byte offsets, and its size blocks turned into
// the model paper list's layout where that layout is expected.
#pragma once

#include "settings/model.h"
#include <win/types.h>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ds {

inline constexpr DWORD kUserPaperRecordSize = 188;
inline constexpr DWORD kUserPaperNameUnits = 64;

namespace upm_layout {
inline constexpr DWORD kName = 0;        // WCHAR[64]
inline constexpr DWORD kPortrait = 128;  // six i32: width, length, left, top, right, bottom
inline constexpr DWORD kLandscape = 152;
inline constexpr DWORD kPaperId = 176;   // u32, rewritten with the record's id on every copy
inline constexpr DWORD kBasePaper = 180; // u32 index into the model's paper list
inline constexpr DWORD kQueryByte1 = 184;
inline constexpr DWORD kQueryByte2 = 185;
inline constexpr DWORD kBlockSize = 24;
static_assert(kLandscape + kBlockSize == kPaperId && kQueryByte2 + 3 == kUserPaperRecordSize);
}  // namespace upm_layout

// A stored size block, in model units.
struct StoredPaperBlock {
    LONG width, length, left, top, right, bottom;
};

// The model paper list's size block for a stored one.
SizeBlock toModelSizeBlock(const StoredPaperBlock& stored);

// One usable record: its bytes as stored, its name terminated within 64
// units, its base paper checked against the model's list.
struct UserPaper {
    std::array<BYTE, kUserPaperRecordSize> bytes;
    std::u16string name;  // at most 63 units
    DWORD basePaper;

    StoredPaperBlock block(bool landscape) const;
};

// The record at `bytes`, or none when its base paper is not one of the
// model's `paperCount` papers. The stored name is cut at its first 0, and
// at 63 units when it has none.
std::optional<UserPaper> parseUserPaper(std::span<const BYTE, kUserPaperRecordSize> bytes, DWORD paperCount);

// A printer's records by their place in the stored list. A paper's id is
// first id + its place, and DEVMODEs and printer settings keep that id, so a
// record that cannot be used keeps its place empty: the papers after it
// keep their ids, and its own id names no paper.
using UserPaperList = std::vector<std::optional<UserPaper>>;

}  // namespace ds
