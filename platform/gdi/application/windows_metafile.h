// The records of a 16-bit Windows metafile, read from outside bytes: the
// header checked, every record's size inside the bytes, and parameters
// read only through bounds checks.
#pragma once

#include "win/metafiles.h"

#include <cstddef>
#include <span>
#include <vector>

namespace dx::gdi {

// One record's parameter words. Reading past them gives 0, so a record
// shorter than its kind needs is caught by `has` before it is played.
class MetaRecord {
public:
    MetaRecord(WORD function, std::span<const BYTE> params) : function_(function), params_(params) {}
    WORD function() const { return function_; }
    size_t words() const { return params_.size() / 2; }
    bool has(size_t count) const { return words() >= count; }
    WORD word(size_t i) const;
    SHORT value(size_t i) const { return static_cast<SHORT>(word(i)); }
    // Two words, the low one first.
    DWORD dword(size_t i) const { return word(i) | DWORD{word(i + 1)} << 16; }
    // The bytes from word i on.
    std::span<const BYTE> bytesFrom(size_t i) const;

private:
    WORD function_;
    std::span<const BYTE> params_;
};

struct WindowsMetafile {
    METAHEADER header{};
    std::vector<BYTE> bytes;  // the header and the records up to META_EOF
    struct Span {
        WORD function;
        size_t offset;  // of the parameters
        size_t size;    // their bytes
    };
    std::vector<Span> records;  // without META_EOF

    MetaRecord record(size_t i) const {
        const Span& s = records[i];
        return MetaRecord(s.function, std::span<const BYTE>(bytes).subspan(s.offset, s.size));
    }
};

// False for bytes that are not a Windows metafile: a wrong header, a
// record of fewer than three words or one reaching past the bytes. The
// records end at META_EOF, or at the end of the bytes without one.
bool readWindowsMetafile(std::span<const BYTE> bytes, WindowsMetafile& out);

}  // namespace dx::gdi
