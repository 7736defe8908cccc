#include "settings/user_paper_record.h"

#include "settings/bytes.h"

#include <dx/byte_reader.h>

#include <cstring>

namespace ds {

namespace {

// a - b - c in 32-bit two's complement: a stored record's margins may be anything.
LONG lessBoth(LONG a, LONG b, LONG c) {
    return static_cast<LONG>(static_cast<DWORD>(a) - static_cast<DWORD>(b) - static_cast<DWORD>(c));
}

}  // namespace

SizeBlock toModelSizeBlock(const StoredPaperBlock& s) {
    return SizeBlock{s.width, s.length, lessBoth(s.width, s.left, s.right), lessBoth(s.length, s.top, s.bottom), s.left, s.top};
}

StoredPaperBlock UserPaper::block(bool landscape) const {
    const DWORD at = landscape ? upm_layout::kLandscape : upm_layout::kPortrait;
    StoredPaperBlock b;
    b.width = loadAt<LONG>(bytes.data(), at);
    b.length = loadAt<LONG>(bytes.data(), at + 4);
    b.left = loadAt<LONG>(bytes.data(), at + 8);
    b.top = loadAt<LONG>(bytes.data(), at + 12);
    b.right = loadAt<LONG>(bytes.data(), at + 16);
    b.bottom = loadAt<LONG>(bytes.data(), at + 20);
    return b;
}

std::optional<UserPaper> parseUserPaper(std::span<const BYTE, kUserPaperRecordSize> bytes, DWORD paperCount) {
    UserPaper paper;
    std::memcpy(paper.bytes.data(), bytes.data(), kUserPaperRecordSize);
    const dx::ByteReader record(bytes);
    paper.basePaper = record.at(upm_layout::kBasePaper).read<DWORD>();
    if (paper.basePaper >= paperCount) return std::nullopt;
    // Up to its NUL, or its last unit but one when the stored name fills the field.
    paper.name = record.window(upm_layout::kName, (kUserPaperNameUnits - 1) * 2).readText16();
    // The copy handed out always holds the terminated name.
    std::memset(paper.bytes.data() + upm_layout::kName, 0, kUserPaperNameUnits * 2);
    std::memcpy(paper.bytes.data() + upm_layout::kName, paper.name.data(), paper.name.size() * 2);
    return paper;
}

}  // namespace ds
