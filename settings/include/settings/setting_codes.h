// SettingCodes and SettingIds. A SettingCode is a 16-bit address: bits 14-15
// choose the block (0 or 2 the DEVMODE part, 1 the printer-settings block, 3
// the system-settings block), bits 0-13 the byte offset inside it. A SettingId
// is the stable number through which code outside the settings core names a
// setting; the HostObject maps it to its SettingCode.
#pragma once

#include "settings/field_layout.h"
#include <win/types.h>

namespace ds {

inline constexpr DWORD kCodeOffsetMask = 0x3fff;
inline constexpr DWORD kCodeTagMask = 0xc000;
inline constexpr DWORD kPrinterTag = 0x4000;
inline constexpr DWORD kDevmodeTag = 0x8000;
inline constexpr DWORD kSystemTag = 0xc000;

constexpr SettingsBlock codeBlock(DWORD code) {
    switch (code & kCodeTagMask) {
    case kPrinterTag: return SettingsBlock::Printer;
    case kSystemTag: return SettingsBlock::System;
    default: return SettingsBlock::Devmode;
    }
}
constexpr DWORD codeOffset(DWORD code) { return code & kCodeOffsetMask; }

constexpr DWORD blockTag(SettingsBlock block) {
    switch (block) {
    case SettingsBlock::Printer: return kPrinterTag;
    case SettingsBlock::System: return kSystemTag;
    default: return kDevmodeTag;
    }
}

// A field's SettingCode, by name, at compile time.
consteval DWORD settingCode(SettingsBlock block, std::string_view name) { return blockTag(block) | settingsField(block, name).offset; }
consteval DWORD devmodeCode(std::string_view name) { return settingCode(SettingsBlock::Devmode, name); }
consteval DWORD printerCode(std::string_view name) { return settingCode(SettingsBlock::Printer, name); }
consteval DWORD systemCode(std::string_view name) { return settingCode(SettingsBlock::System, name); }

}  // namespace ds

// The SettingCode of a SettingId, or 0 for an id that is not assigned.
// The HostObject's id-mapping slot.
extern "C" DWORD dsGetSettingCode(INT settingId) noexcept;
