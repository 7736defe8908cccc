/*
 * Brings one settings buffer into a consistent state in place, in a fixed order where later steps
 * read what earlier ones wrote. The watermark selection comes first, because it feeds both the
 * system block and the pass-through decision; the printer copies and the mirror follow. The
 * booklet steps then settle iDuplex, iJFOption and iMultiPaperInd before piDropUnavailableOptions
 * and settleInterlocks see them. The helpers share no state but the buffer, and the C entry point
 * adds only null checks and the view.
 */
#include "normalise/normalise.h"

#include "settings/interlock_checks.h"
#include "normalise/watermark_block.h"
#include "settings/bytes.h"
#include "settings/setting_codes.h"

namespace ds {
namespace {

constexpr DWORD kWatermarkFlag = systemCode("iWatermarkFlag");
constexpr DWORD kOrientation = devmodeCode("iOrientation");
constexpr DWORD kMirrorHorizontal = devmodeCode("fMirrorHorizontal");
constexpr DWORD kMirrorVertical = devmodeCode("fMirrorVertical");
constexpr DWORD kMirror = devmodeCode("fMirror");
constexpr DWORD kRotation = devmodeCode("wRotation");
constexpr DWORD kMultiImage = devmodeCode("iMultiImage");
constexpr DWORD kDuplex = devmodeCode("iDuplex");
constexpr DWORD kFitToPageBox = devmodeCode("fFitToPageCheckBox");
constexpr DWORD kPassThrough = devmodeCode("fPassThrough");
constexpr DWORD kBitmapCompression = devmodeCode("iBitmapCompression");
constexpr DWORD kJpegCompression = devmodeCode("iJPEGCompression");
constexpr DWORD kDuplexUnit = printerCode("iDuplexUnit");
constexpr DWORD kDiffFirstDuplex = devmodeCode("fDiffFirstDuplex");
constexpr DWORD kJFOption = devmodeCode("iJFOption");
constexpr DWORD kPaperSize = devmodeCode("iPaperSize");
constexpr DWORD kMultiPaperInd = devmodeCode("iMultiPaperInd");
constexpr DWORD kPamphletCheck = devmodeCode("PamphletCheck");

constexpr LONG kBooklet = 3;
constexpr LONG kTwoInOne = 2;
constexpr LONG kFitToPage = 3;
constexpr LONG kTiled = 7;
constexpr LONG kLastPaper = 19;

// Document-level choice -> printer-block setting.
struct CopiedSetting {
    DWORD from;
    DWORD to;
};
constexpr CopiedSetting kCopiedSettings[] = {
    {devmodeCode("iDSScreenFrequency"), printerCode("iScreenFrequency")},
    {devmodeCode("iDSScreenAngle"), printerCode("iScreenAngle")},
    {devmodeCode("iDSDownloadFontFmt"), printerCode("iDownloadFontFmt")},
    {devmodeCode("iDSFontSource"), printerCode("fSubstituteFonts")},
};

// A two-in-one booklet prints two pages on the next larger sheet:
// {document paper, sheet paper}.
struct BookletSheet {
    LONG paper;
    LONG sheet;
};
constexpr BookletSheet kTwoInOneSheets[] = {{0, 1}, {1, 2}, {3, 4}, {5, 6}, {6, 9}, {11, 12}};
constexpr LONG kTiledPapers[] = {1, 2, 4, 6, 9, 12};

// Zero covers both a host without the block and a zero selection, so the caller has a single case
// to test.
LONG watermarkWord(const HostObject& host, const SettingsView& b) {
    const BYTE* block = piFindWatermarkBlock(host, b.data());
    return block ? loadAt<LONG>(block, wm::kBlockSelected) : 0;
}

// A flip across the other axis is a mirror plus a half turn.
void deriveMirror(const SettingsView& b) {
    const bool portrait = b.read32(kOrientation) == 0;
    const LONG turnFlag = b.read32(portrait ? kMirrorVertical : kMirrorHorizontal);
    // Reduced to 0 or 1 so that 1 - mirrorFlag stays a flag. Portrait with both flips set gives
    // rotation 2 and mirror 0; with the vertical flip alone, rotation 2 and mirror 1.
    const LONG mirrorFlag = b.read32(portrait ? kMirrorHorizontal : kMirrorVertical) != 0;
    b.write16(kRotation, turnFlag != 0 ? 2 : 0);
    b.write32(kMirror, turnFlag != 0 ? 1 - mirrorFlag : mirrorFlag);
}

void setDuplexForBooklets(const SettingsView& b) {
    const LONG job = b.read32(kJFOption);
    const bool booklet = job == kTiled || job == kTwoInOne;
    if (b.read32(kDuplexUnit) == 0) {
        b.write32(kDuplex, 0);
        b.write32(kDiffFirstDuplex, 0);
        // With the job kind cleared, fixBookletSheet takes its default branch instead of choosing
        // a booklet sheet.
        if (booklet) b.write32(kJFOption, 0);
    } else if (booklet) {
        b.write32(kDuplex, kBooklet);
    }
}

// iJFOption keeps its value here, so later steps still see the job kind that was asked for.
void refuseBooklet(const SettingsView& b) {
    b.write32(kDuplex, 0);
    b.write32(kPamphletCheck, 1);
}

void fixBookletSheet(const SettingsView& b) {
    const LONG paper = b.read32(kPaperSize);
    switch (b.read32(kJFOption)) {
    case kTwoInOne:
        for (const BookletSheet& s : kTwoInOneSheets)
            if (s.paper == paper) return b.write32(kMultiPaperInd, s.sheet);
        // A paper without a row in the table is its own sheet: paper 4 gives sheet 4. A value
        // outside 0 to 19 leaves iMultiPaperInd as it was.
        if (paper >= 0 && paper <= kLastPaper) b.write32(kMultiPaperInd, paper);
        b.write32(kDiffFirstDuplex, 0);
        refuseBooklet(b);
        return;
    case kFitToPage: return;
    case kTiled:
        for (LONG p : kTiledPapers)
            if (p == paper) return;
        refuseBooklet(b);
        return;
    default:
        // Zero is taken as no sheet chosen; another stored sheet is kept even where it differs
        // from the paper.
        if (b.read32(kMultiPaperInd) == 0) b.write32(kMultiPaperInd, paper);
    }
}

}  // namespace

void piNormalizeModelSettings(const HostObject& host, const SettingsView& b) noexcept {
    if (!b.present()) return;
    const LONG watermark = watermarkWord(host, b);
    // A zero selection leaves the stored flag standing.
    if (watermark != 0) b.write32(kWatermarkFlag, watermark);
    for (const CopiedSetting& s : kCopiedSettings) b.write32(s.to, b.read32(s.from));
    deriveMirror(b);
    // iDuplex is read as stored, before setDuplexForBooklets can clear or set it.
    const bool needsDrawing = b.read32(kMultiImage) != 0 || b.read32(kDuplex) == kBooklet ||
                              b.read32(kFitToPageBox) == 1 || watermark != 0;
    if (needsDrawing && b.read32(kPassThrough) == 1) b.write32(kPassThrough, 0);
    b.write32(kBitmapCompression, b.read32(kJpegCompression) != 0 ? 2 : 0);
    // Must precede fixBookletSheet, which may take back the iDuplex 3 written here; in the other
    // order a refused booklet would be switched on again.
    setDuplexForBooklets(b);
    fixBookletSheet(b);
    piDropUnavailableOptions(b);
    settleInterlocks(b);
}

}  // namespace ds

extern "C" void piNormalizeModelSettings(const ds::HostObject* host, BYTE* buffer, LONG) noexcept {
    if (host == nullptr || buffer == nullptr) return;
    ds::piNormalizeModelSettings(*host, ds::hostView(*host, buffer));
}
