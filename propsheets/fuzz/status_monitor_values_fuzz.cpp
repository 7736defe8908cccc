// Feeds the status monitor's values, as the registry holds them, to their
// readers: a number, an option-unit list and a DetectedStatus text. The
// first byte chooses the reader; the rest is UTF-16. Nothing is read past
// the text, and what comes back stays in its ranges.
#include "status_monitor/status_monitor.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    std::u16string text((size - 1) / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), data + 1, text.size() * 2);
    switch (data[0] % 3) {
        case 0: {
            LONG v = 0;
            if (ps::parseDecimal(text, &v)) {
                // Only decimal digits, after an optional minus sign.
                if (text.empty()) std::abort();
                for (std::size_t i = 0; i < text.size(); ++i)
                    if (!(text[i] >= u'0' && text[i] <= u'9') && !(i == 0 && text[i] == u'-')) std::abort();
            }
            if (ps::memoryChoice(v) < 0 || ps::memoryChoice(v) > 7) std::abort();
            if (ps::trayPaperIndex(v) < 0 || ps::trayPaperIndex(v) > 99) std::abort();
            break;
        }
        case 1: {
            const ps::AutoConfiguration c = ps::unitsOfOptionList(text);
            if (c.drawer < 0 || c.drawer > 3 || c.punch < 0 || c.punch > 4 || (c.punch && !c.saddle)) std::abort();
            break;
        }
        default: {
            // Without a language library every reason is empty: at most
            // the joins remain, one fewer than the words.
            const std::u16string joined = ps::piStatusReasons(nullptr, text);
            std::size_t words = 1;
            for (char16_t ch : text) words += ch == u' ' ? 1 : 0;
            if (joined.size() > 2 * (words - 1)) std::abort();
            break;
        }
    }
    return 0;
}
