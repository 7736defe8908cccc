// A settings blob an application hands back (PDLESC_SETSETTINGS): it may replace
// a PDEV's live settings only when it is that PDEV's own kind of buffer, of
// its size, made by this driver for the same model, with its blocks where
// the live settings have them. The generator and the recorder check it alike.
#pragma once

#include <pscore/pdev_prefix.h>
#include <settings/field_layout.h>
#include <win/types.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

namespace pscore {

// The fields that make a settings buffer this PDEV's own: its size, the
// driver and model it was made by, and where its blocks lie.
inline constexpr ds::PlacedField kSettingsIdentityFields[] = {
    ds::devmodeField("dmSpecVersion"),      ds::devmodeField("dmDriverVersion"), ds::devmodeField("dmSize"),
    ds::devmodeField("dmDriverExtra"),      ds::devmodeField("iVersion"),        ds::devmodeField("iPrinterIndex"),
    ds::devmodeField("iPublicDevmodeSize"), ds::devmodeField("iNumberOfAddOns"), ds::devmodeField("iOffsetPS"),
    ds::devmodeField("iOffsetSS"),
};

inline bool isOwnSettingsBuffer(const PdlPdevPrefix& pdev, std::span<const BYTE> blob) {
    if (pdev.pDevmode == nullptr || blob.size() != pdev.iSettingsSize) return false;
    return std::all_of(std::begin(kSettingsIdentityFields), std::end(kSettingsIdentityFields),
                       [&](const ds::PlacedField& f) {
                           return f.offset + f.size <= blob.size() &&
                                  std::memcmp(blob.data() + f.offset, pdev.pDevmode + f.offset, f.size) == 0;
                       });
}

}  // namespace pscore
