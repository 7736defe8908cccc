// The list types on real list and combo boxes over the fixture host module:
// lines that follow conditions, the host's entries and an INI file, the
// selection that follows the setting, the store, the extent and the tips.
#include "lists/host_module_test.h"

#include "controls/list_items.h"

#include <settings/services_slots.h>
#include <win/gdi_text.h>
#include <win/ini.h>
#include <win/user_controls.h>

#include <optional>
#include <vector>

namespace uic::test {
namespace {

constexpr LONG kList = 20;
constexpr DWORD kSetting = 8;  // the list's setting
constexpr DWORD kSwitch = 12;  // what the conditions read

// Stand for the host's two answers. They are static because the service table takes plain function
// pointers with no room for an object; SetUp therefore resets them, or one test's answers would
// reach the next.
struct Slots {
    static inline std::optional<LONG> preferred;  // slot 9; none: not answered
    static inline std::optional<LONG> total;      // slot 10; none: the default
    static LONG query(const ds::HostObject*, BYTE*, LONG, LONG* out) noexcept {
        if (!preferred) return 0;
        *out = *preferred;
        return 1;
    }
    // The fallback is the number of content entries, so an unset total means that the host has no
    // entries of its own.
    static LONG option(const ds::HostObject*, BYTE*, LONG, LONG fallback) noexcept { return total.value_or(fallback); }
};

// listPage sets control and listBox, and lines() and selection() read them, so both look at the
// box made last. A test that goes back to an earlier page would read the wrong control.
class Lists : public HostModuleTest {
protected:
    void SetUp() override {
        HostModuleTest::SetUp();
        Slots::preferred.reset();
        Slots::total.reset();
        // The table holds untyped pointers, so the compiler does not check the signatures of the
        // two functions; they have to be kept in step with the slots by hand.
        auto& s = sheet->sheet().services().slots;
        s[static_cast<int>(ds::ServicesSlot::piQueryFeature)] = reinterpret_cast<void*>(&Slots::query);
        s[static_cast<int>(ds::ServicesSlot::piQueryFeatureOption)] = reinterpret_cast<void*>(&Slots::option);
    }
    // A page holding the item's control: a list box for 6, 26, 28, else a
    // drop-down list.
    HWND listPage(LONG type, DWORD extraStyle = 0, int width = 160, int height = 120) {
        HWND p = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, width + 20, height + 20, nullptr,
                                 nullptr, nullptr, nullptr);
        windows.push_back(p);
        const bool box = type == 6 || type == 26 || type == 28;
        // The id kList goes in through the menu argument, which is how GetDlgItem finds the child.
        // The box has no border style, so its client area is as wide as the window, and the extent
        // test relies on that.
        control = CreateWindowExW(0, box ? u"LISTBOX" : u"COMBOBOX", u"",
                                  WS_CHILD | WS_VISIBLE | extraStyle | (box ? 0u : CBS_DROPDOWNLIST), 4, 4, width,
                                  height, p, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kList)), nullptr, nullptr);
        listBox = box;
        return p;
    }
    // The item points into the fixture's entries, and the next call replaces them. One item can be
    // in use at a time; an earlier one must not be refreshed afterwards.
    ItemDescription listItem(LONG type, std::vector<EntryPair> pairs, LONG eventId = 0) {
        entries = std::move(pairs);
        ItemDescription i = item(kList, eventId, codeAt(kSetting));
        i.typeId = type;
        i.entries = entries.data();
        i.entryCount = static_cast<DWORD>(entries.size());
        return i;
    }
    // The whole item data is compared, so a leftover host mark or picture index fails the test as
    // surely as a wrong value.
    struct Line {
        std::u16string text;
        DWORD data;
        bool operator==(const Line&) const = default;
    };
    std::vector<Line> lines() {
        std::vector<Line> out;
        const LONG n = static_cast<LONG>(SendMessageW(control, listBox ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
        for (LONG i = 0; i < n; ++i) {
            // Texts have to stay below 256 characters, as the message takes no buffer length.
            WCHAR text[256] = {};
            SendMessageW(control, listBox ? LB_GETTEXT : CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            out.push_back(
                {text, static_cast<DWORD>(SendMessageW(control, listBox ? LB_GETITEMDATA : CB_GETITEMDATA, i, 0))});
        }
        return out;
    }
    LONG selection() { return static_cast<LONG>(SendMessageW(control, listBox ? LB_GETCURSEL : CB_GETCURSEL, 0, 0)); }

    HWND control = nullptr;
    bool listBox = true;
    std::vector<EntryPair> entries;
};

TEST_F(Lists, LinesFollowConditionsInValueOrder) {
    for (LONG type : {5, 6}) {
        SCOPED_TRACE(type);
        HWND p = listPage(type);
        // Entry 1 is offered while the switch is 0, entry 2 while it is 1.
        const ItemDescription it =
            listItem(type, {{150, kAlways}, {151, equals(kSwitch, 0)}, {152, equals(kSwitch, 1)}, {100, nullptr}});
        set(kSwitch, 0);
        set(kSetting, 1);
        EXPECT_EQ(itemRefresh(p, &it, d()), 1);
        // Entry 2 is hidden but still counted, so the last line has the value 3 while it stands at
        // index 2.
        const std::vector<Line> first{{u"First", 0}, {u"Second", 1}, {languageText(7013), 3}};
        EXPECT_EQ(lines(), first) << "a null condition always holds; host texts name language strings";
        EXPECT_EQ(selection(), 1);
        set(kSwitch, 1);
        // The line of value 1 is about to go. The default 3 is a value, and it ends as selection 2
        // because its line is the third.
        Slots::preferred = 3;
        itemRefresh(p, &it, d());
        const std::vector<Line> second{{u"First", 0}, {u"Third", 2}, {languageText(7013), 3}};
        EXPECT_EQ(lines(), second);
        EXPECT_EQ(at(kSetting), 3) << "the vanished value moves to the host's default";
        EXPECT_EQ(selection(), 2);
        set(kSwitch, 0);
        set(kSetting, 2);
        Slots::preferred.reset();
        d()->flags = 0;
        itemRefresh(p, &it, d());
        EXPECT_EQ(lines(), first) << "line 1 comes back in its place";
        EXPECT_EQ(at(kSetting), 0) << "without a default, line 0";
        EXPECT_TRUE(d()->flags & kChangedThisPass);
        // Cleared again so that the flag could come from nothing but the next refresh, which finds
        // the lines and the selection already right.
        d()->flags = 0;
        EXPECT_EQ(itemRefresh(p, &it, d()), 1);
        EXPECT_FALSE(d()->flags & kChangedThisPass) << "nothing to change";
    }
}

TEST_F(Lists, AListWithNoLineKeepsItsSetting) {
    HWND p = listPage(6);
    // Both entries hang on one condition, so turning the switch back empties the list in one
    // refresh.
    const ItemDescription it = listItem(6, {{150, equals(kSwitch, 1)}, {151, equals(kSwitch, 1)}});
    set(kSwitch, 1);
    set(kSetting, 1);
    itemRefresh(p, &it, d());
    EXPECT_EQ(lines().size(), 2u);
    set(kSwitch, 0);
    d()->flags = 0;
    itemRefresh(p, &it, d());
    EXPECT_TRUE(lines().empty());
    // Reading the item data of a list without lines fails with -1, whose low 16 bits are 65535; a
    // fill that went on to select would have stored that.
    EXPECT_EQ(at(kSetting), 1) << "neither a failed selection's 65535 nor line 0's value";
    EXPECT_EQ(selection(), -1);
}

TEST_F(Lists, TheHostsEntriesComeAndGo) {
    for (LONG type : {5, 6}) {
        SCOPED_TRACE(type);
        HWND p = listPage(type);
        const ItemDescription it = listItem(type, {{150, kAlways}, {151, kAlways}}, 7);
        // Indexed by the event's value. The first two places are fillers: the content entries own
        // the values 0 and 1, and the host is asked from 2 on. The array is static so that the
        // lambda can use it without a capture.
        static const char16_t* const hostTexts[] = {u"", u"", u"Host two", u"Host three"};
        host().answer = [](const ItemEvent& e) -> LONG_PTR {
            // Other events get 0 too, among them the question whether the host loads the value
            // itself, so the normal fill runs.
            if (e.code != IE_GETENTRYTEXT) return 0;
            *static_cast<LPCWSTR*>(e.data) = hostTexts[e.value];
            return 1;
        };
        set(kSetting, 2);
        Slots::total = 3;
        itemRefresh(p, &it, d());
        const std::vector<Line> three{{u"First", 0}, {u"Second", 1}, {u"Host two", 2}};
        EXPECT_EQ(lines(), three) << "the mark is cleared again";
        EXPECT_EQ(selection(), 2);
        // The line of value 2 is found again by its text and stays; one new line is inserted
        // behind it.
        Slots::total = 4;
        itemRefresh(p, &it, d());
        EXPECT_EQ(lines().size(), 4u);
        EXPECT_EQ(lines()[3], (Line{u"Host three", 3}));
        Slots::total = 2;
        itemRefresh(p, &it, d());
        const std::vector<Line> two{{u"First", 0}, {u"Second", 1}};
        EXPECT_EQ(lines(), two) << "lines the host no longer reports go";
        EXPECT_EQ(at(kSetting), 0);
        Slots::total = 40000;
        host().answer = [](const ItemEvent& e) -> LONG_PTR { return 0; };  // no text for any
        itemRefresh(p, &it, d());
        EXPECT_EQ(lines(), two) << "entries without a text are skipped";
    }
}

TEST_F(Lists, IniListsReadTheirItems) {
    // Three items means Item0 to Item2, so Item3 below has a text but lies past the count.
    ASSERT_TRUE(WritePrivateProfileStringW(u"Paper", u"NumberOfItems", u"3", u"C:\\WINDOWS\\lists.ini"));
    WritePrivateProfileStringW(u"Paper", u"Item0", u"Letter", u"C:\\WINDOWS\\lists.ini");
    WritePrivateProfileStringW(u"Paper", u"Item2", u"A4", u"C:\\WINDOWS\\lists.ini");
    WritePrivateProfileStringW(u"Paper", u"Item3", u"Beyond the count", u"C:\\WINDOWS\\lists.ini");
    for (LONG type : {28, 29}) {
        SCOPED_TRACE(type);
        HWND p = listPage(type);
        // The strings 140 and 141 name the file and the section. Null conditions do no harm, as an
        // INI list does not evaluate them.
        ItemDescription it = listItem(type, {{140, nullptr}, {141, nullptr}});
        set(kSetting, 2);
        itemRefresh(p, &it, d());
        const std::vector<Line> want{{u"Letter", 0}, {u"A4", 2}};
        EXPECT_EQ(lines(), want) << "Item1 is missing";
        EXPECT_EQ(selection(), 1);
        // A new box, so that an empty result cannot be confused with lines left from the first
        // fill.
        HWND q = listPage(type);
        it = listItem(type, {{142, nullptr}, {141, nullptr}});
        set(kSetting, 5);
        itemRefresh(q, &it, d());
        EXPECT_TRUE(lines().empty()) << "a file that cannot be read";
        // The list has no line to select, so the setting keeps a value that no line could show.
        EXPECT_EQ(at(kSetting), 5);
        it = listItem(type, {{140, nullptr}, {9999, nullptr}});
        itemRefresh(q, &it, d());
        EXPECT_TRUE(lines().empty()) << "no section name";
    }
}

TEST_F(Lists, StoreCommandDefaultsAndEvents) {
    HWND p = listPage(6);
    ItemDescription it = listItem(6, {{150, kAlways}, {151, kAlways}, {152, kAlways}});
    set(kSetting, 0);
    itemRefresh(p, &it, d());
    // Setting the selection by message sends no notification, so the test calls the command
    // handler itself.
    SendMessageW(control, LB_SETCURSEL, 2, 0);
    EXPECT_EQ(itemCommand(p, &it, d(), kList + 1, 1, 0), 0) << "another control";
    EXPECT_EQ(itemCommand(p, &it, d(), kList, 2, 0), 0) << "not a selection change";
    EXPECT_EQ(at(kSetting), 0);
    d()->flags = 0;
    EXPECT_EQ(itemCommand(p, &it, d(), kList, 1, 0), 1);
    EXPECT_EQ(at(kSetting), 2);
    EXPECT_TRUE(d()->flags & kChangedThisPass);
    EXPECT_EQ(itemCommand(p, &it, d(), kList, 1, 0), 0) << "the same value";
    // The setting already holds the selected line's value, so the 9 passed in must come back.
    EXPECT_EQ(itemEventDefault(2, control, &it, d(), 1, nullptr, 9), 9) << "no change: the result passed in";
    set(kSetting, 1);
    EXPECT_EQ(itemSetDefault(p, &it, d(), 0, nullptr), 0);
    EXPECT_EQ(selection(), 1) << "phase 0 selects the setting's line";
    EXPECT_EQ(itemSetDefault(p, &it, d(), 1, nullptr), 1);
    EXPECT_EQ(itemApply(p, &it, d()), 1);

    // From here the same item belongs to the host: commands raise events instead of storing the
    // selection.
    it.eventId = 9;
    host().events.clear();
    host().answer = [](const ItemEvent& e) -> LONG_PTR { return e.code == IE_VALUECHANGED ? 5 : 0; };
    EXPECT_EQ(itemCommand(p, &it, d(), kList, 1, 0), 5);
    EXPECT_EQ(itemSetDefault(p, &it, d(), 1, nullptr), 1) << "the host answered 0";
    itemApply(p, &it, d());
    itemDestroy(p, &it, d());
    // The order is that of the four calls above; the default is asked for before the apply.
    EXPECT_EQ(host().codesOf(9), (std::vector<LONG>{IE_VALUECHANGED, IE_DEFAULT, IE_APPLY, IE_DESTROY}));
    EXPECT_EQ(host().events[0].value, 1) << "the notification code";
    // Answering 1 to the load question takes the branch of reload that leaves out the list's own
    // fill.
    host().answer = [](const ItemEvent& e) -> LONG_PTR { return e.code == IE_QUERYLOAD ? 1 : 0; };
    host().events.clear();
    itemRefresh(p, &it, d());
    EXPECT_EQ(host().codesOf(9), (std::vector<LONG>{IE_QUERYLOAD, IE_LOADVALUE})) << "the host loads the value";
}

TEST_F(Lists, TheExtentGrowsOnlyPastTheClientWidth) {
    // Made just for its font: the text must be measured with the font that the boxes below use.
    HWND probe = listPage(6);
    (void)probe;
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    const std::u16string text = languageText(7013);
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    // A box 4 narrower than the text gives cx > (cx - 4) + 4, which is false, and no extent is
    // set. At 5 the limit is cx - 1, so the extent becomes cx + 4.
    for (const int slack : {4, 5}) {
        SCOPED_TRACE(slack);
        HWND p = listPage(6, 0, size.cx - slack);
        RECT client{};
        GetClientRect(control, &client);
        // Guards the arithmetic: a border or a scroll bar would narrow the client area and move
        // the limit.
        ASSERT_EQ(client.right, size.cx - slack);
        // Entry 100 shows the language text measured above. The other text has to be narrower, or
        // it would set the extent.
        const ItemDescription it = listItem(6, {{100, kAlways}, {150, kAlways}});
        itemRefresh(p, &it, d());
        const auto extent = static_cast<LONG>(SendMessageW(control, LB_GETHORIZONTALEXTENT, 0, 0));
        if (slack == 4) {
            EXPECT_EQ(extent, 0) << "exactly client width + 4 still fits";
        } else {
            EXPECT_EQ(extent, size.cx + 4);
        }
    }
}

}  // namespace
}  // namespace uic::test
