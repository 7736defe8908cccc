// The recorder's view of a job's settings: the model's FinishingModelTable
// read through locators, the conditions it names, and the system settings
// the recorder writes. Every getter falls back on its "absent" answer when
// the table lacks the item or the setting's value lies outside the item's
// map, list or rows, so nothing past the model data is ever read.
#pragma once

#include <journal/job_finishing_config.h>
#include <settings/finishing_model.h>
#include <settings/host_object.h>
#include <win/types.h>

#include <array>

namespace jf {

// SettingIds of the settings the recorder reads or writes.
enum RecorderSettingId : INT {
    kIdMultiImage = 1023,
    kIdMultiPaperInd = 1025,
    kIdJobFinishType = 3106,
    kIdInstructionPageNumber = 3107,
    kIdRepeatNumber = 3108,
    kIdPhysicalPageNumber = 3109,
    kIdTotalPhysicalPages = 3110,
    kIdJobPageNumber = 3111,
    kIdTotalJobPages = 3112,
    kIdCopyNumber = 3114,
    kIdInsertedBlankPage = 3115,
};

// The model's FinishingModelTable when it is one this recorder reads:
// version 3 and the size of the table's declaration; else null.
const ds::FinishingModelTable* finishingModel(const ds::HostObject* host) noexcept;

// A job's settings buffer with the host object and table that describe it.
class FinishingSettings {
public:
    FinishingSettings(const ds::HostObject& host, const ds::FinishingModelTable& table, BYTE* settings);

    WORD layoutMode() const;
    WORD nupOrder() const;
    WORD booklet() const;
    // The border entry for layout modes 3, 7 and 8; false (zeros) otherwise or absent.
    bool borderEntry(WORD layoutMode, ds::BorderEntryHead& head, const WORD*& extra) const;
    // {first dimension, second dimension}, or {0, 0} without a grid.
    std::array<WORD, 2> nupGrid() const;
    WORD printOrder() const;
    bool fitPaperPresent() const;
    WORD alignment() const;
    WORD zoom() const;
    WORD sizeUnits() const;
    WORD pageChange() const;  // the mapped code, not yet validated
    WORD posterOverlap() const;
    // The rotation rule as the configuration holds it (19 bytes at its offset).
    void rotationRule(journal::JobFinishingConfig& config) const;
    WORD nupVariant() const;
    // dmPaperSize of the model's paper row that the fit-to-paper index chooses.
    WORD pagePaper(WORD layoutMode) const;

    bool charSubstitution() const { return holds(table_.charSubstCondition); }
    bool faceUp() const { return holds(table_.faceUpCondition); }
    bool scaleBorders() const { return holds(table_.scaleBordersCondition); }
    bool rightToLeft() const { return holds(table_.rightToLeftCondition); }
    bool duplexUnit() const;
    bool printerCollates() const;
    bool hiddenPlayer() const { return holds(table_.hiddenPlayerCondition); }
    bool extraFlag() const { return holds(table_.extraFlagCondition); }
    DWORD embeddingOverride() const { return holds(table_.embeddingOverride) ? 1 : 0; }

    const ds::HostObject& host() const { return host_; }
    BYTE* settings() const { return settings_; }

private:
    // The setting's value when the locator is set.
    bool read(ds::SettingLocator locator, LONG& value) const;
    // The map's entry for the setting's value, when both exist.
    bool mapped(ds::SettingLocator locator, const ds::ValueMap& map, DWORD& entry) const;
    WORD direct16(ds::SettingLocator locator, WORD absent) const;
    // The N-up grid row that iMultiImage selects, when it is a usable one.
    const ds::NupGridRow* gridRow() const;
    bool holds(const ds::RuleProgram* program) const;

    const ds::HostObject& host_;
    const ds::FinishingModelTable& table_;
    BYTE* settings_;
};

// The default rotation rule, over the rule the configuration holds.
void defaultRotationRule(journal::JobFinishingConfig& config);
// A rotation rule entry (the model's or a render query's) into the configuration.
void convertRotationRule(const ds::RotationRuleEntry& entry, journal::JobFinishingConfig& config);

// The system settings the recorder writes, by SettingId: at the host
// object's system block, whatever offsets the settings themselves carry.
void setSystemSetting(const ds::HostObject* host, BYTE* settings, INT id, DWORD value) noexcept;

}  // namespace jf

// The setters by name.
extern "C" {
void jfSetJobFinishType(const ds::HostObject* host, BYTE* settings, DWORD value) noexcept;
void jfSetInstructionPageNumber(const ds::HostObject* host, BYTE* settings, DWORD value) noexcept;
void jfSetRepeatNumber(const ds::HostObject* host, BYTE* settings, DWORD value) noexcept;
void jfSetPhysicalPageNumber(const ds::HostObject* host, BYTE* settings, DWORD value) noexcept;
void jfSetTotalPhysicalPages(const ds::HostObject* host, BYTE* settings, DWORD value) noexcept;
void jfSetJobPageNumber(const ds::HostObject* host, BYTE* settings, DWORD value) noexcept;
void jfSetTotalJobPages(const ds::HostObject* host, BYTE* settings, DWORD value) noexcept;
void jfSetCopyNumber(const ds::HostObject* host, BYTE* settings, DWORD value) noexcept;
void jfSetInsertedBlankPage(const ds::HostObject* host, BYTE* settings, DWORD value) noexcept;
}
