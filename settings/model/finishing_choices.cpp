#include "settings/finishing_choices.h"

#include "settings/finishing_model.h"
#include "settings/dependent_files.h"
#include "settings/setting_codes.h"

namespace ds {
namespace {

// A map indexed by the setting's value offers 0 to its count - 1.
LONG lastIndex(UINT count) { return static_cast<LONG>(count) - 1; }

// Zoom and poster overlap are read as percentages, not through a map.
constexpr LONG kZoomLow = 50;
constexpr LONG kZoomHigh = 400;
constexpr LONG kOverlapHigh = 150;

const FinishingModelTable* modelTable(INT modelIndex) {
    if (modelIndex < 0 || modelIndex >= static_cast<INT>(kModelCount)) return nullptr;
    const DependentFileEntry& recorder = kDependentFiles[kFileRecorder];
    if (!namesFile(recorder) || recorder.perModel == nullptr) return nullptr;
    const auto* table = static_cast<const FinishingModelTable*>(recorder.perModel[modelIndex]);
    return table != nullptr && table->version == kFinishingModelVersion && table->size == sizeof(FinishingModelTable)
               ? table
               : nullptr;
}

}  // namespace

std::vector<FinishingChoice> finishingChoices(INT modelIndex) {
    const FinishingModelTable* t = modelTable(modelIndex);
    if (t == nullptr) return {};
    std::vector<FinishingChoice> choices = {
        {"iJFOption", t->layoutSetting, 0, lastIndex(t->layoutModeMap.count)},
        // 0 is one page a side; 1 to the grid's row count choose its rows.
        {"iMultiImage", devmodeCode("iMultiImage"), 0, static_cast<LONG>(t->nupGridCount)},
        {"iPageLayout", t->nupOrderSetting, 0, lastIndex(t->nupOrderMap.count)},
        {"iBorderType", t->borderSetting, 0, lastIndex(t->borderCount)},
        {"iPrnOrder", t->printOrderSetting, 0, lastIndex(t->printOrderMap.count)},
        {"iScalePosition", t->alignmentSetting, 0, lastIndex(t->alignmentMap.count)},
        {"iScaleFactor", t->zoomSetting, kZoomLow, kZoomHigh},
        {"iPosterOverlap", t->posterOverlapSetting, 0, kOverlapHigh},
        // 1: the watermark on the logical pages as they are recorded; 0: on the sheets.
        {"iJFWatermarkOnLogical", devmodeCode("iJFWatermarkOnLogical"), 0, 1},
    };
    std::erase_if(choices, [](const FinishingChoice& c) { return c.code == 0 || c.high < c.low; });
    return choices;
}

}  // namespace ds
