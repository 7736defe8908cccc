// The paper, finishing and configuration items of the model layer: the
// Main and Paper pages, the custom paper, different-paper and interleave
// dialogs, the Advanced page's pass-through and the Configuration page's
// option units. A change that makes another setting impossible asks the
// user and either adjusts the other setting or is taken back.
#pragma once

#include "items/item_handlers.h"

#include <settings/host_object.h>
#include <settings/setting_access.h>
#include <settings/setting_codes.h>
#include <win/types.h>

#include <string>

namespace ps {

// Message texts of the language library.
inline constexpr UINT kNoTwoSidedString = 7380;
inline constexpr UINT kNoTwoSidedMoreString = 7381;
inline constexpr UINT kNotDuplexPaperString = 7382;
inline constexpr UINT kInterleaveRefusesString = 7388;
inline constexpr UINT kFinishingRefusesJobString = 7390;
inline constexpr UINT kNoTiledBookletString = 7387;
inline constexpr UINT kNoFinishingPaperString = 7392;
inline constexpr UINT kFinishingRefusesPaperString = 7391;
inline constexpr UINT kNUpRefusedString = 7393;
inline constexpr UINT kMediaOneSidedString = 7402;
inline constexpr UINT kBookletRefusedString = 7394;
inline constexpr UINT kFitToPageRefusedString = 7395;
inline constexpr UINT kSourceRefusesPaperString = 7398;
inline constexpr UINT kOutputRefusesPaperString = 7399;
inline constexpr UINT kMediaNotDuplexString = 7403;
inline constexpr UINT kMediaRefusesPaperString = 7404;
inline constexpr UINT kOutputRefusesMediaString = 7405;
inline constexpr UINT kNoTwoInOneString = 7406;
inline constexpr UINT kMediaNoFinishingString = 7416;
inline constexpr UINT kMediaRefusesFinishingString = 7417;
inline constexpr UINT kFinisherCapacityString = 7422;
inline constexpr UINT kSaddleCapacityString = 7423;
inline constexpr UINT kSaddleCapacityMoreString = 7424;

// The smallest custom paper, in 1/300 inch, which a width or height of 0
// stands for.
inline constexpr LONG kMinimumCustomWidth = 1162;
inline constexpr LONG kMinimumCustomHeight = 1748;

// The paper indexes of the model's paper list the items name.
namespace paper {
inline constexpr LONG kA3 = 0, kA4 = 1, kA5 = 2, kB4 = 3, kB5 = 4, kLedger = 5, kLetter = 6, kInvoice = 9, k8K = 11,
                      k16K = 12, kFirstEnvelope = 13, kLastEnvelope = 18, kCustom = 19;
}  // namespace paper
inline constexpr LONG kNoPaper = 99;

// The sheet a tiled booklet of `paper` prints on: the next larger size
// (A4 → A3, A5 → A4, B5 → B4, Letter → Ledger, Invoice → Letter, 16K → 8K);
// other papers give themselves.
LONG tiledBookletSheet(LONG paper) noexcept;

// The custom size text: "W.w x H.h mm" for units 0, "W.ww x H.hh in" for 1.
// A width or height of 0 stands for the smallest custom paper.
std::u16string customSizeText(LONG width, LONG height, LONG units);

// Asks, stopping at the first Cancel, whether the other settings may follow
// a paper already stored; owned by the parent of `page`. 1 when accepted
// (with the adjustments agreed to), 0 when the user cancelled: the kept
// settings are then as they were. `paper` is not read.
LONG piConfirmPaperChange(LONG paper, HWND page, const ds::HostObject& host, BYTE* settings) noexcept;

// One item event as the paper rows see it: its settings, its defaults, its
// control and the questions it asks.
class PaperEvent {
public:
    explicit PaperEvent(const ItemCall& call) noexcept;

    uic::ItemEvent& event() const { return *call_.event; }
    const ItemCall& call() const { return call_; }
    bool is(LONG code) const { return call_.event->code == code; }
    bool is(LONG code, LONG notification) const { return is(code) && call_.event->value == notification; }

    LONG get(DWORD code) const { return view_.read32(code); }
    void set(DWORD code, LONG value) const { view_.write32(code, value); }
    LONG defaults(DWORD code) const { return defaults_.read32(code); }
    void copyDefault(DWORD code) const { set(code, defaults(code)); }
    const ds::SettingsView& view() const { return view_; }
    // Result word -1: the settings changed, the page is refreshed.
    void changed() const { call_.event->result = -1; }

    // The dialog or page of the control (null when the control is gone) and
    // the window that owns it.
    HWND page() const;
    HWND owner() const;
    // The item data of the combo box's current entry; false without one.
    bool selection(LONG* out) const;
    // The selected button of a radio group of `buttons`, counted from the
    // item's control id; false when none of them is meant.
    bool radioValue(LONG buttons, LONG* out) const;

    // An OK/Cancel information box (1 OK, 0 Cancel) and an OK box.
    LONG ask(UINT text, HWND owner) const;
    void tell(UINT text, UINT second = 0) const;

    bool booklet() const { return get(ds::devmodeCode("iDuplex")) == 3; }
    bool tiledBooklet() const { return booklet() && get(ds::devmodeCode("iPamphlet")) == 0; }
    bool fitToPage() const { return get(ds::devmodeCode("fFitToPageCheckBox")) != 0; }
    bool interleave() const { return get(ds::devmodeCode("fIleaveCheckBox")) != 0; }
    bool watermark() const;
    // N-up, a booklet, fit to page or a watermark.
    bool layoutWork() const;
    void passThroughOff() const;
    // Pass-through on when no page layout work is chosen.
    void passThroughRule() const;
    // A one-sided job: the booklet kind dropped, no different first duplex.
    void oneSided() const;
    void defaultOutputTray() const;
    // The tray match for the setting's paper, or for a paper index.
    void trayMatch(DWORD paperCode) const;
    void trayMatchPaper(LONG paper) const;
    // The tray match for the paper in use: iMultiPaperInd under fit to page.
    void trayMatchInUse() const;
    // Staple and punch cleared where the rule sets no longer allow them.
    void dropRefusedFinishing() const;
    // A change refused for a conflict, told at once in the text the page's
    // warning item gives that conflict; the page shows the setting kept.
    void refuse(UINT text, UINT second = 0) const {
        tell(text, second);
        changed();
    }

private:
    const ItemCall& call_;
    ds::SettingsView view_;
    ds::SettingsView defaults_;
};

// The rows by page; each answers 1 when it took the event, 0 otherwise.
LONG mainPageItem(const PaperEvent& e);       // 1014-1032
LONG paperPageItem(const PaperEvent& e);      // 2013-2031
LONG paperDialogItem(const PaperEvent& e);    // 2112-2502
LONG unitItem(const PaperEvent& e);           // 3021, 3033, 5012-5026

}  // namespace ps
