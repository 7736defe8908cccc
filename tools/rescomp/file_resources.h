// Resources whose bytes come from a file: most are the file as it is; a
// bitmap loses its 14-byte BITMAPFILEHEADER; an icon or cursor file becomes
// one resource per image plus a group resource that lists them, as Windows
// stores them.
#pragma once

#include "resource.h"

#include <filesystem>

namespace rescomp {

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path, const Location& where);

std::vector<std::uint8_t> bitmapResourceBytes(std::vector<std::uint8_t> file, const Location& where);

// Splits an .ico (groupType 14) or .cur (groupType 12) file. Image resources
// take ids from nextImageId on, which is advanced.
std::vector<Resource> iconGroupResources(const std::vector<std::uint8_t>& file, std::uint16_t groupType, const ResourceId& name,
                                         std::uint16_t language, std::uint16_t& nextImageId, const Location& where);

}  // namespace rescomp
