// Arbitrary bytes as UTF-16 text: a spinner's creation text, then the text
// its buddy is given and what the number readers make of it. No read may
// leave the text and no arithmetic may overflow.
#include "controls/spinner.h"

#include <win/modules.h>
#include <win/user.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Feeds each input as text through a parent, an edit and a spinner window, then straight through
// the number readers and formatters. The class setup runs once per process, while the windows are
// made and destroyed for each input. Results are not compared, so a failure shows as a crash, a
// hang or a report from the tools in use.
LRESULT CALLBACK parentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

bool setUp() {
    uic::registerSpinnerClass(GetModuleHandleW(nullptr), u"DORVAXC_4_0_1_13");
    WNDCLASSW wc{};
    wc.lpfnWndProc = parentProc;
    wc.lpszClassName = u"SpinnerFuzzParent";
    return RegisterClassW(&wc) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = setUp();
    (void)ready;
    // The extra unit keeps the text terminated even for inputs of 0 or 1 bytes; an odd last byte
    // is dropped, so 5 bytes give two units.
    std::vector<WCHAR> text(size / 2 + 1, 0);
    if (size >= 2) std::memcpy(text.data(), data, (size / 2) * 2);
    // The low bit of the first byte picks the entry style, and that byte is also part of the text.
    const DWORD style = size > 0 && (data[0] & 1) ? uic::kSpinnerFormattedEntry : 0;
    HWND parent = CreateWindowExW(0, u"SpinnerFuzzParent", u"", WS_POPUP, 0, 0, 100, 40, nullptr, nullptr, nullptr, nullptr);
    CreateWindowExW(0, u"Edit", u"", WS_CHILD, 0, 0, 60, 20, parent, reinterpret_cast<HMENU>(INT_PTR{1003}), nullptr, nullptr);
    std::vector<WCHAR> creation(text);
    HWND spin = CreateWindowExW(0, u"DORVAXC_4_0_1_13_SPINNER", creation.data(), WS_CHILD | style, 60, 0, 16, 24, parent,
                                reinterpret_cast<HMENU>(INT_PTR{1004}), nullptr, nullptr);
    if (spin) {
        SetDlgItemTextW(parent, 1003, text.data());
        SendMessageW(spin, uic::SPM_SETVALUE, static_cast<WPARAM>(size), 1);
        SendMessageW(spin, WM_KEYDOWN, VK_UP, 0);
    }
    // Destroying the parent takes its child windows with it.
    DestroyWindow(parent);
    const uic::DecimalSeparator separators[] = {{{u'.'}, 1}, {{u',', u','}, 2}};
    for (const auto& separator : separators) {
        // 0 and 4 lie outside the scaled range of 1 to 3, so both run the unscaled path.
        for (LONG d = 0; d <= 4; ++d) {
            WCHAR out[uic::kNumberTextLength];
            uic::formatSignedNumber(uic::readSignedNumber(text.data(), d, separator), d, separator, out);
            uic::formatUnsignedNumber(uic::readUnsignedNumber(text.data(), d, separator), d, separator, out);
        }
    }
    return 0;
}
