// Test helpers that read a module's compiled resources by their Windows
// layouts: string table blocks and the VS_VERSIONINFO tree.
#pragma once

#include <dx/module.h>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace langres::reader {

inline constexpr WORD kTypeString = 6;
inline constexpr WORD kTypeVersion = 16;
inline constexpr WORD kLanguageUsEnglish = 0x409;

const dx::ResourceEntry* findResource(const dx::ResourceTable& table, WORD type, WORD id, WORD language);

// The text of string `id` from its RT_STRING block; nullopt when the block is
// missing or the slot is empty. Throws on a malformed block.
std::optional<std::u16string> stringFromTable(const dx::ResourceTable& table, WORD id);

struct FixedFileInfo {
    DWORD signature = 0;
    DWORD structVersion = 0;
    DWORD fileVersionMS = 0, fileVersionLS = 0;
    DWORD productVersionMS = 0, productVersionLS = 0;
    DWORD fileFlagsMask = 0, fileFlags = 0, fileOS = 0, fileType = 0, fileSubtype = 0;
    DWORD fileDateMS = 0, fileDateLS = 0;
};

struct VersionBlock {
    FixedFileInfo fixed;
    std::map<std::u16string, std::map<std::u16string, std::u16string>> stringTables;  // table key -> name -> text
    std::vector<std::uint16_t> translation;                                         // the "Translation" words
};

// Parses a VS_VERSIONINFO resource; throws std::runtime_error when a length
// or a key does not fit.
VersionBlock parseVersionBlock(std::span<const BYTE> bytes);

}  // namespace langres::reader
