/*
 * Loads files and reshapes their bytes into resource data. Icon and cursor files get the most
 * work: their directory is checked, then one loop builds an image resource per entry and, in step
 * with it, the group entry that refers to the image by its new id. Input that fails a check ends
 * in a ScriptError carrying the script location that was passed in.
 */
#include "file_resources.h"

#include <fstream>
#include <iterator>

namespace rescomp {
namespace {

constexpr std::size_t kBitmapFileHeaderSize = 14;
constexpr std::size_t kIconDirSize = 6;
constexpr std::size_t kIconDirEntrySize = 16;
constexpr std::size_t kBitmapInfoHeaderMinimum = 16;  // up to biBitCount

// Little-endian reads without a bounds check: the caller must know that at + 1, or at + 3 for
// dword, lies inside b. Bytes 34 12 give 0x1234.
std::uint16_t word(const std::vector<std::uint8_t>& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }
std::uint32_t dword(const std::vector<std::uint8_t>& b, std::size_t at) { return word(b, at) | static_cast<std::uint32_t>(word(b, at + 2)) << 16; }
void putWord(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void putDword(std::vector<std::uint8_t>& out, std::uint32_t v) {
    putWord(out, static_cast<std::uint16_t>(v & 0xffff));
    putWord(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path, const Location& where) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScriptError(where, "cannot open " + path.string());
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> bitmapResourceBytes(std::vector<std::uint8_t> file, const Location& where) {
    if (file.size() < kBitmapFileHeaderSize || file[0] != 'B' || file[1] != 'M') throw ScriptError(where, "not a .bmp file (no BM header)");
    file.erase(file.begin(), file.begin() + kBitmapFileHeaderSize);
    return file;
}

std::vector<Resource> iconGroupResources(const std::vector<std::uint8_t>& file, std::uint16_t groupType, const ResourceId& name,
                                         std::uint16_t language, std::uint16_t& nextImageId, const Location& where) {
    bool cursor = groupType == kTypeGroupCursor;
    std::uint16_t fileType = cursor ? 2 : 1;
    if (file.size() < kIconDirSize || word(file, 0) != 0 || word(file, 2) != fileType)
        throw ScriptError(where, cursor ? "not a .cur file" : "not a .ico file");
    std::uint16_t count = word(file, 4);
    // Once this holds, every read inside the directory is in range.
    if (count == 0 || file.size() < kIconDirSize + count * kIconDirEntrySize) throw ScriptError(where, "icon directory is truncated");

    std::vector<Resource> out;
    Resource group;
    group.type = ResourceId::number(groupType);
    group.name = name;
    group.language = language;
    group.where = where;
    putWord(group.data, 0);
    putWord(group.data, cursor ? 2 : 1);
    putWord(group.data, count);
    for (std::uint16_t i = 0; i < count; ++i) {
        std::size_t e = kIconDirSize + i * kIconDirEntrySize;
        std::uint32_t size = dword(file, e + 8);
        std::uint32_t offset = dword(file, e + 12);
        // The offset is tested first so that the subtraction cannot wrap. In a 100-byte file,
        // offset 60 leaves 40 bytes, so size 50 is refused.
        if (offset > file.size() || size > file.size() - offset) throw ScriptError(where, "icon image lies outside the file");
        // Stops before the counter could wrap to 0; 0xffff itself is never handed out. The counter
        // belongs to the caller, so passing the same one for several files keeps their image ids
        // distinct.
        if (nextImageId == 0xffff) throw ScriptError(where, "too many icon images");
        std::uint16_t id = nextImageId++;
        Resource image;
        image.type = ResourceId::number(cursor ? kTypeCursor : kTypeIcon);
        image.name = ResourceId::number(id);
        image.language = language;
        image.where = where;
        if (cursor) {  // a cursor image starts with its hot spot
            putWord(image.data, word(file, e + 4));
            putWord(image.data, word(file, e + 6));
        }
        image.data.insert(image.data.end(), file.begin() + offset, file.begin() + offset + size);
        if (cursor) {
            // CURSORDIR entry: width, height (both bitmaps), planes and bit count from the image header.
            if (size < kBitmapInfoHeaderMinimum) throw ScriptError(where, "cursor image is truncated");
            // A size byte of 0 in the directory stands for 256.
            putWord(group.data, file[e] ? file[e] : 256);
            // The height covers the colour bitmap and the mask stacked on it: 32 is written as 64,
            // and 0 as 512.
            putWord(group.data, static_cast<std::uint16_t>((file[e + 1] ? file[e + 1] : 256) * 2));
            putWord(group.data, word(file, offset + 12));
            putWord(group.data, word(file, offset + 14));
            // The 4 extra bytes are the hot spot put before the image above.
            putDword(group.data, size + 4);
        } else {
            // GRPICONDIRENTRY: the file's entry up to its size, then the image's id.
            group.data.insert(group.data.end(), file.begin() + e, file.begin() + e + 12);
        }
        // Replaces the file's 4-byte offset, so both kinds of group entry take 14 bytes.
        putWord(group.data, id);
        out.push_back(std::move(image));
    }
    out.push_back(std::move(group));
    return out;
}

}  // namespace rescomp
