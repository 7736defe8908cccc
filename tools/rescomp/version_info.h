// VS_VERSIONINFO as Windows lays it out: every node is {WORD wLength,
// WORD wValueLength, WORD wType (1 text, 0 binary), key (UTF-16, terminated),
// padding to 32 bits, value, padding, children each 32-bit aligned}; the
// root's value is the 52-byte VS_FIXEDFILEINFO.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

struct FixedFileInfo {
    std::uint16_t fileVersion[4] = {};
    std::uint16_t productVersion[4] = {};
    std::uint32_t fileFlagsMask = 0;
    std::uint32_t fileFlags = 0;
    std::uint32_t fileOs = 0;
    std::uint32_t fileType = 0;
    std::uint32_t fileSubtype = 0;
};

inline constexpr std::uint32_t kFixedFileInfoSignature = 0xfeef04bd;
inline constexpr std::uint32_t kFixedFileInfoVersion = 0x00010000;
inline constexpr std::size_t kFixedFileInfoSize = 52;

struct VersionNode {
    std::u16string key;
    bool text = false;  // a text VALUE: value holds its UTF-16 with the terminator
    std::vector<std::uint8_t> value;
    std::vector<VersionNode> children;
};

std::vector<std::uint8_t> fixedFileInfoBytes(const FixedFileInfo& info);
// The bytes of a node and its children (no padding after the node itself).
std::vector<std::uint8_t> versionNodeBytes(const VersionNode& node);
// The whole VS_VERSIONINFO resource.
std::vector<std::uint8_t> versionInfoBytes(const FixedFileInfo& info, const std::vector<VersionNode>& blocks);

}  // namespace rescomp
