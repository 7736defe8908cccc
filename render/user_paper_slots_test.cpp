// The rendering host's paper conversions take the user papers of the printer
// the converted settings name, read when the conversion starts.
#include "user_paper_slots.h"

#include <dx/handles.h>
#include <settings/bytes.h>
#include <settingstest/fake_store.h>
#include <settings/field_layout.h>
#include <settings/model_services.h>
#include <settings/paper_readers.h>
#include <settings/settings_callbacks.h>
#include <settingstest/test_host.h>
#include <settingstest/test_records.h>
#include <settings/user_paper_reader.h>
#include <win/devmode.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace rk {
namespace {

// Installs the callbacks first and wraps them second, then stores two user papers. The reader and
// source are global, so the destructor unbinds them to keep them out of later tests.
class RenderingUserPapers : public ::testing::Test {
protected:
    RenderingUserPapers() : host(2) {
        dsInstallSettingsCallbacks(&host.host());
        installUserPaperSlots(host.host());
        store.setBinary(ds::kUserPaperValue, ds::test::recordsBytes({ds::test::numberedPaper(0), ds::test::numberedPaper(1)}));
    }
    ~RenderingUserPapers() override {
        ds::setUserPaperSource(nullptr);
        ds::setUserPaperReader(nullptr);
    }

    // The printer's settings with the application's DEVMODE merged, as a PDEV's are.
    std::vector<BYTE> merged(HANDLE printer, SHORT paper) {
        ds::HostObject& h = host.host();
        std::vector<BYTE> settings(h.pDefaults, h.pDefaults + h.iSettingsSize);
        // Written before the merge, because the wrapped slot reads the papers of the printer named
        // in the destination buffer.
        ds::storeAt<DWORD>(settings.data(), h.iSystemBlockOffset + ds::systemField("hPrinter").offset,
                           dx::handleToSlot(printer));
        DEVMODEW app{};
        app.dmSpecVersion = DM_SPECVERSION;
        app.dmSize = sizeof app;
        // Only the paper size is flagged, so the merge has no other field to take from the
        // application.
        app.dmFields = DM_PAPERSIZE;
        app.dmPaperSize = paper;
        // The merge brings in dmPaperSize; the public-to-private mapping then derives iPaperSize
        // from it, so both are needed before the checks.
        ds::mergeSlot(h.pfnMergeDevmode)(&h, settings.data(), reinterpret_cast<const BYTE*>(&app));
        ds::mapSlot(h.pfnPublicToPrivate)(&h, settings.data());
        return settings;
    }
    static SHORT paperSize(const std::vector<BYTE>& s) {
        return ds::loadAt<SHORT>(s.data(), ds::devmodeField("dmPaperSize").offset);
    }
    static LONG paperIndex(const std::vector<BYTE>& s) {
        return ds::loadAt<LONG>(s.data(), ds::devmodeField("iPaperSize").offset);
    }

    ds::test::FakeStore store;
    ds::test::TestHost host;
};

// User papers are indexed after the model's own: with N model papers, 259 becomes N and 260
// becomes N + 1. Id 261 lies past the two stored records, and the lobby and null printers offer
// none, so those three are not kept.
TEST_F(RenderingUserPapers, AMergedDevmodeKeepsAUserPaperOfItsPrinter) {
    const LONG models = host.host().pModelRecord->iPaperCount;
    struct Case {
        HANDLE printer;
        SHORT paper;
        bool kept;
        LONG index;
    };
    for (const Case& c : {Case{store.handle, 259, true, models}, {store.handle, 260, true, models + 1},
                          {store.handle, 261, false, -1}, {store.lobby, 259, false, -1}, {nullptr, 259, false, -1}}) {
        const std::vector<BYTE> s = merged(c.printer, c.paper);
        EXPECT_EQ(paperSize(s) == c.paper, c.kept) << c.paper;
        if (c.kept) {
            EXPECT_EQ(paperIndex(s), c.index) << c.paper;
        } else {
            // A refused paper must fall back to one of the model's own, hence an index below the
            // model count; the -1 in these rows is not compared.
            EXPECT_LT(paperIndex(s), models) << c.paper;
        }
    }
}

// Dropping the second record between two merges makes 260 disappear while 259 stays, which would
// fail if the first set were cached.
TEST_F(RenderingUserPapers, EachConversionReadsThePrinterAfresh) {
    EXPECT_EQ(paperSize(merged(store.handle, 260)), 260);
    store.setBinary(ds::kUserPaperValue, ds::test::recordsBytes({ds::test::numberedPaper(0)}));
    EXPECT_NE(paperSize(merged(store.handle, 260)), 260);
    EXPECT_EQ(paperSize(merged(store.handle, 259)), 259);
}

}  // namespace
}  // namespace rk
