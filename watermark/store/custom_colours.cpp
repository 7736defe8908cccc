// The colour chooser's sixteen custom colours, shared by all models.
#include "store/record_text.h"
#include "store/store_access.h"
#include "store/watermark_store.h"

#include <win/strings.h>

namespace wm {
namespace {

constexpr const WCHAR* kColourSection = u"Custom Colors";

// Callers pass 16 characters, exactly enough for the longest key: "Color4294967295" and its
// terminator.
void colourKey(UINT index, WCHAR* key) { wsprintfW(key, u"Color%u", index); }

// The number at `p` modulo 256; `p` moves behind the next comma.
BYTE nextByte(const WCHAR*& p) {
    // 300 becomes 44. The scan stops at the terminator, so in a short value such as "10,20" the
    // third number is read from the empty rest.
    const BYTE value = static_cast<BYTE>(wmParseNumber(p) % 256);
    while (*p != 0 && *p != u',') ++p;
    if (*p == u',') ++p;
    return value;
}

}  // namespace

COLORREF wmReadCustomColour(UINT index, const WatermarkEditorRecord& editor) noexcept {
    WCHAR key[16];
    colourKey(index, key);
    WCHAR value[kValueChars];
    readValue(kColourSection, key, editor.szIniName, value);
    // A colour that was never stored is black.
    if (value[0] == 0) return 0;
    const WCHAR* p = value;
    // Three separate statements, because each call moves `p` and the order must be red, green,
    // blue.
    const BYTE r = nextByte(p);
    const BYTE g = nextByte(p);
    const BYTE b = nextByte(p);
    // "255,128,0" gives 0x0080ff, red in the lowest byte.
    return static_cast<COLORREF>(r | g << 8 | b << 16);
}

BOOL wmWriteCustomColour(COLORREF colour, UINT index, const ds::HostObject* host, BYTE* settings,
                         const WatermarkEditorRecord& editor) noexcept {
    if (host == nullptr) return FALSE;
    WCHAR key[16];
    colourKey(index, key);
    WCHAR value[40];
    wsprintfW(value, u"%d,%d,%d", static_cast<int>(colour & 0xff), static_cast<int>(colour >> 8 & 0xff),
              static_cast<int>(colour >> 16 & 0xff));
    if (!writeValue(kColourSection, key, value, editor.szIniName)) return FALSE;
    // Its outcome is not passed on: TRUE says only that the colour was written.
    wmAfterIniWrite(host, settings, editor.szIniName);
    return TRUE;
}

}  // namespace wm
