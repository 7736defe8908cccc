/*
 * Finds, reads and writes 4-byte settings through locators. A locator's kind picks the whole
 * buffer or a block that begins at an offset stored in the buffer, and place() then gives a
 * pointer only if all four bytes lie inside that region.
 */
#include "templates/settings_reader.h"

#include <settings/field_layout.h>

#include <cstring>

namespace pscore {
namespace {

LONG readLong(std::span<const BYTE> bytes, DWORD offset) {
    LONG v = 0;
    // The start is tested first, so that the subtraction cannot wrap for an offset past the end.
    if (offset <= bytes.size() && bytes.size() - offset >= 4) std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

BYTE* place(const TemplateSettings& settings, const Locator& at) {
    std::span<BYTE> r = tplSettingsRegion(settings, at.kind);
    if (at.offset < 0 || static_cast<DWORD>(at.offset) > r.size() || r.size() - at.offset < 4) return nullptr;
    return r.data() + at.offset;
}

}  // namespace

std::span<BYTE> tplSettingsRegion(const TemplateSettings& settings, DWORD kind) {
    std::span<BYTE> all{settings.buffer, settings.size};
    auto block = [&](DWORD offsetField) -> std::span<BYTE> {
        LONG base = readLong(all, offsetField);
        if (base < 0 || static_cast<DWORD>(base) > all.size()) return {};
        // The block runs to the end of the buffer, not to an end of its own.
        return all.subspan(static_cast<DWORD>(base));
    };
    switch (kind) {
    case kLocDevmode: return all;
    case kLocPrinter: return block(ds::devmodeField("iOffsetPS").offset);
    case kLocSystem: return block(ds::devmodeField("iOffsetSS").offset);
    default: return {};
    }
}

LONG tplReadSetting(const TemplateSettings& settings, const Locator& at) {
    const BYTE* p = place(settings, at);
    LONG v = 0;
    // Copied bytewise, as the offset may not be aligned for a LONG.
    if (p) std::memcpy(&v, p, 4);
    return v;
}

bool tplWriteSetting(const TemplateSettings& settings, const Locator& at, LONG value) {
    BYTE* p = place(settings, at);
    if (p) std::memcpy(p, &value, 4);
    return p != nullptr;
}

}  // namespace pscore
