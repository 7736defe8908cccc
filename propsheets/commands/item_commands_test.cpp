// The item-command dispatcher over a tests' HostObject: the model layer
// first, the generic ids as a table, the size-units combo box, the
// snapshot, a page's controls, and the two halftone dialogs through the
// platform's halftone UI library on a machine root.
#include "propsheets/item_commands.h"

#include "items/item_handlers.h"
#include "propsheets/sheet_session.h"

#include <dx/halftone_dialogs.h>
#include <dxtest/root.h>
#include <settings/field_layout.h>
#include <settings/model.h>
#include <settings/setting_codes.h>
#include <settings/ui_func_table.h>
#include <settingstest/test_host.h>
#include <win/modules.h>
#include <win/user.h>
#include <win/user_controls.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

// The core's entry 11 row (laid out as ds::PageControlEntry).
namespace uic {
// An incomplete type is enough here: listControls takes the pointer and copies bytes through it,
// and the entries it copies are ds::PageControlEntry.
struct PageControl;
}

namespace ps {
namespace {

using uic::ItemEvent;
namespace fs = std::filesystem;

// Resolution rows: 300 x 1200, 600, 2400, 150 and a closing row.
constexpr ds::ResolutionRow kResolutions[] = {
    {300, 1200, nullptr}, {600, 600, nullptr}, {2400, 2400, nullptr}, {150, 150, nullptr}, {ds::kListEnd, ds::kListEnd, nullptr}};

// Starts from the first model's record and swaps in the rows above. The count of 4 leaves out the
// closing row, so valid resolution indexes run from 0 to 3 although the array holds five elements.
ds::ModelRecord withResolutions() {
    ds::ModelRecord r = *ds::kModelTable.rows[0].record;
    r.iResolutionCount = 4;
    r.pResolutions = kResolutions;
    return r;
}
// Lives at namespace scope because the fixture's host is handed its address and must not outlive
// it.
const ds::ModelRecord kRecord = withResolutions();

// The page object (entry 19) and the page's controls (entry 11) of the
// tests' UI control core.
SheetSession* pageSession = nullptr;
// Filled by a test before it asks for a control and emptied in TearDown, so one test's entries do
// not reach the next.
std::vector<ds::PageControlEntry> pageControls;
void* pageObject(HWND) noexcept { return pageSession; }
// A null `out` gives the count alone. The copy takes no capacity, so a caller's buffer must have
// room for the full count, and an empty list copies nothing and answers 0.
LONG listControls(HWND, uic::PageControl* out) noexcept {
    if (out) std::memcpy(out, pageControls.data(), pageControls.size() * sizeof(ds::PageControlEntry));
    return static_cast<LONG>(pageControls.size());
}

// A model layer that claims the events the test says.
bool modelClaims = false, paperClaims = false;
int modelAsked = 0, paperAsked = 0;
// The comma operator counts the call before the answer is chosen, so a layer that declines is
// still seen to have been asked.
LONG modelLayer(const ItemCall&) noexcept { return ++modelAsked, modelClaims ? 1 : 0; }
LONG paperLayer(const ItemCall&) noexcept { return ++paperAsked, paperClaims ? 1 : 0; }
constexpr ModelLayer kTestLayer{modelLayer, paperLayer};

// Twelve 16-bit members make the 24 bytes that the first one states and that the comparisons below
// use. The values differ from the fixture's fill pattern, so a confirmed dialog visibly changes
// the settings.
constexpr COLORADJUSTMENT kEdited{24, 1, 2, 20000, 20000, 20000, 100, 9000, 10, -10, 5, 0};

// Wires a host, a UI function table and a settings buffer together so that item events can be sent
// through the dispatcher without a real property sheet. Handlers reach the session and the page's
// controls through slots 19 and 11 of the table, which lead back to the globals above, so SetUp
// and TearDown have to keep those globals in step with the fixture's lifetime.
class ItemCommands : public ::testing::Test {
protected:
    void SetUp() override {
        root.installPackageFiles();
        // The halftone library and the record of shown dialogs belong to the process, not to the
        // fixture, so both are cleared before a test counts anything.
        piFreeHalftoneUi();
        dx::resetHalftoneDialogs();
        host.host().pfnGetModelField = dsGetModelField;
        host.host().pUIFuncTable = &core;
        core.slots[11] = reinterpret_cast<void*>(listControls);
        core.slots[19] = reinterpret_cast<void*>(pageObject);
        session.iTag = kSheetSessionTag;
        pageSession = &session;
        settings.assign(host.host().iSettingsSize, 0);
        // The fill makes neighbouring bytes differ, so a stray write shows when whole buffers are
        // compared. The value wraps to a byte: index 36 gives 255 and index 37 gives 262, stored
        // as 6. It has to run before the writes below, which it would otherwise overwrite.
        for (std::size_t i = 0; i < settings.size(); ++i) settings[i] = static_cast<BYTE>(i * 7 + 3);
        // The pattern would leave a meaningless index here; 1 selects the 600 x 600 row, so the
        // halftone dialogs have a resolution to work with.
        view().write32(ds::devmodeCode("iResolution"), 1);
        // Item data 1 goes with 300 units, so the starting pair is consistent and choosing the
        // entry with item data 2 counts as a change.
        view().write32(ds::devmodeCode("iSizeUnitsCombo"), 1);
        view().write32(ds::devmodeCode("iSizeUnits"), 300);
        modelClaims = paperClaims = false;
        modelAsked = paperAsked = 0;
    }
    void TearDown() override {
        // Runs while the machine root still exists, since members are destroyed after TearDown.
        piFreeHalftoneUi();
        dx::resetHalftoneDialogs();
        // The session is a member of this fixture, so the global pointer would dangle once the
        // test object is gone.
        pageSession = nullptr;
        pageControls.clear();
        if (combo) DestroyWindow(combo);
    }

    ds::SettingsView view() { return ds::hostView(host.host(), settings.data()); }
    // The event is zeroed first, so a result of 0 after the call means that the handler left the
    // result word alone or set it to 0.
    ItemEvent event(LONG id, LONG code, LONG value = 0, HWND control = nullptr) {
        ItemEvent e{};
        e.eventId = id;
        e.control = control;
        e.code = code;
        e.value = value;
        e.current = settings.data();
        return e;
    }
    // Goes to the dispatcher with the scripted layer, for tests about who is asked first;
    // command() takes the exported entry, which supplies the real kModelLayer.
    LONG dispatch(ItemEvent& e, const ModelLayer& layer = kTestLayer) {
        return dispatchItemCommand(ItemCall{nullptr, &e, &host.host(), settings.data()}, layer);
    }
    LONG command(ItemEvent& e) { return piHandleItemCommand(nullptr, &e, &host.host(), settings.data()); }

    // A size-units combo box: entries with item data 1 and 2.
    HWND makeCombo() {
        combo = CreateWindowExW(0, u"COMBOBOX", u"", WS_POPUP | CBS_DROPDOWNLIST, 0, 0, 120, 100, nullptr, nullptr,
                                nullptr, nullptr);
        for (LPARAM data : {1, 2}) {
            const auto i = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(data == 1 ? u"300" : u"600"));
            SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), data);
        }
        // The window is also kept in the member, which TearDown uses to destroy it.
        return combo;
    }

    // Returns a copy of the bytes, so the result stays as it was when the settings are written
    // later.
    std::vector<BYTE> devHtInfo() {
        const BYTE* at = view().address(ds::printerCode("DevHTInfo"), sizeof(DEVHTINFO));
        return std::vector<BYTE>(at, at + sizeof(DEVHTINFO));
    }

    dxtest::MachineRoot root;
    ds::test::TestHost host{0, {}, 0x501, &kRecord};
    ds::UIFuncTable core{};
    SheetSession session{};
    std::vector<BYTE> settings;
    HWND combo = nullptr;
};

// The dispatcher stops at the first layer that claims an event: when the model layer answers, the
// paper layer's count stays 0. The answer is 1 in each case, because the snapshot handler also
// returns 1, so the copied orientation is what shows whether the generic row ran.
TEST_F(ItemCommands, TheModelLayerComesFirst) {
    const struct {
        bool model, paper;
        LONG answer;
        int modelAsked, paperAsked;
        bool snapshot;  // the generic row ran
    } cases[] = {
        {true, false, 1, 1, 0, false},
        {false, true, 1, 1, 1, false},
        {false, false, 1, 1, 1, true},
    };
    for (const auto& c : cases) {
        modelClaims = c.model;
        paperClaims = c.paper;
        modelAsked = paperAsked = 0;
        view().write32(ds::devmodeCode("iOrientation"), 1);
        // Cleared again for each case; otherwise a snapshot taken earlier could pass for one taken
        // now.
        view().write32(ds::devmodeCode("iOrientationSD"), 0);
        ItemEvent e = event(2051, uic::IE_APPLY);
        EXPECT_EQ(dispatch(e), c.answer);
        EXPECT_EQ(modelAsked, c.modelAsked);
        EXPECT_EQ(paperAsked, c.paperAsked);
        EXPECT_EQ(view().read32(ds::devmodeCode("iOrientationSD")), c.snapshot ? 1 : 0);
    }
}

TEST_F(ItemCommands, GenericIdsAsATable) {
    // The dispatcher answers 0 for ids it does not route and for the two
    // whose answers it ignores. The header job (17) finds no printer of the
    // tests' settings: it prints nothing and answers 1. The font substitution lists are not known
    // (no control, marks 0): their items set the result word and do nothing
    // more; the dialog of item 1002 cannot open without a language library.
    view().write32(ds::systemCode("hWndTrueType"), 0);
    // The fill pattern would otherwise leave nonzero window handles in these two fields.
    view().write32(ds::systemCode("hWndDevice"), 0);
    const struct {
        LONG id, code;
        LONG answer;
        size_t dialogs;  // halftone dialogs asked for
        // The result word is separate from the answer: item 3115 with code 2 leaves -1 here while
        // the dispatcher answers 0, because that row's answer does not count.
        LONG_PTR result;
    } cases[] = {
        {17, 2, 1, 0, 0},    {18, 2, 1, 0, 1},    {18, 1, 1, 0, 0},    {33, 1, 0, 0, 1},    {34, 10, 0, 0, 1},
        {33, 4, 0, 0, 0},    {1002, 2, -1, 0, 0}, {1002, 1, 0, 0, 0},  {3100, 10, 0, 0, 0}, {3115, 2, 0, 0, -1},
        {3115, 1, 0, 0, 0},  {1000, 2, 0, 1, 0},  {1000, 1, 0, 0, 0},  {1001, 2, 0, 1, 0},  {1001, 11, 0, 0, 0},
        {2051, 1, 1, 0, 0},  {2051, 16, 1, 0, 0}, {2050, 2, 1, 0, 0},  {2050, 11, 1, 0, 0}, {99, 2, 0, 0, 0},
        {0, 2, 0, 0, 0},     {-1, 2, 0, 0, 0},    {2052, 2, 0, 0, 0},
    };
    for (const auto& c : cases) {
        dx::resetHalftoneDialogs();
        ItemEvent e = event(c.id, c.code);
        EXPECT_EQ(command(e), c.answer) << c.id << " code " << c.code;
        EXPECT_EQ(dx::shownHalftoneDialogs().size(), c.dialogs) << c.id << " code " << c.code;
        EXPECT_EQ(e.result, c.result) << c.id << " code " << c.code;
    }
    // A null event or a null host is turned away before a layer or handler sees the call, since
    // both would be dereferenced later.
    EXPECT_EQ(piHandleItemCommand(nullptr, nullptr, &host.host(), settings.data()), 0);
    ItemEvent e = event(2051, 1);
    EXPECT_EQ(piHandleItemCommand(nullptr, &e, nullptr, settings.data()), 0);
}

// Follows one combo box through the handler's early exits. The first event reads entry 1, finds
// item data 2 against the stored 1, writes 600 and 2, and sets the result to -1 to ask for a
// reload.
TEST_F(ItemCommands, SizeUnitsComboBox) {
    HWND box = makeCombo();
    const DWORD units = ds::devmodeCode("iSizeUnits"), chosen = ds::devmodeCode("iSizeUnitsCombo");
    SendMessageW(box, CB_SETCURSEL, 1, 0);  // item data 2
    ItemEvent e = event(2050, uic::IE_VALUECHANGED, 1, box);
    EXPECT_EQ(command(e), 1);
    EXPECT_EQ(view().read32(units), 600);
    EXPECT_EQ(view().read32(chosen), 2);
    EXPECT_EQ(e.result, -1);
    // The same entry again changes nothing.
    e = event(2050, uic::IE_VALUECHANGED, 1, box);
    EXPECT_EQ(command(e), 1);
    EXPECT_EQ(view().read32(units), 600);
    // The stored choice already equals the item data, so the handler returns before the result is
    // set and no reload is asked for.
    EXPECT_EQ(e.result, 0);
    // Another value word changes nothing.
    SendMessageW(box, CB_SETCURSEL, 0, 0);
    e = event(2050, uic::IE_VALUECHANGED, 0, box);
    EXPECT_EQ(command(e), 1);
    // The box now shows the entry with item data 1, but a value word of 0 ends the handler before
    // it reads the selection, so the stored 2 stays.
    EXPECT_EQ(view().read32(chosen), 2);
    // Item data outside 1 and 2 stands for no units.
    SendMessageW(box, CB_SETITEMDATA, 0, 5);
    e = event(2050, uic::IE_VALUECHANGED, 1, box);
    EXPECT_EQ(command(e), 1);
    // Item data 5 differs from the stored 2, so it is still taken as a change: the units become 0
    // and the choice becomes 5.
    EXPECT_EQ(view().read32(units), 0);
    EXPECT_EQ(view().read32(chosen), 5);
    // No selection leaves both settings as they are.
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    e = event(2050, uic::IE_VALUECHANGED, 1, box);
    EXPECT_EQ(command(e), 1);
    EXPECT_EQ(view().read32(units), 0);
    EXPECT_EQ(view().read32(chosen), 5);
    EXPECT_EQ(e.result, 0);
    // A selection change without a control answers 0.
    e = event(2050, uic::IE_VALUECHANGED, 1, nullptr);
    // The control is checked after the code and the value word, so a null control gives 0 just for
    // a real selection change.
    EXPECT_EQ(command(e), 0);
}

// Item 2051 goes straight to the snapshot and item 2050 falls through to it for a code other than
// a value change. The saved fields are zeroed on each pass, so each id has to make its own copy.
TEST_F(ItemCommands, CreatedSizeUnitsTakesTheSnapshot) {
    const ds::SettingsView v = view();
    for (LONG id : {2050, 2051}) {
        v.write32(ds::devmodeCode("iOrientation"), 1);
        v.write32(ds::devmodeCode("iPaperSize"), 6);
        v.write32(ds::devmodeCode("fEdge2Edge"), 1);
        v.write32(ds::devmodeCode("iOrientationSD"), 0);
        v.write32(ds::devmodeCode("iPaperSizeSD"), 0);
        v.write32(ds::devmodeCode("fEdge2EdgeSD"), 0);
        ItemEvent e = event(id, uic::IE_CREATED);
        EXPECT_EQ(command(e), 1);
        EXPECT_EQ(v.read32(ds::devmodeCode("iOrientationSD")), 1) << id;
        EXPECT_EQ(v.read32(ds::devmodeCode("iPaperSizeSD")), 6) << id;
        EXPECT_EQ(v.read32(ds::devmodeCode("fEdge2EdgeSD")), 1) << id;
    }
}

TEST_F(ItemCommands, PageControlByEventId) {
    // Made-up handle values are enough, as they are compared and not used as windows.
    HWND a = reinterpret_cast<HWND>(0x1000), b = reinterpret_cast<HWND>(0x2000), c = reinterpret_cast<HWND>(0x3000);
    pageControls = {{33, a}, {34, b}, {34, c}};
    EXPECT_EQ(piFindPageControl(&host.host(), nullptr, 33), a);
    // Two entries share id 34, and the first in list order is the one returned.
    EXPECT_EQ(piFindPageControl(&host.host(), nullptr, 34), b);
    EXPECT_EQ(piFindPageControl(&host.host(), nullptr, 35), nullptr);
    pageControls.clear();
    EXPECT_EQ(piFindPageControl(&host.host(), nullptr, 33), nullptr);
    EXPECT_EQ(piFindPageControl(nullptr, nullptr, 33), nullptr);
}

// The first table checks the steps directly, with both sides of the limits at 2400, 400 and 180.
// The second goes through the dialog, where the smaller of the two resolutions decides.
TEST_F(ItemCommands, PatternSizeFromTheSmallerResolution) {
    const struct {
        LONG dpi;
        DWORD size;
    } steps[] = {{2400, 15}, {3000, 15}, {2399, 13}, {1800, 13}, {1200, 11}, {900, 9}, {600, 7},
                 {400, 7},   {399, 5},   {180, 5},   {179, 3},   {150, 3},   {0, 3}};
    for (const auto& s : steps) EXPECT_EQ(halftonePatternSize(s.dpi), s.size) << s.dpi;

    // Through the dialog: the model's rows 300 x 1200, 600, 2400, 150.
    const struct {
        LONG index;
        // Row 0 is 300 x 1200: 300 gives size 5, whereas 1200 would give 11, so this row shows
        // which axis counts.
        DWORD size, x, y;
    } rows[] = {{0, 5, 300, 1200}, {1, 7, 600, 600}, {2, 15, 2400, 2400}, {3, 3, 150, 150}};
    view().write32(ds::devmodeCode("dmColor"), 2);  // colour asked: the dialogs stay monochrome
    for (const auto& r : rows) {
        dx::resetHalftoneDialogs();
        view().write32(ds::devmodeCode("iResolution"), r.index);
        ItemEvent e = event(1001, uic::IE_VALUECHANGED);
        EXPECT_EQ(command(e), 0);
        const auto shown = dx::shownHalftoneDialogs();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, std::u16string(ds::kModelTable.rows[0].name));
        EXPECT_EQ(shown[0].defaultInfo.HTPatternSize, r.size) << r.index;
        EXPECT_EQ(shown[0].deviceFlags, 0u);
        EXPECT_EQ(shown[0].deviceXDpi, r.x);
        EXPECT_EQ(shown[0].deviceYDpi, r.y);
        // The values being adjusted come from the current settings, unlike the default
        // description, which is checked against the model below.
        EXPECT_EQ(std::memcmp(&shown[0].adjustInfo, devHtInfo().data(), sizeof(DEVHTINFO)), 0);
    }
    // The rest of the default description is the model's.
    DEVHTINFO model;
    std::memcpy(&model, ds::kModelTable.rows[0].record->pDefaultPrinterSettings + ds::printerField("DevHTInfo").offset,
                sizeof model);
    // The list was last reset at the start of the final loop pass, so this still reads the dialog
    // of row 3.
    const auto shown = dx::shownHalftoneDialogs();
    EXPECT_EQ(shown[0].defaultInfo.HTFlags, model.HTFlags);
    EXPECT_EQ(std::memcmp(&shown[0].defaultInfo.ColorInfo, &model.ColorInfo, sizeof model.ColorInfo), 0);
    // A resolution index without a row opens nothing.
    dx::resetHalftoneDialogs();
    // Index 4 is the closing row, just past the count of 4, so it must be refused although the
    // array has an element there.
    for (LONG index : {4, -1, 100}) {
        view().write32(ds::devmodeCode("iResolution"), index);
        ItemEvent e = event(1001, uic::IE_VALUECHANGED);
        EXPECT_EQ(command(e), 0);
    }
    EXPECT_TRUE(dx::shownHalftoneDialogs().empty());
}

TEST_F(ItemCommands, ColourDialogAnswers) {
    const DWORD code = ds::devmodeCode("coloradj");
    view().write32(ds::devmodeCode("dmColor"), 2);
    const struct {
        const char* what;
        // One entry is used for each dialog shown, in order; an empty script stands for a dialog
        // that is dismissed.
        std::vector<dx::HalftoneDialogAnswer> script;
        LONG_PTR result;
        // Just the answer 1 stores the edited block. The failure answer -1 is not passed on: the
        // result word stays 0, as for a cancel.
        bool written;
    } cases[] = {
        {"dismissed", {}, 0, false},
        {"confirmed", {{1, kEdited, {}}}, 1, true},
        {"cancelled", {{0, {}, {}}}, 0, false},
        {"failed", {{-1, {}, {}}}, 0, false},
    };
    for (const auto& c : cases) {
        dx::resetHalftoneDialogs();
        dx::scriptHalftoneDialogAnswers(c.script);
        const std::vector<BYTE> before = settings;
        ItemEvent e = event(1000, uic::IE_VALUECHANGED);
        EXPECT_EQ(command(e), 0) << c.what;
        EXPECT_EQ(e.result, c.result) << c.what;
        const auto shown = dx::shownHalftoneDialogs();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, std::u16string(ds::kModelTable.rows[0].name));
        EXPECT_EQ(shown[0].showMonochromeOnly, TRUE) << c.what;
        EXPECT_EQ(shown[0].updatePermission, TRUE) << c.what;
        EXPECT_FALSE(shown[0].defaultPicture);
        // The record keeps what the dialog was given. It still matches the settings when nothing
        // was stored, and stops matching once the edited block has replaced them.
        EXPECT_EQ(std::memcmp(&shown[0].colorAdjustment, view().address(code, 24), 24) == 0, !c.written) << c.what;
        if (c.written) {
            EXPECT_EQ(std::memcmp(view().address(code, 24), &kEdited, 24), 0);
        } else {
            // The whole buffer is compared, so a write outside the colour block would fail here
            // too.
            EXPECT_EQ(settings, before) << c.what;
        }
    }
}

// A read-only session still lets both dialogs open and be confirmed, and both results are 1, but
// the edits must not reach the settings.
TEST_F(ItemCommands, ReadOnlySheetKeepsItsSettings) {
    session.fReadOnly = 1;
    DEVHTINFO edited{};
    edited.HTPatternSize = 1;
    // The order matters: the first answer goes to the colour dialog and the second to the device
    // dialog, and each fills just the part its dialog edits.
    dx::scriptHalftoneDialogAnswers({{1, kEdited, {}}, {1, {}, edited}});
    const std::vector<BYTE> before = settings;
    ItemEvent colour = event(1000, uic::IE_VALUECHANGED), device = event(1001, uic::IE_VALUECHANGED);
    EXPECT_EQ(command(colour), 0);
    EXPECT_EQ(command(device), 0);
    EXPECT_EQ(settings, before);
    const auto shown = dx::shownHalftoneDialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].updatePermission, FALSE);
    EXPECT_TRUE(shown[1].wrote);  // the dialog edited its copy
    EXPECT_EQ(colour.result, 1);
    EXPECT_EQ(device.result, 1);
}

TEST_F(ItemCommands, DeviceDialogWritesOnlyTheHalftoneBlock) {
    // An offset the settings carry points elsewhere: it is not used.
    view().write32(ds::devmodeCode("iOffsetPS"), 16);
    DEVHTINFO edited{};
    edited.HTFlags = 0x55;
    edited.HTPatternSize = 9;
    edited.DevPelsDPI = 1234;
    dx::scriptHalftoneDialogAnswers({{1, {}, edited}});
    // Copied after the offset is written, so the expected buffer already holds the 16 and differs
    // from the starting state in the halftone block alone.
    std::vector<BYTE> expected = settings;
    // 132 is the size of DEVHTINFO: three 4-byte members followed by 120 bytes of colour
    // information. The position is taken relative to the buffer so it can be applied to the copy.
    const DWORD at = static_cast<DWORD>(view().address(ds::printerCode("DevHTInfo"), 132) - settings.data());
    std::memcpy(expected.data() + at, &edited, sizeof edited);
    ItemEvent e = event(1001, uic::IE_VALUECHANGED);
    EXPECT_EQ(command(e), 0);
    EXPECT_EQ(e.result, 1);
    EXPECT_EQ(settings, expected);
}

TEST_F(ItemCommands, TheLibraryLoadsOncePerProcess) {
    // Two sheets of two printers in one process.
    ds::test::TestHost other{1};
    other.host().pfnGetModelField = dsGetModelField;
    std::vector<BYTE> otherSettings(other.host().iSettingsSize, 0);
    ItemEvent first = event(1000, uic::IE_VALUECHANGED), second = first;
    // The copied event still points at the first sheet's buffer, so it is moved to the second one.
    second.current = otherSettings.data();
    EXPECT_EQ(command(first), 0);
    EXPECT_EQ(piHandleItemCommand(nullptr, &second, &other.host(), otherSettings.data()), 0);
    EXPECT_EQ(dx::shownHalftoneDialogs().size(), 2u);
    EXPECT_NE(GetModuleHandleW(u"HTUI.DLL"), nullptr);
    piFreeHalftoneUi();  // one load, one release: the library is gone
    EXPECT_EQ(GetModuleHandleW(u"HTUI.DLL"), nullptr);
}

// Moves the library file out of place, checks that both items leave the settings and the result
// word alone, then puts it back. A failed load must not be remembered, or the last request would
// fail as well.
TEST_F(ItemCommands, WithoutTheLibraryNothingHappensAndTheNextRequestTriesAgain) {
    const fs::path library = root.path() / "c/windows/system32/htui.dll";
    const fs::path aside = root.path() / "c/windows/htui.dll";
    ASSERT_TRUE(fs::exists(library));
    fs::rename(library, aside);
    // No dialog opens while the library is absent, so this answer is still waiting for the request
    // after the file returns, which is why that one ends with result 1.
    dx::scriptHalftoneDialogAnswers({{1, kEdited, {}}});
    const std::vector<BYTE> before = settings;
    for (LONG id : {1000, 1001}) {
        ItemEvent e = event(id, uic::IE_VALUECHANGED);
        EXPECT_EQ(command(e), 0);
        EXPECT_EQ(e.result, 0);
    }
    // The loader is also asked directly, which separates a failed load from a dialog that was
    // merely not shown.
    EXPECT_EQ(piLoadHalftoneUi(), FALSE);
    EXPECT_EQ(settings, before);
    EXPECT_TRUE(dx::shownHalftoneDialogs().empty());
    fs::rename(aside, library);
    ItemEvent e = event(1000, uic::IE_VALUECHANGED);
    EXPECT_EQ(command(e), 0);
    EXPECT_EQ(e.result, 1);
    EXPECT_EQ(dx::shownHalftoneDialogs().size(), 1u);
}

}  // namespace
}  // namespace ps
