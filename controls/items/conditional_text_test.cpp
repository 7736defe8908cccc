// Types 0 and 3 on a page of static controls over the fixture host module,
// and the order in which an item's tip text is found.
#include "lists/host_module_test.h"

#include <string>

namespace uic::test {
namespace {

class ConditionalText : public HostModuleTest {
protected:
    // A page with one static control (id 10) of this template text.
    HWND staticPage(LPCWSTR templateText) {
        HWND p = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 60, nullptr, nullptr, nullptr,
                                 nullptr);
        windows.push_back(p);
        control = CreateWindowExW(0, u"STATIC", templateText, WS_CHILD | WS_VISIBLE, 4, 4, 180, 20, p,
                                  reinterpret_cast<HMENU>(UINT_PTR{10}), nullptr, nullptr);
        return p;
    }
    // The item stores only a raw pointer to its entries, so the list lives in a fixture member
    // rather than a local. A second call rewrites that same member, and with it the list an
    // earlier item points to.
    ItemDescription textItem(LONG type) {
        ItemDescription i = item(10);
        i.typeId = type;
        // Setting 0 at 1 picks text 100 and at 2 picks text 102, which the tests expect as the
        // language's text 7013 and "Word". The values 0 and 3 match neither entry and so reach the
        // code for "no entry holds".
        entries = {{100, equals(0, 1)}, {102, equals(0, 2)}};
        i.entries = entries.data();
        i.entryCount = static_cast<DWORD>(entries.size());
        return i;
    }
    // Reads the window property by its literal name, which must stay equal to kNoDefaultText in
    // conditional_text.cpp.
    bool marked() const { return GetPropW(control, u"QX_NO_DF") != nullptr; }

    HWND control = nullptr;
    std::vector<EntryPair> entries;
};

TEST_F(ConditionalText, FollowsTheFirstHoldingEntry) {
    for (LONG type : {0, 3}) {
        for (LPCWSTR templateText : {u"", u"Start", u"#7014"}) {
            // The first update expands a text such as "#7014", so the text to expect is the
            // language string and not the raw template. The pointer is compared with a
            // std::u16string so that characters are compared, not addresses.
            const std::u16string start = templateText == std::u16string(u"#7014") ? languageText(7014)
                                                                                   : std::u16string(templateText);
            SCOPED_TRACE(std::to_string(type) + " " + std::string(start.begin(), start.end()));
            const ItemDescription it = textItem(type);
            HWND p = staticPage(templateText);
            set(0, 0);
            // The first update only expands the text and sets the mark. It returns before looking
            // at any entry, so the start text must still be there afterwards.
            EXPECT_EQ(itemUpdate(p, &it, d(), 1), 1);
            EXPECT_EQ(textOf(control), start) << "a \"#\" text becomes its string";
            EXPECT_EQ(marked(), start.empty());
            const struct {
                LONG value;
                // The order matters, because value 3 shows what the step before it left. With
                // "Start" the control goes Start, 7013's text, Word, Word; with an empty template
                // it goes empty, 7013's text, Word, empty.
                std::u16string want;
            } steps[] = {{0, start}, {1, languageText(7013)}, {2, u"Word"}, {3, start.empty() ? u"" : u"Word"}};
            for (const auto& s : steps) {
                set(0, s.value);
                EXPECT_EQ(itemRefresh(p, &it, d()), 1);
                EXPECT_EQ(textOf(control), s.want) << "setting " << s.value;
            }
            EXPECT_EQ(marked(), start.empty()) << "the mark stays while the control lives";
            EXPECT_EQ(itemDestroy(p, &it, d()), 1);
        }
    }
}

TEST_F(ConditionalText, RefreshNeedsAConditionOrEntries) {
    ItemDescription it = textItem(0);
    it.entries = nullptr;
    it.entryCount = 0;
    HWND p = staticPage(u"Kept");
    itemUpdate(p, &it, d(), 1);
    EXPECT_FALSE(marked()) << "no entry list";
    // With no entries, this condition alone gets the refresh past its early return and on to the
    // step that hides the control.
    it.hideCondition = kAlways;
    EXPECT_EQ(itemRefresh(p, &it, d()), 1);
    EXPECT_FALSE(IsWindowVisible(control)) << "the hide step ran";
    it.hideCondition = nullptr;
    const ItemDescription withEntries = textItem(0);
    set(0, 2);
    HWND q = staticPage(u"");
    // An empty template text together with an entry list is what sets the mark. That setting 0
    // already matches the second entry plays no part in it.
    itemUpdate(q, &withEntries, d(), 1);
    EXPECT_TRUE(marked());
    itemDestroy(q, &withEntries, d());
    EXPECT_FALSE(marked()) << "destroy takes the mark off";
}

// A host type whose getTipText answers its own text.
LPCWSTR typeTip(HWND, const ItemDescription*, PageData*, INT, POINT) noexcept { return u"from the type"; }

class TipTexts : public HostModuleTest {
protected:
    // The base fixture is set up before the type is registered, and TearDown undoes the two in
    // reverse order.
    void SetUp() override {
        HostModuleTest::SetUp();
        record.typeId = 1002;
        // Only getTipText is filled in; the other handlers stay null. Registering and
        // unregistering both pass the address of this one member.
        record.getTipText = &typeTip;
        ASSERT_EQ(uiRegisterItemType(&record, nullptr, nullptr), 1);
    }
    void TearDown() override {
        uiUnregisterItemType(&record, nullptr, nullptr);
        HostModuleTest::TearDown();
    }
    ItemTypeRecord record{};
};

TEST_F(TipTexts, TheHostThenTheTypeThenTheItem) {
    static const char16_t hostText[] = u"the host's own";
    // The rows follow the order of lookup. A host answer of 102 is a text id and gives "Word",
    // while 0 falls through to the type or to the item's own tip 103, which reads "0". With an
    // eventId of 0 the host is not asked, so its answer of 102 is ignored and 103 is used.
    const struct {
        LONG type;
        LONG eventId;
        LONG_PTR answer;
        LONG tipTextId;
        const char16_t* want;  // null: no tip
    } cases[] = {
        {ScriptedType::kTypeId, 5, reinterpret_cast<LONG_PTR>(hostText), 103, hostText},
        {ScriptedType::kTypeId, 5, 102, 103, u"Word"},
        {ScriptedType::kTypeId, 5, 0, 103, u"0"},
        {ScriptedType::kTypeId, 5, 65535, 103, nullptr},
        {ScriptedType::kTypeId, 5, -1, 103, nullptr},
        {ScriptedType::kTypeId, 0, 102, 103, u"0"},
        {ScriptedType::kTypeId, 0, 0, 0, nullptr},
        {ScriptedType::kTypeId, 0, 0, 65535, nullptr},
        {1002, 5, 0, 103, u"from the type"},
        {1002, 5, 102, 103, u"Word"},
        {1002, 0, 0, 103, u"from the type"},
        {2000, 0, 0, 102, u"Word"},  // an unknown type still has the item's tip
    };
    HWND p = page({item(10)});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " event " + std::to_string(c.eventId) + " answer " +
                     std::to_string(c.answer) + " tip " + std::to_string(c.tipTextId));
        ItemDescription it = item(10, c.eventId);
        it.typeId = c.type;
        it.tipTextId = c.tipTextId;
        // A tip text event carries its result behind its data word.
        host().answer = [&](const ItemEvent& e) -> LONG_PTR {
            // The tip is handed back in the event's result field and not as the return value. The
            // callback receives a const event, hence the cast.
            const_cast<TipEvent&>(reinterpret_cast<const TipEvent&>(e)).result = c.answer;
            return 0;
        };
        // Drops the events of earlier rows so that the count below covers this one call.
        host().events.clear();
        LPCWSTR tip = itemGetTipText(p, &it, d(), 10, POINT{3, 4});
        if (c.want == nullptr) {
            EXPECT_EQ(tip, nullptr);
        } else {
            // Must stop the test on null, since building a std::u16string from a null pointer is
            // undefined.
            ASSERT_NE(tip, nullptr);
            EXPECT_EQ(std::u16string(tip), c.want);
        }
        EXPECT_EQ(host().events.size(), c.eventId > 0 ? 1u : 0u);
        if (!host().events.empty()) {
            EXPECT_EQ(host().events[0].code, IE_GETTIPTEXT);
        }
    }
}

}  // namespace
}  // namespace uic::test
