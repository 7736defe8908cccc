// Arbitrary bytes as the packed DIB an image control in DIB mode is handed
// for its background: the control reads the header and colour table for its
// palette and draws the bits. Every read must stay inside the memory; a DIB
// whose parts reach past it, or with over 256 colours, is no background.
#include "controls/image_control.h"
#include "controls/pool.h"

#include "custom/image_parts.h"
#include "items/builtin_types.h"

#include <win/memory.h>
#include <win/user.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr char16_t kPrefix[] = u"DORVAXC_4_0_1_13";

HWND control(DWORD style) {
    static const bool registered = [] {
        uic::InitPool();
        return uic::registerImageControl(nullptr, kPrefix) != 0;
    }();
    (void)registered;
    const std::u16string name = std::u16string(kPrefix) + uic::kImageSuffix;
    return CreateWindowExW(0, name.c_str(), u"", WS_POPUP | WS_VISIBLE | style, 0, 0, 120, 60, nullptr, nullptr,
                           nullptr, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the frame; the rest is the DIB.
    const DWORD style = uic::IMS_DIB | ((data[0] & 1) ? uic::IMS_SUNKEN : 0) | ((data[0] & 2) ? uic::IMS_RAISED : 0);
    ++data;
    --size;
    uic::DibLayout layout{};
    uic::readDibLayout(data, size, &layout);
    HWND w = control(style);
    HGLOBAL memory = GlobalAlloc(GHND, size ? size : 1);
    if (memory == nullptr) return 0;
    if (size) std::memcpy(GlobalLock(memory), data, size);
    GlobalUnlock(memory);
    uic::ImageZoneDescription background{};
    background.bitmap = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(memory));
    SendMessageW(w, uic::IMM_ADDZONES, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&background));
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
    DestroyWindow(w);
    return 0;
}
