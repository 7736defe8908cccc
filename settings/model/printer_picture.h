// The pictures of the model pages: the printer picture (control 1031 of the
// four pages that show it), the page banners and the warning symbols beside
// their controls, as items of the pages' and dialogs' item tables.
#pragma once

#include "model/model_rules.h"
#include "settings/model.h"
#include "settings/rule_core.h"
#include "settings/setting_codes.h"

#include <controls/item_records.h>

namespace ds::lists {

inline constexpr LONG kImageItem = 12;
inline constexpr LONG kBannerItem = 1;

// The printer picture, an image item on the page's control 1031: its zone
// lists and the settings it follows (printer_picture.cpp tells them).
inline constexpr DWORD kPrinterPictureListCount = 13;
extern const uic::ImageZoneList kPrinterPictureLists[kPrinterPictureListCount];
extern const uic::ImageZoneList kPropertiesPictureLists[kPrinterPictureListCount];
extern const LONG kPrinterPictureWatch[];

// The control is the template's `Mimic`, which the item names; its lists
// hold the settings it shows and stores, the item itself none (no setting
// words). On the printer properties the picture takes no clicks.
enum class PictureUse { Document, Properties };
constexpr uic::ItemDescription printerPicture(PictureUse use = PictureUse::Document) {
    return uic::ItemDescription{kImageItem, 1031, 0, 0, 0, kPrinterPictureListCount,
                                use == PictureUse::Document ? kPrinterPictureLists : kPropertiesPictureLists,
                                kPrinterPictureWatch, nullptr, -1, nullptr, -1, 0, 0,
                                static_cast<LONG>(systemCode("Mimic"))};
}

// The banners' bitmaps of the interface DLL: the pages 1000, 2000, 3000 and
// 5000, then the about dialog's picture. Entry 0 of condition 0 is a
// banner's one picture.
inline constexpr uic::EntryPair kBannerBitmaps[] = {{1000, nullptr}, {1001, nullptr}, {1002, nullptr},
                                                    {1003, nullptr}, {1085, nullptr}};

constexpr uic::ItemDescription banner(LONG control, int which) {
    return uic::ItemDescription{kBannerItem, control, 0, 0, 0, 1, &kBannerBitmaps[which], nullptr,
                                nullptr,     -1,      nullptr, -1, 0, 0, uic::kNoSetting};
}

// A warning symbol: the image control beside the control a warning flag of
// the system block explains. Its one list holds the symbol's two states
// (strings 6450 off, 6451 on); the symbol shows while the flag is set, which
// is while the warning item explains it, and it takes no clicks.
template <DWORD Flag>
struct WarningSymbol {
    static constexpr LONG kSetWords[] = {static_cast<LONG>(Flag), 0, rule::kNotEqual, rule::kEnd};
    static constexpr LONG kClearWords[] = {static_cast<LONG>(Flag), 0, rule::kEqual, rule::kEnd};
    static constexpr RuleProgram kSet{kSetWords, 4};
    static constexpr RuleProgram kClear{kClearWords, 4};
    static constexpr LONG kWatch[] = {static_cast<LONG>(Flag), -1};
    static constexpr uic::EntryPair kStates[] = {{6450, &kClear}, {6451, &kSet}};
    static constexpr uic::EntryPair kNoClicks[] = {{0, &rules::kNever}, {0, &rules::kNever}};
    static constexpr uic::ImageZoneList kList{2, kStates, uic::kNoSetting, nullptr, kWatch, 2, kNoClicks, nullptr, {}};
};

// The template names each symbol's control by a setting of its own
// (`InforImage2Sided`, ...), which the item names; it stores nothing there
// (no setting words): the picture follows the flag alone.
template <DWORD Flag>
constexpr uic::ItemDescription warningSymbol(LONG control, DWORD symbolSetting) {
    using W = WarningSymbol<Flag>;
    return uic::ItemDescription{kImageItem, control, 0, 0, 0, 1, &W::kList, W::kWatch, nullptr, -1, &W::kClear, -1,
                                0, 0, static_cast<LONG>(symbolSetting)};
}

}  // namespace ds::lists
