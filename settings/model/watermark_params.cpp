// All twenty models share one parameter record: no overrides, default
// limits, the INI file used by its bare name.
#include "settings/watermark_params.h"

namespace ds {
namespace {

constexpr IniLocationSwitch kIniByBareName = {kIniSwitchKind, sizeof(IniLocationSwitch), 1, 0};

}  // namespace

constinit const WatermarkModelParams kWatermarkModelParams = {
    kWatermarkParamsKind,
    sizeof(WatermarkModelParams),
    nullptr,  // preview drawing method
    nullptr,  // page drawing method
    nullptr,  // transparent override
    nullptr,  // outline override
    nullptr,  // first-page-only override
    0,        // text limit: 32
    0,        // point size limit: 300
    &kIniByBareName,
};

constinit const void* const kWatermarkParamsPerModel[kModelCount] = {
    &kWatermarkModelParams, &kWatermarkModelParams, &kWatermarkModelParams, &kWatermarkModelParams,
    &kWatermarkModelParams, &kWatermarkModelParams, &kWatermarkModelParams, &kWatermarkModelParams,
    &kWatermarkModelParams, &kWatermarkModelParams, &kWatermarkModelParams, &kWatermarkModelParams,
    &kWatermarkModelParams, &kWatermarkModelParams, &kWatermarkModelParams, &kWatermarkModelParams,
    &kWatermarkModelParams, &kWatermarkModelParams, &kWatermarkModelParams, &kWatermarkModelParams,
};

}  // namespace ds
