// The watermark module's per-model parameters, read from this model data
// through the watermark entries of the DependentFileTable. In-memory model
// data with natural member types; each `size` is the record's sizeof.
#pragma once

#include "settings/model.h"

namespace ds {

inline constexpr DWORD kWatermarkParamsKind = 6;
inline constexpr DWORD kIniSwitchKind = 1;
inline constexpr DWORD kParamDrawingMethod = 2;
inline constexpr DWORD kParamFlag = 1;

// A parameter: a literal, or a SettingCode when bit 14 or 15 of `value` is
// set; with a map, the value indexes the map's `mapCount` values.
struct ModelParamValue {
    DWORD kind;  // kParamDrawingMethod or kParamFlag
    DWORD size;  // sizeof(ModelParamValue)
    DWORD value;
    DWORD mapCount;
    const DWORD* map;
};

struct IniLocationSwitch {
    DWORD kind;  // kIniSwitchKind
    DWORD size;  // sizeof(IniLocationSwitch)
    DWORD value; // 1: the INI file by its bare name; 0: in the user's documents folder
    DWORD reserved;
};

struct WatermarkModelParams {
    DWORD kind;  // kWatermarkParamsKind
    DWORD size;  // sizeof(WatermarkModelParams)
    const ModelParamValue* previewMethod;
    const ModelParamValue* pageMethod;
    const ModelParamValue* transparentOverride;
    const ModelParamValue* outlineOverride;
    const ModelParamValue* firstPageOnlyOverride;
    DWORD textLimit;  // characters; 0: 32
    DWORD sizeLimit;  // points; 0: 300
    const IniLocationSwitch* iniLocation;
};

extern const WatermarkModelParams kWatermarkModelParams;
extern const void* const kWatermarkParamsPerModel[kModelCount];

}  // namespace ds
