// A template host over a string, with a settings buffer of the base layout,
// for the tests of this folder.
#pragma once

#include "eval/expression_evaluator.h"
#include "procsets/computed_fragments.h"
#include <settings/field_layout.h>
#include "templates/settings_reader.h"
#include "templates/template_dsl.h"
#include "templates/template_run.h"
#include "templates/pjl_text.h"

#include <cstring>
#include <string>
#include <vector>

namespace pscore::testing {

// Owns the settings bytes a test runs against, plus a second block that rules are evaluated with.
// It must outlive any TemplateSettings taken from it, since those only point into its buffer.
class SettingsImage {
public:
    // The main buffer starts zeroed and the second one filled with 0xff. The two offsets stored
    // here must agree with those StringHost::evalRule puts in its RuleLayout.
    SettingsImage() : bytes_(ds::kBaseSettingsSize), second_(ds::kBaseSettingsSize, 0xff) {
        set(tpl::at("iOffsetPS"), static_cast<LONG>(ds::kPrivateDevmodeSize));
        set(tpl::at("iOffsetSS"), static_cast<LONG>(ds::kBaseSystemBlockOffset));
    }
    TemplateSettings settings() { return {bytes_.data(), static_cast<DWORD>(bytes_.size())}; }
    void set(const Locator& at, LONG v) { tplWriteSetting(settings(), at, v); }
    // Clears the whole field before copying, so a shorter text is followed by zeros. A text as
    // long as the field or longer is cut to its size and leaves no NUL. The locator must lie
    // inside its region.
    void setText(const Locator& at, std::string_view text) {
        std::span<BYTE> r = tplSettingsRegion(settings(), at.kind);
        std::memset(r.data() + at.offset, 0, at.size);
        std::memcpy(r.data() + at.offset, text.data(), std::min<std::size_t>(text.size(), at.size));
    }
    // The offset counts bytes from the start of the buffer and needs no alignment; both bytes must
    // fit inside it.
    void setWord(DWORD offset, WORD v) { std::memcpy(bytes_.data() + offset, &v, 2); }
    std::vector<BYTE>& second() { return second_; }

private:
    std::vector<BYTE> bytes_;
    std::vector<BYTE> second_;
};

// Serves as the run's host and as the sink for fragments, so both kinds of text land in out in
// order. Procsets, model actions and fragments not written here leave short marks instead.
class StringHost : public TemplateHost, public FragmentOutput {
public:
    explicit StringHost(SettingsImage& image) : image_(image) {}

    std::string out;
    std::string title = "Doc";
    // Backs the span runText returns for the plain title; the next such request overwrites it.
    std::string plainTitle;
    FragmentState state;
    const TemplateItem* subs[6]{};
    std::vector<DWORD> records;
    int failAfter = -1;  // writes allowed before the output refuses

    // With -1 nothing is refused. A positive failAfter drops by one per write and then stays at 0,
    // where a refused write adds nothing to out.
    bool write(const char* bytes, DWORD count) override {
        if (failAfter == 0) return false;
        if (failAfter > 0) --failAfter;
        out.append(bytes, count);
        return true;
    }
    bool write(std::string_view text) override { return write(text.data(), static_cast<DWORD>(text.size())); }
    // The mark goes straight into out, so it doesn't count against failAfter.
    bool sendProcset(WORD id) override {
        out += "<P" + std::to_string(id) + ">";
        return true;
    }
    // Id 5 with the values 1 and 2 gives "<P5 1 2>".
    bool formatProcset(WORD id, std::span<const LONG> values) override {
        out += "<P" + std::to_string(id);
        for (LONG v : values) out += " " + std::to_string(v);
        out += ">";
        return true;
    }
    // A NotHere result still counts as success and leaves a mark such as "<F13>"; only Failed is
    // reported to the run.
    bool fragment(DWORD n, const TemplateSettings& s) override {
        FragmentResult r = writeFragment(n, s, state, *this);
        if (r == FragmentResult::NotHere) out += "<F" + std::to_string(n) + ">";
        return r != FragmentResult::Failed;
    }
    LONG evalRule(const LONG* rule, const TemplateSettings& s) override {
        RuleLayout layout{ds::kPrivateDevmodeSize, ds::kBaseSystemBlockOffset, s.size, nullptr, 0};
        // The pscore:: prefix is needed because this member hides the free function of the same
        // name.
        return pscore::evalRule(layout, rule, s.buffer, image_.second().data(), 0);
    }
    bool injection(DWORD) override { return false; }
    void modelAction(const TemplateSettings&, DWORD code, DWORD) override { out += "<A" + std::to_string(code) + ">"; }
    void moduleCall(const TemplateSettings&, const ModuleCallOperand&) override {}
    // Slots a test hasn't filled and numbers from 6 up both give null.
    const TemplateItem* subProgram(DWORD n) override { return n < 6 ? subs[n] : nullptr; }
    bool spoolRecord(const TemplateSettings&, const SpoolRecordOperand& r, std::span<const WCHAR>) override {
        records.push_back(r.subtype);
        return true;
    }
    void modeFlag(DWORD) override {}
    std::span<BYTE> pdevBytes() override { return {}; }
    std::span<const char> runText(LONG which) override {
        if (which == kRunTextTitle) return {title.data(), title.size()};
        if (which == kRunTextPlainTitle) {
            plainTitle = unescapedStringText({title.data(), title.size()});
            return {plainTitle.data(), plainTitle.size()};
        }
        return {};
    }

private:
    SettingsImage& image_;
};

}  // namespace pscore::testing
