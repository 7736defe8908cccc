// Feeds arbitrary bytes to the dialog template reader, as a module's dialog
// resource of that size would be handed to DialogBoxParamW, and makes the
// dialog of what it accepts: a read past the bytes is caught.
#include "dialog_state.h"
#include "dx/dialog_template.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The package's templates name two classes of the UI control core by name:
// plain stand-ins of them let those templates be made too.
constexpr const char16_t* kStandIns[] = {u"DORVAXC_4_0_1_13_IMAGE", u"DORVAXC_4_0_1_13_SPINNER"};

bool registerStandIns() {
    for (const char16_t* name : kStandIns) {
        WNDCLASSW wc{};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = name;
        RegisterClassW(&wc);
    }
    return true;
}

bool isStandIn(const std::u16string& name) {
    for (const char16_t* standIn : kStandIns)
        if (name == standIn) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    std::vector<BYTE> bytes(data, data + size);  // exactly the resource's bytes
    auto parsed = dx::user::readDialogTemplate(bytes);
    static const bool registered = registerStandIns();
    (void)registered;
    if (!parsed || parsed->items.size() > 128) return 0;
    // The window system keeps every top-level window's pixels at its full
    // size, and a template's 16-bit size in the units of a large font asks
    // for gigabytes: only what a screen can hold is made.
    if (parsed->cx > 1024 || parsed->cy > 1024 || parsed->pointSize > 24) return 0;
    // Only the window system's own classes and the stand-ins are made: no
    // module procedure runs.
    if (!parsed->windowClass.empty()) return 0;
    for (const auto& item : parsed->items)
        if (!item.windowClass.isOrdinal && !isStandIn(item.windowClass.text)) return 0;
    HWND dialog = dx::user::createDialog(nullptr, bytes, nullptr, nullptr, 0, false);
    if (dialog) DestroyWindow(dialog);
    return 0;
}
