// The per-model parameters the module reads from the interface DLL's model
// data, each with its default when a record is missing or malformed.
#pragma once

#include <settings/host_object.h>
#include <settings/watermark_params.h>

namespace wm {

// Drawing methods of the renderer.
inline constexpr LONG kMethodCharacters = 10;
inline constexpr LONG kMethodOutlines = 11;
inline constexpr LONG kMethodPath = 12;

inline constexpr LONG kDefaultTextLimit = 32;
inline constexpr LONG kDefaultSizeLimit = 300;

// The model's WatermarkModelParams, or null.
const ds::WatermarkModelParams* wmFindModelParams(const ds::HostObject* host) noexcept;

// The address of the 32-bit setting at `code` in `settings`, or null when
// it lies outside its block.
BYTE* wmResolveSettingRef(const ds::HostObject* host, BYTE* settings, DWORD code) noexcept;

LONG wmGetPreviewMethod(const ds::HostObject* host, BYTE* settings) noexcept;
LONG wmGetPageMethod(const ds::HostObject* host, BYTE* settings) noexcept;

// The caller's WatermarkBlock word, unless the model overrides it.
LONG wmGetTransparent(const ds::HostObject* host, BYTE* settings, LONG blockWord) noexcept;
LONG wmGetOutline(const ds::HostObject* host, BYTE* settings, LONG blockWord) noexcept;
LONG wmGetFirstPageOnly(const ds::HostObject* host, BYTE* settings, LONG blockWord) noexcept;

LONG wmGetTextLimit(const ds::HostObject* host) noexcept;
LONG wmGetSizeLimit(const ds::HostObject* host) noexcept;

// 1: the INI file by its bare name; 0: in the user's documents folder.
LONG wmGetBareNameSwitch(const ds::HostObject* host) noexcept;

}  // namespace wm
