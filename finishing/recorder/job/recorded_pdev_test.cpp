// PDEVs through the package's rendering host, generator and recorder: which
// jobs are recorded, what a recorded PDEV carries, and the module itself.
#include "job/device_caps.h"
#include "job/job_state_life.h"
#include "job/recorder_entries.h"
#include "job/recorder_test_support.h"


#include <dx/module_info.h>
#include <dx/text.h>
#include <settings/finishing_model.h>
#include <win/errors.h>
#include <win/gdi.h>
#include <win/modules.h>

#include <array>
#include <cstring>
#include <string>

using namespace jf_test;

namespace {

// Reads 1 in the DEVMODE of a recorded PDEV and 0 in that of a plain one.
constexpr DWORD kJobFinishType = ds::systemCode("iJobFinishType");
constexpr int kModel = 4;

// The generator slots the recorder's entries replace, and the entry in each.
struct MergedSlot {
    int slot;
    int entry;
};
// Slot and entry numbers agree up to 28 and then part, as in slot 30 with entry 29 or slot 60 with
// entry 36. A slot missing here must keep the generator's function.
constexpr MergedSlot kMerged[] = {
    {1, 1},   {2, 2},   {3, 3},   {4, 4},   {5, 5},   {6, 6},   {12, 12}, {13, 13}, {14, 14}, {15, 15},
    {16, 16}, {17, 17}, {18, 18}, {19, 19}, {20, 20}, {21, 21}, {22, 22}, {23, 23}, {24, 24}, {25, 25},
    {26, 26}, {27, 27}, {28, 28}, {30, 29}, {51, 31}, {52, 32}, {56, 33}, {57, 34}, {59, 35}, {60, 36},
};

const PFN* slotsOf(const void* table) { return static_cast<const PFN*>(table); }

class RecordedPdev : public RecorderTest {};

// Rebuilds the expected table from kMerged and compares it slot by slot with the one the PDEV
// carries, so a change to the merge has to be made in kMerged as well.
TEST_F(RecordedPdev, TheMergedTableOverAllSixtyTwoSlots) {
    std::vector<BYTE> dm = devmode(kModel, kNupJob);
    EnabledPdev e = enable(kModel, &dm);
    ASSERT_NE(e.pdev, nullptr);
    const ds::HostObject* host = e.pdev->pHostObject;
    ASSERT_NE(host->pJfFuncTable, nullptr);
    const PFN* merged = slotsOf(e.pdev->pDdiTable);
    const PFN* generator = slotsOf(host->pPdlFuncTable);
    const PFN* recorder = slotsOf(host->pJfFuncTable);
    std::array<int, pscore::kPdlSlotCount> entryOf;
    // Entry 0 is a valid index, so -1 marks the slots left to the generator.
    entryOf.fill(-1);
    for (const MergedSlot& m : kMerged) entryOf[m.slot] = m.entry;
    for (int slot = 0; slot < pscore::kPdlSlotCount; ++slot) {
        const PFN expected = entryOf[slot] >= 0 ? recorder[entryOf[slot]] : generator[slot];
        EXPECT_EQ(merged[slot], expected) << "slot " << slot;
    }
    // These take entries 31, 33, 34 and 36, which are null in the recorder's table. The null
    // replaces the generator's function too; there is no falling back to it.
    for (int slot : {51, 56, 57, 60}) EXPECT_EQ(merged[slot], nullptr) << slot;
    EXPECT_EQ(merged[0], generator[0]);
    EXPECT_NE(merged[1], nullptr);
    // The merged table sits at the start of the job state, so one address serves as both.
    EXPECT_EQ(e.pdev->pDdiTable, e.pdev->pJfJobState);
    EXPECT_EQ(e.pdev->iPdevJfMode, pscore::kJfRecorded);
    EXPECT_EQ(ds::hostView(*host, e.pdev->pDevmode).read32(kJobFinishType), 1);
    disable(e);
}

// Uses a plain PDEV of the same model as the baseline, so the recorder's changes are measured
// against what the generator reports itself.
TEST_F(RecordedPdev, ARecordedPdevDropsTheGeneratorsOutputAndTellsTheRecordersCaps) {
    EnabledPdev plain = enable(kModel, nullptr);
    ASSERT_NE(plain.pdev, nullptr);
    ASSERT_EQ(plain.pdev->pJfJobState, nullptr);
    std::vector<BYTE> dm = devmode(kModel, kNupJob);
    const HDEV hdev = reinterpret_cast<HDEV>(0x1234);
    EnabledPdev e = enable(kModel, &dm, hdev);
    ASSERT_NE(e.pdev, nullptr);
    jf::JfJobState* state = e.state();
    ASSERT_NE(state, nullptr);

    // The exported name carries the stdcall suffix: four arguments of four bytes each make 16.
    auto writeDev = reinterpret_cast<pscore::PdlWriteDevFn>(GetProcAddress(e.pdev->pHostObject->hJfModule, "_jfWriteDev@16"));
    ASSERT_NE(writeDev, nullptr);
    EXPECT_EQ(e.pdev->pfnWriteDev, writeDev);
    EXPECT_NE(plain.pdev->pfnWriteDev, writeDev);
    const char bytes[] = "%!PS-Adobe-3.0\n";
    // The text is 15 bytes without its terminator. The call reports them all as written, yet
    // neither the output buffer nor the journal offset moves, so the generator's own output does
    // not end up in the journal.
    EXPECT_EQ(e.pdev->pfnWriteDev(reinterpret_cast<pscore::PdlPdev*>(e.pdev), 0, bytes, 15), 15);
    EXPECT_EQ(state->outputFill, 0u);
    EXPECT_EQ(state->journalOffset, 0u);

    // The mask says which of the generator's bits survive, and the second number which bits are
    // set regardless. The graphics caps below follow the same pattern.
    EXPECT_EQ(e.gdiInfo.flTextCaps, (plain.gdiInfo.flTextCaps & 0x198u) | 0x1C67u);
    EXPECT_EQ(e.devInfo.flGraphicsCaps, (plain.devInfo.flGraphicsCaps & 0x420u) | 0x211Fu);
    EXPECT_EQ(e.devInfo.flGraphicsCaps2, 0u);
    // The resolution stands for the values that must pass through unaltered.
    EXPECT_EQ(e.gdiInfo.ulHorzRes, plain.gdiInfo.ulHorzRes);

    EXPECT_EQ(state->hdev, hdev);
    EXPECT_EQ(state->surfaceFormat, static_cast<ULONG>(BMF_24BPP));
    EXPECT_EQ(state->substitutionAllowed, 1);
    EXPECT_EQ(state->stickyError, 0u);
    EXPECT_EQ(state->config.word(journal::cfg::kLayoutMode), journal::kLayoutNup);
    const jf::JobDatum& name = state->data[jf::kDatumPrinterName];
    ASSERT_NE(name.text, nullptr);
    // The datum counts bytes, so the length is halved to get two-byte characters.
    EXPECT_EQ(std::u16string(name.text, name.bytes / 2), printerName(kModel)) << std::u16string(name.text).size() << " " << name.bytes;
    disable(e);
    disable(plain);
}

// Feeds all ones and then all zeros through the adjustment, which separates the bits that are kept
// from those that are forced.
TEST(DeviceCaps, AnAllOnesGeneratorValueKeepsOnlyItsOwnBits) {
    GDIINFO gi;
    DEVINFO di;
    std::memset(&gi, 0xFF, sizeof gi);
    std::memset(&di, 0xFF, sizeof di);
    jf::adjustDeviceCaps(sizeof gi, reinterpret_cast<ULONG*>(&gi), sizeof di, &di);
    // Kept bits 0x198 together with forced bits 0x1C67 give 0x1DFF; for the graphics caps, 0x420
    // with 0x211F gives 0x253F.
    EXPECT_EQ(gi.flTextCaps, 0x1DFFu);
    EXPECT_EQ(di.flGraphicsCaps, 0x253Fu);
    EXPECT_EQ(di.flGraphicsCaps2, 0u);
    EXPECT_EQ(gi.flRaster, 0xFFFFFFFFu);
    EXPECT_EQ(di.iDitherFormat, 0xFFFFFFFFu);
    std::memset(&gi, 0, sizeof gi);
    std::memset(&di, 0, sizeof di);
    jf::adjustDeviceCaps(sizeof gi, reinterpret_cast<ULONG*>(&gi), sizeof di, &di);
    // With nothing to keep, just the forced bits remain.
    EXPECT_EQ(gi.flTextCaps, 0x1C67u);
    EXPECT_EQ(di.flGraphicsCaps, 0x211Fu);
}

// Callers may pass shorter structures, and a field may be touched only if it lies wholly within
// the size given.
TEST(DeviceCaps, NothingChangesBeyondTheSizesPassed) {
    GDIINFO gi;
    DEVINFO di;
    std::memset(&gi, 0xFF, sizeof gi);
    std::memset(&di, 0xFF, sizeof di);
    // The first size ends one byte short of the end of flTextCaps, so that field stays as it was.
    // The second ends right where flGraphicsCaps2 begins, so flGraphicsCaps is still adjusted and
    // its neighbour is not.
    jf::adjustDeviceCaps(offsetof(GDIINFO, flTextCaps) + 3, reinterpret_cast<ULONG*>(&gi),
                         offsetof(DEVINFO, flGraphicsCaps2), &di);
    EXPECT_EQ(gi.flTextCaps, 0xFFFFFFFFu);
    EXPECT_EQ(di.flGraphicsCaps, 0x253Fu);
    EXPECT_EQ(di.flGraphicsCaps2, 0xFFFFFFFFu);
    // With sizes of zero the pointers must not be followed, so null is allowed.
    jf::adjustDeviceCaps(0, nullptr, 0, nullptr);
    // The size stops before iDitherFormat, so its content is ignored and 24 bits per pixel is the
    // default; with the full size below, the field decides.
    EXPECT_EQ(jf::recordedSurfaceFormat(offsetof(DEVINFO, iDitherFormat), &di), static_cast<ULONG>(BMF_24BPP));
    di.iDitherFormat = BMF_1BPP;
    EXPECT_EQ(jf::recordedSurfaceFormat(sizeof di, &di), static_cast<ULONG>(BMF_1BPP));
}

// Each case has to end in a plain PDEV: the generator's own table, no job state and a finishing
// type of 0.
TEST_F(RecordedPdev, JobsWithoutLayoutWorkGoToTheGeneratorUnchanged) {
    ds::HostObject* host = hostOf(kModel);
    ASSERT_NE(host, nullptr);
    const auto* shipped = static_cast<const ds::FinishingModelTable*>(host->pFinishingModel);
    // Each copy differs from the shipped table in one field, so a case fails for that reason
    // alone.
    ds::FinishingModelTable oldVersion = *shipped, otherSize = *shipped;
    oldVersion.version = 2;
    otherSize.size = 156 + 4;
    struct Case {
        const char* name;
        bool withDevmode;
        std::vector<SettingValue> settings;
        const ds::FinishingModelTable* table;
    };
    // The last two cases use the settings that are recorded with the shipped table, so only the
    // altered table can make them plain.
    const Case cases[] = {
        {"the printer's defaults (the main job)", false, {}, shipped},
        {"layout choice 0 without N-up", true, {{ds::devmodeCode("iJFOption"), 0}, {ds::devmodeCode("iMultiImage"), 0}}, shipped},
        {"N-up on a table of another version", true, kNupJob, &oldVersion},
        {"N-up on a table of another size", true, kNupJob, &otherSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host->pFinishingModel = c.table;
        std::vector<BYTE> dm = devmode(kModel, c.settings);
        // A null DEVMODE selects the printer's defaults, and the empty settings of the first case
        // are then unused.
        EnabledPdev e = enable(kModel, c.withDevmode ? &dm : nullptr);
        ASSERT_NE(e.pdev, nullptr);
        EXPECT_EQ(e.pdev->pDdiTable, host->pPdlFuncTable);
        EXPECT_EQ(e.pdev->pJfJobState, nullptr);
        EXPECT_EQ(e.pdev->iPdevJfMode, pscore::kJfPlain);
        EXPECT_EQ(ds::hostView(*host, e.pdev->pDevmode).read32(kJobFinishType), 0);
        EXPECT_NE(reinterpret_cast<FARPROC>(e.pdev->pfnWriteDev), GetProcAddress(host->hJfModule, "_jfWriteDev@16"));
        disable(e);
    }
    // The altered tables are locals, so the host must not keep pointing at them.
    host->pFinishingModel = shipped;
}

// Goes through GDI instead of calling the entries directly, so the interface half of the driver
// takes part as well.
TEST_F(RecordedPdev, TheMainJobsDocumentPrintsAndARecordedJobGetsItsJournalPathFromTheInterfaceHalf) {
    const std::u16string name = printerName(kModel);
    std::vector<BYTE> dm = devmode(kModel, kNupJob);
    // GDI disables the driver with its last DC: no PDEV of the test may outlive it.
    releaseHosts();
    // No DEVMODE is given, so the printer's defaults apply and the job stays plain; the second DC
    // passes dm to be recorded.
    HDC plain = CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Plain", u"C:\\OUTPUT\\plain.prn", nullptr, 0};
    EXPECT_GT(StartDocW(plain, &doc), 0);
    EXPECT_GT(EndDoc(plain), 0);
    EXPECT_TRUE(DeleteDC(plain));

    HDC recorded = CreateDCW(nullptr, name.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(dm.data()));
    ASSERT_NE(recorded, nullptr) << GetLastError();
    DOCINFOW journal{sizeof(DOCINFOW), u"Recorded", u"C:\\OUTPUT\\recorded.prn", nullptr, 0};
    // The interface half hands the recorder its temporary file at StartDoc.
    EXPECT_GT(StartDocW(recorded, &journal), 0) << GetLastError();
    // The test is about StartDoc succeeding with the journal path handed over, so the document is
    // dropped without a page.
    EXPECT_GT(AbortDoc(recorded), 0);
    EXPECT_TRUE(DeleteDC(recorded));
}

TEST_F(RecordedPdev, TheInstalledModuleExportsItsThreeNames) {
    HMODULE module = loadPackageModule(u"DORVAXJ.DLL");
    ASSERT_NE(module, nullptr);
    auto writeDev = reinterpret_cast<pscore::PdlWriteDevFn>(GetProcAddress(module, "_jfWriteDev@16"));
    ASSERT_NE(writeDev, nullptr);
    // Even a null PDEV gets the full count back, so the function answers without needing one.
    EXPECT_EQ(writeDev(nullptr, 0, "abc", 3), 3);
    auto info = reinterpret_cast<const dx::ModuleInfoRecord* (*)() noexcept>(GetProcAddress(module, "ModuleInfo"));
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info()->moduleLine, "Module: Job Finishing Core");
    const std::string version = info()->versionLine;
    for (const char* part : {"ZELTRAK", "4.0.1.13", "2.2.0.20", "Time Stamp"})
        EXPECT_NE(version.find(part), std::string::npos) << part;
    for (const char* line : info()->bannerLines) EXPECT_NE(line, nullptr);
    auto get = reinterpret_cast<const void* (*)() noexcept>(GetProcAddress(module, "GetFuncTable"));
    ASSERT_NE(get, nullptr);
    const PFN* table = static_cast<const PFN*>(get());
    // This list and the four null entries below together cover entries 0 to 36.
    for (int entry : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                      26, 27, 28, 29, 30, 32, 35})
        EXPECT_NE(table[entry], nullptr) << entry;
    // One function serves both entries.
    EXPECT_EQ(table[16], table[17]);
    // The entries behind the null slots 51, 56, 57 and 60 of the merged table.
    for (int entry : {31, 33, 34, 36}) EXPECT_EQ(table[entry], nullptr) << entry;
    FreeLibrary(module);
}

// Follows the module through two rounds of set-up and shutdown. The heap exists only between
// GetFuncTable and jfDisableDriver, and fFirstCall is 0 just for that time.
TEST(RecorderModule, DisablingTheDriverLetsTheNextGetFuncTableSetUpANewHeap) {
    ASSERT_NE(GetFuncTable(), nullptr);
    EXPECT_EQ(jf::recorderModuleState().fFirstCall, 0);
    jfDisableDriver();
    EXPECT_EQ(jf::recorderModuleState().fFirstCall, 1);
    EXPECT_EQ(jf::newJobState(), nullptr);  // no heap between the two
    ASSERT_NE(GetFuncTable(), nullptr);
    jf::JfJobState* state = jf::newJobState();
    ASSERT_NE(state, nullptr);
    // A new job state starts with no flags, hence with no document running.
    EXPECT_EQ(state->flags, 0u);
    jf::freeJobState(state);
    // freeJobState also clears the caller's pointer, so a stale state cannot be used by accident.
    EXPECT_EQ(state, nullptr);
    // Ends the second round too, leaving the module ready for a first call again.
    jfDisableDriver();
}

}  // namespace
