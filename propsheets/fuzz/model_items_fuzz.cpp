// Feeds registry bytes of any size and content to the model layer's two
// readers of outside bytes: a stored user settings set (the first byte
// even) and the overlay list "MacroData" (odd), each given exactly the
// input's bytes so that the sanitizer sees any read past them.
#include "items/model_items.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    const std::vector<BYTE> value(data + 1, data + size);
    const auto bytes = static_cast<DWORD>(value.size());
    if (data[0] % 2 == 0) {
        const ps::ParsedSet set = ps::parseUserSettingsValue(value.data(), bytes);
        if (set.slotCount > 60 || set.slots[0].size() > 9) std::abort();
        return 0;
    }
    std::u16string title;
    const LONG position = ps::overlayPosition(value.data(), bytes, data[0] >> 1, title);
    if (position < 0 || position > 99 || title.size() > 256 || (position == 0 && !title.empty())) std::abort();
    return 0;
}
