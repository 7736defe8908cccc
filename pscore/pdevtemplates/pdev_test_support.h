// A device record for the tests of template runs: the fixed part followed by
// the live and the second settings copy (base layout), over the real spool
// stream with a test output-hooks module.
#pragma once

#include "output/output_test_support.h"
#include <settings/field_layout.h>
#include "pdevtemplates/pdev_templates.h"
#include "templates/settings_reader.h"
#include "templates/template_dsl.h"

#include <memory>

namespace pscore::testing {

// The owners of the record's other state that template tests run without:
// their fragments write nothing, their state has nothing to reset, no
// device font was used.
namespace no_owners {
inline BOOL noFragment(PdlPdev*, DWORD, BYTE*) noexcept { return TRUE; }
inline void noReset(PdlPdev*) noexcept {}
inline void noFonts(PdlPdev*, std::vector<std::string>&) noexcept {}
}  // namespace no_owners

inline PdevTemplateHooks noTemplateOwners() { return {no_owners::noFragment, no_owners::noReset, no_owners::noFonts}; }

class TemplatePdev {
public:
    static constexpr DWORD kSize = ds::kBaseSettingsSize;

    TemplatePdev() {
        jfHeapInit();
        Wire::current() = &wire;
        pdlSetSpoolerServices({testWritePrinter, testLoadLibrary, testGetProcAddress, testFreeLibrary});
        pdlSetTemplateHooks(noTemplateOwners());
        const std::size_t fixed = (sizeof(PdlPdev) + 15) / 16 * 16;
        storage_ = std::make_unique<std::max_align_t[]>((fixed + 2 * kSize) / sizeof(std::max_align_t) + 1);
        BYTE* base = reinterpret_cast<BYTE*>(storage_.get());
        std::memset(base, 0, fixed + 2 * kSize);
        pdev = new (base) PdlPdev{};
        pdev->prefix.dwMagic = kPdlPdevMagic;
        pdev->prefix.iSettingsOffset = static_cast<DWORD>(fixed);
        pdev->prefix.iSettingsSize = kSize;
        pdev->prefix.iSecondCopyOffset = static_cast<DWORD>(fixed + kSize);
        pdev->prefix.pDevmode = base + fixed;
        pdev->prefix.hPdevPrinter = reinterpret_cast<HANDLE>(0x77);
        pdev->iResolution = 600;
        pdev->hooks.fRequested = 1;
        pdev->fBracketingOn = 1;
        pdev->flags2 = kPageOutputBegun;
        set(tpl::at("iOffsetPS"), static_cast<LONG>(ds::kPrivateDevmodeSize));
        set(tpl::at("iOffsetSS"), static_cast<LONG>(ds::kBaseSystemBlockOffset));
        SpoolModelInputs model{rule_, &layout_, u"DORVAXS.DLL"};
        pdlSpoolInit(pdev, model);
        pdlPushFilter(pdev, kFilterDeviceSink, nullptr);
        pdlBindSpoolerDll(pdev, 7, u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\", u"DORVAXS.DLL");
        pdlTemplatesEnable(pdev);
        pdlClearSecondSettings(pdev);
    }
    ~TemplatePdev() {
        pdlTemplatesDisable(pdev);
        pdlPopAllFilters(pdev);
        pdlSpoolFree(pdev);
        pdev->~PdlPdev();
        Wire::current() = nullptr;
        jfHeapTerm();
    }
    TemplatePdev(const TemplatePdev&) = delete;
    TemplatePdev& operator=(const TemplatePdev&) = delete;

    TemplateSettings live() { return {pdev->prefix.pDevmode, kSize}; }
    void set(const Locator& at, LONG v) { tplWriteSetting(live(), at, v); }
    LONG get(const Locator& at) { return tplReadSetting(live(), at); }
    void setBytes(const Locator& at, const void* bytes, std::size_t n) {
        std::span<BYTE> r = tplSettingsRegion(live(), at.kind);
        std::memset(r.data() + at.offset, 0, at.size);
        std::memcpy(r.data() + at.offset, bytes, std::min<std::size_t>(n, at.size));
    }
    void setText(const Locator& at, std::string_view text) { setBytes(at, text.data(), text.size()); }

    // Everything sent, as records, after flushing.
    std::vector<Record> records() {
        pdlFlushFilters(pdev);
        pdlSpoolFlush(pdev);
        std::vector<Record> all;
        for (const Bytes& b : wire.hookBuffers) parseRecords(b, all);
        return all;
    }
    // The job text: the data records' payloads.
    std::string text() {
        std::string out;
        for (const Record& r : records())
            if (r.header.type == kSpoolData) out.append(r.payload.begin(), r.payload.end());
        return out;
    }

    Wire wire;
    PdlPdev* pdev = nullptr;

private:
    std::unique_ptr<std::max_align_t[]> storage_;
    RuleLayout layout_{ds::kPrivateDevmodeSize, ds::kBaseSystemBlockOffset, kSize, nullptr, 0};
    LONG rule_[2] = {1, -10};
};

}  // namespace pscore::testing
