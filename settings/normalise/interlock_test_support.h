// A tests' SettingsBuffer for the interlock checks: all zero, then the
// settings a case names.
#pragma once

#include "settings/interlock_checks.h"
#include "settings/setting_codes.h"
#include "settingstest/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace ds::interlock::test {

// One write into the buffer: the code selects the block and the offset, and the value is stored
// there as 32 bits.
struct Set {
    DWORD code;
    LONG value;
};
using Settings = std::vector<Set>;

// The settings the cases name, by their layout names.
inline constexpr DWORD PS = devmodeCode("iPaperSize");
inline constexpr DWORD MPI = devmodeCode("iMultiPaperInd");
inline constexpr DWORD FIT = devmodeCode("fFitToPageCheckBox");
inline constexpr DWORD OR = devmodeCode("iOrientation");
inline constexpr DWORD DX = devmodeCode("iDuplex");
inline constexpr DWORD PAM = devmodeCode("iPamphlet");
inline constexpr DWORD MI = devmodeCode("iMultiImage");
inline constexpr DWORD ST = devmodeCode("iStaple");
inline constexpr DWORD PU = devmodeCode("iPunch");
inline constexpr DWORD BE = devmodeCode("iBindingEdge");
inline constexpr DWORD SRC = devmodeCode("iPaperSource");
inline constexpr DWORD M = devmodeCode("iMediaType");
inline constexpr DWORD OUT = devmodeCode("iPaperOutput");
inline constexpr DWORD JF = devmodeCode("iJFOption");
inline constexpr DWORD FC = devmodeCode("fDiffFirstPaperCheckBox");
inline constexpr DWORD FT = devmodeCode("iDiffFirstPaperType");
inline constexpr DWORD FDX = devmodeCode("fDiffFirstDuplex");
inline constexpr DWORD IC = devmodeCode("fIleaveCheckBox");
inline constexpr DWORD IT = devmodeCode("iInterleaveType");
// From here the codes address the printer-settings block, where the tests state which units are
// installed; at 0 a unit counts as missing.
inline constexpr DWORD DUP = printerCode("iDuplexUnit");
inline constexpr DWORD DRW = printerCode("iDrawerUnit");
inline constexpr DWORD BYP = printerCode("fBypassUnit");
inline constexpr DWORD FIN = printerCode("iFinisherUnit");
inline constexpr DWORD SAD = printerCode("fSaddleUnit");
inline constexpr DWORD PUNIT = printerCode("fPunchUnit");
inline constexpr DWORD TRAY1 = printerCode("iSetStatusTray1");
// This code and the next lie in the system-settings block.
inline constexpr DWORD TRAYPAPER = systemCode("iCurrentTrayPaperSize");
inline constexpr DWORD CASE1 = systemCode("iCase1Check");

// Tray 1 reports tray paper t for document paper p (fit to page, so that
// iMultiPaperInd is the document paper as well).
inline Settings trayHolds(LONG p, LONG t) { return {{FIT, 1}, {MPI, p}, {PS, p}, {SRC, 3}, {TRAY1, t}}; }

// The first list is taken by value, so shared constants such as kSaddle stay unchanged. The second
// list's writes come last and win when both name a code: {SAD=1} + {SAD=0} ends with 0.
inline Settings operator+(Settings a, const Settings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class InterlockTest : public ::testing::Test {
protected:
    // Must be declared before view, whose initialiser calls it.
    ds::test::TestHost host{0};
    SettingsView view = host.view();

    void reset() { std::fill_n(view.data(), view.layout().size, BYTE{0}); }
    // Clears the whole buffer before writing, so nothing is left from the case before. The result
    // refers to the fixture's one view: a second call overwrites the settings of the first, and
    // two cases cannot be held side by side.
    const SettingsView& with(const Settings& settings) {
        reset();
        for (const Set& s : settings) view.write32(s.code, s.value);
        return view;
    }
};

}  // namespace ds::interlock::test
