// One compiled resource: its type, name and language, and its bytes.
#pragma once

#include "diagnostics.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

// A resource type or name: a number, or a (stored upper-case) string.
struct ResourceId {
    bool named = false;
    std::uint16_t id = 0;
    std::u16string name;

    static ResourceId number(std::uint16_t id) { return {false, id, {}}; }
    static ResourceId text(std::u16string name) { return {true, 0, std::move(name)}; }
};

// Named ids sort before numbered ones, as in a Windows resource directory.
int compare(const ResourceId& a, const ResourceId& b);
std::string describe(const ResourceId& id);

struct Resource {
    ResourceId type;
    ResourceId name;
    std::uint16_t language = 0;
    std::vector<std::uint8_t> data;
    Location where;
};

// Resource types by number.
inline constexpr std::uint16_t kTypeCursor = 1;
inline constexpr std::uint16_t kTypeBitmap = 2;
inline constexpr std::uint16_t kTypeIcon = 3;
inline constexpr std::uint16_t kTypeString = 6;
inline constexpr std::uint16_t kTypeRcdata = 10;
inline constexpr std::uint16_t kTypeGroupCursor = 12;
inline constexpr std::uint16_t kTypeGroupIcon = 14;
inline constexpr std::uint16_t kTypeVersion = 16;
inline constexpr std::uint16_t kTypeHtml = 23;
inline constexpr std::uint16_t kTypeManifest = 24;

inline constexpr std::uint16_t kDefaultLanguage = 0x0409;

// Sorts by (type, name, language); throws on two resources with the same three.
void sortResources(std::vector<Resource>& resources);

}  // namespace rescomp
