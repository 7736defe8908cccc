/*
 * Answers each rendering parameter from the current model's record, falling back to a default when
 * the record can't be used. Every reader first calls wmFindModelParams, which picks the module's
 * entry out of the model's dependent files and checks its kind and size. Method and flag records
 * then pass through paramValue, which yields a literal or a setting from the caller's buffer,
 * optionally translated by a map. The readers check the range last, on the translated value.
 * Nothing is cached, so a changed setting shows at the next call.
 */
#include "params/model_params.h"

#include <watermark/watermark_module.h>

#include <optional>

namespace wm {
namespace {

using ds::ModelParamValue;
using ds::WatermarkModelParams;

constexpr DWORD kSettingCodeBits = 0xC000;

// A record's value: the literal, or the setting it names; then through the
// map when there is one. Nothing when the setting or the map entry is missing.
std::optional<LONG> paramValue(const ds::HostObject* host, BYTE* settings, const ModelParamValue& p) {
    LONG value = static_cast<LONG>(p.value);
    // A literal can't use bits 14 and 15, and a DEVMODE offset has to carry bit 15 in a record:
    // 0x0010 is the plain number 16 here, while 0x8010 reads the setting at offset 0x10.
    if ((p.value & kSettingCodeBits) != 0) {
        const BYTE* setting = wmResolveSettingRef(host, settings, p.value);
        if (setting == nullptr) return std::nullopt;
        value = *reinterpret_cast<const LONG*>(setting);
    }
    if (p.map != nullptr) {
        // The value becomes an index. With the map {10, 12, 11} and a count of 3, 1 gives 12,
        // while 3 and -1 give nothing.
        if (value < 0 || static_cast<DWORD>(value) >= p.mapCount) return std::nullopt;
        value = static_cast<LONG>(p.map[value]);
    }
    return value;
}

bool wellFormed(const ModelParamValue* p, DWORD kind) {
    return p != nullptr && p->kind == kind && p->size == sizeof(ModelParamValue);
}

// `which` selects the preview or the page record, so both share one set of checks. Whatever goes
// wrong, from a null host to a value outside 10 to 12, the answer is kMethodCharacters.
LONG method(const ds::HostObject* host, BYTE* settings, const ModelParamValue* WatermarkModelParams::*which) {
    const WatermarkModelParams* params = wmFindModelParams(host);
    const ModelParamValue* p = params ? params->*which : nullptr;
    if (!wellFormed(p, ds::kParamDrawingMethod)) return kMethodCharacters;
    const std::optional<LONG> value = paramValue(host, settings, *p);
    return value && *value >= kMethodCharacters && *value <= kMethodPath ? *value : kMethodCharacters;
}

// Only an absent record lets the caller's word through, and then unchanged. A record that is
// present but malformed, unresolvable or neither 0 nor 1 still overrides the word, with
// `fallback`: a literal 5 gives 1 for transparent and 0 for the other two flags.
LONG flagOverride(const ds::HostObject* host, BYTE* settings, LONG blockWord,
                  const ModelParamValue* WatermarkModelParams::*which, LONG fallback) {
    const WatermarkModelParams* params = wmFindModelParams(host);
    const ModelParamValue* p = params ? params->*which : nullptr;
    if (p == nullptr) return blockWord;
    std::optional<LONG> value;
    if (wellFormed(p, ds::kParamFlag)) value = paramValue(host, settings, *p);
    const LONG result = value && (*value == 0 || *value == 1) ? *value : fallback;
    return result == 1 ? 1 : 0;
}

LONG limit(const ds::HostObject* host, DWORD WatermarkModelParams::*which, LONG fallback) {
    const WatermarkModelParams* params = wmFindModelParams(host);
    const DWORD value = params ? params->*which : 0;
    // Zero counts as not set. A value above 0x7fffffff would turn negative as a LONG, so it gives
    // the fallback too.
    return value != 0 && value <= 0x7fffffff ? static_cast<LONG>(value) : fallback;
}

}  // namespace

const WatermarkModelParams* wmFindModelParams(const ds::HostObject* host) noexcept {
    if (host == nullptr || host->pModelRecord == nullptr) return nullptr;
    const ds::ModelRecord& record = *host->pModelRecord;
    if (record.pDependentFiles == nullptr || host->iModelIndex < 0 || host->iModelIndex >= static_cast<INT>(ds::kModelCount))
        return nullptr;
    // Searches from the end, so the last entry with the module's id wins. Once that entry is found
    // its faults are final: a null or malformed record answers null without trying an earlier
    // entry.
    for (LONG i = record.iDependentFileCount - 1; i >= 0; --i) {
        const ds::DependentFileEntry& entry = record.pDependentFiles[i];
        if (entry.id != kWatermarkModuleId) continue;
        if (entry.perModel == nullptr) return nullptr;
        // perModel is indexed by the model number, so a non-null table must have a slot for each
        // of the kModelCount models. A slot may be null.
        const auto* params = static_cast<const WatermarkModelParams*>(entry.perModel[host->iModelIndex]);
        if (params == nullptr || params->kind != ds::kWatermarkParamsKind || params->size != sizeof(WatermarkModelParams))
            return nullptr;
        return params;
    }
    return nullptr;
}

BYTE* wmResolveSettingRef(const ds::HostObject* host, BYTE* settings, DWORD code) noexcept {
    // Only the low 16 bits form the reference. Passing the size of a LONG asks for room for the
    // whole value, which paramValue then reads as four bytes.
    return dsSettingAddress(host, settings, code & 0xFFFF, sizeof(LONG));
}

LONG wmGetPreviewMethod(const ds::HostObject* host, BYTE* settings) noexcept {
    return method(host, settings, &WatermarkModelParams::previewMethod);
}
LONG wmGetPageMethod(const ds::HostObject* host, BYTE* settings) noexcept {
    return method(host, settings, &WatermarkModelParams::pageMethod);
}

LONG wmGetTransparent(const ds::HostObject* host, BYTE* settings, LONG blockWord) noexcept {
    return flagOverride(host, settings, blockWord, &WatermarkModelParams::transparentOverride, 1);
}
LONG wmGetOutline(const ds::HostObject* host, BYTE* settings, LONG blockWord) noexcept {
    return flagOverride(host, settings, blockWord, &WatermarkModelParams::outlineOverride, 0);
}
LONG wmGetFirstPageOnly(const ds::HostObject* host, BYTE* settings, LONG blockWord) noexcept {
    return flagOverride(host, settings, blockWord, &WatermarkModelParams::firstPageOnlyOverride, 0);
}

LONG wmGetTextLimit(const ds::HostObject* host) noexcept {
    return limit(host, &WatermarkModelParams::textLimit, kDefaultTextLimit);
}
LONG wmGetSizeLimit(const ds::HostObject* host) noexcept {
    return limit(host, &WatermarkModelParams::sizeLimit, kDefaultSizeLimit);
}

LONG wmGetBareNameSwitch(const ds::HostObject* host) noexcept {
    const WatermarkModelParams* params = wmFindModelParams(host);
    const ds::IniLocationSwitch* s = params ? params->iniLocation : nullptr;
    // A switch of the wrong kind or size counts as absent, and a value other than 1 answers 0 as
    // well.
    if (s == nullptr || s->kind != ds::kIniSwitchKind || s->size != sizeof(ds::IniLocationSwitch)) return 0;
    return s->value == 1 ? 1 : 0;
}

}  // namespace wm
