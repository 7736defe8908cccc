// The TemplateHost of a device record: writes go through the output core,
// procsets through the resource lookup, fragments to the computed fragments
// or to their owners, spool records to the spool stream, model actions and
// module calls to the host object.
#pragma once

#include "procsets/computed_fragments.h"
#include "pdevtemplates/pdev_templates.h"

#include <optional>
#include <string>
#include <string_view>

namespace pscore {

class PdevTemplateHost : public TemplateHost {
public:
    explicit PdevTemplateHost(PdlPdev& pdev) : pdev_(pdev) {}

    // Set when an injection or a fragment's procset failed to write: the run
    // then answers WriteFailed.
    bool failed() const { return failed_; }

    bool write(const char* bytes, DWORD count) override;
    bool sendProcset(WORD id) override;
    bool fragment(DWORD number, const TemplateSettings& settings) override;
    LONG evalRule(const LONG* rule, const TemplateSettings& settings) override;
    bool injection(DWORD id) override;
    void modelAction(const TemplateSettings& settings, DWORD code, DWORD flag) override;
    void moduleCall(const TemplateSettings& settings, const ModuleCallOperand& call) override;
    const TemplateItem* subProgram(DWORD number) override;
    bool spoolRecord(const TemplateSettings& settings, const SpoolRecordOperand& record,
                     std::span<const WCHAR> text) override;
    void modeFlag(DWORD n) override;
    std::span<BYTE> pdevBytes() override;
    std::span<const char> runText(LONG which) override;

    // A procset's text written in mode 0; false when missing or not written.
    bool writeProcset(WORD id, const TemplateSettings& settings);
    // The page being written uses the procset, sent before or not.
    void noteProcsetUse(WORD id, const TemplateSettings& settings);
    // A format resource filled with values; false when missing, not matching or not written.
    bool writeFormat(WORD id, std::span<const LONG> values, const TemplateSettings& settings);

private:
    class Fragments;

    std::optional<std::string_view> findResource(WORD id, const TemplateSettings& settings);
    bool ownFragment(DWORD number, const TemplateSettings& settings);
    void noteSuppliedResource(std::string_view text);
    bool documentLists(const TemplateSettings& settings);
    bool pageLists(const TemplateSettings& settings);
    bool overlayFormStart(const TemplateSettings& settings);
    FragmentState fragmentState(const TemplateSettings& settings);
    void keepFragmentState(const FragmentState& state);
    void stateReset();
    bool replay(const TemplateSettings& settings, const SpoolRecordOperand& record);

    PdlPdev& pdev_;
    std::string plainTitle_;  // the run text kRunTextPlainTitle points into
    bool failed_ = false;
    int replayDepth_ = 0;
};

}  // namespace pscore
