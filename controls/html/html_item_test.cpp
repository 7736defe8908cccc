// The HTML item against the stand-in host library MERVANTH.DLL, loaded
// from the core's folder as the core loads it: its view class records every
// message and list it gets, answers 2028 from its form, draws its fields and
// reports a click's change as WM_NOTIFY code 1. Also the value lists and
// counted texts the item is made of.
#include "html/testdata/stand_in_view.h"
#include "items/builtin_types.h"

#include <controlstest/engine_fixture.h>
#include <controlstest/real_sheet.h>

#include "controls/html_help.h"
#include "controls/html_item.h"
#include "controls/item_types.h"
#include "controls/module_frame.h"
#include "controls/page_data.h"
#include "controls/pool.h"

#include <dx/window_system.h>
#include <dxtest/root.h>
#include <win/gdi.h>
#include <win/modules.h>
#include <win/prsht.h>
#include <win/user.h>
#include <win/user_input.h>
#include <win/user_drawing.h>
#include <win/user_windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace uic::test {
namespace {

std::filesystem::path pictureDir() {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    auto dir = bin ? std::filesystem::path(bin).parent_path() / "test-output"
                   : std::filesystem::temp_directory_path() / "controls-test-output";
    std::filesystem::create_directories(dir);
    return dir;
}

// A null text becomes "(null)", so a comparison can tell it from an empty one.
std::u16string text(LPCWSTR t) { return t ? std::u16string(t) : std::u16string(u"(null)"); }

namespace fs = std::filesystem;

// This must name the folder that the machine root gives as its driver directory: CoreFolder copies
// the files there and loads the core by this path.
constexpr char16_t kDriverFolder[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\";

// The stand-in host library's record of its views (see stand_in_view.h),
// reached through its export once the library is loaded.
standin::ViewRecord* hostRecord = nullptr;
// Valid only once CoreFolder::loadedRecord has found the library. The record lives in the library,
// so the pointer is cleared when the library goes.
standin::ViewRecord& record() { return *hostRecord; }

// Keeps the log's order. A log line begins with the message number, so "2036" picks one message,
// while "2029 'Copies' " with its closing quote leaves out 'Copies.MinValue'.
std::vector<std::string> starting(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : record().log)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

// The core's folder as an installed printer has it: a copy of the core
// (whose string 743 names the host library) in a machine root's driver
// folder, with the stand-in host library beside it or not. While it lives
// the core's state takes that copy as its own module, so the host library
// loads from there as it would beside the installed core.
class CoreFolder {
public:
    explicit CoreFolder(bool withHost) {
        fs::copy_file(dxtest::packageBuildDirectory() / "DORVAXC.DLL", root.driverDirectory() / "dorvaxc.dll");
        if (withHost)
            fs::copy_file(dxtest::packageBuildDirectory() / "MERVANTH.DLL", root.driverDirectory() / "mervanth.dll");
        // Loading by full path takes the copy in the machine root, not the file in the build
        // folder. If it fails, the module instance stays as it was and ready() answers false.
        core = LoadLibraryW((std::u16string(kDriverFolder) + u"DORVAXC.DLL").c_str());
        saved = Module().instance;
        if (core) Module().instance = core;
    }
    ~CoreFolder() {
        // The host library is freed while the core's copy is still the module, and the old
        // instance is put back before that copy is unloaded.
        FreeHtmlHost();
        hostRecord = nullptr;
        Module().instance = saved;
        if (core) FreeLibrary(core);
    }
    CoreFolder(const CoreFolder&) = delete;
    CoreFolder& operator=(const CoreFolder&) = delete;

    // The record of the loaded host library, or null while it is not loaded.
    static standin::ViewRecord* loadedRecord() {
        // GetModuleHandleW neither loads the library nor adds a reference, so asking for the
        // record does not disturb what the tests check about loading.
        HMODULE host = GetModuleHandleW(u"MERVANTH.DLL");
        auto get = host ? reinterpret_cast<standin::ViewRecordFunction>(GetProcAddress(host, standin::kViewRecordExport))
                        : nullptr;
        hostRecord = get ? get() : nullptr;
        return hostRecord;
    }
    // Needs a record already found by loadedRecord. It empties the log and the form and turns
    // answering back on.
    static void clearRecord() {
        record().log.clear();
        record().form.clear();
        record().answers = true;
    }
    bool ready() const { return core != nullptr; }

private:
    // Members are destroyed after the destructor's body, so the libraries are unloaded before the
    // folder they came from goes away.
    dxtest::MachineRoot root;
    HMODULE core = nullptr;
    HINSTANCE saved = nullptr;
};

bool viewClassExists() {
    WNDCLASSW c{};
    return GetClassInfoW(nullptr, standin::kViewClass, &c) != 0;
}

// The form's nodes, kept alive for the item.
struct Form {
    // Each list has its own heap object, so when the outer vector grows only the owning pointers
    // move and the node addresses handed out stay valid.
    std::vector<std::unique_ptr<std::vector<EntryPair>>> pairs;
    std::vector<std::unique_ptr<std::vector<SubListRecord>>> arrays;
    // The item points straight at this data. Adding an entry can move it, so item.entries and the
    // count have to be set after the last one.
    std::vector<SubListRecord> entries;

    const EntryPair* texts(std::vector<LONG> ids) {
        auto p = std::make_unique<std::vector<EntryPair>>();
        for (LONG id : ids) p->push_back(EntryPair{id, nullptr});
        pairs.push_back(std::move(p));
        return pairs.back()->data();
    }
    SubListRecord textNode(std::vector<LONG> ids) {
        SubListRecord n{};
        // The count is read before the ids are moved away in the next line.
        n.pairCount = static_cast<DWORD>(ids.size());
        n.pairs = texts(std::move(ids));
        return n;
    }
    SubListRecord parent(std::vector<SubListRecord> children) {
        auto a = std::make_unique<std::vector<SubListRecord>>(std::move(children));
        SubListRecord n{};
        n.pairCount = static_cast<DWORD>(a->size());
        // Stores child nodes behind the pair pointer, the way nodes() in the item reads them back.
        n.pairs = reinterpret_cast<const EntryPair*>(a->data());
        arrays.push_back(std::move(a));
        return n;
    }
    // A field: descriptor (texts, then attributes), then options.
    SubListRecord field(std::vector<LONG> descriptorTexts, LONG code, std::vector<SubListRecord> options = {},
                        std::vector<SubListRecord> attributes = {}, LONG size = 0, LONG resets = 1) {
        // The text node goes first because the item looks for the names in child 0 of the
        // descriptor and for attributes from child 1 on.
        std::vector<SubListRecord> descriptor{textNode(std::move(descriptorTexts))};
        for (auto& a : attributes) descriptor.push_back(a);
        // The descriptor is child 0, so the first option is child 1 and answers to a setting of 0.
        std::vector<SubListRecord> children{parent(std::move(descriptor))};
        for (auto& o : options) children.push_back(o);
        SubListRecord f = parent(std::move(children));
        // The record started out zeroed, so its conditions are null: the field is neither disabled
        // nor hidden.
        f.settingCode = code;
        f.typeWords[4] = size;
        f.resetsToDefault = resets;
        return f;
    }
    // The text sits one level down, since the item reads an option's name from the option's child
    // 0.
    SubListRecord option(LONG textId) { return parent({textNode({textId})}); }
    SubListRecord attribute(LONG name, LONG value) { return textNode({name, value}); }
};

// Byte places in the settings: Name starts at 8 and its 4 words end at 24, well before the item's
// own setting at 40.
constexpr LONG kCopies = codeAt(0), kTray = codeAt(4), kName = codeAt(8), kOwn = codeAt(40);
// The item's own setting is left out, so the note written there on a reported change does not
// itself count as a change. The -1 ends the list.
constexpr LONG kWatch[] = {kCopies, kTray, kName, -1};

class HtmlItem : public ::testing::Test {
protected:
    void SetUp() override {
        InitPool();
        InitItemTypeRegistry();
        // The settings are 64 bytes, which puts the field at codeAt(1000) outside them.
        sheet = std::make_unique<EngineSheet>(64);
        folder = std::make_unique<CoreFolder>(true);
        ASSERT_TRUE(folder->ready());
        // Has to come before the view is created below, because the library registers the view's
        // class as it loads.
        ASSERT_NE(LoadHtmlHost(), nullptr);
        ASSERT_NE(CoreFolder::loadedRecord(), nullptr);
        CoreFolder::clearRecord();
        ASSERT_TRUE(viewClassExists()) << "the host library registers its view class when loaded";
        page = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 10, 10, 300, 120, nullptr, nullptr, nullptr, nullptr);
        // For a child window the menu argument is its id; 500 matches item.controlId, by which the
        // item finds the view.
        view = CreateWindowExW(0, u"StandInHtmlView", u"", WS_CHILD | WS_VISIBLE, 10, 10, 280, 90, page,
                               reinterpret_cast<HMENU>(UINT_PTR{500}), nullptr, nullptr);
        // These two values show up in the expected pushes: Copies as 3, and Tray 1 as its second
        // option, Lower.
        setValue(kCopies, 3);
        setValue(kTray, 1);
        buildForm(5004);
    }
    void TearDown() override {
        // The item's state hangs on the view's window, so it is released while that window still
        // exists. The windows go next, before the library that supplies their class, and the pool
        // goes last.
        if (created) type().destroy(page, &item, d());
        DestroyWindow(page);
        folder.reset();
        sheet.reset();
        ReleaseItemTypeRegistry();
        ReleasePool();
    }
    // The id picks the fifth setup text, which carries the number that decides the text messages:
    // above 1 in 5004, 1 in 5005 and 0 in 5006.
    void buildForm(LONG numbersId) {
        form = Form{};
        form.entries.push_back(form.textNode({5000, 5001, 5002, 5003, numbersId}));
        form.entries.push_back(form.field({5100, 5101}, kCopies));
        form.entries.push_back(form.field({5200}, kTray, {form.option(5201), form.option(5202)}));
        // A size of 4 words holds 7 characters and the NUL.
        form.entries.push_back(form.field({5300, 5301}, kName, {}, {}, 4));
        // Banner has no setting behind it and sends nothing but its attribute.
        form.entries.push_back(form.field({5400}, -1, {}, {form.attribute(5401, 5402)}));
        form.entries.push_back(form.field({5500}, codeAt(1000)));  // outside the settings
        item = ItemDescription{};
        item.typeId = kHtmlItemType;
        item.controlId = 500;
        item.entryCount = static_cast<DWORD>(form.entries.size());
        item.entries = form.entries.data();
        item.watchList = kWatch;
        item.settingCode = kOwn;
        item.disabledValue = item.hiddenValue = -1;
    }
    static const ItemTypeRecord& type() { return kItemTypeTable[kHtmlItemType]; }
    PageData* d() { return sheet->data(); }
    void setValue(LONG code, LONG v) { setCurrentValue(d(), code, v); }
    LONG value(LONG code) { return getCurrentValue(d(), code); }
    void create() {
        ASSERT_EQ(type().update(page, &item, d(), 1), 1);
        // Reached only when the assertion above holds, since a failed one returns from this
        // helper; TearDown then does not destroy the item.
        created = true;
    }
    std::u16string nameSetting() { return std::u16string(reinterpret_cast<LPCWSTR>(currentText(d(), kName))); }
    void setName(const std::u16string& s) {
        std::vector<WCHAR> chars(8, 0);
        std::copy(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(s.size(), 7)), chars.begin());
        copyIntoCurrent(d(), kName, chars.data(), 16);
    }
    // Builds the record the view would send and calls the item type directly, so no window message
    // is involved.
    INT notify(LPCWSTR name, LPCWSTR v) {
        HtmlChange change{};
        change.header.hwndFrom = view;
        change.header.idFrom = 500;
        change.header.code = kHtmlValueChanged;
        change.name = name;
        change.value = v;
        return type().notify(page, &item, d(), &change.header);
    }
    void save(const char* name) {
        InvalidateRect(view, nullptr, TRUE);
        ASSERT_TRUE(dx::saveWindowPng(page, (pictureDir() / name).string())) << name;
    }

    std::unique_ptr<CoreFolder> folder;
    std::unique_ptr<EngineSheet> sheet;
    HWND page = nullptr, view = nullptr;
    Form form;
    ItemDescription item{};
    bool created = false;
};

TEST_F(HtmlItem, CreationConfiguresTheViewAndPushesEveryFieldInOrder) {
    create();
    // Tray's setting counts from 0, so 1 is Lower, which is also Group2. Banner sends neither a
    // value nor states, so its attribute is the one line it adds.
    const std::vector<std::string> expected = {
        "2029 'Copies' '3'", "2029 'Copies.MinValue' '1'", "2029 'Copies.MaxValue' '999'", "2029 'Copies.IncStep' '1'",
        "2029 'Copies.Disable' 'False'", "2029 'Copies.Hide' 'False'",
        "2029 'Tray' 'Lower'", "2029 'Tray.Disable' 'False'", "2029 'Tray.Hide' 'False'", "2029 'Tray.Count' '2'",
        "2029 'Tray.Group1' 'Upper'", "2029 'Tray.Group2' 'Lower'", "2029 'Tray.Upper.Show' 'True'",
        "2029 'Tray.Lower.Show' 'True'",
        "2029 'Name' ''", "2029 'Name.MaxLength' '7'", "2029 'Name.Disable' 'False'", "2029 'Name.Hide' 'False'",
        "2029 'Banner.Colour' 'Red'",
    };
    std::vector<std::string> pushes = starting("2029");
    // The first two pushes are read and erased below, so the test stops here if they are missing.
    ASSERT_GE(pushes.size(), 2u);
    EXPECT_EQ(pushes[0], "2029 'defaultURL' 'res://form.htm'");
    EXPECT_EQ(pushes[1], "2029 'searchURL' 'res://search.htm'");
    pushes.erase(pushes.begin(), pushes.begin() + 2);
    EXPECT_EQ(pushes, expected) << "the field outside the settings sends nothing";
    // The setup messages come first, in their order.
    std::vector<std::string> setup;
    for (const std::string& l : record().log)
        if (l.rfind("2029", 0) != 0) setup.push_back(l.substr(0, 4));
    // The six 2036 lines and 2037 are there because form 5004 has a third number above 1. 2025,
    // the address, comes last.
    EXPECT_EQ(setup, (std::vector<std::string>{"2038", "2035", "2033", "2036", "2036", "2036", "2036", "2036", "2036",
                                               "2037", "2034", "2025"}));
    EXPECT_EQ(starting("2035")[0], "2035 7");
    EXPECT_EQ(starting("2034")[0], "2034 8");
    EXPECT_EQ(starting("2036")[0], "2036 120 'Text three'");
    // The last of the six texts: 120 + 5 = 125.
    EXPECT_EQ(starting("2036")[5], "2036 125 'Text eight'");
    EXPECT_EQ(starting("2025")[0], "2025 'res://form.htm'");
    EXPECT_NE(GetWindowLongW(view, GWL_STYLE) & WS_CLIPSIBLINGS, 0);
    save("controls-html-item-created.png");
}

TEST_F(HtmlItem, TheThirdNumberDecidesTheTextMessages) {
    // Both rounds use the same page and view. destroy takes the first state off before the next
    // create, and clearing the log keeps the rounds apart.
    for (LONG id : {5005, 5006}) {
        buildForm(id);
        record().log.clear();
        create();
        type().destroy(page, &item, d());
        created = false;
        if (id == 5005) {
            ASSERT_EQ(starting("2036").size(), 6u);
            EXPECT_EQ(starting("2036")[0], "2036 120 ''") << "viewNumberC 1: empty texts";
            EXPECT_EQ(starting("2037").size(), 1u);
        } else {
            EXPECT_TRUE(starting("2036").empty()) << "viewNumberC 0";
            EXPECT_TRUE(starting("2037").empty());
        }
    }
}

TEST_F(HtmlItem, AReportedChangeIsStoredAndNotPushedBack) {
    // Starts from Upper so that the reported Lower is a real change; a report equal to the setting
    // would be answered with 0.
    setValue(kTray, 0);
    create();
    // Copies comes first in the watch list. If its current value still differed from its
    // reference, needsRefresh would ask for a refresh before it got to Tray.
    settleCopies(d());
    record().form[u"Tray"] = u"Lower";
    EXPECT_EQ(notify(u"Tray", u"Lower"), 1);
    EXPECT_EQ(value(kTray), 1);
    // The item's own setting now holds the code of the field the view changed. needsRefresh
    // recognises the change by it and sets it back to 0.
    EXPECT_EQ(value(kOwn), kTray);
    EXPECT_NE(d()->flags & kChangedThisPass, 0u);
    EXPECT_FALSE(type().needsRefresh(&item, d())) << "the view's own change";
    EXPECT_EQ(value(kOwn), 0);
    save("controls-html-item-lower.png");
    // Another change of a watched setting is pushed.
    setValue(kCopies, 5);
    EXPECT_TRUE(type().needsRefresh(&item, d()));
    record().log.clear();
    EXPECT_EQ(type().refresh(page, &item, d()), 1);
    EXPECT_EQ(starting("2029")[0], "2029 'Copies' '5'");
    // The last message carries the third setup text and comes after all the fields.
    EXPECT_EQ(record().log.back(), "2026 'refreshed'");
    EXPECT_TRUE(starting("2029 'Copies.MinValue'").empty()) << "limits only at creation";
}

TEST_F(HtmlItem, ValuesAreHeldToTheirLimitsAndUnknownOptionsChangeNothing) {
    create();
    // The limits are 1 to 999, as the creation pushes show, so 1200 is cut to 999 and -4 raised to
    // 1. Both reports change the setting and are answered with 1.
    EXPECT_EQ(notify(u"Copies", u"1200"), 1);
    EXPECT_EQ(value(kCopies), 999);
    EXPECT_EQ(notify(u"Copies", u"-4"), 1);
    EXPECT_EQ(value(kCopies), 1);
    EXPECT_EQ(notify(u"Tray", u"Middle"), 0);
    EXPECT_EQ(value(kTray), 1) << "a value naming no option keeps the setting";
    EXPECT_EQ(notify(u"tray", u"Upper"), 0) << "names compare with case";
    // Eleven characters meet a capacity of 4 * 2 = 8, one of which is the NUL.
    EXPECT_EQ(notify(u"Name", u"Abcdefghijk"), 1);
    EXPECT_EQ(nameSetting(), u"Abcdefg") << "size 4 keeps 7 characters";
    EXPECT_EQ(notify(u"Banner", u"x"), 0);
    EXPECT_EQ(notify(u"Outside", u"5"), 0) << "a field outside the settings is inert";
    // A well-formed record in all but its code. The item must turn it away by the code before it
    // looks at the name or value.
    HtmlChange other{};
    other.header.code = 2;
    other.name = u"Copies";
    other.value = u"7";
    EXPECT_EQ(type().notify(page, &item, d(), &other.header), 0);
    EXPECT_EQ(value(kCopies), 1);
}

TEST_F(HtmlItem, LeavingThePageReadsEachFieldAndAnUnansweredOneKeepsItsSetting) {
    create();
    record().form[u"Copies"] = u"12";
    record().form[u"Tray"] = u"Upper";
    record().form[u"Name"] = u"Office";
    record().log.clear();
    EXPECT_EQ(type().killActive(page, &item, d()), 1);
    // Banner has no value and the last field lies outside the settings, so neither is asked.
    EXPECT_EQ(starting("2028"), (std::vector<std::string>{"2028 'Copies'", "2028 'Tray'", "2028 'Name'"}));
    EXPECT_EQ(value(kCopies), 12);
    EXPECT_EQ(value(kTray), 0);
    EXPECT_EQ(nameSetting(), u"Office");
    save("controls-html-item-read-back.png");
    // The form still says 12. With answers off the result stays marked as unanswered, so the 40
    // set below has to survive.
    record().answers = false;
    setValue(kCopies, 40);
    EXPECT_EQ(type().killActive(page, &item, d()), 1);
    EXPECT_EQ(value(kCopies), 40);
    EXPECT_EQ(nameSetting(), u"Office");
}

TEST_F(HtmlItem, DefaultsResetFlaggedFieldsOnly) {
    form.entries[2].resetsToDefault = 0;  // Tray keeps its value
    create();
    // In these defaults Copies is 2 and the rest is 0. Tray's default 0 differs from its current
    // 1, so a Tray still at 1 shows that the flag was obeyed.
    std::vector<BYTE> source(64, 0);
    const LONG two = 2;
    std::memcpy(source.data(), &two, 4);
    EXPECT_EQ(type().setDefault(page, &item, d(), 1, source.data()), 0) << "only phase 0";
    EXPECT_EQ(type().setDefault(page, &item, d(), 0, source.data()), 1);
    EXPECT_EQ(value(kCopies), 2);
    EXPECT_EQ(value(kTray), 1);
    // Copies now equals its default, and Tray, though still different, is not flagged and does not
    // count.
    EXPECT_EQ(type().setDefault(page, &item, d(), 0, source.data()), 0) << "nothing left to reset";
}

TEST_F(HtmlItem, WithoutItsViewTheItemDoesNothing) {
    // With the control gone create stores no state, so each later call finds no view and returns
    // early. TearDown's destroy takes the same path.
    DestroyWindow(view);
    create();
    EXPECT_TRUE(record().log.empty());
    EXPECT_EQ(notify(u"Tray", u"Upper"), 0);
    EXPECT_EQ(type().killActive(page, &item, d()), 1);
    EXPECT_EQ(value(kTray), 1);
}

// Damaged trees: a field without children, a descriptor without its text
// node, an option without its text, a setup node without its texts; and a
// view answering an overlong text. Nothing is written outside the settings.
TEST_F(HtmlItem, DamagedNodesAndOverlongAnswersWriteNothingOutside) {
    SubListRecord bare{};
    bare.settingCode = kCopies;
    // Its descriptor exists but has no children, so the lookup fails one level deeper than for the
    // bare node.
    SubListRecord noText = form.parent({form.parent({})});
    noText.settingCode = kCopies;
    // The first option has no text node and its name comes out empty; the second is whole, so a
    // Tray of 1 still reads Lower.
    SubListRecord emptyOption = form.field({5200}, kTray, {form.parent({}), form.option(5202)});
    SubListRecord setup = form.textNode({5000});  // too few setup texts
    form.entries = {setup, bare, noText, emptyOption, form.field({5300, 5301}, kName, {}, {}, 4)};
    item.entryCount = static_cast<DWORD>(form.entries.size());
    item.entries = form.entries.data();
    // Taken after SetUp wrote its values, so a difference after create can only come from creating
    // the item.
    const std::vector<BYTE> before(currentCopy(d()), currentCopy(d()) + 64);
    create();
    EXPECT_EQ(starting("2029 'Tray' ")[0], "2029 'Tray' 'Lower'");
    EXPECT_EQ(starting("2029 'Tray.Group1'")[0], "2029 'Tray.Group1' ''") << "an option without its text";
    EXPECT_EQ(starting("2035")[0], "2035 0") << "setup numbers missing: 0";
    EXPECT_EQ(std::vector<BYTE>(currentCopy(d()), currentCopy(d()) + 64), before);
    const std::u16string overlong(5000, u'x');
    record().form[u"Name"] = overlong;
    EXPECT_EQ(type().killActive(page, &item, d()), 1);
    EXPECT_EQ(nameSetting(), u"xxxxxxx");
    // Name ends at 8 + 4 * 4 = 24, so the 40 bytes from there to the end of the 64 must be as
    // before.
    EXPECT_EQ(std::memcmp(currentCopy(d()) + 24, before.data() + 24, 40), 0) << "nothing past the field";
    // The text names a valid option, but the number is already stored, so nothing changes and the
    // answer is 0.
    EXPECT_EQ(notify(u"Tray", u"Lower"), 0) << "already option 1";
    EXPECT_EQ(notify(nullptr, u"Lower"), 0);
}

// The page's form with one number field, Copies.
struct CopiesForm {
    // The item points into this form, so the whole object must outlive any page made from its
    // items.
    Form form;
    std::vector<ItemDescription> items;
    explicit CopiesForm(LONG typeId) : items(1) {
        // Form 5006 has 0 as its third number, so creation sends no numbered texts and no module
        // path.
        form.entries.push_back(form.textNode({5000, 5001, 5002, 5003, 5006}));
        form.entries.push_back(form.field({5100, 5101}, kCopies));
        items[0].typeId = typeId;
        items[0].controlId = 500;
        items[0].entryCount = static_cast<DWORD>(form.entries.size());
        items[0].entries = form.entries.data();
        items[0].watchList = kWatch;
        items[0].settingCode = kOwn;
        items[0].disabledValue = items[0].hiddenValue = -1;
    }
};

// A click at a client point of a window, through the input queue.
void clickAt(HWND w, POINT client, const RealSheet& real) {
    POINT p = client;
    ClientToScreen(w, &p);
    INPUT in[2] = {};
    for (INPUT& i : in) {
        i.type = INPUT_MOUSE;
        // Absolute positions divide the screen into 65536 steps. On a screen 1024 wide a pixel is
        // 64 steps, so x = 100 gives 6400 + 32 = 6432, the middle of its pixel.
        i.mi.dx = p.x * 65536 / GetSystemMetrics(SM_CXSCREEN) + 32;
        i.mi.dy = p.y * 65536 / GetSystemMetrics(SM_CYSCREEN) + 32;
    }
    // Press and release both carry the position, so they land on the same point wherever the
    // pointer was.
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
    // SendInput only queues the events; the pump lets the view and the page handle them before the
    // caller checks anything.
    real.pump();
}

// On a real page: the user clicks the view's copies, the view reports the
// change, the page stores it through the item, and OK puts the view's
// copies in the settings the sheet hands back (the output DEVMODE's part).
TEST(HtmlItemOnAPage, OkPutsTheViewsCopiesInTheSheetsSettings) {
    HINSTANCE self = GetModuleHandleW(nullptr);
    // The entry point is called by hand with the test program as its instance. Its detach follows
    // after the inner block, when the page, the engine and the folder are gone.
    ASSERT_TRUE(uiDllEntry(self, DLL_PROCESS_ATTACH, nullptr));
    {
        CoreFolder folder(true);
        ASSERT_TRUE(folder.ready());
        auto engine = std::make_unique<EngineSheet>(128);
        engine->sheet().session().document = 1;
        engine->sheet().session().devmodeSize = 128;
        const LONG three = 3;
        // Written at byte 0, the place of Copies, before the page opens, so the first push must
        // show 3.
        std::memcpy(engine->sheet().working().data(), &three, 4);
        CopiesForm copies(kHtmlItemType);
        // Declared last and so destroyed first, while the form, the engine and the libraries it
        // uses still exist.
        RealSheet real(*engine, self, 600, copies.items);
        ASSERT_NE(real.data(), nullptr);
        HWND view = GetDlgItem(real.page(), 500);
        ASSERT_NE(view, nullptr) << "the template's view is made";
        // Opening the page is what loads the library, so its record can be fetched only from here
        // on.
        ASSERT_NE(CoreFolder::loadedRecord(), nullptr);
        EXPECT_EQ(starting("2029 'Copies' ")[0], "2029 'Copies' '3'");
        clickAt(view, POINT{40, standin::kRowTop + 8}, real);  // the copies row: one more
        // The view's own form has counted up; the next check shows that the change also reached
        // the page's settings.
        EXPECT_EQ(record().form[u"Copies"], u"4");
        EXPECT_EQ(getCurrentValue(real.data(), kCopies), 4);
        InvalidateRect(view, nullptr, TRUE);
        EXPECT_TRUE(dx::saveWindowPng(real.sheet(), (pictureDir() / "controls-html-item-page.png").string()));
        SendMessageW(real.sheet(), PSM_PRESSBUTTON, PSBTN_OK, 0);
        real.pump();
        LONG copiesSet = 0;
        // Reads the engine's own settings rather than the page's copy, which shows that OK handed
        // the value back.
        std::memcpy(&copiesSet, engine->sheet().working().data(), 4);
        EXPECT_EQ(copiesSet, 4);
        EXPECT_FALSE(starting("2028 'Copies'").empty()) << "leaving the page read the field";
    }
    uiDllEntry(self, DLL_PROCESS_DETACH, nullptr);
}

// The host library registers the class the page's template names, so it
// must be loaded before a page holding an HTML item makes its controls, and
// only then: a page without one loads nothing and has no view; without the
// library the HTML page still opens, without its view.
TEST(HtmlItemOnAPage, TheHostLoadsBeforeAnHtmlPageMakesItsControls) {
    struct Case {
        bool hostInstalled;
        LONG typeId;  // of the page's one item
        // One expectation for two results: whether the library is loaded and whether the page has
        // its view.
        bool loaded;
        const char* what;
    } cases[] = {
        {true, kHtmlItemType, true, "an HTML page loads the library first"},
        {true, 1, false, "a page without an HTML item loads nothing"},
        {false, kHtmlItemType, false, "without the library the page still works"},
    };
    HINSTANCE self = GetModuleHandleW(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Attach and detach enclose each case, so each starts without the host library, as the
        // checks before the page confirm.
        ASSERT_TRUE(uiDllEntry(self, DLL_PROCESS_ATTACH, nullptr));
        {
            CoreFolder folder(c.hostInstalled);
            ASSERT_TRUE(folder.ready());
            EXPECT_EQ(GetModuleHandleW(u"MERVANTH.DLL"), nullptr) << "nothing before the page";
            EXPECT_FALSE(viewClassExists());
            auto engine = std::make_unique<EngineSheet>(128);
            CopiesForm copies(c.typeId);
            RealSheet real(*engine, self, 600, copies.items);
            // Asserted in the case without the library too: an unknown view class must not keep
            // the page from opening.
            ASSERT_NE(real.data(), nullptr) << "the page is made";
            EXPECT_EQ(GetModuleHandleW(u"MERVANTH.DLL") != nullptr, c.loaded);
            EXPECT_EQ(GetDlgItem(real.page(), 500) != nullptr, c.loaded) << "the view is made only of the loaded class";
            // Closes the page before the folder's destructor frees the library whose class its
            // view uses.
            real.close();
        }
        uiDllEntry(self, DLL_PROCESS_DETACH, nullptr);
        EXPECT_EQ(GetModuleHandleW(u"MERVANTH.DLL"), nullptr) << "freed at the end";
    }
}

TEST(HtmlValueLists, AnswerAtTheirEdges) {
    InitPool();
    HtmlValueList* list = NewHtmlValueList();
    ASSERT_NE(list, nullptr);
    const HtmlValueListOps& ops = *list->ops;
    EXPECT_EQ(ops.getResultNumber(list), 0);
    EXPECT_EQ(text(ops.getResultText(list)), u"");
    // An add answers the index it filled. The list holds three entries, so the fourth gets -1 and
    // changes nothing.
    EXPECT_EQ(ops.addText(list, u"one"), 0);
    EXPECT_EQ(ops.addNumber(list, 42), 1);
    // A null text still takes a place and is read back as an empty text.
    EXPECT_EQ(ops.addText(list, nullptr), 2);
    EXPECT_EQ(ops.addText(list, u"four"), -1);
    EXPECT_EQ(ops.addNumber(list, 4), -1);
    EXPECT_EQ(list->valueCount, 3);
    EXPECT_EQ(text(ops.getText(list, 0)), u"one");
    EXPECT_EQ(text(ops.getText(list, 1)), u"") << "a number entry's text";
    EXPECT_EQ(ops.getNumber(list, 0), 0) << "a text entry's number";
    EXPECT_EQ(ops.getNumber(list, 1), 42);
    EXPECT_EQ(text(ops.getText(list, 2)), u"");
    // Past the end a text is null, which differs from the empty text of an entry that exists; a
    // number past the end is 0, like that of a text entry.
    EXPECT_EQ(ops.getText(list, 3), nullptr) << "index valueCount";
    EXPECT_EQ(ops.getNumber(list, 3), 0);
    EXPECT_EQ(ops.getText(list, -1), nullptr);
    // A setter answers 1 when it wrote and 0 when the index names no entry; with three entries the
    // last valid index is 2.
    EXPECT_EQ(ops.setText(list, 3, u"x"), 0);
    EXPECT_EQ(ops.setNumber(list, 1, 7), 1);
    // Entry 1 held a number until now, so a setter may also change what kind of value an entry
    // holds.
    EXPECT_EQ(ops.setText(list, 1, u"seven"), 1);
    EXPECT_EQ(text(ops.getText(list, 1)), u"seven");
    EXPECT_EQ(ops.setResultText(list, u"answer"), 1);
    EXPECT_EQ(text(ops.getResultText(list)), u"answer");
    EXPECT_EQ(ops.setResultNumber(list, 9), 1);
    EXPECT_EQ(ops.getResultNumber(list), 9);
    EXPECT_EQ(text(ops.getResultText(list)), u"answer") << "a number keeps its text";
    // The list must not be used after this; the check compares only the returned pointer.
    EXPECT_EQ(ops.dispose(list, 1), list) << "bit 0 frees the list (the sanitizer sees a leak or a double free)";
    // Without bit 0 the list's memory stays the caller's.
    alignas(HtmlValueList) unsigned char raw[sizeof(HtmlValueList)];
    auto* onStack = reinterpret_cast<HtmlValueList*>(raw);
    InitHtmlValueList(*onStack);
    onStack->ops->addText(onStack, u"kept");
    EXPECT_EQ(onStack->ops->dispose(onStack, 0), onStack);
    // The memory is still there to read, and dispose has left the list empty.
    EXPECT_EQ(onStack->valueCount, 0);
    ReleasePool();
}

TEST(SharedTexts, CopiesShareAndChangesUnshare) {
    InitPool();
    {
        // The inner block ends the texts before ReleasePool takes away the pool behind them.
        SharedText empty, other;
        EXPECT_EQ(empty.header(), other.header()) << "one static empty header";
        // The shared empty header carries -1 where a text of its own carries a count of its users.
        EXPECT_EQ(empty.header()->references, -1);
        SharedText copy(empty);
        EXPECT_EQ(copy.header(), empty.header());
        SharedText a(u"Tray");
        EXPECT_EQ(a.header()->references, 1);
        SharedText b(a);
        EXPECT_EQ(b.c_str(), a.c_str());
        EXPECT_EQ(a.header()->references, 2);
        // Both names share one buffer here, so the append has to give b its own and take its share
        // off a, whose count falls back to 1.
        b.append(u".Count");
        EXPECT_NE(b.c_str(), a.c_str()) << "a change gives its own buffer";
        EXPECT_EQ(text(b.c_str()), u"Tray.Count");
        EXPECT_EQ(a.header()->references, 1);
        const WCHAR* before = a.c_str();
        // By now a is the sole user, and "Up" fits where "Tray" was, so the address stays the
        // same.
        a.assign(u"Up");
        EXPECT_EQ(a.c_str(), before) << "an unshared buffer large enough is reused";
        // The source lies inside the buffer being written, so assign has to cope with the overlap:
        // "Up" from its second character is "p".
        a.assign(a.c_str() + 1);
        EXPECT_EQ(text(a.c_str()), u"p");
        // Assigning null returns to the shared empty header instead of keeping an empty buffer.
        a.assign(nullptr);
        EXPECT_EQ(a.header(), empty.header());
        EXPECT_EQ(empty.length(), 0);
    }
    ReleasePool();
}

}  // namespace
}  // namespace uic::test
