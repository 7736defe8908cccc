// Feeds arbitrary bytes to the dialog template reader, as a module's dialog
// resource of that size would be handed to DialogBoxParamW, and makes the
// dialog of what it accepts: a read past the bytes is caught.
#include "dialog_state.h"
#include "dx/dialog_template.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    std::vector<BYTE> bytes(data, data + size);  // exactly the resource's bytes
    auto parsed = dx::user::readDialogTemplate(bytes);
    if (!parsed || parsed->items.size() > 64) return 0;
    // The window system keeps every top-level window's pixels at its full
    // size, and a template's 16-bit size in the units of a large font asks
    // for gigabytes: only what a screen can hold is made.
    if (parsed->cx > 1024 || parsed->cy > 1024 || parsed->pointSize > 24) return 0;
    // Only the window system's own classes are made: no module procedure runs.
    if (!parsed->windowClass.empty()) return 0;
    for (const auto& item : parsed->items)
        if (!item.windowClass.isOrdinal) return 0;
    HWND dialog = dx::user::createDialog(nullptr, bytes, nullptr, nullptr, 0, false);
    if (dialog) DestroyWindow(dialog);
    return 0;
}
