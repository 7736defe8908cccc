// Giving an embedded TrueType file a face name of its own: no font of the
// printer DC and no font this player installed may carry it, so the text of
// the journal reaches exactly the file the recorder embedded. The rewrite
// of the file's 'name' table; what counts as taken is the caller's.
#include "text/fonts.h"

#include <dx/byte_reader.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace player {
namespace {

constexpr std::size_t kDirectoryBytes = 12, kTableEntryBytes = 16, kNameRecordBytes = 12;
constexpr WORD kPlatformMac = 1, kPlatformWindows = 3;
constexpr WORD kNameFamily = 1, kNameUnique = 3, kNameFull = 4;

struct NameRecord {
    WORD platform, encoding, language, id, length, offset;
    std::size_t at;  // the string's first byte in the data
};

// The 'name' table's records, every one inside the data; none when the
// directory or the table is malformed.
std::optional<std::vector<NameRecord>> nameRecords(std::span<const BYTE> d) {
    const dx::ByteReader file(d);
    dx::ByteReader directory = file.at(4);  // after the version
    const WORD tables = directory.readBigEndian<WORD>();
    directory.skip(kDirectoryBytes - 6);
    if (!directory.ok() || tables == 0 || !file.holds(kDirectoryBytes, kTableEntryBytes * tables)) return std::nullopt;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::span<const BYTE> tag = directory.bytes(4);
        directory.skip(4);  // the checksum
        const DWORD table = directory.readBigEndian<DWORD>();
        directory.skip(4);  // the length
        if (std::memcmp(tag.data(), "name", 4) != 0) continue;
        dx::ByteReader head = file.at(table);
        head.skip(2);  // the format; the count and the strings' offset follow
        const WORD count = head.readBigEndian<WORD>(), strings = head.readBigEndian<WORD>();
        dx::ByteReader in(head.array(count, kNameRecordBytes));
        if (!head.ok()) return std::nullopt;
        std::vector<NameRecord> out;
        for (std::size_t k = 0; k < count; ++k) {
            NameRecord r{};
            for (WORD* field : {&r.platform, &r.encoding, &r.language, &r.id, &r.length, &r.offset})
                *field = in.readBigEndian<WORD>();
            r.at = std::size_t{table} + strings + r.offset;
            out.push_back(r);
        }
        return out;
    }
    return std::nullopt;
}

bool isFaceName(const NameRecord& r) {
    return (r.platform == kPlatformMac || r.platform == kPlatformWindows) && (r.id == kNameFamily || r.id == kNameFull);
}

// The next candidate, or false after the last: the letter at the position
// runs A-Z then 1-9; after 9 the position moves one to the left.
bool advance(std::u16string& candidate, std::size_t& position) {
    char16_t& c = candidate[position];
    if (c >= u'A' && c < u'Z') ++c;
    else if (c == u'Z') c = u'1';
    else if (c >= u'1' && c < u'9') ++c;
    else {
        if (position <= 1) return false;  // the '~' never changes
        --position;
        ++candidate[position];
    }
    return true;
}

// A Windows Unicode record's text.
std::u16string windowsText(std::span<const BYTE> d, const NameRecord& r) {
    std::u16string s;
    dx::ByteReader text = dx::ByteReader(d).window(r.at, r.length);
    while (text.remaining() >= 2) s.push_back(static_cast<char16_t>(text.readBigEndian<WORD>()));
    return s;
}

// The name GDI's outline metrics give as the full name: the unique name,
// else the full name, from the Windows Unicode records, US English first.
std::u16string reportedFullName(std::span<const BYTE> d, const std::vector<NameRecord>& records) {
    for (WORD id : {kNameUnique, kNameFull}) {
        const NameRecord* best = nullptr;
        for (const NameRecord& r : records) {
            if (r.platform != kPlatformWindows || r.id != id || (r.encoding != 1 && r.encoding != 0)) continue;
            if (!best || (r.language == 0x409 && best->language != 0x409)) best = &r;
        }
        if (best) {
            std::u16string s = windowsText(d, *best);
            if (!s.empty()) return s;
        }
    }
    return {};
}

void writeName(std::span<BYTE> d, const NameRecord& r, std::u16string_view name) {
    const std::size_t bytes = r.platform == kPlatformMac ? name.size() : 2 * name.size();
    if (r.at > d.size() || d.size() - r.at < bytes) return;  // outside the data: left as it is
    for (std::size_t k = 0; k < name.size(); ++k) {
        if (r.platform == kPlatformMac) {
            d[r.at + k] = static_cast<BYTE>(name[k]);
        } else {
            d[r.at + 2 * k] = static_cast<BYTE>(name[k] >> 8);
            d[r.at + 2 * k + 1] = static_cast<BYTE>(name[k]);
        }
    }
}

}  // namespace

bool jpRewriteFaceName(std::span<BYTE> fontData, const std::function<bool(std::u16string_view)>& taken,
                       std::u16string& face, std::u16string* fullName) {
    const auto records = nameRecords(fontData);
    if (!records) return false;
    std::size_t n = SIZE_MAX;
    for (const NameRecord& r : *records) {
        if (isFaceName(r)) n = std::min<std::size_t>(n, r.platform == kPlatformMac ? r.length : r.length / 2);
    }
    if (n == SIZE_MAX || n < 2) return false;
    n = std::min<std::size_t>(n, LF_FACESIZE - 1);
    std::u16string candidate = u"~" + std::u16string(n - 1, u'A');
    std::size_t position = n - 1;
    while (taken(candidate)) {
        if (!advance(candidate, position)) return false;
    }
    for (const NameRecord& r : *records) {
        if (isFaceName(r)) writeName(fontData, r, candidate);
    }
    face = candidate;
    if (fullName) *fullName = reportedFullName(fontData, *records);
    return true;
}

}  // namespace player
