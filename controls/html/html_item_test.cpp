// The HTML item against a stand-in view (a window of this program that
// records every message and list it gets, answers 2028 from its form, draws
// its fields and reports a change as WM_NOTIFY code 1), and the value lists
// and counted texts it is made of.
#include "items/builtin_types.h"

#include <controlstest/engine_fixture.h>
#include <controlstest/real_sheet.h>

#include "controls/html_item.h"
#include "controls/item_types.h"
#include "controls/module_frame.h"
#include "controls/page_data.h"
#include "controls/pool.h"

#include <dx/window_system.h>
#include <win/gdi.h>
#include <win/modules.h>
#include <win/prsht.h>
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

std::u16string text(LPCWSTR t) { return t ? std::u16string(t) : std::u16string(u"(null)"); }
std::string narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// The stand-in view: every message as "<number> <entries>" with texts and
// numbers, and the form it keeps from the 2029 properties.
struct View {
    static inline std::vector<std::string> log;
    static inline std::map<std::u16string, std::u16string> form;
    static inline bool answers = true;

    static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
        if (m >= kHtmlSetUrl && m <= kHtmlHostProperty && lp) return message(m, reinterpret_cast<HtmlValueList*>(lp));
        if (m == WM_PAINT) {
            paint(w);
            return 0;
        }
        return DefWindowProcW(w, m, wp, lp);
    }
    static LRESULT message(UINT m, HtmlValueList* list) {
        std::string line = std::to_string(m);
        for (INT i = 0; i < list->valueCount; ++i) {
            LPCWSTR t = list->ops->getText(list, i);
            line += " ";
            line += list->entries[i]->valueKind == kNumberValue ? std::to_string(list->ops->getNumber(list, i))
                                                                : "'" + narrow(text(t)) + "'";
        }
        log.push_back(line);
        if (m == kHtmlSetProperty && list->valueCount >= 1) {
            form[text(list->ops->getText(list, 0))] = list->valueCount >= 2 ? text(list->ops->getText(list, 1)) : u"";
        }
        if (m == kHtmlGetValue && answers) {
            auto at = form.find(text(list->ops->getText(list, 0)));
            if (at != form.end()) list->ops->setResultText(list, at->second.c_str());
        }
        return 0;
    }
    static void paint(HWND w) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT r;
        GetClientRect(w, &r);
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        int y = 4;
        for (const char16_t* field : {u"Copies", u"Tray", u"Name"}) {
            auto at = form.find(field);
            std::u16string line = std::u16string(field) + u": " + (at == form.end() ? u"" : at->second);
            RECT box{6, y, r.right - 6, y + 20};
            Rectangle(dc, box.left, box.top, box.right, box.bottom);
            RECT inner{box.left + 4, box.top + 2, box.right - 4, box.bottom - 2};
            DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &inner, DT_SINGLELINE | DT_VCENTER);
            y += 26;
        }
        EndPaint(w, &ps);
    }
    static std::vector<std::string> starting(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& l : log)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

// The view's class, global as a host library's class is, so that a page
// template of another module names it.
bool registerView() {
    static const bool registered = [] {
        WNDCLASSW c{};
        c.style = CS_GLOBALCLASS;
        c.lpfnWndProc = &View::proc;
        c.lpszClassName = u"StandInHtmlView";
        return RegisterClassW(&c) != 0;
    }();
    return registered;
}

// The form's nodes, kept alive for the item.
struct Form {
    std::vector<std::unique_ptr<std::vector<EntryPair>>> pairs;
    std::vector<std::unique_ptr<std::vector<SubListRecord>>> arrays;
    std::vector<SubListRecord> entries;

    const EntryPair* texts(std::vector<LONG> ids) {
        auto p = std::make_unique<std::vector<EntryPair>>();
        for (LONG id : ids) p->push_back(EntryPair{id, nullptr});
        pairs.push_back(std::move(p));
        return pairs.back()->data();
    }
    SubListRecord textNode(std::vector<LONG> ids) {
        SubListRecord n{};
        n.pairCount = static_cast<DWORD>(ids.size());
        n.pairs = texts(std::move(ids));
        return n;
    }
    SubListRecord parent(std::vector<SubListRecord> children) {
        auto a = std::make_unique<std::vector<SubListRecord>>(std::move(children));
        SubListRecord n{};
        n.pairCount = static_cast<DWORD>(a->size());
        n.pairs = reinterpret_cast<const EntryPair*>(a->data());
        arrays.push_back(std::move(a));
        return n;
    }
    // A field: descriptor (texts, then attributes), then options.
    SubListRecord field(std::vector<LONG> descriptorTexts, LONG code, std::vector<SubListRecord> options = {},
                        std::vector<SubListRecord> attributes = {}, LONG size = 0, LONG resets = 1) {
        std::vector<SubListRecord> descriptor{textNode(std::move(descriptorTexts))};
        for (auto& a : attributes) descriptor.push_back(a);
        std::vector<SubListRecord> children{parent(std::move(descriptor))};
        for (auto& o : options) children.push_back(o);
        SubListRecord f = parent(std::move(children));
        f.settingCode = code;
        f.typeWords[4] = size;
        f.resetsToDefault = resets;
        return f;
    }
    SubListRecord option(LONG textId) { return parent({textNode({textId})}); }
    SubListRecord attribute(LONG name, LONG value) { return textNode({name, value}); }
};

constexpr LONG kCopies = codeAt(0), kTray = codeAt(4), kName = codeAt(8), kOwn = codeAt(40);
constexpr LONG kWatch[] = {kCopies, kTray, kName, -1};

class HtmlItem : public ::testing::Test {
protected:
    void SetUp() override {
        InitPool();
        InitItemTypeRegistry();
        sheet = std::make_unique<EngineSheet>(64);
        View::log.clear();
        View::form.clear();
        View::answers = true;
        ASSERT_TRUE(registerView());
        page = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 10, 10, 300, 120, nullptr, nullptr, nullptr, nullptr);
        view = CreateWindowExW(0, u"StandInHtmlView", u"", WS_CHILD | WS_VISIBLE, 10, 10, 280, 90, page,
                               reinterpret_cast<HMENU>(UINT_PTR{500}), nullptr, nullptr);
        setValue(kCopies, 3);
        setValue(kTray, 1);
        buildForm(5004);
    }
    void TearDown() override {
        if (created) type().destroy(page, &item, d());
        DestroyWindow(page);
        sheet.reset();
        ReleaseItemTypeRegistry();
        ReleasePool();
    }
    void buildForm(LONG numbersId) {
        form = Form{};
        form.entries.push_back(form.textNode({5000, 5001, 5002, 5003, numbersId}));
        form.entries.push_back(form.field({5100, 5101}, kCopies));
        form.entries.push_back(form.field({5200}, kTray, {form.option(5201), form.option(5202)}));
        form.entries.push_back(form.field({5300, 5301}, kName, {}, {}, 4));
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
        created = true;
    }
    std::u16string nameSetting() { return std::u16string(reinterpret_cast<LPCWSTR>(currentText(d(), kName))); }
    void setName(const std::u16string& s) {
        std::vector<WCHAR> chars(8, 0);
        std::copy(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(s.size(), 7)), chars.begin());
        copyIntoCurrent(d(), kName, chars.data(), 16);
    }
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

    std::unique_ptr<EngineSheet> sheet;
    HWND page = nullptr, view = nullptr;
    Form form;
    ItemDescription item{};
    bool created = false;
};

TEST_F(HtmlItem, CreationConfiguresTheViewAndPushesEveryFieldInOrder) {
    create();
    const std::vector<std::string> expected = {
        "2029 'Copies' '3'", "2029 'Copies.MinValue' '1'", "2029 'Copies.MaxValue' '999'", "2029 'Copies.IncStep' '1'",
        "2029 'Copies.Disable' 'False'", "2029 'Copies.Hide' 'False'",
        "2029 'Tray' 'Lower'", "2029 'Tray.Disable' 'False'", "2029 'Tray.Hide' 'False'", "2029 'Tray.Count' '2'",
        "2029 'Tray.Group1' 'Upper'", "2029 'Tray.Group2' 'Lower'", "2029 'Tray.Upper.Show' 'True'",
        "2029 'Tray.Lower.Show' 'True'",
        "2029 'Name' ''", "2029 'Name.MaxLength' '7'", "2029 'Name.Disable' 'False'", "2029 'Name.Hide' 'False'",
        "2029 'Banner.Colour' 'Red'",
    };
    std::vector<std::string> pushes = View::starting("2029");
    ASSERT_GE(pushes.size(), 2u);
    EXPECT_EQ(pushes[0], "2029 'defaultURL' 'res://form.htm'");
    EXPECT_EQ(pushes[1], "2029 'searchURL' 'res://search.htm'");
    pushes.erase(pushes.begin(), pushes.begin() + 2);
    EXPECT_EQ(pushes, expected) << "the field outside the settings sends nothing";
    // The setup messages come first, in their order.
    std::vector<std::string> setup;
    for (const std::string& l : View::log)
        if (l.rfind("2029", 0) != 0) setup.push_back(l.substr(0, 4));
    EXPECT_EQ(setup, (std::vector<std::string>{"2038", "2035", "2033", "2036", "2036", "2036", "2036", "2036", "2036",
                                               "2037", "2034", "2025"}));
    EXPECT_EQ(View::starting("2035")[0], "2035 7");
    EXPECT_EQ(View::starting("2034")[0], "2034 8");
    EXPECT_EQ(View::starting("2036")[0], "2036 120 'Text three'");
    EXPECT_EQ(View::starting("2036")[5], "2036 125 'Text eight'");
    EXPECT_EQ(View::starting("2025")[0], "2025 'res://form.htm'");
    EXPECT_NE(GetWindowLongW(view, GWL_STYLE) & WS_CLIPSIBLINGS, 0);
    save("controls-html-item-created.png");
}

TEST_F(HtmlItem, TheThirdNumberDecidesTheTextMessages) {
    for (LONG id : {5005, 5006}) {
        buildForm(id);
        View::log.clear();
        create();
        type().destroy(page, &item, d());
        created = false;
        if (id == 5005) {
            ASSERT_EQ(View::starting("2036").size(), 6u);
            EXPECT_EQ(View::starting("2036")[0], "2036 120 ''") << "viewNumberC 1: empty texts";
            EXPECT_EQ(View::starting("2037").size(), 1u);
        } else {
            EXPECT_TRUE(View::starting("2036").empty()) << "viewNumberC 0";
            EXPECT_TRUE(View::starting("2037").empty());
        }
    }
}

TEST_F(HtmlItem, AReportedChangeIsStoredAndNotPushedBack) {
    setValue(kTray, 0);
    create();
    settleCopies(d());
    View::form[u"Tray"] = u"Lower";
    EXPECT_EQ(notify(u"Tray", u"Lower"), 1);
    EXPECT_EQ(value(kTray), 1);
    EXPECT_EQ(value(kOwn), kTray);
    EXPECT_NE(d()->flags & kChangedThisPass, 0u);
    EXPECT_FALSE(type().needsRefresh(&item, d())) << "the view's own change";
    EXPECT_EQ(value(kOwn), 0);
    save("controls-html-item-lower.png");
    // Another change of a watched setting is pushed.
    setValue(kCopies, 5);
    EXPECT_TRUE(type().needsRefresh(&item, d()));
    View::log.clear();
    EXPECT_EQ(type().refresh(page, &item, d()), 1);
    EXPECT_EQ(View::starting("2029")[0], "2029 'Copies' '5'");
    EXPECT_EQ(View::log.back(), "2026 'refreshed'");
    EXPECT_TRUE(View::starting("2029 'Copies.MinValue'").empty()) << "limits only at creation";
}

TEST_F(HtmlItem, ValuesAreHeldToTheirLimitsAndUnknownOptionsChangeNothing) {
    create();
    EXPECT_EQ(notify(u"Copies", u"1200"), 1);
    EXPECT_EQ(value(kCopies), 999);
    EXPECT_EQ(notify(u"Copies", u"-4"), 1);
    EXPECT_EQ(value(kCopies), 1);
    EXPECT_EQ(notify(u"Tray", u"Middle"), 0);
    EXPECT_EQ(value(kTray), 1) << "a value naming no option keeps the setting";
    EXPECT_EQ(notify(u"tray", u"Upper"), 0) << "names compare with case";
    EXPECT_EQ(notify(u"Name", u"Abcdefghijk"), 1);
    EXPECT_EQ(nameSetting(), u"Abcdefg") << "size 4 keeps 7 characters";
    EXPECT_EQ(notify(u"Banner", u"x"), 0);
    EXPECT_EQ(notify(u"Outside", u"5"), 0) << "a field outside the settings is inert";
    HtmlChange other{};
    other.header.code = 2;
    other.name = u"Copies";
    other.value = u"7";
    EXPECT_EQ(type().notify(page, &item, d(), &other.header), 0);
    EXPECT_EQ(value(kCopies), 1);
}

TEST_F(HtmlItem, LeavingThePageReadsEachFieldAndAnUnansweredOneKeepsItsSetting) {
    create();
    View::form[u"Copies"] = u"12";
    View::form[u"Tray"] = u"Upper";
    View::form[u"Name"] = u"Office";
    View::log.clear();
    EXPECT_EQ(type().killActive(page, &item, d()), 1);
    EXPECT_EQ(View::starting("2028"), (std::vector<std::string>{"2028 'Copies'", "2028 'Tray'", "2028 'Name'"}));
    EXPECT_EQ(value(kCopies), 12);
    EXPECT_EQ(value(kTray), 0);
    EXPECT_EQ(nameSetting(), u"Office");
    save("controls-html-item-read-back.png");
    View::answers = false;
    setValue(kCopies, 40);
    EXPECT_EQ(type().killActive(page, &item, d()), 1);
    EXPECT_EQ(value(kCopies), 40);
    EXPECT_EQ(nameSetting(), u"Office");
}

TEST_F(HtmlItem, DefaultsResetFlaggedFieldsOnly) {
    form.entries[2].resetsToDefault = 0;  // Tray keeps its value
    create();
    std::vector<BYTE> source(64, 0);
    const LONG two = 2;
    std::memcpy(source.data(), &two, 4);
    EXPECT_EQ(type().setDefault(page, &item, d(), 1, source.data()), 0) << "only phase 0";
    EXPECT_EQ(type().setDefault(page, &item, d(), 0, source.data()), 1);
    EXPECT_EQ(value(kCopies), 2);
    EXPECT_EQ(value(kTray), 1);
    EXPECT_EQ(type().setDefault(page, &item, d(), 0, source.data()), 0) << "nothing left to reset";
}

TEST_F(HtmlItem, WithoutItsViewTheItemDoesNothing) {
    DestroyWindow(view);
    create();
    EXPECT_TRUE(View::log.empty());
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
    SubListRecord noText = form.parent({form.parent({})});
    noText.settingCode = kCopies;
    SubListRecord emptyOption = form.field({5200}, kTray, {form.parent({}), form.option(5202)});
    SubListRecord setup = form.textNode({5000});  // too few setup texts
    form.entries = {setup, bare, noText, emptyOption, form.field({5300, 5301}, kName, {}, {}, 4)};
    item.entryCount = static_cast<DWORD>(form.entries.size());
    item.entries = form.entries.data();
    const std::vector<BYTE> before(currentCopy(d()), currentCopy(d()) + 64);
    create();
    EXPECT_EQ(View::starting("2029 'Tray' ")[0], "2029 'Tray' 'Lower'");
    EXPECT_EQ(View::starting("2029 'Tray.Group1'")[0], "2029 'Tray.Group1' ''") << "an option without its text";
    EXPECT_EQ(View::starting("2035")[0], "2035 0") << "setup numbers missing: 0";
    EXPECT_EQ(std::vector<BYTE>(currentCopy(d()), currentCopy(d()) + 64), before);
    const std::u16string overlong(5000, u'x');
    View::form[u"Name"] = overlong;
    EXPECT_EQ(type().killActive(page, &item, d()), 1);
    EXPECT_EQ(nameSetting(), u"xxxxxxx");
    EXPECT_EQ(std::memcmp(currentCopy(d()) + 24, before.data() + 24, 40), 0) << "nothing past the field";
    EXPECT_EQ(notify(u"Tray", u"Lower"), 0) << "already option 1";
    EXPECT_EQ(notify(nullptr, u"Lower"), 0);
}

// On a real page: the view reports a change, the page stores it through
// the item, and OK puts the view's copies in the settings the sheet hands
// back (the output DEVMODE's part).
TEST(HtmlItemOnAPage, OkPutsTheViewsCopiesInTheSheetsSettings) {
    HINSTANCE self = GetModuleHandleW(nullptr);
    ASSERT_TRUE(uiDllEntry(self, DLL_PROCESS_ATTACH, nullptr));
    ASSERT_TRUE(registerView());
    View::log.clear();
    View::form.clear();
    View::answers = true;
    {
        auto engine = std::make_unique<EngineSheet>(128);
        engine->sheet().session().document = 1;
        engine->sheet().session().devmodeSize = 128;
        const LONG three = 3;
        std::memcpy(engine->sheet().working().data(), &three, 4);
        Form form;
        form.entries.push_back(form.textNode({5000, 5001, 5002, 5003, 5006}));
        form.entries.push_back(form.field({5100, 5101}, kCopies));
        std::vector<ItemDescription> items(1);
        items[0].typeId = kHtmlItemType;
        items[0].controlId = 500;
        items[0].entryCount = static_cast<DWORD>(form.entries.size());
        items[0].entries = form.entries.data();
        items[0].watchList = kWatch;
        items[0].settingCode = kOwn;
        items[0].disabledValue = items[0].hiddenValue = -1;
        RealSheet real(*engine, self, 600, items);
        ASSERT_NE(real.data(), nullptr);
        HWND view = GetDlgItem(real.page(), 500);
        ASSERT_NE(view, nullptr) << "the template's view is made";
        EXPECT_EQ(View::starting("2029 'Copies' ")[0], "2029 'Copies' '3'");
        View::form[u"Copies"] = u"12";  // the user's change in the form
        HtmlChange change{};
        change.header.hwndFrom = view;
        change.header.idFrom = 500;
        change.header.code = kHtmlValueChanged;
        change.name = u"Copies";
        change.value = u"12";
        SendMessageW(real.page(), WM_NOTIFY, 500, reinterpret_cast<LPARAM>(&change));
        real.pump();
        EXPECT_EQ(getCurrentValue(real.data(), kCopies), 12);
        InvalidateRect(view, nullptr, TRUE);
        EXPECT_TRUE(dx::saveWindowPng(real.sheet(), (pictureDir() / "controls-html-item-page.png").string()));
        SendMessageW(real.sheet(), PSM_PRESSBUTTON, PSBTN_OK, 0);
        real.pump();
        LONG copies = 0;
        std::memcpy(&copies, engine->sheet().working().data(), 4);
        EXPECT_EQ(copies, 12);
        EXPECT_FALSE(View::starting("2028 'Copies'").empty()) << "leaving the page read the field";
    }
    uiDllEntry(self, DLL_PROCESS_DETACH, nullptr);
}

TEST(HtmlValueLists, AnswerAtTheirEdges) {
    InitPool();
    HtmlValueList* list = NewHtmlValueList();
    ASSERT_NE(list, nullptr);
    const HtmlValueListOps& ops = *list->ops;
    EXPECT_EQ(ops.getResultNumber(list), 0);
    EXPECT_EQ(text(ops.getResultText(list)), u"");
    EXPECT_EQ(ops.addText(list, u"one"), 0);
    EXPECT_EQ(ops.addNumber(list, 42), 1);
    EXPECT_EQ(ops.addText(list, nullptr), 2);
    EXPECT_EQ(ops.addText(list, u"four"), -1);
    EXPECT_EQ(ops.addNumber(list, 4), -1);
    EXPECT_EQ(list->valueCount, 3);
    EXPECT_EQ(text(ops.getText(list, 0)), u"one");
    EXPECT_EQ(text(ops.getText(list, 1)), u"") << "a number entry's text";
    EXPECT_EQ(ops.getNumber(list, 0), 0) << "a text entry's number";
    EXPECT_EQ(ops.getNumber(list, 1), 42);
    EXPECT_EQ(text(ops.getText(list, 2)), u"");
    EXPECT_EQ(ops.getText(list, 3), nullptr) << "index valueCount";
    EXPECT_EQ(ops.getNumber(list, 3), 0);
    EXPECT_EQ(ops.getText(list, -1), nullptr);
    EXPECT_EQ(ops.setText(list, 3, u"x"), 0);
    EXPECT_EQ(ops.setNumber(list, 1, 7), 1);
    EXPECT_EQ(ops.setText(list, 1, u"seven"), 1);
    EXPECT_EQ(text(ops.getText(list, 1)), u"seven");
    EXPECT_EQ(ops.setResultText(list, u"answer"), 1);
    EXPECT_EQ(text(ops.getResultText(list)), u"answer");
    EXPECT_EQ(ops.setResultNumber(list, 9), 1);
    EXPECT_EQ(ops.getResultNumber(list), 9);
    EXPECT_EQ(text(ops.getResultText(list)), u"answer") << "a number keeps its text";
    EXPECT_EQ(ops.dispose(list, 1), list) << "bit 0 frees the list (the sanitizer sees a leak or a double free)";
    // Without bit 0 the list's memory stays the caller's.
    alignas(HtmlValueList) unsigned char raw[sizeof(HtmlValueList)];
    auto* onStack = reinterpret_cast<HtmlValueList*>(raw);
    InitHtmlValueList(*onStack);
    onStack->ops->addText(onStack, u"kept");
    EXPECT_EQ(onStack->ops->dispose(onStack, 0), onStack);
    EXPECT_EQ(onStack->valueCount, 0);
    ReleasePool();
}

TEST(SharedTexts, CopiesShareAndChangesUnshare) {
    InitPool();
    {
        SharedText empty, other;
        EXPECT_EQ(empty.header(), other.header()) << "one static empty header";
        EXPECT_EQ(empty.header()->references, -1);
        SharedText copy(empty);
        EXPECT_EQ(copy.header(), empty.header());
        SharedText a(u"Tray");
        EXPECT_EQ(a.header()->references, 1);
        SharedText b(a);
        EXPECT_EQ(b.c_str(), a.c_str());
        EXPECT_EQ(a.header()->references, 2);
        b.append(u".Count");
        EXPECT_NE(b.c_str(), a.c_str()) << "a change gives its own buffer";
        EXPECT_EQ(text(b.c_str()), u"Tray.Count");
        EXPECT_EQ(a.header()->references, 1);
        const WCHAR* before = a.c_str();
        a.assign(u"Up");
        EXPECT_EQ(a.c_str(), before) << "an unshared buffer large enough is reused";
        a.assign(a.c_str() + 1);
        EXPECT_EQ(text(a.c_str()), u"p");
        a.assign(nullptr);
        EXPECT_EQ(a.header(), empty.header());
        EXPECT_EQ(empty.length(), 0);
    }
    ReleasePool();
}

}  // namespace
}  // namespace uic::test
