// The services table's slots over a model's HostObject: paper geometry by
// orientation (a user paper's too), the module list, the tray list, duplex and copies, rules
// through slot 1, and the table's shape.
#include "settings/ui_func_table.h"
#include "settings/services_slots.h"
#include "settings/services_table.h"
#include "settings/settings_callbacks.h"

#include "papers/driver_query.h"
#include "papers/user_papers.h"
#include "settings/bytes.h"
#include "settings/defaults.h"
#include "settingstest/fake_store.h"
#include "settings/mapping.h"
#include "settings/model_services.h"
#include "settings/paper_readers.h"
#include "settings/printer_settings.h"
#include "settings/setting_codes.h"
#include "settingstest/test_host.h"
#include "settingstest/test_records.h"
#include "settings/user_paper_reader.h"
#include <win/devmode.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace ds {
namespace {

// Each test gets a fresh host that points at the shared table, and a settings buffer of its own
// copied from the defaults, so a test may overwrite settings freely. State outside the fixture,
// such as the user paper reader, is not reset here; a test that sets it must put it back.
class ServicesSlots : public ::testing::Test {
protected:
    // Model 2 with its one add-on module absent, its defaults as the settings.
    ServicesSlots() : t(2, {nullptr}) {
        // The cast only satisfies the type of the field. The table itself is const and must not be
        // written through this pointer; a test that needs another slot entry changes a copy.
        t.host().pServicesTable = const_cast<DriverServicesTable*>(piGetServicesTable());
        // The defaults are made before the next line copies them. EXPECT is used because gtest's
        // ASSERT macros return from the function and cannot be used in a constructor.
        EXPECT_TRUE(dsSetDefaults(&t.host(), 2));
        settings.assign(t.defaults(), t.defaults() + t.host().iSettingsSize);
    }
    HostObject* host() { return &t.host(); }
    // Writes four bytes and does not test the address for null, so id must name a setting that
    // exists and is four bytes wide. Id 1021 is a 16-bit one and is written separately where it is
    // tested.
    void setId(INT id, LONG value) { storeAt<LONG>(dsSettingAddress(host(), settings.data(), dsGetSettingCode(id), 4), 0, value); }
    void setWord(DWORD code, WORD value) { storeAt<WORD>(dsSettingAddress(host(), settings.data(), code, 2), 0, value); }
    WORD word(DWORD code) { return loadAt<WORD>(dsSettingAddress(host(), settings.data(), code, 2), 0); }
    // The model list index of a paper id.
    LONG paperIndex(DWORD id) {
        // Setting 1002 holds a position in this list, not the paper id, so tests that think in ids
        // have to translate first.
        const ModelRecord& r = *host()->pModelRecord;
        for (LONG i = 0; i < r.iPaperCount; ++i)
            if (r.pPapers[i].paperId == id) return i;
        // ADD_FAILURE marks the test as failed without returning, which lets this non-void helper
        // go on with index 0.
        ADD_FAILURE() << "no paper " << id;
        return 0;
    }
    // Stores the paper as a list index and the orientation as its private value. Landscape stores
    // 1, which belongs to the pair {2, 1}; its first value is not 1, so portrait() answers false.
    void choose(DWORD paperId, bool landscape) {
        setId(1002, paperIndex(paperId));
        setId(1001, landscape ? 1 : 0);  // private values of the orientation pairs {1, 0}, {2, 1}
    }

    test::TestHost t;
    std::vector<BYTE> settings;
};

// What the geometry slots answer for the current paper.
struct Geometry {
    // The margins run top, left, bottom, right: in {2400, 3000, 60, 50, 80, 70, 1, 0} the top is
    // 60, the left 50, the bottom 80 and the right 70. The last two are the unit kind, 1 or 2, and
    // the envelope flag, 0 or 1.
    LONG width, height, top, left, bottom, right, unitKind, envelope;
};

// The checks are EXPECTs, so one wrong value does not hide the others. They carry no case name of
// their own; callers that loop over cases set a SCOPED_TRACE first.
void expectGeometry(const HostObject* host, BYTE* s, const Geometry& g) {
    EXPECT_EQ(piGetPaperWidth(host, s), g.width);
    EXPECT_EQ(piGetPaperHeight(host, s), g.height);
    EXPECT_EQ(piGetTopMargin(host, s), g.top);
    EXPECT_EQ(piGetLeftMargin(host, s), g.left);
    EXPECT_EQ(piGetBottomMargin(host, s), g.bottom);
    EXPECT_EQ(piGetRightMargin(host, s), g.right);
    EXPECT_EQ(piGetPaperUnitKind(host, s), g.unitKind);
    // Despite the slot's name, the value compared here is the envelope flag.
    EXPECT_EQ(piGetPaperUnitsWord(host, s), g.envelope);
}

// What the table must hold: each built slot the entry point of its name
// (the pass-throughs to the UI control core, private to their file, are
// checked as set) ...
#define SLOT(name) \
    { ServicesSlot::name, reinterpret_cast<void*>(::name) }
// The null entry is the mark EverySlotIsFilled looks for: it then asks only that the slot is not
// null, since there is no public address to compare with.
#define PASS(name) \
    { ServicesSlot::name, nullptr }
// A slot may stand in this list or in kSessionSlots, but not in both and not twice, or the insert
// checks in EverySlotIsFilled fail.
const struct {
    ServicesSlot slot;
    void* entry;
} kFilledSlots[] = {
    SLOT(dsFetchSettings), SLOT(dsEvalRule), SLOT(piGetModelTable),
    SLOT(piSetDuplex), SLOT(piSetCopies), SLOT(piGetBinList), SLOT(piSelectBin), SLOT(piSetOrientation),
    SLOT(piQueryFeature), SLOT(piQueryFeatureOption), SLOT(piReloadPrinterSettings),
    SLOT(piCanReloadPrinterSettings), SLOT(piGetModuleCount), SLOT(piGetModuleListIndex),
    SLOT(piGetModuleStringId), SLOT(piGetModuleFileName), SLOT(piIsListedModuleKind),
    SLOT(piIsPortrait), SLOT(piGetMirror), SLOT(piGetNegative),
    SLOT(piGetEdgeToEdge), SLOT(piGetPaperUnitsWord), SLOT(piGetPaperUnits),
    SLOT(piIsPaperAvailable), SLOT(piIsOrientationAvailable), SLOT(piGetNupBorders),
    SLOT(piGetMinPaperWidth), SLOT(piGetMinPaperHeight), SLOT(piGetMaxPaperWidth),
    SLOT(piGetMaxPaperHeight), SLOT(piGetScale), SLOT(piGetRotation),
    SLOT(piGetPaperResolution), SLOT(piGetNup), SLOT(piQueryFeature27),
    SLOT(piQueryFeature28), SLOT(piGetTopMargin), SLOT(piGetLeftMargin),
    SLOT(piGetBottomMargin), SLOT(piGetRightMargin), SLOT(piGetPaperWidth),
    SLOT(piGetPaperHeight), SLOT(piGetPaperUnitKind), SLOT(piGetPaperCount),
    SLOT(piGetOrientationCount), SLOT(piGetPaperSizeCode), SLOT(piGetOrientationCode),
    SLOT(piGetPrinterDataInt), SLOT(piSetPrinterDataInt), PASS(piAddPages),
    PASS(piAttachLegacyLook), PASS(piGetPageSetting), PASS(piSetPageSetting),
    PASS(piGetPageSettingText), PASS(piCopyPageSettingData), PASS(piCreateAddOnPage),
    PASS(piCreateAddOnDialog), PASS(piDestroyAddOn), PASS(piGetAddOnSession),
    PASS(piIsAddOnAttached), PASS(piGetAddOnSettings), PASS(piHideAddOn),
    PASS(piEnableAddOn), PASS(piRunAddOnDialog), PASS(piGetAddOnPageDescription),
    PASS(piRegisterItemType), PASS(piUnregisterItemType), PASS(piSkipSheetHeader),
    PASS(piGetPageCurrentSettings), PASS(piThemeAddOn), PASS(piDrawAddOnThemeBackground),
    PASS(piIsAddOnRightToLeft), PASS(piGetAddOnLayoutDirection),
};
#undef SLOT
#undef PASS

// ... and the sheet session's entries, which the property sheets fill.
const ServicesSlot kSessionSlots[] = {
    ServicesSlot::piApplySheet,
    ServicesSlot::piItemEvent, ServicesSlot::piCallComPropSheet, ServicesSlot::piEndSheet,
    ServicesSlot::piGetPageList, ServicesSlot::piGetDialogTriggers, ServicesSlot::piGetConditionMessages1,
    ServicesSlot::piGetConditionMessages2, ServicesSlot::piGetConditionMessages3, ServicesSlot::piGetHtmlProperties,
    ServicesSlot::piGetHostObject, ServicesSlot::piGetLanguageModule, ServicesSlot::piGetDriverModule,
    ServicesSlot::piGetPrinterName, ServicesSlot::piGetSheetCaption, ServicesSlot::piGetSheetCaption2,
    ServicesSlot::dsGetField8, ServicesSlot::piGetSheetUiModule, ServicesSlot::piGetComPropSheetHandle,
    ServicesSlot::piGetAddedPages, ServicesSlot::piGetAddedPageCount, ServicesSlot::piGetDevmodeSize,
    ServicesSlot::piGetSystemBlockOffset, ServicesSlot::piGetSettingsSize, ServicesSlot::piGetPrinterBlockBase,
    ServicesSlot::dsGetField24, ServicesSlot::piGetWorkingSettings, ServicesSlot::piGetDefaultsCopy,
    ServicesSlot::piSetSheetResult, ServicesSlot::piSetSheetUiModule, ServicesSlot::piAdjustBusyCount,
    ServicesSlot::piSetAddedPages, ServicesSlot::piSetAddedPageCount, ServicesSlot::piHasComPropSheet,
    ServicesSlot::piHasEndSheet, ServicesSlot::piGetSheetResult, ServicesSlot::piIsDocumentSheet,
    ServicesSlot::piIsDeviceSheet, ServicesSlot::piIsBusy, ServicesSlot::piIsReadOnly,
    ServicesSlot::piGetSheetVariant, ServicesSlot::piIsDocumentMode, ServicesSlot::piIsMirroringAllowed,
    ServicesSlot::piIsRightToLeftLanguage, ServicesSlot::piGetSheetPageCount, ServicesSlot::piSetSheetPageCount,
};

// Collects the slot numbers of both lists in a set while checking the entries, so the test covers
// the lists as well as the table.
TEST_F(ServicesSlots, EverySlotIsFilled) {
    const DriverServicesTable* table = piGetServicesTable();
    // Two calls must give the same address: the table is shared, not built per call.
    ASSERT_EQ(table, piGetServicesTable());
    std::set<int> listed;
    for (const auto& f : kFilledSlots) {
        // insert() reports false in second when the number is already there, which exposes a slot
        // listed twice.
        EXPECT_TRUE(listed.insert(static_cast<int>(f.slot)).second) << static_cast<int>(f.slot);
        if (f.entry) {
            EXPECT_EQ(table->at(f.slot), f.entry) << "slot " << static_cast<int>(f.slot);
        } else {
            EXPECT_NE(table->at(f.slot), nullptr) << "slot " << static_cast<int>(f.slot);
        }
    }
    for (ServicesSlot s : kSessionSlots) {
        EXPECT_TRUE(listed.insert(static_cast<int>(s)).second) << static_cast<int>(s);
        EXPECT_NE(table->at(s), nullptr) << "slot " << static_cast<int>(s);
    }
    // Goes over the raw array, so a slot that neither list names is still checked for null.
    for (int i = 0; i < kServicesTableSlots; ++i) EXPECT_NE(table->slots[i], nullptr) << "slot " << i;
    // Duplicates were ruled out above, so a smaller count means that a slot is missing from both
    // lists.
    EXPECT_EQ(listed.size(), static_cast<std::size_t>(kServicesTableSlots)) << "every slot is in one of the lists";
}

// Sizes and margins are dots at 300 per inch. Paper 1 is Letter, 8.5 by 11 inches, hence 2550 by
// 3300, and its side margins of 75 are a quarter inch. Paper 9 is A4: 210 mm / 25.4 * 300 gives
// 2480. Landscape swaps width and height; A4's margins are equal on all four sides, so only the
// user paper test shows how margins turn.
TEST_F(ServicesSlots, PaperGeometryFollowsTheOrientation) {
    const struct {
        DWORD paper;
        bool landscape;
        Geometry geometry;
    } cases[] = {
        {9, false, {2480, 3507, 50, 50, 50, 50, 1, 0}},
        {9, true, {3507, 2480, 50, 50, 50, 50, 1, 0}},
        {1, false, {2550, 3300, 50, 75, 50, 75, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.paper << (c.landscape ? " landscape" : " portrait"));
        choose(c.paper, c.landscape);
        BYTE* s = settings.data();
        EXPECT_EQ(piIsPortrait(host(), s), c.landscape ? 0 : 1);
        expectGeometry(host(), s, c.geometry);
    }
    choose(20, false);  // #10 envelope
    EXPECT_EQ(piGetPaperUnitsWord(host(), settings.data()), 1);
}

// With paper 256 the size comes from settings 1003 and 1004 instead of a paper record. Stored as
// 2000 by 3000, it reads 3000 by 2000 in landscape, and the width is 2000 again once the
// orientation goes back to portrait.
TEST_F(ServicesSlots, CustomSizeTakesTheSettingsTurnedWithThePage) {
    choose(256, true);
    setId(1003, 2000);  // iPaperWidth
    setId(1004, 3000);  // iPaperHeight
    BYTE* s = settings.data();
    EXPECT_EQ(piGetPaperWidth(host(), s), 3000);
    EXPECT_EQ(piGetPaperHeight(host(), s), 2000);
    // Only equality is asked for: the bottom margin follows the top one, and the right margin the
    // left one.
    EXPECT_EQ(piGetBottomMargin(host(), s), piGetTopMargin(host(), s));
    EXPECT_EQ(piGetRightMargin(host(), s), piGetLeftMargin(host(), s));
    EXPECT_EQ(piGetPaperUnitKind(host(), s), 1);
    setId(3010, 1);  // iPaperUnits: inches
    EXPECT_EQ(piGetPaperUnitKind(host(), s), 2);
    setId(1001, 0);
    EXPECT_EQ(piGetPaperWidth(host(), s), 2000);
}

// User papers are numbered on from the model's list: index iPaperCount is the first stored record
// and iPaperCount + 1 the second. The two records differ in width, 2400 against 2401, so an answer
// from the wrong record shows.
TEST_F(ServicesSlots, UserPaperAnswersTheGeometrySlots) {
    test::FakeStore store;
    test::StoredPaper envelope = test::numberedPaper(1);
    envelope.envelope = 1;
    envelope.unit = 2;
    store.setBinary(kUserPaperValue, test::recordsBytes({test::numberedPaper(0), envelope}));
    // Freed here and again at the end, so that papers read for another test do not answer in this
    // one, nor this store's papers in a later one.
    dsUpmFreeAll();
    // The reader is set for the whole process, not for this host. It must be cleared at the end,
    // because NoPaperRecordAnswersZero counts on there being no user papers.
    setUserPaperReader(cachedUserPapers);
    // A named object, so the printer scope lasts through all the checks below.
    const PrinterScope office(*host(), u"Office", settings.data());
    const LONG models = host()->pModelRecord->iPaperCount;
    // In landscape each margin moves with the page: top 60 and left 50 trade places, as do bottom
    // 80 and right 70, giving {50, 60, 70, 80}.
    const struct {
        LONG index;
        bool landscape;
        Geometry geometry;
    } cases[] = {
        {models, false, {2400, 3000, 60, 50, 80, 70, 1, 0}},
        {models, true, {3000, 2400, 50, 60, 70, 80, 1, 0}},
        {models + 1, false, {2401, 3000, 60, 50, 80, 70, 2, 1}},
    };
    BYTE* s = settings.data();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << (c.landscape ? " landscape" : " portrait"));
        setId(1002, c.index);
        setId(1001, c.landscape ? 1 : 0);
        expectGeometry(host(), s, c.geometry);
    }
    setId(1002, models + 2);  // beyond the printer's papers
    EXPECT_EQ(piGetPaperWidth(host(), s), 0);
    // The unit kind falls back to 1 rather than 0 when no paper is found.
    EXPECT_EQ(piGetPaperUnitKind(host(), s), 1);
    setUserPaperReader(nullptr);
    dsUpmFreeAll();
}

// The index just past the model's list finds no record, so sizes, margins and the envelope flag
// answer 0, while the unit kind still answers 1.
TEST_F(ServicesSlots, NoPaperRecordAnswersZero) {
    setId(1002, host()->pModelRecord->iPaperCount);  // a user paper index, and no user papers
    BYTE* s = settings.data();
    EXPECT_EQ(piGetPaperWidth(host(), s), 0);
    EXPECT_EQ(piGetTopMargin(host(), s), 0);
    EXPECT_EQ(piGetPaperUnitKind(host(), s), 1);
    EXPECT_EQ(piGetPaperUnitsWord(host(), s), 0);
    // Both ends of the range are tried: -1 lies before the first paper, and iPaperCount is one
    // past the last.
    EXPECT_EQ(piIsPaperAvailable(host(), s, -1), 0);
    EXPECT_EQ(piIsPaperAvailable(host(), s, host()->pModelRecord->iPaperCount), 0);
}

// Fixed answers of model 2. The size limits are in dots at the resolution of 300 listed with them,
// so the greatest height of 5100 is 17 inches.
TEST_F(ServicesSlots, ModelValues) {
    BYTE* s = settings.data();
    const struct {
        LONG (*slot)(const HostObject*, BYTE*) noexcept;
        LONG expected;
    } cases[] = {
        {piGetMinPaperWidth, 1162}, {piGetMinPaperHeight, 1748}, {piGetMaxPaperWidth, 3508},
        {piGetMaxPaperHeight, 5100}, {piGetPaperResolution, 300}, {piGetPaperCount, 20},
        {piGetOrientationCount, 2},  {piQueryFeature27, -1},      {piQueryFeature28, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.slot(host(), s), c.expected);
    // With two orientations the indexes 0 and 1 are valid, so 2 is the first one refused.
    EXPECT_EQ(piIsOrientationAvailable(host(), s, 1), 1);
    EXPECT_EQ(piIsOrientationAvailable(host(), s, 2), 0);
    EXPECT_EQ(piIsOrientationAvailable(host(), s, -1), 1);  // a signed compare, as the core asks it
    EXPECT_EQ(piGetPaperSizeCode(host()), dsGetSettingCode(1002));
    EXPECT_EQ(piGetOrientationCode(host()), 0x822cu);
    EXPECT_EQ(piGetPrinterHandleCode(host()), 0xc15cu);
    // Preset to 5 so that a write by the query would show: it must answer 0 and leave the value
    // alone.
    LONG out = 5;
    EXPECT_EQ(piQueryFeature(host(), s, 1, &out), 0);
    EXPECT_EQ(out, 5);
    // The option query gives back its last argument, here 77.
    EXPECT_EQ(piQueryFeatureOption(host(), s, 1, 77), 77);
}

// Each setting gets a value of its own, 12 for the first up to 18 for the last, so a slot that
// reads another slot's setting cannot pass by chance.
TEST_F(ServicesSlots, SettingValuesByTheirIds) {
    const struct {
        INT id;
        LONG (*slot)(const HostObject*, BYTE*) noexcept;
    } cases[] = {{1019, piGetMirror}, {1020, piGetNegative}, {1016, piGetEdgeToEdge}, {3010, piGetPaperUnits},
                 {1027, piGetNupBorders}, {1017, piGetScale}, {1023, piGetNup}};
    LONG v = 11;
    for (const auto& c : cases) {
        setId(c.id, ++v);
        EXPECT_EQ(c.slot(host(), settings.data()), v) << c.id;
    }
    // Rotation is two bytes wide, so setId, which writes four, would spill into the bytes after
    // it.
    storeAt<WORD>(dsSettingAddress(host(), settings.data(), dsGetSettingCode(1021), 2), 0, 270);
    EXPECT_EQ(piGetRotation(host(), settings.data()), 270);
    // Without a settings block the slot answers 0.
    EXPECT_EQ(piGetMirror(host(), nullptr), 0);
}

// Module indexes have gaps, so position and index differ: position 3 holds module 5. Positions
// outside 0 to 7 answer -1. The string id slot takes the module index instead and answers 0 for
// one not in the list, such as 4 or 1000.
TEST_F(ServicesSlots, ModuleListOfTheModel) {
    EXPECT_EQ(piGetModuleCount(host()), 8);
    const LONG order[] = {1, 2, 3, 5, 8, 13, 14, 31};
    for (LONG p = 0; p < 8; ++p) EXPECT_EQ(piGetModuleListIndex(host(), p), order[p]) << p;
    EXPECT_EQ(piGetModuleListIndex(host(), 8), -1);
    EXPECT_EQ(piGetModuleListIndex(host(), -1), -1);
    EXPECT_EQ(piGetModuleStringId(host(), 1), 764u);
    EXPECT_EQ(piGetModuleStringId(host(), 31), 716u);
    EXPECT_EQ(piGetModuleStringId(host(), 4), 0u);
    EXPECT_EQ(piGetModuleStringId(host(), 1000), 0u);
    EXPECT_NE(piGetModuleFileName(host(), 3), nullptr);
    EXPECT_EQ(piGetModuleFileName(host(), -3), nullptr);
    for (LONG i : {2, 5, 8, 12}) EXPECT_EQ(piIsListedModuleKind(host(), i), 1);
    EXPECT_EQ(piIsListedModuleKind(host(), 3), 0);
}

// The buffer holds n four-byte ids followed by n names of 48 bytes, 24 UTF-16 units each: 3 * 4 +
// 3 * 48 = 156 bytes for three trays. The count goes in as the capacity and comes back as the
// number written.
TEST_F(ServicesSlots, BinListFillsAndCounts) {
    dsInstallSettingsCallbacks(host());
    // dmFields is set to DM_DEFAULTSOURCE alone, so the tray list is asked for with the paper
    // source marked as supported.
    storeAt<DWORD>(dsSettingAddress(host(), settings.data(), devmodeCode("dmFields"), 4), 0, DM_DEFAULTSOURCE);
    LONG n = 3;
    std::vector<BYTE> out(3 * 4 + 3 * 48, 0xee);
    EXPECT_EQ(piGetBinList(host(), settings.data(), &n, out.data()), 1);
    EXPECT_EQ(n, 3);
    // The buffer was filled with 0xee, so an id that still reads 0xeeeeeeee was not written.
    for (int i = 0; i < 3; ++i) EXPECT_NE(loadAt<DWORD>(out.data(), 4 * i), 0xeeeeeeeeu);
    // Offset 46 is the last unit of a name. For the third name that is 12 + 96 + 46 = 154, the
    // final two bytes of the buffer.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(loadAt<WORD>(out.data(), 12 + 48 * i + 46), 0) << "name ended within 24 units";
    // Room for more trays than the model has, to tell the number written from the capacity passed
    // in. 64 * 52 is four bytes of id and 48 of name for each tray.
    LONG many = 64;
    std::vector<BYTE> all(64 * 52);
    EXPECT_EQ(piGetBinList(host(), settings.data(), &many, all.data()), 1);
    EXPECT_GE(many, 3);
    EXPECT_LT(many, 64) << "only the trays written are counted";
    // A capacity of zero and a missing count are both refused with 0.
    LONG zero = 0;
    EXPECT_EQ(piGetBinList(host(), settings.data(), &zero, out.data()), 0);
    EXPECT_EQ(piGetBinList(host(), settings.data(), nullptr, out.data()), 0);
}

// piSetDuplex must pass two gates, first the DM_DUPLEX bit in dmFields and then an installed
// duplex unit. The test opens them one at a time, so each refusal has a single cause.
TEST_F(ServicesSlots, DuplexAndCopies) {
    dsInstallSettingsCallbacks(host());
    constexpr DWORD fields = devmodeCode("dmFields"), duplex = devmodeCode("dmDuplex"), copies = devmodeCode("dmCopies");
    LONG kind = 1;
    EXPECT_EQ(piSetDuplex(host(), settings.data(), &kind), 0) << "dmFields without DM_DUPLEX";
    storeAt<DWORD>(dsSettingAddress(host(), settings.data(), fields, 4), 0, DM_DUPLEX | DM_COPIES);
    EXPECT_EQ(piSetDuplex(host(), settings.data(), &kind), 0) << "no duplex unit installed";
    // The model record is reached through a pointer to const, so a copy is changed and the host is
    // pointed at the copy.
    ModelRecord withDuplex = *host()->pModelRecord;
    withDuplex.duplex = {1, nullptr};
    host()->pModelRecord = &withDuplex;
    EXPECT_EQ(piSetDuplex(host(), settings.data(), nullptr), 0);
    // Kind 7 stands for a value outside 0 to 2, which is stored as simplex rather than refused.
    const struct {
        LONG kind;
        WORD expected;
    } duplexCases[] = {{0, DMDUP_SIMPLEX}, {1, DMDUP_VERTICAL}, {2, DMDUP_HORIZONTAL}, {7, DMDUP_SIMPLEX}};
    for (const auto& c : duplexCases) {
        EXPECT_EQ(piSetDuplex(host(), settings.data(), &c.kind), 1);
        EXPECT_EQ(word(duplex), c.expected) << c.kind;
    }
    LONG out = 0;
    // The largest count depends on the model, so it is found by asking for far too many and
    // reading back what was granted. The result starts at 0, so a call that writes nothing fails
    // the check below.
    const LONG limit = [&] {
        LONG big = 100000, o = 0;
        piSetCopies(host(), settings.data(), &big, &o);
        return o;
    }();
    EXPECT_GE(limit, 1);
    // Requests are clamped, not refused: anything below 1 becomes 1 and limit + 1 becomes limit.
    // The call returns 1 in each case, so the granted count must be read from out or dmCopies.
    const struct {
        LONG request;
        LONG expected;
    } copyCases[] = {{1, 1}, {limit, limit}, {limit + 1, limit}, {0, 1}, {-4, 1}};
    for (const auto& c : copyCases) {
        EXPECT_EQ(piSetCopies(host(), settings.data(), &c.request, &out), 1);
        EXPECT_EQ(out, c.expected) << c.request;
        EXPECT_EQ(word(copies), c.expected);
    }
    EXPECT_EQ(piSetCopies(host(), settings.data(), nullptr, &out), 1);  // the current value, kept
    EXPECT_EQ(out, copyCases[4].expected);
}

// Kinds 0 to 4 pick the five template event pointers in order; a kind on either side of that range
// answers null.
TEST_F(ServicesSlots, ModelTablesByKind) {
    const ModelRecord& r = *host()->pModelRecord;
    const void* expected[] = {r.pTemplateEvent0, r.pTemplateEvent1, r.pTemplateEvent2, r.pTemplateEvent3, r.pTemplateEvent4};
    for (LONG k = 0; k < 5; ++k) EXPECT_EQ(piGetModelTable(host(), k), expected[k]);
    EXPECT_EQ(piGetModelTable(host(), 5), nullptr);
    EXPECT_EQ(piGetModelTable(host(), -1), nullptr);
}

// At namespace scope because a slot holds a plain function pointer, which cannot carry state. The
// test resets it before counting.
LONG overrideCalls = 0;
// Adds 40 to the caller's value, an answer the interpreter would not give for the test's rule: 2
// becomes 42, where the rule itself yields 5.
LONG countingRule(const HostObject*, const RuleProgram*, BYTE*, BYTE*, LONG callerValue) noexcept {
    ++overrideCalls;
    return callerValue + 40;
}

TEST_F(ServicesSlots, RuleThunkGoesThroughSlotOne) {
    static const RuleWord words[] = {-41, 5, kRuleEnd};
    static const RuleProgram five = makeRule(words);
    EXPECT_EQ(dsRuleThunk(host(), &five, settings.data(), nullptr, 0), 5);
    // A null program answers 1, the same as holds() gives for a missing rule.
    EXPECT_EQ(dsRuleThunk(host(), nullptr, settings.data(), nullptr, 0), 1);
    // The shared table is const, so the evaluator is replaced in a local copy. The host points at
    // that copy only until the pointer is set to null below.
    DriverServicesTable own = *piGetServicesTable();
    own.slots[1] = reinterpret_cast<void*>(countingRule);
    host()->pServicesTable = &own;
    overrideCalls = 0;
    EXPECT_EQ(dsRuleThunk(host(), &five, settings.data(), nullptr, 2), 42);
    EXPECT_EQ(overrideCalls, 1);
    host()->pServicesTable = nullptr;  // the rendering half: the interpreter itself
    EXPECT_EQ(dsRuleThunk(host(), &five, settings.data(), nullptr, 0), 5);
}

// Uses a bare host instead of the fixture, so the callbacks checked here come from the install
// call alone. The casts to void* allow a comparison where the field's type differs from the
// function's.
TEST(SettingsCallbacks, BothHalvesGetTheSameSlots) {
    test::TestHost t(0);
    HostObject& h = t.host();
    dsInstallSettingsCallbacks(&h);
    EXPECT_EQ(h.pfnGetModelField, dsGetModelField);
    EXPECT_EQ(h.pfnGetSettingCode, dsGetSettingCode);
    EXPECT_EQ(reinterpret_cast<void*>(h.pfnPublicToPrivate), reinterpret_cast<void*>(dsPublicToPrivate));
    EXPECT_EQ(reinterpret_cast<void*>(h.pfnMapDuplex), reinterpret_cast<void*>(dsMapDuplex));
    EXPECT_EQ(reinterpret_cast<void*>(h.pfnWritePrinterSettings), reinterpret_cast<void*>(dsWritePrinterSettings));
    EXPECT_EQ(h.pfnDriverQuery, dsDriverQuery);
    EXPECT_EQ(h.pfnUiCommand, nullptr) << "the interface half's own slots are not these";
    // Passes if it returns: a null host is ignored.
    dsInstallSettingsCallbacks(nullptr);
}

}  // namespace
}  // namespace ds
