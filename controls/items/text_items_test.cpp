// The text field, the conditional caption, the increment button and the
// owner button item on a page of a real sheet: typed text limited and
// stored, loads that store nothing, the selection from a backslash, the
// defaults; captions following conditions, counted clicks, the bitmap
// push button's pictures and the host's drawing.
#include "items/items_test.h"

#include "controls/owner_button.h"

#include <dx/debug_text.h>
#include <win/gdi.h>
#include <win/gdi_drawing.h>

#include <algorithm>

namespace uic::test {
namespace {

// Exercises the text field, caption, increment button and owner button through a real sheet, using
// keystrokes, clicks and reloads, and in places by calling the item functions directly. Each test
// fills the fixture's item list, opens the page, and then compares control text, bytes of the
// current copy and events heard by the host. The constants are byte offsets of the settings in
// those copies. Tests that expect no write compare the copy with a snapshot taken earlier.
constexpr DWORD kCounterAt = 20, kOwnerAt = 36, kTextAt = 40, kSwitchAt = 88;
// 11 words are 22 units or 44 bytes, so the text at 40 ends at 84, before the switch at 88. More
// than 12 words would run into it.
constexpr LONG kTextWords = 11;

// The entry vectors are members because items hold plain pointers into them; they have to outlive
// the open page and must not grow while in use.
class TextItems : public ItemsSheet {
protected:
    void textField(DWORD offset = kTextAt) {
        // String 710 is "20;", which gives the field 20 characters plus a terminator, one unit
        // less than the setting has.
        lengths = {{710, nullptr}};
        ItemDescription t = item(8, kEdit, codeAt(offset));
        t.settingWords = kTextWords;
        t.entries = lengths.data();
        t.entryCount = 1;
        t.resetsToDefault = 1;
        items.push_back(t);
    }
    // Clears the whole setting and copies the text without a terminator, so the text has to stay
    // under 22 units for a zero to follow it.
    void workText(const std::u16string& s, std::vector<BYTE>& copy, DWORD offset = kTextAt) {
        std::memset(copy.data() + offset, 0, 4 * kTextWords);
        std::memcpy(copy.data() + offset, s.data(), s.size() * 2);
    }
    // Reads up to the first zero, so it relies on a terminated text in the current copy.
    std::u16string settingText(DWORD offset = kTextAt) const {
        const auto* p = reinterpret_cast<const char16_t*>(currentCopy(d) + offset);
        return std::u16string(p, std::char_traits<char16_t>::length(p));
    }
    void type(int count) {
        SetFocus(ctl(kEdit));
        // Sends the letters in order, starting again after 26. 25 keys reach "y", of which the
        // field keeps "a" to "t".
        for (int i = 0; i < count; ++i) key(static_cast<WORD>('A' + i % 26));
    }
    std::vector<EntryPair> lengths, captions, pictures;
};

TEST_F(TextItems, TypedTextStopsAtTheEntrysLength) {
    textField();
    open();
    EXPECT_EQ(SendMessageW(ctl(kEdit), EM_GETLIMITTEXT, 0, 0), 20) << "\"20;\" gives 20 characters";
    type(25);
    EXPECT_EQ(text(kEdit).size(), 20u);
    EXPECT_EQ(settingText(), text(kEdit)) << "every keystroke stored";
    const auto* units = reinterpret_cast<const char16_t*>(currentCopy(d) + kTextAt);
    // Unit 20 is the terminator of a full text and unit 21 the last of the setting, beyond the
    // field's limit of 21 units.
    EXPECT_EQ(units[20], 0) << "terminated";
    EXPECT_EQ(units[21], 0);
    save("controls_text_items_field.png");
    SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    pump();
    const auto* kept = reinterpret_cast<const char16_t*>(engine->sheet().working().data() + kTextAt);
    EXPECT_EQ(std::u16string(kept), u"abcdefghijklmnopqrst") << "OK hands the text to the host";
}

// A length string without its number is skipped, said once: the field
// takes the whole setting, and the page opens.
TEST_F(TextItems, ALengthThatDoesNotParseGivesTheWholeSetting) {
    std::u16string heard;
    // The listener writes into a local string, so the earlier one has to be put back before this
    // test ends. The prefix keeps other debug text out of the comparison.
    const dx::DebugTextListener before = dx::setDebugTextListener([&](std::u16string_view t) {
        if (t.starts_with(u"DORVAXC:")) heard += t;
    });
    textField();
    lengths = {{716, nullptr}};
    open();
    dx::setDebugTextListener(before);
    // Here the whole setting counts: 22 units less the terminator are 21 characters.
    EXPECT_EQ(SendMessageW(ctl(kEdit), EM_GETLIMITTEXT, 0, 0), 2 * kTextWords - 1);
    EXPECT_EQ(heard, u"DORVAXC: host string 716 gives no length; the field takes the whole setting\n");
}

TEST_F(TextItems, NothingIsStoredDuringALoadOrWithoutAnEdit) {
    textField();
    open();
    LONG sender = kEdit;
    SetWindowTextW(ctl(kEdit), u"typed");
    // Setting the text from the program is no typing, so the modify mark is set by hand to imitate
    // it.
    SendMessageW(ctl(kEdit), EM_SETMODIFY, TRUE, 0);
    d->flags |= kLoadingItem;
    // 9 is a value the store does not produce itself: getting it back means the call was turned
    // away, while 1 means stored and 0 an equal text.
    EXPECT_EQ(textFieldStoreValue(ctl(kEdit), &items[0], d, EN_UPDATE, &sender, 9), 9) << "during an update";
    d->flags &= ~kLoadingItem;
    EXPECT_EQ(settingText(), u"");
    SendMessageW(ctl(kEdit), EM_SETMODIFY, FALSE, 0);
    EXPECT_EQ(textFieldStoreValue(ctl(kEdit), &items[0], d, EN_UPDATE, &sender, 9), 9) << "no modification";
    EXPECT_EQ(settingText(), u"");
    SendMessageW(ctl(kEdit), EM_SETMODIFY, TRUE, 0);
    EXPECT_EQ(textFieldStoreValue(ctl(kEdit), &items[0], d, EN_CHANGE, &sender, 9), 9) << "only EN_UPDATE";
    EXPECT_EQ(textFieldStoreValue(ctl(kEdit), &items[0], d, EN_UPDATE, &sender, 9), 1);
    EXPECT_EQ(settingText(), u"typed");
    EXPECT_EQ(SendMessageW(ctl(kEdit), EM_GETMODIFY, 0, 0), 0) << "the store clears the mark";
    SendMessageW(ctl(kEdit), EM_SETMODIFY, TRUE, 0);
    EXPECT_EQ(textFieldStoreValue(ctl(kEdit), &items[0], d, EN_UPDATE, &sender, 9), 0) << "the same text";
}

TEST_F(TextItems, ATextWithABackslashIsShownSelectedFromIt) {
    textField();
    workText(u"lp\\office", engine->sheet().working());
    open();
    EXPECT_EQ(text(kEdit), u"lp\\office");
    DWORD from = 0, to = 0;
    SendMessageW(ctl(kEdit), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 2u);
    EXPECT_EQ(to, 9u);
    EXPECT_EQ(settingText(), u"lp\\office") << "the load stored nothing";
    EXPECT_FALSE(textFieldNeedsRefresh(&items[0], d));
    // 12 bytes are the five letters and the terminator. "ice" of the old text remains behind it
    // and must not count in the comparison.
    copyIntoCurrent(d, codeAt(kTextAt), u"plain", 12);
    EXPECT_TRUE(textFieldNeedsRefresh(&items[0], d)) << "the text differs from the reference";
    reload();
    EXPECT_EQ(text(kEdit), u"plain");
    SendMessageW(ctl(kEdit), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    // The same edit held a selection before, so this also shows that the load resets it.
    EXPECT_EQ(from, to) << "nothing selected without a backslash";
}

TEST_F(TextItems, DefaultsCopyAndClearTheText) {
    textField();
    workText(u"Mine", engine->sheet().working());
    open();
    std::vector<BYTE>& defaults = engine->sheet().defaults();
    // Phase 1 answers 1 without copying; the default is empty here, yet "Mine" must not be cleared
    // yet.
    EXPECT_EQ(itemSetDefault(page, &items[0], d, 1, defaults.data()), 1) << "phase 1";
    workText(u"Office", defaults);
    EXPECT_EQ(itemSetDefault(page, &items[0], d, 0, defaults.data()), 1);
    EXPECT_EQ(settingText(), u"Office");
    // A second reset finds both texts equal and reports no change, which the 0 tells apart from
    // the copy before.
    EXPECT_EQ(itemSetDefault(page, &items[0], d, 0, defaults.data()), 0) << "already the default";
    workText(u"", defaults);
    EXPECT_EQ(itemSetDefault(page, &items[0], d, 0, defaults.data()), 1);
    EXPECT_EQ(settingText(), u"") << "an empty default clears";
    EXPECT_EQ(itemSetDefault(page, &items[0], d, 0, defaults.data()), 0);
    items[0].resetsToDefault = 0;
    workText(u"Office", defaults);
    EXPECT_EQ(itemSetDefault(page, &items[0], d, 0, defaults.data()), 0) << "not reset to defaults";
}

TEST_F(TextItems, ATextPastTheSettingsEndStoresNothing) {
    // Leaves 8 bytes for a setting of 44, so no address is given for it and the keystrokes have
    // nowhere to go.
    textField(kLength - 8);
    open();
    // Takes the whole copy, so a write anywhere in it would be noticed, not just one at the
    // setting.
    const std::vector<BYTE> before(currentCopy(d), currentCopy(d) + kLength);
    type(5);
    EXPECT_EQ(std::vector<BYTE>(currentCopy(d), currentCopy(d) + kLength), before);
}

TEST_F(TextItems, IncrementCountsClicksAndCaptionsFollow) {
    // The first entry has a null condition and must be passed over. The other two hold at counts 1
    // and 2, so nothing holds at 0 or 3.
    captions = {{700, nullptr}, {700, equals(kCounterAt, 1)}, {701, equals(kCounterAt, 2)}};
    ItemDescription caption = item(19, kCaption, kNoSetting);
    caption.entries = captions.data();
    caption.entryCount = 3;
    // The caption has no setting of its own; watching the counter is what lets a click on the
    // other item refresh it.
    caption.watchList = watch({codeAt(kCounterAt)});
    ItemDescription count = item(24, kCount, codeAt(kCounterAt));
    items = {caption, count};
    open();
    EXPECT_EQ(text(kCaption), u"") << "an entry of condition 0 is skipped";
    // The property is there while no caption has been applied and gone once one has, as the check
    // after the loop shows.
    EXPECT_NE(GetPropW(ctl(kCaption), u"QX_NO_DF"), nullptr);
    HWND apply = GetDlgItem(sheet, 0x3021);
    for (LONG clicks = 1; clicks <= 3; ++clicks) {
        click(kCount);
        EXPECT_EQ(at(kCounterAt), clicks);
        EXPECT_TRUE(IsWindowEnabled(apply)) << "the page changed";
        if (clicks == 1) {
            EXPECT_EQ(text(kCaption), u"Long edge");
            save("controls_text_items_caption.png");
        }
        if (clicks == 2) {
            EXPECT_EQ(text(kCaption), u"Short edge");
        }
    }
    // At the third click no condition holds, and the text of count 2 stays instead of turning
    // empty.
    EXPECT_EQ(text(kCaption), u"Short edge") << "a caption applied stays when none holds";
    EXPECT_EQ(GetPropW(ctl(kCaption), u"QX_NO_DF"), nullptr);
    set(kCounterAt, static_cast<LONG>(0xFFFFFFFF));
    click(kCount);
    // The counter was 0xFFFFFFFF before the click, and adding 1 to it in 32 bits gives 0.
    EXPECT_EQ(at(kCounterAt), 0) << "the counter wraps";
    EXPECT_EQ(incrementStoreValue(ctl(kCount), &items[1], d, BN_SETFOCUS, nullptr, 4), 4) << "only clicks count";
}

TEST_F(TextItems, CaptionWithoutAHoldingEntryKeepsItsEmptyTemplate) {
    captions = {{700, equals(kSwitchAt, 1)}};
    ItemDescription caption = item(20, kCaption, kNoSetting, 7);
    caption.entries = captions.data();
    caption.entryCount = 1;
    caption.watchList = watch({codeAt(kSwitchAt)});
    items = {caption};
    engine->host().events.clear();
    open();
    EXPECT_EQ(text(kCaption), u"");
    // Puts in a text that came from no entry. The reload has to remove it, as no caption has been
    // applied so far.
    SetWindowTextW(ctl(kCaption), u"left over");
    reload();
    EXPECT_EQ(text(kCaption), u"") << "the empty template text comes back";
    set(kSwitchAt, 1);
    EXPECT_EQ(itemRefresh(page, &items[0], d), 1);
    EXPECT_EQ(text(kCaption), u"Long edge");
    EXPECT_EQ(codes(), std::vector<LONG>{IE_QUERYLOAD});
    events().clear();
    EXPECT_EQ(itemApply(page, &items[0], d), 1);
    EXPECT_EQ(itemSetDefault(page, &items[0], d, 1, nullptr), 1);
    EXPECT_EQ(itemSetDefault(page, &items[0], d, 0, nullptr), 0);
    itemDestroy(page, &items[0], d);
    // One IE_DEFAULT for two calls: phase 1 raises the event, phase 0 does not.
    EXPECT_EQ(codes(), (std::vector<LONG>{IE_APPLY, IE_DEFAULT, IE_DESTROY}));
}

TEST_F(TextItems, OwnerButtonShowsItsPicturesAndCountsClicks) {
    pictures = {{720, nullptr}};
    ItemDescription owner = item(25, kOwner, codeAt(kOwnerAt));
    owner.entries = pictures.data();
    owner.entryCount = 1;
    // The page's activation refreshes it; a button that watches nothing
    // would wait for a reload.
    owner.watchList = watch({codeAt(kSwitchAt)});
    items = {owner};
    open();
    // The button keeps a pointer to its data in its extra window bytes at offset 0, which lets the
    // test look at the bitmaps directly.
    const auto* data = reinterpret_cast<const OwnerButtonData*>(GetWindowLongPtrW(ctl(kOwner), 0));
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->normalBitmap, nullptr) << "OBM_SETBITMAPS with the entry's text";
    EXPECT_NE(data->pressedBitmap, nullptr);
    EXPECT_NE(data->focusBitmap, nullptr);
    save("controls_text_items_owner_button.png");
    click(kOwner);
    click(kOwner);
    EXPECT_EQ(at(kOwnerAt), 2);
}

TEST_F(TextItems, OwnerButtonDrawnByTheHost) {
    ItemDescription owner = item(25, kOwner, codeAt(kOwnerAt), 7);
    items = {owner};
    // Static, so the lambda below can use the brush without capturing it.
    static HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
    engine->host().answer = [](const ItemEvent& e) -> LONG_PTR {
        if (e.code == IE_DRAWITEM) {
            // A drawing event comes as a larger record, so it may be read as a DrawEvent only
            // after its code has been checked.
            const auto& draw = reinterpret_cast<const DrawEvent&>(e);
            const auto* s = static_cast<const DRAWITEMSTRUCT*>(draw.structure);
            FillRect(s->hDC, &s->rcItem, red);
            return 1;
        }
        // The host leaves the click to the default store.
        if (e.code == IE_VALUECHANGED) uiRunItemEventDefault(const_cast<ItemEvent*>(&e));
        return e.result;
    };
    open();
    reload();
    EXPECT_EQ(codes(), std::vector<LONG>{IE_LOADVALUE}) << "the host loads it";
    InvalidateRect(ctl(kOwner), nullptr, TRUE);
    // Forces the painting now; otherwise the pixel could be read before the host has drawn.
    UpdateWindow(ctl(kOwner));
    HDC dc = GetDC(ctl(kOwner));
    EXPECT_EQ(GetPixel(dc, 10, 10) & 0xFFFFFF, RGB(200, 0, 0)) << "the host's drawing";
    ReleaseDC(ctl(kOwner), dc);
    const std::vector<LONG> seen = codes();
    EXPECT_NE(std::find(seen.begin(), seen.end(), IE_DRAWITEM), seen.end());
    save("controls_text_items_owner_drawn.png");
    click(kOwner);
    EXPECT_EQ(at(kOwnerAt), 1) << "the host's default store counted the click";
}

TEST_F(TextItems, EntriesWithoutTextShowNothingAndWriteNothing) {
    // The conditions hold, so it is the missing strings alone that leave caption and button
    // without content.
    captions = {{9999, kAlways}};
    pictures = {{9998, kAlways}};
    ItemDescription caption = item(24, kCount, codeAt(kCounterAt));
    caption.entries = captions.data();
    caption.entryCount = 1;
    ItemDescription owner = item(25, kOwner, codeAt(kOwnerAt));
    owner.entries = pictures.data();
    owner.entryCount = 1;
    owner.watchList = watch({codeAt(kSwitchAt)});
    items = {caption, owner};
    open();
    const std::vector<BYTE> before(currentCopy(d), currentCopy(d) + kLength);
    reload(0);
    reload(1);
    EXPECT_EQ(text(kCount), u"") << "a string no module has";
    const auto* data = reinterpret_cast<const OwnerButtonData*>(GetWindowLongPtrW(ctl(kOwner), 0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->normalBitmap, nullptr);
    // Reloading with missing strings must leave each byte of the settings as it was after opening.
    EXPECT_EQ(std::vector<BYTE>(currentCopy(d), currentCopy(d) + kLength), before);
}

}  // namespace
}  // namespace uic::test
