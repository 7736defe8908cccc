// Forms (built in and the user's), each call answering as Windows does:
// size queries, short buffers, bad handles and rights.
#include "spooler_fixture.h"

#include <cstring>
#include <functional>

namespace spooltest {
namespace {

// Every test gets two handles on the same printer, one with administer rights and one with use
// rights, so a call can be tried at either level against the same forms. The helpers turn raw
// answer buffers into FormInfo values that own their strings.
class Forms : public SpoolerTest {
protected:
    // A failed ASSERT returns from here and gtest skips the test body, but TearDown still runs.
    void SetUp() override {
        SpoolerTest::SetUp();
        ASSERT_TRUE(addDriver());
        // The handle from adding is closed at once, as the tests need handles opened with chosen
        // rights.
        ClosePrinter(addPrinter());
        ClosePrinter(addPrinter(u"Second Printer"));
        admin = openPrinter(kPrinter, PRINTER_ACCESS_ADMINISTER);
        user = openPrinter(kPrinter, PRINTER_ACCESS_USE);
        ASSERT_NE(admin, nullptr);
        ASSERT_NE(user, nullptr);
    }
    void TearDown() override {
        ClosePrinter(admin);
        ClosePrinter(user);
        SpoolerTest::TearDown();
    }

    struct FormInfo {
        std::u16string name;
        DWORD flags;
        LONG cx, cy;
        RECT area;
    };
    // Copies the record out of the raw bytes and its name into an own string. The buffer must
    // still be alive here, because pName is followed; the result may outlive it.
    static FormInfo infoOf(const BYTE* at) {
        FORM_INFO_1W f;
        std::memcpy(&f, at, sizeof f);
        return {f.pName ? std::u16string(f.pName) : u"", f.Flags, f.Size.cx, f.Size.cy, f.ImageableArea};
    }

    // All forms through the two-call pattern: size query, then the read.
    std::vector<FormInfo> enumerate(HANDLE h) {
        // The count starts at 99 so that the check for 0 proves the failing call wrote it.
        DWORD needed = 0, count = 99;
        EXPECT_FALSE(EnumFormsW(h, 1, nullptr, 0, &needed, &count));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(count, 0u);
        std::vector<BYTE> buffer(needed);
        DWORD again = 0;
        EXPECT_TRUE(EnumFormsW(h, 1, buffer.data(), needed, &again, &count));
        EXPECT_EQ(again, needed);
        std::vector<FormInfo> forms;
        // The records lie side by side at the start of the buffer, so record i begins at i times
        // the record size.
        for (DWORD i = 0; i < count; ++i) forms.push_back(infoOf(buffer.data() + i * sizeof(FORM_INFO_1W)));
        return forms;
    }

    // Makes the same two calls for a single form. An unknown name gives nullopt, because the size
    // query then fails with something other than ERROR_INSUFFICIENT_BUFFER.
    std::optional<FormInfo> get(HANDLE h, const char16_t* name) {
        std::u16string n(name);
        DWORD needed = 0;
        if (GetFormW(h, n.data(), 1, nullptr, 0, &needed)) return std::nullopt;  // a size query never succeeds
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
        std::vector<BYTE> buffer(needed);
        if (!GetFormW(h, n.data(), 1, buffer.data(), needed, &needed)) return std::nullopt;
        return infoOf(buffer.data());
    }

    // The record points into `name`, so the string must outlive the record and stay unchanged
    // while it is in use.
    static FORM_INFO_1W form(std::u16string& name, LONG cx, LONG cy, RECT area) {
        return FORM_INFO_1W{FORM_USER, name.data(), {cx, cy}, area};
    }
    // Here the imageable area covers the whole form: 1000 by 2000 gives {0, 0, 1000, 2000}.
    static FORM_INFO_1W form(std::u16string& name, LONG cx, LONG cy) { return form(name, cx, cy, {0, 0, cx, cy}); }

    BOOL add(HANDLE h, const char16_t* name, LONG cx, LONG cy) {
        std::u16string n(name);
        FORM_INFO_1W f = form(n, cx, cy);
        return AddFormW(h, 1, reinterpret_cast<LPBYTE>(&f));
    }

    // Null until SetUp opens them, since TearDown reads both even when SetUp stopped early.
    HANDLE admin = nullptr;
    HANDLE user = nullptr;
};

TEST_F(Forms, TheStandardFormsAreBuiltIn) {
    const std::vector<FormInfo> forms = enumerate(user);
    ASSERT_EQ(forms.size(), 41u);
    // Sizes are in thousandths of a millimetre, so A4 at 210000 by 297000 is 210 by 297 mm. The
    // indexes pin the order of the list, from the first entry, 0, to the last of the 41, 40.
    const struct {
        size_t index;
        const char16_t* name;
        LONG cx, cy;
    } rows[] = {{0, u"Letter", 215900, 279400}, {4, u"Legal", 215900, 355600},     {8, u"A4", 210000, 297000},
                {10, u"A5", 148000, 210000},    {19, u"Envelope #10", 104775, 241300},
                {26, u"Envelope DL", 110000, 220000}, {40, u"German Legal Fanfold", 215900, 330200}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(forms[r.index].name, r.name);
        EXPECT_EQ(forms[r.index].flags, DWORD(FORM_BUILTIN));
        EXPECT_EQ(forms[r.index].cx, r.cx);
        EXPECT_EQ(forms[r.index].cy, r.cy);
        EXPECT_EQ(forms[r.index].area.right, r.cx);
        EXPECT_EQ(forms[r.index].area.bottom, r.cy);
    }
}

TEST_F(Forms, ShortBuffersAnswerTheSizeNeeded) {
    std::u16string a4(u"a4");  // names are found without regard to case
    DWORD needed = 0;
    ASSERT_FALSE(GetFormW(user, a4.data(), 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // "A4" and its terminator take three characters on top of the record. This is a lower bound,
    // so an answer may ask for more.
    ASSERT_GE(needed, sizeof(FORM_INFO_1W) + 3 * sizeof(WCHAR));
    std::vector<BYTE> buffer(needed);
    DWORD again = 0;
    // Room for the record but none for its name: the call must fail as a whole and still report
    // the same full size.
    EXPECT_FALSE(GetFormW(user, a4.data(), 1, buffer.data(), sizeof(FORM_INFO_1W), &again));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(again, needed);
    ASSERT_TRUE(GetFormW(user, a4.data(), 1, buffer.data(), needed, &again));
    EXPECT_EQ(infoOf(buffer.data()).name, u"A4");

    DWORD all = 0, count = 0;
    EnumFormsW(user, 1, nullptr, 0, &all, &count);
    // One byte short of the size asked for, which must refuse the whole list and report a count of
    // 0, not a partial one.
    std::vector<BYTE> most(all - 1);
    EXPECT_FALSE(EnumFormsW(user, 1, most.data(), all - 1, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(count, 0u);
}

TEST_F(Forms, AUsersFormIsAddedChangedAndDeleted) {
    ASSERT_TRUE(add(admin, u"Index Card", 76200, 127000));
    std::vector<FormInfo> forms = enumerate(user);
    // The 41 built-in forms plus the new one, which is expected last.
    ASSERT_EQ(forms.size(), 42u);
    EXPECT_EQ(forms.back().name, u"Index Card");
    EXPECT_EQ(forms.back().flags, DWORD(FORM_USER));

    // Shared by every printer.
    HANDLE other = openPrinter(u"Second Printer", PRINTER_ACCESS_USE);
    ASSERT_TRUE(get(other, u"index card").has_value());
    ClosePrinter(other);

    // The upper-case spelling goes in both as the name to look up and inside the record, so a set
    // that took over the record's name would show below.
    std::u16string name(u"INDEX CARD");
    FORM_INFO_1W changed = form(name, 80000, 130000, {1000, 2000, 79000, 129000});
    ASSERT_TRUE(SetFormW(admin, name.data(), 1, reinterpret_cast<LPBYTE>(&changed)));
    std::optional<FormInfo> now = get(user, u"Index Card");
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(now->name, u"Index Card");  // set keeps the name as added
    EXPECT_EQ(now->cx, 80000);
    EXPECT_EQ(now->area.left, 1000);
    EXPECT_EQ(now->area.bottom, 129000);

    ASSERT_TRUE(add(admin, u"Photo", 100000, 150000));
    forms = enumerate(user);
    ASSERT_EQ(forms.size(), 43u);
    // Built-in forms fill indexes 0 to 40, so the first user form is at 41.
    EXPECT_EQ(forms[41].name, u"Index Card");  // in the order added
    EXPECT_EQ(forms[42].name, u"Photo");

    std::u16string gone(u"Index Card");
    ASSERT_TRUE(DeleteFormW(admin, gone.data()));
    EXPECT_FALSE(get(user, u"Index Card").has_value());
    // Deleting again must fail, which shows that the first delete removed the form; 41 built-in
    // forms and Photo remain.
    EXPECT_FALSE(DeleteFormW(admin, gone.data()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FORM_NAME));
    EXPECT_EQ(enumerate(user).size(), 42u);
}

TEST_F(Forms, BadFormsAreRefused) {
    ASSERT_TRUE(add(admin, u"Card", 50000, 80000));
    // Lower-case "card" must collide with the "Card" just added, as names are compared without
    // regard to case.
    std::u16string empty, card(u"card"), letter(u"Letter"), fresh(u"Fresh");
    std::u16string tooLong(256, u'x');
    // The rows vary a plain form of 1000 by 1000 with a matching area. "area past the edge", for
    // instance, has a right side of 1001 on a width of 1000, and "area turned over" has its left
    // side, 500, beyond its right, 400.
    const struct {
        const char* what;
        DWORD level;
        std::u16string* name;
        LONG cx, cy;
        RECT area;
        DWORD error;
    } cases[] = {
        {"level 2", 2, &fresh, 1000, 1000, {0, 0, 1000, 1000}, ERROR_INVALID_LEVEL},
        {"empty name", 1, &empty, 1000, 1000, {0, 0, 1000, 1000}, ERROR_INVALID_FORM_NAME},
        {"long name", 1, &tooLong, 1000, 1000, {0, 0, 1000, 1000}, ERROR_INVALID_FORM_NAME},
        {"no width", 1, &fresh, 0, 1000, {0, 0, 0, 1000}, ERROR_INVALID_FORM_SIZE},
        {"negative height", 1, &fresh, 1000, -5, {0, 0, 1000, 0}, ERROR_INVALID_FORM_SIZE},
        {"area past the edge", 1, &fresh, 1000, 1000, {0, 0, 1001, 1000}, ERROR_INVALID_FORM_SIZE},
        {"area turned over", 1, &fresh, 1000, 1000, {500, 0, 400, 1000}, ERROR_INVALID_FORM_SIZE},
        {"area before the edge", 1, &fresh, 1000, 1000, {-1, 0, 1000, 1000}, ERROR_INVALID_FORM_SIZE},
        {"a user form's name", 1, &card, 1000, 1000, {0, 0, 1000, 1000}, ERROR_FILE_EXISTS},
        {"a built-in name", 1, &letter, 1000, 1000, {0, 0, 1000, 1000}, ERROR_FILE_EXISTS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FORM_INFO_1W f = form(*c.name, c.cx, c.cy, c.area);
        // Cleared for each row, so that an error left by the row before cannot satisfy the check.
        SetLastError(0);
        EXPECT_FALSE(AddFormW(admin, c.level, reinterpret_cast<LPBYTE>(&f)));
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_FALSE(AddFormW(admin, 1, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // Still the 41 built-in forms and "Card": no refused row may have added anything.
    EXPECT_EQ(enumerate(user).size(), 42u);

    // A built-in form keeps its size and stays; an unknown one is named as such.
    FORM_INFO_1W f = form(letter, 1000, 1000);
    EXPECT_FALSE(SetFormW(admin, letter.data(), 1, reinterpret_cast<LPBYTE>(&f)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(DeleteFormW(admin, letter.data()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // The record still carries the name Letter while the argument says Fresh. Expecting an invalid
    // name rather than an invalid parameter shows that the argument decides which form is changed.
    EXPECT_FALSE(SetFormW(admin, fresh.data(), 1, reinterpret_cast<LPBYTE>(&f)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FORM_NAME));
    // A bad change leaves the form as it was.
    FORM_INFO_1W bad = form(card, 0, 1000);
    EXPECT_FALSE(SetFormW(admin, card.data(), 1, reinterpret_cast<LPBYTE>(&bad)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FORM_SIZE));
    EXPECT_EQ(get(user, u"Card")->cx, 50000);

    DWORD needed = 0, count = 0;
    // With no buffer given, an unknown name or a wrong level must still be reported as such, ahead
    // of any answer about size.
    EXPECT_FALSE(GetFormW(user, fresh.data(), 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FORM_NAME));
    EXPECT_FALSE(GetFormW(user, letter.data(), 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
    EXPECT_FALSE(EnumFormsW(user, 2, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
}

// Each call with a handle of too few rights, and with no printer handle at all.
TEST_F(Forms, HandlesAndRightsAreChecked) {
    // No form called "Card" exists in this test, so set and delete must check rights before they
    // look up the name to answer ERROR_ACCESS_DENIED.
    std::u16string name(u"Card");
    FORM_INFO_1W f = form(name, 1000, 1000);
    BYTE buffer[512];
    DWORD needed = 0, count = 0;
    const std::function<BOOL(HANDLE)> calls[] = {
        [&](HANDLE h) { return AddFormW(h, 1, reinterpret_cast<LPBYTE>(&f)); },
        [&](HANDLE h) { return SetFormW(h, name.data(), 1, reinterpret_cast<LPBYTE>(&f)); },
        [&](HANDLE h) { return DeleteFormW(h, name.data()); },
        [&](HANDLE h) { return GetFormW(h, name.data(), 1, buffer, sizeof buffer, &needed); },
        [&](HANDLE h) { return EnumFormsW(h, 1, buffer, sizeof buffer, &needed, &count); },
    };
    // Runs parallel to `calls` by index: add, set and delete need administer rights, get and
    // enumerate do not. A call added above needs its entry here.
    const bool needsAdmin[] = {true, true, true, false, false};
    // Opened with administer rights, so a refusal can only come from the handle being closed and
    // not from missing rights.
    HANDLE closed = openPrinter(kPrinter, PRINTER_ACCESS_ADMINISTER);
    ClosePrinter(closed);
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        if (needsAdmin[i]) {
            EXPECT_FALSE(calls[i](user));
            EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
        }
        for (HANDLE bad : {HANDLE(nullptr), closed}) {
            EXPECT_FALSE(calls[i](bad));
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
        }
    }
    // None of the refused add calls may have left the form behind.
    EXPECT_FALSE(get(user, u"Card").has_value());
}

}  // namespace
}  // namespace spooltest
