/*
 * Serialises a version tree depth first into little-endian bytes. versionInfoBytes makes the root
 * from the fixed info, and nodeBytes calls versionNodeBytes for each child, which calls nodeBytes
 * again. Each node is built in a buffer of its own and then copied into its parent's.
 */
#include "version_info.h"

#include <stdexcept>

namespace rescomp {
namespace {

void putWord(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void putDword(std::vector<std::uint8_t>& out, std::uint32_t v) {
    putWord(out, static_cast<std::uint16_t>(v & 0xffff));
    putWord(out, static_cast<std::uint16_t>(v >> 16));
}
void setWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v & 0xff);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Pads relative to the start of this buffer. That also holds in the finished resource, because a
// parent aligns itself before it appends a child.
void align4(std::vector<std::uint8_t>& out) {
    while (out.size() % 4) out.push_back(0);
}

std::vector<std::uint8_t> nodeBytes(const std::u16string& key, bool text, std::uint16_t valueLength, const std::vector<std::uint8_t>& value,
                                    const std::vector<VersionNode>& children) {
    std::vector<std::uint8_t> out;
    putWord(out, 0);  // wLength, set below
    putWord(out, valueLength);
    putWord(out, text ? 1 : 0);
    for (char16_t c : key) putWord(out, static_cast<std::uint16_t>(c));
    putWord(out, 0);
    // The root key has 15 units: 6 header bytes plus 32 for key and terminator make 38, padded to
    // 40. The 52-byte value then ends at 92.
    align4(out);
    out.insert(out.end(), value.begin(), value.end());
    for (const VersionNode& child : children) {
        // Padding goes before a child, so it counts in the parent's length and none follows the
        // last child.
        align4(out);
        std::vector<std::uint8_t> bytes = versionNodeBytes(child);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    if (out.size() > 0xffff) throw std::length_error("version block larger than 65535 bytes");
    setWord(out, 0, static_cast<std::uint16_t>(out.size()));
    return out;
}

}  // namespace

std::vector<std::uint8_t> fixedFileInfoBytes(const FixedFileInfo& info) {
    std::vector<std::uint8_t> out;
    // Packs two words with the first one high: {1, 2} becomes 0x00010002.
    auto pair = [](const std::uint16_t* v, int i) { return static_cast<std::uint32_t>(v[i]) << 16 | v[i + 1]; };
    putDword(out, kFixedFileInfoSignature);
    putDword(out, kFixedFileInfoVersion);
    putDword(out, pair(info.fileVersion, 0));
    putDword(out, pair(info.fileVersion, 2));
    putDword(out, pair(info.productVersion, 0));
    putDword(out, pair(info.productVersion, 2));
    putDword(out, info.fileFlagsMask);
    putDword(out, info.fileFlags);
    putDword(out, info.fileOs);
    putDword(out, info.fileType);
    putDword(out, info.fileSubtype);
    // These two make 13 dwords, the 52 bytes that versionInfoBytes declares as the value length.
    putDword(out, 0);  // file date, never set by scripts
    putDword(out, 0);
    return out;
}

std::vector<std::uint8_t> versionNodeBytes(const VersionNode& node) {
    // A text value's length counts UTF-16 units, a binary value's bytes.
    std::size_t length = node.text ? node.value.size() / 2 : node.value.size();
    if (length > 0xffff) throw std::length_error("version value too long");
    return nodeBytes(node.key, node.text, static_cast<std::uint16_t>(length), node.value, node.children);
}

std::vector<std::uint8_t> versionInfoBytes(const FixedFileInfo& info, const std::vector<VersionNode>& blocks) {
    return nodeBytes(u"VS_VERSION_INFO", false, kFixedFileInfoSize, fixedFileInfoBytes(info), blocks);
}

}  // namespace rescomp
