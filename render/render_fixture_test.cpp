// The fixture's own parts, and the symbols the tests' generator finds in this process.
#include "render_fixture.h"

#include "ddi_hooks.h"
#include "driver_state.h"
#include <dorvax/package_printers.h>
#include "pdev_registry.h"

#include <dx/text.h>
#include <settings/model.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace {

// Guards logLines, because rkTestGenRecord appends to it and takeLog empties it; both must hold
// this lock for their whole access.
std::mutex logLock;
std::vector<std::string> logLines;

}  // namespace

// Default visibility keeps this object and rkTestGenRecord exported by name even in a build that
// hides symbols by default.
__attribute__((visibility("default"))) RkTestGenControl rkTestGenControl{};

extern "C" __attribute__((visibility("default"))) void rkTestGenRecord(const char* line) {
    std::lock_guard guard(logLock);
    logLines.emplace_back(line);
}

namespace rk_test {

namespace fs = std::filesystem;

std::vector<std::string> takeLog() {
    std::lock_guard guard(logLock);
    // The exchange hands out the old lines and leaves an empty log in one locked step, so a second
    // call straight after it returns nothing.
    return std::exchange(logLines, {});
}

int count(const std::vector<std::string>& log, const std::string& line) {
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

// The index is not checked: model must lie between 0 and kModelCount - 1.
std::u16string printerOf(int model) { return std::u16string(dx::wideView(ds::kModelTable.rows[model].name)); }

std::vector<int> oneModelPerRecord() {
    std::vector<int> models;
    std::vector<const ds::ModelRecord*> seen;
    for (int i = 0; i < static_cast<int>(ds::kModelCount); ++i) {
        const ds::ModelRecord* r = ds::kModelTable.rows[i].record;
        // Records are compared by address, so models that point at the same record count once and
        // the lowest index stands for them.
        if (std::find(seen.begin(), seen.end(), r) != seen.end()) continue;
        seen.push_back(r);
        models.push_back(i);
    }
    return models;
}

void RenderTest::installAs(const std::string& built, const std::string& installed) const {
    fs::copy_file(dxtest::packageBuildDirectory() / built, root_.driverDirectory() / installed,
                  fs::copy_options::overwrite_existing);
}

void RenderTest::SetUp() {
    root_.installPackageFiles();
    // Must follow installPackageFiles, whose dorvaxp.dll it overwrites.
    installAs("DXKTESTGEN.DLL", "dorvaxp.dll");
    fs::create_directories(root_.path() / "c/output");
    bool changed = false;
    std::string error;
    ASSERT_TRUE(dorvax::installPrinters(changed, error)) << error;
    // Control and log are cleared last, so nothing recorded while the printers were installed
    // shows up in a test's counts.
    rkTestGenControl = RkTestGenControl{};
    takeLog();
}

void RenderTest::TearDown() {
    // The in-process copy of the host leaves nothing behind for the next test.
    DrvDisableDriver();
    rk::resetPdevRegistry();
}

}  // namespace rk_test

using rk_test::RenderTest;

TEST_F(RenderTest, EveryPackagePrinterIsInstalled) {
    EXPECT_EQ(dorvax::packagePrinters().size(), 20u);
    EXPECT_EQ(rk_test::oneModelPerRecord().size(), 7u);
}
