// Reading a Windows metafile's header and record sizes.
#include "windows_metafile.h"

#include <cstring>

namespace dx::gdi {
namespace {

WORD wordAt(std::span<const BYTE> bytes, size_t offset) { return WORD(bytes[offset] | bytes[offset + 1] << 8); }

DWORD dwordAt(std::span<const BYTE> bytes, size_t offset) {
    return wordAt(bytes, offset) | DWORD{wordAt(bytes, offset + 2)} << 16;
}

bool headerOk(const METAHEADER& h) {
    return (h.mtType == 1 || h.mtType == 2) && h.mtHeaderSize == sizeof(METAHEADER) / 2 &&
           (h.mtVersion == 0x0300 || h.mtVersion == 0x0100);
}

}  // namespace

WORD MetaRecord::word(size_t i) const {
    if (i >= words()) return 0;
    return wordAt(params_, i * 2);
}

std::span<const BYTE> MetaRecord::bytesFrom(size_t i) const {
    return i * 2 >= params_.size() ? std::span<const BYTE>() : params_.subspan(i * 2);
}

bool readWindowsMetafile(std::span<const BYTE> bytes, WindowsMetafile& out) {
    out = WindowsMetafile{};
    if (bytes.size() < sizeof(METAHEADER)) return false;
    METAHEADER header;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (!headerOk(header)) return false;
    // The header's own size may lie; the bytes handed in bound every record.
    size_t offset = sizeof(METAHEADER);
    std::vector<WindowsMetafile::Span> records;
    bool ended = false;
    while (offset + 6 <= bytes.size()) {
        DWORD words = dwordAt(bytes, offset);
        WORD function = wordAt(bytes, offset + 4);
        if (words < 3 || words > (bytes.size() - offset) / 2) return false;
        size_t size = size_t{words} * 2;
        if (function == META_EOF) {
            offset += size;
            ended = true;
            break;
        }
        records.push_back({function, offset + 6, size - 6});
        offset += size;
    }
    // Without META_EOF the records fill the bytes: a few left over are no record.
    if (!ended && offset != bytes.size()) return false;
    out.header = header;
    out.bytes.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    out.records = std::move(records);
    return true;
}

}  // namespace dx::gdi
