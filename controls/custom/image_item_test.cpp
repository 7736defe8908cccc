// Item type 12 over fixture host data: zone strings parsed (the damaged
// ones give no zone), updates that add, keep and remove zones, the
// selection following the settings, a click stored through the page's
// notification route, and the tips by pointer, string id or the item's own.
#include "custom/custom_test.h"

#include "custom/image_parts.h"

#include "controls/dialog_templates.h"
#include "controls/sheet_window.h"

#include <dx/debug_text.h>
#include <win/prsht.h>

#include <cstring>

namespace uic::test {
namespace {

// Checks the item functions by calling them directly on one picture control and reading the result
// back through the control's messages and data. SetUp ties four zone lists to byte offsets in the
// working copy; a test then changes settings by offset, refreshes the item and compares value and
// list pairs. Tests that click call route() first, so that the fixture host has the page's data
// and description when the control notifies it. The last test gives the same item to a property
// sheet and follows one click through to OK.
constexpr int kControl = 60;

class ImageItem : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // A document sheet: the page changes against the whole working copy.
        sheet->sheet().session().document = 1;
        sheet->sheet().session().devmodeSize = kLength;
        owner = counter();
        d()->owner = owner;
        picture = control(kImageSuffix, IMS_NOFOCUS, RECT{20, 20, 180, 140}, kControl, u"1004");
        trays = {{500, kAlways}, {501, kAlways}, {502, kAlways}};
        outputs = {{510, kAlways}, {511, kAlways}};
        // Of these four, 520, 521 and 523 fail to parse, while 522 parses; both kinds must end up
        // without a zone.
        damaged = {{520, kAlways}, {521, kAlways}, {522, kAlways}, {523, kAlways}};
        // This condition decides whether the zone is selected, not whether it exists: with setting
        // 12 at 0 the pair 0, 62 is still among the zones.
        shown = {{530, equals(12, 1)}};
        // Entry n belongs to tray value n. The third holds only while setting 8 is 1, so value 2
        // starts out disabled.
        trayValues = {{0, kAlways}, {0, kAlways}, {0, equals(8, 1)}};
        lists[0] = ImageZoneList{3, trays.data(), codeAt(0), kAlways, nullptr, 3, trayValues.data(), nullptr, {}};
        // The whole list depends on setting 16 being 0, and setting 20 is watched without being
        // the one a click stores.
        lists[1] = ImageZoneList{2, outputs.data(), codeAt(4), equals(16, 0), watch({codeAt(20)}), 0, nullptr,
                                 nullptr, {}};
        lists[2] = ImageZoneList{4, damaged.data(), kNoSetting, nullptr, nullptr, 0, nullptr, nullptr, {}};
        // A zone reports the list number from its own string, here 62, and not the index 3 this
        // list has in the array.
        lists[3] = ImageZoneList{1, shown.data(), kNoSetting, kAlways, nullptr, 0, nullptr, watch({codeAt(24)}), {}};
        it = item(kControl);
        it.typeId = 12;
        it.entries = lists;
        it.entryCount = 4;
        it.tipTextId = 601;
        // items takes a copy, so the item has to be complete by now; its entries pointer still
        // leads to the fixture's lists.
        items = {it};
        description = describe(items);
    }
    // The buffer's size and the message's answer both count LONGs, two for each zone, so six zones
    // shrink the vector from 64 to 12.
    std::vector<LONG> pairs(UINT message = IMM_GETZONES) {
        std::vector<LONG> out(64);
        out.resize(static_cast<size_t>(
            SendMessageW(picture, message, out.size(), reinterpret_cast<LPARAM>(out.data()))));
        return out;
    }
    // The result points into the control's own zone array, so look it up again after a refresh
    // instead of keeping it.
    const ImageZone* zoneOf(LONG value, LONG list) {
        const ImageControlData* c = imageData(picture);
        for (INT i = 0; i < c->zoneCount; ++i)
            if (c->zones[i].value == value && c->zones[i].list == list) return &c->zones[i];
        return nullptr;
    }
    // Picture coordinates become client coordinates by adding the centring offset. That offset is
    // 0, 0 while the control has no background bitmap, so the picture must be loaded first.
    POINT onPicture(LONG x, LONG y) {
        const POINT off = imageOffset(picture, imageData(picture));
        return POINT{off.x + x, off.y + y};
    }
    void route() {
        Host::data = d();
        Host::description = &description;
    }

    HWND owner = nullptr, picture = nullptr;
    std::vector<EntryPair> trays, outputs, damaged, shown, trayValues;
    ImageZoneList lists[4] = {};
    ItemDescription it{};
    std::vector<ItemDescription> items;
    PageDescription description{};
};

TEST_F(ImageItem, UpdatesBuildTheZonesFromTheHostsStrings) {
    EXPECT_EQ(itemUpdate(host, &it, d(), 1), 1);
    EXPECT_TRUE(pairs().empty()) << "the first update builds nothing";
    EXPECT_EQ(itemRefresh(host, &it, d()), 1);
    EXPECT_NE(imageData(picture)->backgroundBitmap, nullptr) << "the window text names the picture";
    // Value 2 of list 0 is listed although its condition fails: an entry's condition disables the
    // zone, and only a list's condition removes zones.
    EXPECT_EQ(pairs(), (std::vector<LONG>{0, 0, 1, 0, 2, 0, 0, 1, 1, 1, 0, 62})) << "no zone of the damaged strings";
    const ImageZone* output = zoneOf(1, 1);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->x, 90);
    EXPECT_EQ(output->y, 34) << "the text after ';' is not read";
    EXPECT_EQ(output->threeFrames, 1);
    EXPECT_EQ(output->zKey, 256 + 1);
    EXPECT_EQ(zoneOf(2, 0)->enabled, 0) << "value 2's condition does not hold";
    // The handle is copied rather than the zone pointer, because the refresh below removes zones
    // from the array.
    const HBITMAP kept = zoneOf(0, 0)->bitmap;
    set(8, 1);
    set(16, 1);
    // One refresh covers both effects: setting 8 at 1 enables value 2, and setting 16 at 1 breaks
    // list 1's condition, which takes out the pairs 0, 1 and 1, 1.
    itemRefresh(host, &it, d());
    EXPECT_EQ(pairs(), (std::vector<LONG>{0, 0, 1, 0, 2, 0, 0, 62})) << "a hidden list's zones go";
    EXPECT_EQ(zoneOf(0, 0)->bitmap, kept) << "an existing zone is kept";
    EXPECT_EQ(zoneOf(2, 0)->enabled, 1);
    const ImageZone* example = zoneOf(0, 62);
    // The string's fields are value 0, list 62, x 29, y 13, bitmap 1116 and frames 0.
    ASSERT_NE(example, nullptr) << "\"0,62,29,13,1116,0\"";
    EXPECT_EQ(example->x, 29);
    EXPECT_EQ(example->y, 13);
    EXPECT_EQ(example->threeFrames, 0);
    EXPECT_EQ(example->frame.right, 24);
}

// A zone string that does not parse is told in one debug line each update
// and left out; a string that parses but names a missing bitmap is not a
// string fault.
TEST_F(ImageItem, AZoneStringThatDoesNotParseIsToldOnce) {
    std::vector<std::u16string> lines;
    auto previous = dx::setDebugTextListener([&](std::u16string_view text) { lines.emplace_back(text); });
    itemRefresh(host, &it, d());
    // The listener captures lines by reference, so it has to be gone before that vector is.
    dx::setDebugTextListener(previous);
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"DORVAXC: zone string 520 does not parse; its zone is left out\n",
                                                  u"DORVAXC: zone string 521 does not parse; its zone is left out\n",
                                                  u"DORVAXC: zone string 523 does not parse; its zone is left out\n"}));
    EXPECT_EQ(pairs(), (std::vector<LONG>{0, 0, 1, 0, 2, 0, 0, 1, 1, 1, 0, 62})) << "the other zones stand";
}

TEST_F(ImageItem, TheSelectionFollowsTheSettings) {
    // The rows run in turn on one control, so each also shows that the previous selection is
    // dropped. In the third, 7 and 5 match no zone and nothing stays selected; in the second,
    // display 1 makes list 3's condition hold and adds 0, 62.
    const struct {
        LONG tray, output, display;
        std::vector<LONG> selected;
    } cases[] = {
        {1, 0, 0, {1, 0, 0, 1}},
        {0, 1, 1, {0, 0, 1, 1, 0, 62}},
        {7, 5, 0, {}},
        {2, 0, 0, {0, 1}},  // value 2 is disabled: not selected
    };
    for (const auto& c : cases) {
        // The tray value differs in each row, so it is enough to tell which one failed.
        SCOPED_TRACE(c.tray);
        set(0, c.tray);
        set(4, c.output);
        set(12, c.display);
        itemRefresh(host, &it, d());
        EXPECT_EQ(pairs(IMM_GETSELECTION), c.selected);
    }
}

TEST_F(ImageItem, AClickStoresTheFirstListWhoseValueDiffers) {
    itemRefresh(host, &it, d());
    route();
    click(picture, onPicture(45, 55));
    EXPECT_EQ(at(0), 1) << "tray 1 clicked";
    EXPECT_EQ(at(4), 0);
    EXPECT_GE(Counter::of(owner, PSM_CHANGED), 1) << "the page changed";
    // Tray 1 is still selected and setting 0 already holds 1, so list 0 shows no difference. List
    // 1 now has 1 selected against a stored 0 and is the first to differ.
    click(picture, onPicture(100, 38));
    EXPECT_EQ(at(4), 1) << "list 0 still shows its value: list 1 is stored";
    EXPECT_EQ(at(0), 1);
    const ImageZoneList* l = static_cast<const ImageZoneList*>(it.entries);
    EXPECT_EQ(l[3].settingCode, kNoSetting);
    set(12, 1);
    itemRefresh(host, &it, d());
    // Setting 12 at 1 has selected this zone, and a click on a selected zone does nothing.
    // Clearing the list first lets the click go through.
    SendMessageW(picture, IMM_CLEARLIST, 62, 0);
    // The whole copy is kept, not one value, so that a store at any offset would show.
    const std::vector<BYTE> before(currentCopy(d()), currentCopy(d()) + kLength);
    click(picture, onPicture(35, 18));
    EXPECT_EQ(pairs(IMM_GETSELECTION), (std::vector<LONG>{1, 0, 1, 1, 0, 62}));
    EXPECT_EQ(std::vector<BYTE>(currentCopy(d()), currentCopy(d()) + kLength), before)
        << "a list without a setting stores nothing";
}

TEST_F(ImageItem, NeedsARefreshWhenAWatchedSettingChanges) {
    EXPECT_FALSE(itemNeedsRefresh(&it, d()));
    set(20, 3);
    EXPECT_TRUE(itemNeedsRefresh(&it, d())) << "list 1's first watch list";
    set(20, 0);
    set(24, 3);
    // Setting 20 was put to 0 before this, so the answer has to come from setting 24.
    EXPECT_TRUE(itemNeedsRefresh(&it, d())) << "list 3's second watch list";
}

TEST_F(ImageItem, TipsComeByPointerStringIdOrTheItemsOwn) {
    itemRefresh(host, &it, d());
    static const char16_t kOwn[] = u"A tip of the page's own";
    std::vector<std::pair<INT, INT>> asked;
    // The rows are the three meanings of the host's answer: a pointer to the text, a small number
    // taken as string id 600, and 0, which falls back to the item's tipTextId 601.
    const struct {
        LONG_PTR answer;
        std::u16string text;
    } cases[] = {{reinterpret_cast<LONG_PTR>(kOwn), kOwn}, {600, u"Tip by string id"}, {0, u"Tip of the item"}};
    for (const auto& c : cases) {
        Host::tipAnswer = [&](const ImageTipNotify& tip) {
            asked.emplace_back(tip.value, tip.list);
            EXPECT_EQ(tip.header.hwndFrom, picture);
            EXPECT_EQ(tip.header.idFrom, UINT_PTR{kControl});
            return c.answer;
        };
        LPCWSTR text = itemGetTipText(host, &it, d(), kControl, screenOf(picture, onPicture(45, 55)));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::u16string(text), c.text);
    }
    EXPECT_EQ(asked.front(), std::make_pair(1, 0));
    Host::tipAnswer = [&](const ImageTipNotify& tip) {
        asked.emplace_back(tip.value, tip.list);
        return LONG_PTR{0};
    };
    // This is a plain client point near the corner, not a picture point. The host is still asked,
    // with 0xFFFF for both value and list.
    itemGetTipText(host, &it, d(), kControl, screenOf(picture, POINT{2, 2}));
    EXPECT_EQ(asked.back(), std::make_pair(0xFFFF, 0xFFFF)) << "no zone there";
    save(host, "controls_image_item.png");
}

// The page of a real sheet: the page procedure builds the items, a click on
// a tray stores its value and OK hands the settings to the host.
TEST_F(ImageItem, InARealSheetAClickReachesTheHostAtOk) {
    ItemDescription preview = item(50);
    preview.typeId = 23;
    std::vector<ItemDescription> page{it, preview};
    PageDescription sheetPage = describe(page, 400);
    sheetPage.helpContextId = -1;
    FixtureSheet& fixture = sheet->sheet();
    // The preview shows portrait at 100 percent, turned a quarter.
    answerPreviewSlots<8>(fixture.services());
    const LONG previewWords[6] = {1, 0, 0, 0, 100, 1};
    // The six words fill bytes 32 to 55, clear of the offsets 0 to 27 that the image item's lists
    // use.
    for (int i = 0; i < 6; ++i) std::memcpy(fixture.working().data() + 4 * (8 + i), &previewWords[i], 4);
    PageRecord record{};
    record.description = &sheetPage.templateId;
    record.moduleInstance = self;
    record.resourceInstance = self;
    record.session = &fixture.session();
    record.working = fixture.working().data();
    record.services = &fixture.services();
    // As the core builds its pages: an empty copy of the template, whose
    // controls the page procedure makes.
    TemplateCopy copy;
    LoadTemplateCopy(&copy, self, MAKEINTRESOURCEW(400), FALSE);
    ASSERT_NE(copy.dialogTemplate, nullptr);
    PROPSHEETPAGEW structure{};
    structure.dwSize = sizeof structure;
    structure.dwFlags = PSP_DLGINDIRECT;
    structure.hInstance = self;
    // With PSP_DLGINDIRECT the sheet works from this memory, so the copy is freed only after
    // PropertySheetW returns.
    structure.pResource = copy.dialogTemplate;
    structure.pfnDlgProc = &pageDialogProc;
    structure.lParam = reinterpret_cast<LPARAM>(&record);
    HPROPSHEETPAGE handle = CreatePropertySheetPageW(&structure);
    ShowWindow(host, SW_HIDE);  // the fixture page would lie over the sheet
    std::vector<std::function<void(HWND)>> script = {
        [&](HWND s) {
            HWND p = reinterpret_cast<HWND>(SendMessageW(s, PSM_GETCURRENTPAGEHWND, 0, 0));
            HWND image = GetDlgItem(p, kControl);
            // A failed assertion leaves only this step. The later ones still run, so OK is pressed
            // and the sheet closes.
            ASSERT_NE(image, nullptr);
            // The answer counts LONGs: six zones give 12.
            EXPECT_EQ(SendMessageW(image, IMM_GETZONECOUNT, 0, 0), 12) << "the page built the zones";
            const POINT off = imageOffset(image, imageData(image));
            click(image, POINT{off.x + 45, off.y + 55});
            LONG selected[4] = {};
            SendMessageW(image, IMM_GETSELECTION, 4, reinterpret_cast<LPARAM>(selected));
            EXPECT_EQ(selected[0], 1) << "tray 1 selected";
            EXPECT_EQ(getCurrentValue(sheetPageData(p), codeAt(0)), 1);
            const auto* shown = reinterpret_cast<const PagePreviewData*>(GetWindowLongPtrW(GetDlgItem(p, 50), 0));
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->landscape, 0) << "slot 18 answers portrait";
            EXPECT_EQ(shown->scale, 100);
            EXPECT_EQ(shown->rotation, 1);
        },
        [&](HWND s) { save(s, "controls_image_sheet.png"); },
        [&](HWND s) { SendMessageW(s, PSM_PRESSBUTTON, PSBTN_OK, 0); },
    };
    size_t step = 0;
    // One step runs per idle call. step is raised before the call, so a step that lets the hook
    // run again cannot start itself twice; false tells that nothing is left to do.
    dx::setModalIdleHook([&](HWND s) {
        if (step == script.size()) return false;
        script[step++](s);
        return true;
    });
    // Without PSH_PROPSHEETPAGE the pages are taken as handles from phpage, and without
    // PSH_MODELESS the call returns only once the sheet has closed.
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.hInstance = self;
    header.pszCaption = u"Printer";
    header.nPages = 1;
    header.phpage = &handle;
    const INT_PTR answer = PropertySheetW(&header);
    // The hook refers to script and step, so it must not outlast them.
    dx::setModalIdleHook(nullptr);
    FreeTemplateCopy(&copy);
    EXPECT_EQ(step, script.size());
    EXPECT_EQ(answer, 1);
    LONG stored = 0;
    // This reads the host's buffer, where the click's check read the page's data, so it passes
    // only if OK carried the value across.
    std::memcpy(&stored, fixture.working().data(), 4);
    EXPECT_EQ(stored, 1) << "OK put the clicked tray into the host's settings";
}

}  // namespace
}  // namespace uic::test
