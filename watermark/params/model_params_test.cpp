// The per-model parameters through a model whose DependentFileTable the
// test writes: missing and malformed records, settings references, maps,
// overrides, limits and the INI location switch.
#include "params/model_params.h"

#include <settings/bytes.h>
#include <settingstest/test_host.h>

#include <gtest/gtest.h>

#include <vector>

namespace wm {
namespace {

using ds::IniLocationSwitch;
using ds::ModelParamValue;
using ds::WatermarkModelParams;

constexpr DWORD kMethod = ds::kParamDrawingMethod;
constexpr DWORD kFlag = ds::kParamFlag;
constexpr DWORD kParamSize = sizeof(ModelParamValue);
// The low 14 bits are the offset, so this names the LONG at 0x300, where the tests below plant
// their values with setLong.
constexpr DWORD kDevmodeRef = 0x8000 | 0x300;  // bits 14-15 = 2: a DEVMODE offset
constexpr DWORD kPrinterRef = 0x4000 | 0x10;   // bits 14-15 = 1: behind the DEVMODE

// The entries are out of order on purpose of the checks: index 1 gives 12 and index 2 gives 11, so
// a result shows that the map was really used.
const DWORD kMap[] = {10, 12, 11};

// A model of its own whose watermark entry names `params` for model 2.
class ParamsHost {
public:
    // A zero `kind` or `size` keeps the value from `params`; another one spoils the copy's header.
    // Null `params` leaves the slot of model 2 null, while the module's entry itself still exists.
    explicit ParamsHost(const WatermarkModelParams* params, DWORD kind = 0, DWORD size = 0) {
        if (params != nullptr) {
            own_ = *params;
            if (kind != 0) own_.kind = kind;
            if (size != 0) own_.size = size;
            perModel_[2] = &own_;
        }
        files_[0] = {u"DORVAXL.DLL", nullptr, 26, 0, nullptr};
        // Carries the module's id but no per-model table. A search from the front would stop here
        // and find no parameters, failing the tests that expect values from a record.
        files_[1] = {u"OTHER.DLL", nullptr, 6969, 0, nullptr};  // the earlier entry loses
        files_[2] = {u"DORVAXWU.DLL", perModel_, 6969, 716, nullptr};
        // Starts from the real record of model 2, so that all fields but the dependent files keep
        // their usual values. This has to be complete before TestHost receives the record's
        // address.
        record_ = *ds::kModelTable.rows[2].record;
        record_.iDependentFileCount = 3;
        record_.pDependentFiles = files_;
        host_ = std::make_unique<ds::test::TestHost>(2, std::vector<const ds::ModuleFuncTable*>{}, 0x501, &record_);
        // A private copy of the default settings, so that setLong changes neither the host's
        // defaults nor another test's input.
        settings_.assign(host_->defaults(), host_->defaults() + host_->host().iSettingsSize);
    }
    const ds::HostObject* host() { return &host_->host(); }
    BYTE* settings() { return settings_.data(); }
    void setLong(DWORD offset, LONG value) { ds::storeAt<LONG>(settings_.data(), offset, value); }

private:
    WatermarkModelParams own_{};
    const void* perModel_[ds::kModelCount] = {};
    ds::DependentFileEntry files_[3];
    ds::ModelRecord record_;
    std::unique_ptr<ds::test::TestHost> host_;
    std::vector<BYTE> settings_;
};

// Leaves all but the two method records unset: null overrides, zero limits and no INI switch. Each
// of those gives its default until a test fills the field in.
WatermarkModelParams params(const ModelParamValue* preview, const ModelParamValue* page = nullptr) {
    return {ds::kWatermarkParamsKind, sizeof(WatermarkModelParams), preview, page, nullptr, nullptr, nullptr, 0, 0,
            nullptr};
}

// Three ways to have no usable parameters: a null slot for the model, a wrong kind and a wrong
// size. Each has to look the same to all the readers.
TEST(WatermarkModelParams, MissingOrMalformedParametersGiveTheDefaults) {
    const WatermarkModelParams valid = params(nullptr);
    struct Case {
        const char* what;
        const WatermarkModelParams* params;
        DWORD kind, size;
    } cases[] = {
        {"no record for the model", nullptr, 0, 0},
        {"another kind", &valid, 5, 0},
        {"another size", &valid, 0, 36},
    };
    for (const Case& c : cases) {
        ParamsHost t(c.params, c.kind, c.size);
        EXPECT_EQ(wmFindModelParams(t.host()), nullptr) << c.what;
        EXPECT_EQ(wmGetPreviewMethod(t.host(), t.settings()), kMethodCharacters) << c.what;
        EXPECT_EQ(wmGetPageMethod(t.host(), t.settings()), kMethodCharacters) << c.what;
        // Both words are tried because a reader that wrongly answered its fixed fallback would
        // still match one of them: transparent falls back to 1, the other two to 0.
        for (LONG word : {0, 1}) {
            EXPECT_EQ(wmGetTransparent(t.host(), t.settings(), word), word) << c.what;
            EXPECT_EQ(wmGetOutline(t.host(), t.settings(), word), word) << c.what;
            EXPECT_EQ(wmGetFirstPageOnly(t.host(), t.settings(), word), word) << c.what;
        }
        EXPECT_EQ(wmGetTextLimit(t.host()), 32) << c.what;
        EXPECT_EQ(wmGetSizeLimit(t.host()), 300) << c.what;
        EXPECT_EQ(wmGetBareNameSwitch(t.host()), 0) << c.what << ": the documents folder";
    }
    EXPECT_EQ(wmFindModelParams(nullptr), nullptr);
    EXPECT_EQ(wmGetBareNameSwitch(nullptr), 0);
    // Null settings are harmless here: without a host no record is found, so the buffer is not
    // looked at.
    EXPECT_EQ(wmGetPreviewMethod(nullptr, nullptr), kMethodCharacters);
}

// Runs on the package's real model table instead of a ParamsHost. Comparing addresses proves that
// the models share one record, not merely equal ones.
TEST(WatermarkModelParams, EveryModelOfThePackageSharesOneRecord) {
    for (INT model = 0; model < static_cast<INT>(ds::kModelCount); ++model) {
        ds::test::TestHost t(model);
        const WatermarkModelParams* p = wmFindModelParams(&t.host());
        ASSERT_NE(p, nullptr) << model;
        EXPECT_EQ(p, &ds::kWatermarkModelParams);
        EXPECT_EQ(wmGetBareNameSwitch(&t.host()), 1) << model;
        EXPECT_EQ(wmGetPreviewMethod(&t.host(), t.defaults()), kMethodCharacters);
        EXPECT_EQ(wmGetTextLimit(&t.host()), 32);
        EXPECT_EQ(wmGetSizeLimit(&t.host()), 300);
    }
}

// `setting` is written into the buffer in every case, but it matters only where the record refers
// to kDevmodeRef.
struct MethodCase {
    const char* what;
    ModelParamValue value;
    LONG setting;  // at kDevmodeRef's offset
    LONG expected;
};

// The range check comes after the setting and the map. Literal 1 is out of range by itself, yet
// through kMap it becomes 12 and is accepted. A setting of 2 becomes 11, and a setting of -1 finds
// no map entry and gives 10.
TEST(WatermarkModelParams, DrawingMethodsStayWithinTenToTwelve) {
    const MethodCase cases[] = {
        {"11", {kMethod, kParamSize, 11, 0, nullptr}, 0, 11},
        {"12", {kMethod, kParamSize, 12, 0, nullptr}, 0, 12},
        {"13", {kMethod, kParamSize, 13, 0, nullptr}, 0, 10},
        {"9", {kMethod, kParamSize, 9, 0, nullptr}, 0, 10},
        {"a flag record", {kFlag, kParamSize, 11, 0, nullptr}, 0, 10},
        {"another size", {kMethod, 16, 11, 0, nullptr}, 0, 10},
        {"a setting reference", {kMethod, kParamSize, kDevmodeRef, 0, nullptr}, 12, 12},
        {"a setting of 13", {kMethod, kParamSize, kDevmodeRef, 0, nullptr}, 13, 10},
        {"a map index inside", {kMethod, kParamSize, 1, 3, kMap}, 0, 12},
        {"the last map index", {kMethod, kParamSize, 2, 3, kMap}, 0, 11},
        {"a map index at the count", {kMethod, kParamSize, 3, 3, kMap}, 0, 10},
        {"a negative map index", {kMethod, kParamSize, kDevmodeRef, 3, kMap}, -1, 10},
        {"a setting as map index", {kMethod, kParamSize, kDevmodeRef, 3, kMap}, 2, 11},
    };
    for (const MethodCase& c : cases) {
        // Each record is used once as the preview's and once as the page's. The other one is
        // absent and must answer 10, so a reader that looked at the wrong member would be caught.
        for (bool preview : {true, false}) {
            // The parameters hold only a pointer to c.value, and ParamsHost copies that pointer,
            // so the case table has to outlive the host.
            const WatermarkModelParams p = preview ? params(&c.value) : params(nullptr, &c.value);
            ParamsHost t(&p);
            t.setLong(0x300, c.setting);
            EXPECT_EQ(wmGetPreviewMethod(t.host(), t.settings()), preview ? c.expected : 10) << c.what;
            EXPECT_EQ(wmGetPageMethod(t.host(), t.settings()), preview ? 10 : c.expected) << c.what;
        }
    }
}

// One record serves all three readers, so the expected answers differ only where the fallback
// decides.
struct OverrideCase {
    const char* what;
    ModelParamValue value;
    LONG blockWord;
    LONG transparent, outline, firstPage;  // what each reader answers with this record
};

// A bad record must not let the block word show through. Literal 5 over word 0 still gives
// transparent 1, and index 7 in a map of 3 over word 1 still gives 0 for outline and first page.
TEST(WatermarkModelParams, EachOverrideReplacesTheBlockWord) {
    const OverrideCase cases[] = {
        {"0 over 1", {kFlag, kParamSize, 0, 0, nullptr}, 1, 0, 0, 0},
        {"1 over 0", {kFlag, kParamSize, 1, 0, nullptr}, 0, 1, 1, 1},
        {"5: the default", {kFlag, kParamSize, 5, 0, nullptr}, 0, 1, 0, 0},
        {"a method record: the default", {kMethod, kParamSize, 1, 0, nullptr}, 0, 1, 0, 0},
        {"another size: the default", {kFlag, 12, 1, 0, nullptr}, 1, 1, 0, 0},
        {"a setting of 1", {kFlag, kParamSize, kDevmodeRef, 0, nullptr}, 0, 1, 1, 1},
        {"a map outside: the default", {kFlag, kParamSize, 7, 3, kMap}, 1, 1, 0, 0},
    };
    for (const OverrideCase& c : cases) {
        WatermarkModelParams p = params(nullptr);
        p.transparentOverride = p.outlineOverride = p.firstPageOnlyOverride = &c.value;
        ParamsHost t(&p);
        // Only the case with kDevmodeRef reads this; the literal cases ignore it.
        t.setLong(0x300, 1);
        EXPECT_EQ(wmGetTransparent(t.host(), t.settings(), c.blockWord), c.transparent) << c.what;
        EXPECT_EQ(wmGetOutline(t.host(), t.settings(), c.blockWord), c.outline) << c.what;
        EXPECT_EQ(wmGetFirstPageOnly(t.host(), t.settings(), c.blockWord), c.firstPage) << c.what;
    }
}

// Zero limits give 32 and 300, while 50 and 72 pass unchanged. Limits and the switch are
// independent, so a bad switch leaves the limits alone.
TEST(WatermarkModelParams, LimitsAndTheSwitch) {
    const IniLocationSwitch bare{ds::kIniSwitchKind, sizeof(IniLocationSwitch), 1, 0};
    const IniLocationSwitch documents{ds::kIniSwitchKind, sizeof(IniLocationSwitch), 0, 0};
    const IniLocationSwitch two{ds::kIniSwitchKind, sizeof(IniLocationSwitch), 2, 0};
    // This switch and the next hold the value 1, so only the check of kind or size can make them
    // answer 0.
    const IniLocationSwitch wrongKind{2, sizeof(IniLocationSwitch), 1, 0};
    const IniLocationSwitch wrongSize{ds::kIniSwitchKind, 12, 1, 0};
    struct Case {
        const char* what;
        DWORD textLimit, sizeLimit;
        const IniLocationSwitch* location;
        LONG text, size, bareName;
    } cases[] = {
        {"zero limits", 0, 0, &bare, 32, 300, 1},
        {"limits of their own", 50, 72, &documents, 50, 72, 0},
        {"switch 2", 0, 0, &two, 32, 300, 0},
        {"a switch of another kind", 0, 0, &wrongKind, 32, 300, 0},
        {"a switch of another size", 0, 0, &wrongSize, 32, 300, 0},
        {"no switch", 0, 0, nullptr, 32, 300, 0},
    };
    for (const Case& c : cases) {
        WatermarkModelParams p = params(nullptr);
        p.textLimit = c.textLimit;
        p.sizeLimit = c.sizeLimit;
        p.iniLocation = c.location;
        ParamsHost t(&p);
        EXPECT_EQ(wmGetTextLimit(t.host()), c.text) << c.what;
        EXPECT_EQ(wmGetSizeLimit(t.host()), c.size) << c.what;
        EXPECT_EQ(wmGetBareNameSwitch(t.host()), c.bareName) << c.what;
    }
}

// Resolves references directly, without paramValue, so here a code with bits 14 and 15 clear is an
// offset into the DEVMODE rather than a literal. Codes 1 and 3 in those bits start from the
// printer and system blocks, and the low bits are added to the block's offset.
TEST(WatermarkModelParams, SettingReferencesByTheirBlock) {
    ds::test::TestHost t(2);
    BYTE* b = t.defaults();
    const ds::HostObject* h = &t.host();
    EXPECT_EQ(wmResolveSettingRef(h, b, 0x0010), b + 0x10) << "bits 0: the DEVMODE";
    EXPECT_EQ(wmResolveSettingRef(h, b, 0x8010), b + 0x10) << "bits 2: the DEVMODE";
    EXPECT_EQ(wmResolveSettingRef(h, b, kPrinterRef), b + h->iPrinterBlockOffset + 0x10);
    EXPECT_EQ(wmResolveSettingRef(h, b, 0xC010), b + h->iSystemBlockOffset + 0x10);
    EXPECT_EQ(wmResolveSettingRef(h, b, 0x3FFF), nullptr) << "past the DEVMODE part";
    EXPECT_EQ(wmResolveSettingRef(h, nullptr, 0x10), nullptr);
}

}  // namespace
}  // namespace wm
