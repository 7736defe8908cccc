// Settings of any content through the interlock checks: the first byte
// chooses the numbered check, then each three bytes set one of the
// settings the checks read (its index, then a signed 16-bit value); what is
// left over is copied over the system block, where the tray match writes.
#include "settings/interlock_checks.h"
#include "settingstest/test_host.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

using namespace ds;

constexpr LONG kCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 19, 20, 21, 22, 33, 38, 39, 42, 71, 82,
                           83, 201, 221, 222, 223, 391};
constexpr DWORD kRead[] = {
    devmodeCode("iPaperSize"), devmodeCode("iMultiPaperInd"), devmodeCode("fFitToPageCheckBox"),
    devmodeCode("iOrientation"), devmodeCode("iDuplex"), devmodeCode("iPamphlet"), devmodeCode("iMultiImage"),
    devmodeCode("iStaple"), devmodeCode("iPunch"), devmodeCode("iBindingEdge"), devmodeCode("iPaperSource"),
    devmodeCode("iMediaType"), devmodeCode("iPaperOutput"), devmodeCode("fDiffFirstPaperCheckBox"),
    devmodeCode("iDiffFirstPaperType"), devmodeCode("fDiffFirstDuplex"), devmodeCode("fIleaveCheckBox"),
    devmodeCode("iInterleaveType"), printerCode("iDuplexUnit"), printerCode("iDrawerUnit"), printerCode("fBypassUnit"),
    printerCode("iFinisherUnit"), printerCode("fSaddleUnit"), printerCode("fPunchUnit"),
    printerCode("iSetStatusBypass"), printerCode("iSetStatusTray1"), printerCode("iSetStatusLCT"),
    systemCode("iCurrentTrayPaperSize"), systemCode("iCase1Check")};

void expectBit(LONG answer) {
    if (answer != 0 && answer != 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 14) return 0;
    static ds::test::TestHost host{0};
    const SettingsView view = host.view();
    std::memset(view.data(), 0, view.layout().size);
    const LONG code = kCodes[data[0] % std::size(kCodes)];
    size_t at = 1;
    for (; at + 3 <= size && at < 1 + 3 * 64; at += 3) {
        const auto value = static_cast<int16_t>(data[at + 1] | data[at + 2] << 8);
        view.write32(kRead[data[at] % std::size(kRead)], value);
    }
    const DWORD systemSize = view.layout().size - view.layout().systemBlockOffset;
    std::memcpy(view.data() + view.layout().systemBlockOffset, data + at, std::min<size_t>(size - at, systemSize));
    expectBit(piCheckInterlock(code, view));
    for (LONG set = -1; set <= 4; ++set) expectBit(piCheckRuleSet(set, view));
    expectBit(piCanStaple(view));
    expectBit(piCanPunch(view));
    expectBit(piIsSheetPaper(static_cast<LONG>(data[0]) - 3, view));
    return 0;
}
