/*
 * Turns a job's raw settings into the codes the journal's configuration uses, and writes system
 * settings back for the host. The model table supplies a locator for each setting and often a map:
 * the raw value indexes the map, and the entry found there is checked or narrowed to a journal
 * code. A zero locator, a missing map or a value out of bounds leads to a fixed default, so a
 * model may leave settings out. Rotation rules go straight into the configuration, field by field.
 * Callers should get the table from finishingModel, which rejects one of another version or size.
 */
#include "job/finishing_settings.h"

#include <pscore/pdl_func_table.h>
#include <settings/setting_access.h>

namespace jf {
namespace {

using journal::JobFinishingConfig;
namespace cfg = journal::cfg;

constexpr int kPaperListField = 40;
constexpr WORD kDefaultZoom = 100;
constexpr WORD kDefaultAlignment = 17;
constexpr WORD kDefaultPageChange = 0x101;
// Each code is 16, 32 or 64 plus 1, 2 or 4, so a plain range test would let through values such as
// 19 that are not in the set.
constexpr WORD kAlignmentCodes[] = {17, 18, 20, 33, 34, 36, 65, 66, 68};

DWORD codeOf(const ds::HostObject& host, INT id) {
    return host.pfnGetSettingCode ? host.pfnGetSettingCode(id) : 0;
}

WORD inRange(DWORD value, DWORD low, DWORD high, WORD otherwise) {
    // The comparison uses the full 32 bits before narrowing: 0x10001 with the range 1 to 4 gives
    // the fallback, not 1.
    return value >= low && value <= high ? static_cast<WORD>(value) : otherwise;
}

WORD oneOf(DWORD value, WORD first, WORD second, WORD otherwise) {
    return value == first || value == second ? static_cast<WORD>(value) : otherwise;
}

}  // namespace

const ds::FinishingModelTable* finishingModel(const ds::HostObject* host) noexcept {
    if (host == nullptr || host->pFinishingModel == nullptr) return nullptr;
    const auto* table = static_cast<const ds::FinishingModelTable*>(host->pFinishingModel);
    // Both must match exactly, because the rest of the table is read by this build's layout. A
    // mismatch is treated like a host without a table.
    if (table->version != ds::kFinishingModelVersion || table->size != sizeof(ds::FinishingModelTable)) return nullptr;
    return table;
}

FinishingSettings::FinishingSettings(const ds::HostObject& host, const ds::FinishingModelTable& table, BYTE* settings)
    : host_(host), table_(table), settings_(settings) {}

// Locator 0 means the model lacks the setting; value is then left as it was.
bool FinishingSettings::read(ds::SettingLocator locator, LONG& value) const {
    if (locator == 0) return false;
    value = ds::hostView(host_, settings_).read32(locator);
    return true;
}

// Looks the raw setting up in the map. With a count of 3 the values 0 to 2 succeed and 3 or -1
// fail; on failure entry is untouched, so callers test the result before using it.
bool FinishingSettings::mapped(ds::SettingLocator locator, const ds::ValueMap& map, DWORD& entry) const {
    LONG value = 0;
    if (map.values == nullptr || !read(locator, value)) return false;
    if (value < 0 || static_cast<DWORD>(value) >= map.count) return false;
    entry = map.values[value];
    return true;
}

WORD FinishingSettings::direct16(ds::SettingLocator locator, WORD absent) const {
    return locator != 0 ? ds::hostView(host_, settings_).read16(locator) : absent;
}

// The row for the current images per sheet, or null. The setting counts from 1 and the table from
// 0, so 4 images use row 3. Rows with a zero first dimension are refused, which lets nupGrid
// divide by it.
const ds::NupGridRow* FinishingSettings::gridRow() const {
    const LONG images = ds::hostView(host_, settings_).read32(codeOf(host_, kIdMultiImage));
    if (table_.nupGrid == nullptr || images < 1 || static_cast<DWORD>(images) > table_.nupGridCount) return nullptr;
    const ds::NupGridRow& row = table_.nupGrid[images - 1];
    return row.firstDimension != 0 ? &row : nullptr;
}

// A missing program or a host without an evaluator counts as a condition that does not hold.
bool FinishingSettings::holds(const ds::RuleProgram* program) const {
    if (program == nullptr) return false;
    auto eval = pscore::slotAs<pscore::PdlEvalRuleFn>(host_.pPdlFuncTable, pscore::kSlotEvalRule);
    return eval != nullptr && eval(&host_, program, settings_, nullptr, 0) != 0;
}

WORD FinishingSettings::layoutMode() const {
    DWORD entry = 0;
    if (!mapped(table_.layoutSetting, table_.layoutModeMap, entry)) return journal::kLayoutNone;
    const WORD mode = static_cast<WORD>(entry);
    // Both of these modes need a grid, so without a row for the image count the layout falls back
    // to none. Other mapped modes pass unchanged, without a range check.
    if ((mode == journal::kLayoutNup || mode == 8) && gridRow() == nullptr) return journal::kLayoutNone;
    return mode;
}

WORD FinishingSettings::nupOrder() const {
    DWORD entry = 0;
    return mapped(table_.nupOrderSetting, table_.nupOrderMap, entry) ? inRange(entry, 1, 4, 1) : 1;
}

WORD FinishingSettings::booklet() const {
    DWORD entry = 0;
    return mapped(table_.bookletSetting, table_.bookletMap, entry) ? inRange(entry, 0, 1, 0) : 0;
}

bool FinishingSettings::borderEntry(WORD layoutMode, ds::BorderEntryHead& head, const WORD*& extra) const {
    // Cleared before the first test, so on false the caller sees an empty head and a null extra
    // instead of old values.
    head = {};
    extra = nullptr;
    if (layoutMode != journal::kLayoutNup && layoutMode != journal::kLayoutFitToPaper && layoutMode != 8) return false;
    LONG value = 0;
    if (table_.borders == nullptr || !read(table_.borderSetting, value)) return false;
    if (value < 0 || static_cast<DWORD>(value) >= table_.borderCount) return false;
    head = table_.borders[value].head;
    // Points into the model table, not to a copy, so it lasts only as long as the table.
    extra = table_.borders[value].extra;
    return true;
}

std::array<WORD, 2> FinishingSettings::nupGrid() const {
    const ds::NupGridRow* row = gridRow();
    if (row == nullptr) return {0, 0};
    // The second dimension follows by whole division: 6 pages with a first dimension of 2 give {2,
    // 3}. Without a row the result is {0, 0}.
    return {static_cast<WORD>(row->firstDimension), static_cast<WORD>(row->pages / row->firstDimension)};
}

WORD FinishingSettings::printOrder() const {
    DWORD entry = 0;
    return mapped(table_.printOrderSetting, table_.printOrderMap, entry) ? inRange(entry, 1, 5, 1) : 1;
}

bool FinishingSettings::fitPaperPresent() const { return table_.fitPaperSetting != 0; }

WORD FinishingSettings::alignment() const {
    DWORD entry = 0;
    if (!mapped(table_.alignmentSetting, table_.alignmentMap, entry)) return kDefaultAlignment;
    for (WORD code : kAlignmentCodes)
        if (entry == code) return code;
    return kDefaultAlignment;
}

WORD FinishingSettings::zoom() const { return direct16(table_.zoomSetting, kDefaultZoom); }
WORD FinishingSettings::sizeUnits() const { return direct16(table_.sizeUnitsSetting, 0); }
WORD FinishingSettings::posterOverlap() const { return direct16(table_.posterOverlapSetting, 0); }

WORD FinishingSettings::pageChange() const {
    DWORD entry = 0;
    // Unlike the orders, this entry has no range check: whatever the map holds is cut to 16 bits
    // and used.
    return mapped(table_.pageChangeSetting, table_.pageChangeMap, entry) ? static_cast<WORD>(entry) : kDefaultPageChange;
}

// Uses the table's rule when the setting selects one and the default rule otherwise.
void FinishingSettings::rotationRule(JobFinishingConfig& config) const {
    LONG value = 0;
    if (table_.rotationRules != nullptr && read(table_.rotationRuleSetting, value) && value >= 0 &&
        static_cast<DWORD>(value) < table_.rotationRuleCount) {
        convertRotationRule(table_.rotationRules[value], config);
        return;
    }
    // defaultRotationRule sets only some of the fields, so the whole block is zeroed first;
    // otherwise A, B, F and G could keep values from an earlier rule.
    for (DWORD i = 0; i < cfg::kRotationRuleSize; ++i) config.put<BYTE>(cfg::kRotationRule + i, 0);
    defaultRotationRule(config);
}

WORD FinishingSettings::nupVariant() const {
    DWORD entry = 0;
    return mapped(table_.nupVariantSetting, table_.nupVariantMap, entry) ? inRange(entry, 1, 2, 1) : 1;
}

// Finds the paper index in a fixed order: the model's own fit-paper setting, then the host's
// setting in fit-to-page mode, else 0. An index that is negative or past the end of the list
// selects the first paper, and an empty or missing list gives 0.
WORD FinishingSettings::pagePaper(WORD layoutMode) const {
    const ds::SettingsView view = ds::hostView(host_, settings_);
    LONG index = 0;
    if (table_.fitPaperSetting != 0) index = view.read32(table_.fitPaperSetting);
    else if (layoutMode == journal::kLayoutFitToPage) index = view.read32(codeOf(host_, kIdMultiPaperInd));
    // The field's address: the member holding the list.
    const void* field = host_.pfnGetModelField ? host_.pfnGetModelField(host_.pModelRecord, kPaperListField) : nullptr;
    // The host returns the address of the member, so one more load is needed to reach the list
    // itself.
    const ds::PaperRow* papers = field ? *static_cast<const ds::PaperRow* const*>(field) : nullptr;
    if (papers == nullptr || papers[0].paperId == DWORD(ds::kListEnd)) return 0;
    if (index < 0) index = 0;
    // The list has no count, only an end mark, so each entry up to the index is checked before it
    // is used. With papers 1 and 9 followed by the mark, index 1 gives 9, while index 2 meets the
    // mark and gives 1.
    for (LONG i = 0; i < index; ++i)
        if (papers[i + 1].paperId == DWORD(ds::kListEnd)) return static_cast<WORD>(papers[0].paperId);
    return static_cast<WORD>(papers[index].paperId);
}

bool FinishingSettings::duplexUnit() const {
    // The flag alone is enough; the condition is evaluated only when the flag is clear.
    return (table_.flags & ds::kFinishingHasDuplexUnit) != 0 || holds(table_.duplexUnitCondition);
}

bool FinishingSettings::printerCollates() const {
    return (table_.flags & ds::kFinishingSkipCollation) != 0 || holds(table_.printerCollatesCondition);
}

// Writes only the fields named here and leaves the rest of the rule as it is, so a caller wanting
// a clean rule must zero the block first.
void defaultRotationRule(JobFinishingConfig& config) {
    config.setWord(cfg::kRuleKind, 2);
    config.setWord(cfg::kRuleE, 2);
    config.put<BYTE>(cfg::kRuleC, 0);
    config.put<BYTE>(cfg::kRuleD, 0);
    config.put<BYTE>(cfg::kRuleH, 0);
    config.setWord(cfg::kRuleFirstAngle, 90);
    config.setWord(cfg::kRuleSecondAngle, 270);
}

void convertRotationRule(const ds::RotationRuleEntry& entry, JobFinishingConfig& config) {
    // Zeroing first means that fields the chosen kind does not use read as 0 and not as leftovers.
    for (DWORD i = 0; i < cfg::kRotationRuleSize; ++i) config.put<BYTE>(cfg::kRotationRule + i, 0);
    // An unknown kind is treated as kind 2, so the shared fields below are still filled in.
    const WORD kind = entry.kind >= 1 && entry.kind <= 3 ? static_cast<WORD>(entry.kind) : 2;
    config.setWord(cfg::kRuleKind, kind);
    // Kind 3 carries no values of its own; the document tail asks the host for them later.
    if (kind == 3) return;
    if (kind == 1) {
        config.setWord(cfg::kRuleA, oneOf(entry.a, 1, 2, 1));
        config.setWord(cfg::kRuleB, oneOf(entry.b, 1, 2, 2));
        config.put<BYTE>(cfg::kRuleC, static_cast<BYTE>(oneOf(entry.c, 0, 1, 0)));
        config.put<BYTE>(cfg::kRuleD, static_cast<BYTE>(oneOf(entry.d, 0, 1, 0)));
        config.setWord(cfg::kRuleF, oneOf(entry.f, 1, 2, 1));
        config.setWord(cfg::kRuleG, oneOf(entry.g, 1, 2, 2));
    }
    // Kinds 1 and 2 share these fields. The fallbacks differ from defaultRotationRule: invalid
    // angles become 270 and 90 here, where the default rule has 90 and 270, and H becomes 1
    // instead of 0.
    config.put<BYTE>(cfg::kRuleH, static_cast<BYTE>(oneOf(entry.h, 0, 1, 1)));
    config.setWord(cfg::kRuleE, oneOf(entry.e, 1, 2, 2));
    config.setWord(cfg::kRuleFirstAngle, oneOf(entry.firstAngle, 90, 270, 270));
    config.setWord(cfg::kRuleSecondAngle, oneOf(entry.secondAngle, 90, 270, 90));
}

// The id is translated to the host's own setting code before the write. Without a host nothing is
// written.
void setSystemSetting(const ds::HostObject* host, BYTE* settings, INT id, DWORD value) noexcept {
    if (host == nullptr) return;
    ds::hostView(*host, settings).write32(codeOf(*host, id), static_cast<LONG>(value));
}

}  // namespace jf

// Each use defines one exported C function bound to a fixed id, so callers outside C++ need no
// knowledge of the ids. The functions are noexcept, as no exception may cross that boundary.
#define JF_SETTER(name, id) \
    extern "C" void name(const ds::HostObject* host, BYTE* settings, DWORD value) noexcept { jf::setSystemSetting(host, settings, id, value); }
JF_SETTER(jfSetJobFinishType, jf::kIdJobFinishType)
JF_SETTER(jfSetInstructionPageNumber, jf::kIdInstructionPageNumber)
JF_SETTER(jfSetRepeatNumber, jf::kIdRepeatNumber)
JF_SETTER(jfSetPhysicalPageNumber, jf::kIdPhysicalPageNumber)
JF_SETTER(jfSetTotalPhysicalPages, jf::kIdTotalPhysicalPages)
JF_SETTER(jfSetJobPageNumber, jf::kIdJobPageNumber)
JF_SETTER(jfSetTotalJobPages, jf::kIdTotalJobPages)
JF_SETTER(jfSetCopyNumber, jf::kIdCopyNumber)
JF_SETTER(jfSetInsertedBlankPage, jf::kIdInsertedBlankPage)
#undef JF_SETTER
