// The spinner and its buddy edit in fixture dialogs: number text, creation
// texts, stepping by the pointer on the message clock, the pictures of each
// state, and the two buddy subclasses driven by SendInput.
#include "spinner/spinner_data.h"

#include "controls/module_frame.h"

#include <dx/messagebox.h>
#include <dx/window_system.h>
#include <dxtest/input.h>
#include <dxtest/root.h>
#include <win/clipboard.h>
#include <win/commctrl.h>
#include <win/ini.h>
#include <win/memory.h>
#include <win/modules.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace uic {
namespace {

// Checks the number conversions directly, and the spinner through real windows that receive
// messages and simulated input. The fixture's make builds a parent, an edit, an optional up-down
// and then the spinner, which looks the others up by id while it is created. Input helpers send an
// event and pump the queue, and wait moves the message clock before pumping, so timer steps come
// at exact moments. Results are read back through private messages, the edit's text and selection,
// recorded beeps and single pixels; picture also saves images for viewing.
constexpr char16_t kPrefix[] = u"DORVAXC_4_0_1_13";
constexpr char16_t kClass[] = u"DORVAXC_4_0_1_13_SPINNER";  // as the templates write it
constexpr int kEdit = 1003, kSpin = 1004, kUpDown = 1005;

// Pictures go into "test-output" beside the folder named by the environment variable, or under the
// system's temporary folder when it is unset. The folder is created on demand, so callers can
// write at once.
std::filesystem::path pictureDir() {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    auto dir = bin ? std::filesystem::path(bin).parent_path() / "test-output"
                   : std::filesystem::temp_directory_path() / "controls-test-output";
    std::filesystem::create_directories(dir);
    return dir;
}

// The separator starts zeroed, so length counts up from 0. Separators of more than one character
// are built the same way, as the tests with ",," need.
DecimalSeparator separatorOf(std::u16string_view text) {
    DecimalSeparator s{};
    for (char16_t c : text) s.text[s.length++] = c;
    return s;
}

std::u16string formatted(LONG v, LONG d, std::u16string_view sep) {
    WCHAR out[kNumberTextLength];
    formatSignedNumber(v, d, separatorOf(sep), out);
    return out;
}

TEST(NumberText, FormatsAndReadsBackEveryValue) {
    // The two ends of the range are the hard cases: INT_MIN has no positive counterpart, so it can
    // be written out but reads back as -2147483647.
    for (LONG v : {0, 5, -5, 1234, -1234, INT_MAX, INT_MIN}) {
        for (LONG d = 0; d <= 4; ++d) {
            for (std::u16string_view sep : {u".", u",", u",,"}) {
                const std::u16string text = formatted(v, d, sep);
                SCOPED_TRACE(testing::Message() << v << " d" << d << " sep" << sep.size());
                const LONG back = readSignedNumber(text.c_str(), d, separatorOf(sep));
                EXPECT_EQ(back, v == INT_MIN ? -INT_MAX : v) << "saturates at -2147483647";
                // The unsigned pair must agree with the signed one wherever both can hold the
                // value, that is from 0 upwards.
                if (v >= 0) {
                    WCHAR u[kNumberTextLength];
                    formatUnsignedNumber(static_cast<DWORD>(v), d, separatorOf(sep), u);
                    EXPECT_EQ(std::u16string(u), text);
                    EXPECT_EQ(readUnsignedNumber(u, d, separatorOf(sep)), static_cast<DWORD>(v));
                }
            }
        }
    }
    EXPECT_EQ(formatted(INT_MIN, 0, u"."), u"-2147483648");
    EXPECT_EQ(formatted(INT_MIN, 2, u","), u"-21474836,48");
    EXPECT_EQ(formatted(-5, 2, u","), u"-0,05");
    EXPECT_EQ(formatted(1234, 1, u"."), u"123.4");
    EXPECT_EQ(formatted(-1234, 3, u",,"), u"-1,,234");
    EXPECT_EQ(formatted(1234, 4, u"."), u"1234") << "four decimals read as none";
}

TEST(NumberText, ReadsTheUsersTexts) {
    struct Case {
        const char16_t* text;
        LONG decimals;
        LONG value;
    };
    const DecimalSeparator comma = separatorOf(u",");
    // Missing decimals are filled and surplus ones cut: with two decimals "12,3" gives 1230 and
    // "12,345" gives 1234. A second separator makes the whole text 0, while a stray letter ends
    // the number, so "12x5" is 12. Signed numbers saturate at both ends.
    for (const Case& c : std::vector<Case>{{u"12,34", 2, 1234},
                                           {u"12,3", 2, 1230},
                                           {u"12,345", 2, 1234},
                                           {u"1,2,3", 1, 0},
                                           {u"-", 0, 0},
                                           {u"", 2, 0},
                                           {u"99999999999", 0, 2147483647},
                                           {u"-99999999999", 0, -2147483647},
                                           {u"-0,05", 2, -5},
                                           {u"12x5", 0, 12},
                                           {u"7,5", 0, 7}}) {
        EXPECT_EQ(readSignedNumber(c.text, c.decimals, comma), c.value) << std::string(c.text, c.text + 5).c_str();
    }
    // 4294967297 is 2 to the power 32 plus 1, so the unsigned form keeps 1, where the signed form
    // would have stopped at its maximum.
    EXPECT_EQ(readUnsignedNumber(u"4294967297", 0, comma), 1u) << "the unsigned form wraps";
    EXPECT_EQ(readUnsignedNumber(u"-5", 0, comma), 0u);
}

TEST(NumberText, TheLimitHoldsTheLongestNumberWithAnySeparator) {
    // The limit counts sign, digits and separator. 2970 with one decimal is "297.0", 5 characters;
    // a separator of three characters makes it 7. For -99 to 99 the minus makes it 3, and INT_MIN
    // needs 11.
    EXPECT_EQ(numberTextLimit(1, 999, 0, separatorOf(u".")), 3);
    EXPECT_EQ(numberTextLimit(-99, 99, 0, separatorOf(u".")), 3);
    EXPECT_EQ(numberTextLimit(984, 2970, 1, separatorOf(u".")), 5);
    EXPECT_EQ(numberTextLimit(984, 2970, 1, separatorOf(u",,,")), 7);
    EXPECT_EQ(numberTextLimit(INT_MIN, INT_MAX, 0, separatorOf(u".")), 11);
    EXPECT_EQ(numberTextLimit(0, 0, 2, separatorOf(u".")), 4) << "0.00";
}

LRESULT CALLBACK parentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept { return DefWindowProcW(w, m, wp, lp); }

class Spinner : public ::testing::Test {
protected:
    // Window classes outlive a single test, so they are registered once for the suite. The
    // spinner's class must exist before make can create one.
    static void SetUpTestSuite() {
        ASSERT_TRUE(registerSpinnerClass(GetModuleHandleW(nullptr), kPrefix));
        WNDCLASSW c{};
        c.lpfnWndProc = &parentProc;
        c.lpszClassName = u"SpinnerTestParent";
        c.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        RegisterClassW(&c);
    }
    void SetUp() override {
        // Number texts depend on the decimal separator in the profile, so it is fixed to a point
        // before each test. Recorded beeps are cleared too, because tests count them from zero.
        WriteProfileStringW(u"Intl", u"sDecimal", u".");
        dx::resetMessageBoxes();
    }
    void TearDown() override {
        // Destroying the parent destroys its children, spinner and edit included. Tests that
        // destroy it themselves set the member to null so that it is not destroyed twice.
        if (parent) DestroyWindow(parent);
        // A null value removes the key, so no separator is left set for later tests.
        WriteProfileStringW(u"Intl", u"sDecimal", nullptr);
    }
    // The edit and the up-down must exist before the spinner, which searches for their ids in
    // WM_CREATE. The fixed place of the spinner, 72, 8 with a size of 16 by 26, is what the
    // pointer and pixel tests count from.
    HWND make(LPCWSTR text, DWORD style = 0, bool upDown = false) {
        parent = CreateWindowExW(0, u"SpinnerTestParent", u"", WS_POPUP | WS_VISIBLE, 20, 20, 130, 44, nullptr, nullptr,
                                 nullptr, nullptr);
        edit = CreateWindowExW(WS_EX_CLIENTEDGE, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 60, 22, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEdit)), nullptr, nullptr);
        if (upDown)
            CreateWindowExW(0, u"msctls_updown32", u"", WS_CHILD | WS_VISIBLE, 100, 8, 16, 26, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kUpDown)), nullptr, nullptr);
        spin = CreateWindowExW(0, kClass, text, WS_CHILD | WS_VISIBLE | style, 72, 8, 16, 26, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSpin)), nullptr, nullptr);
        return spin;
    }
    LRESULT send(UINT m, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageW(spin, m, wp, lp); }
    std::u16string text() {
        WCHAR b[80];
        GetWindowTextW(edit, b, 80);
        return b;
    }
    std::pair<DWORD, DWORD> selection() {
        DWORD a = 0, b = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {a, b};
    }
    static void pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // The clock moves by hand instead of by sleeping, so a timer of 200 ms has not fired after
    // wait(199) and fires after one more wait(1).
    static void wait(DWORD ms) {
        dx::advanceMessageClock(ms);
        pump();
    }
    // The pointer to a client point of the spinner, with a button change.
    void mouse(POINT client, DWORD button = 0) {
        POINT p = client;
        ClientToScreen(spin, &p);
        INPUT in{};
        in.type = INPUT_MOUSE;
        // Absolute pointer input divides the screen into 65536 units. On a screen 1024 pixels wide
        // a pixel is 64 units, and the added 32 aims at its middle, so rounding does not land on
        // the neighbour.
        in.mi.dx = p.x * 65536 / GetSystemMetrics(SM_CXSCREEN) + 32;
        in.mi.dy = p.y * 65536 / GetSystemMetrics(SM_CYSCREEN) + 32;
        in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
        SendInput(1, &in, sizeof(INPUT));
        pump();
    }
    void key(WORD vk) {
        // Press and release go in as one batch before the queue is pumped, so no key stays down
        // for the next call.
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wVk = in[1].ki.wVk = vk;
        in[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, in, sizeof(INPUT));
        pump();
    }
    void type(std::u16string_view chars) {
        SetFocus(edit);
        for (char16_t c : chars) {
            // A backspace in the text is sent as a real key press instead of a typed character,
            // which lets the tables write it as "\b".
            if (c == 8) {
                key(VK_BACK);
                continue;
            }
            dxtest::typeChar(c);
            pump();
        }
    }
    // The parent is updated first so that a repaint still waiting is in the saved image.
    void picture(const char* name) {
        UpdateWindow(parent);
        EXPECT_TRUE(dx::saveWindowPng(parent, (pictureDir() / name).string()));
    }
    dxtest::MachineRoot root;  // its win.ini holds the regional settings
    HWND parent = nullptr, edit = nullptr, spin = nullptr;
};

TEST_F(Spinner, CreationTextsGiveTheirFields) {
    struct Case {
        const char16_t* text;
        LONG min, max, step, decimals;
        DWORD deferred;
        bool buddy;
    };
    // A hundred empty fields, far more than are read. They give 0 for both limits, a step of 0
    // that becomes 1, and a buddy id of 0, so no buddy is attached.
    const std::u16string hundredCommas(100, u',');
    // The odd texts show how fields are read: characters that are not digits are skipped, so "2z0"
    // is 20 and "10 03" is 1003. Numbers too large saturate, and fields that are missing keep the
    // defaults 0, 100 and 1.
    const std::vector<Case> cases{
        {u"1,999,1,0,0,1003", 1, 999, 1, 0, 0, true},
        {u"-1,99,1,0,0,1003", -1, 99, 1, 0, 0, true},
        {u"0,0,10,2,1,1003", 0, 0, 10, 2, 1, true},
        {u"", 0, 100, 1, 0, 0, false},
        {u"5,50,0,1,0,1003", 5, 50, 1, 1, 0, true},  // a step of 0 becomes 1
        {u"x1y,2z0,3,0,0,10 03;", 1, 20, 3, 0, 0, true},
        {u"99999999999,-99999999999,1,0,0,0", 2147483647, -2147483647, 1, 0, 0, false},
        {hundredCommas.c_str(), 0, 0, 1, 0, 0, false},
        {u"abc", 0, 100, 1, 0, 0, false},
        {u",,10,1,0,1004", 0, 0, 10, 1, 0, false},  // its own id: no buddy
    };
    for (const Case& c : cases) {
        make(c.text);
        ASSERT_NE(spin, nullptr);
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)).substr(0, 20));
        EXPECT_EQ(send(SPM_GETMIN), c.min);
        EXPECT_EQ(send(SPM_GETMAX), c.max);
        EXPECT_EQ(send(SPM_GETSTEP), c.step);
        EXPECT_EQ(send(SPM_GETDECIMALS), c.decimals);
        EXPECT_EQ(static_cast<DWORD>(send(SPM_GETDEFERRED)), c.deferred);
        // Creation does not clamp: even with a range of 5 to 50 the value is still 1 at this
        // point.
        EXPECT_EQ(send(SPM_GETVALUE), 1) << "the value is no part of the text";
        // The property ties the edit to the spinner's record, so its presence shows whether the
        // edit was attached.
        EXPECT_EQ(GetPropW(edit, u"EditControl") != nullptr, c.buddy);
        DestroyWindow(parent);
        parent = nullptr;
    }
}

TEST_F(Spinner, AnEmptyRangeHoldsEveryValueAtZeroUntilTheRangeComes) {
    // Right after creation the range counts as valid whatever its numbers, so 0 to 0 clamps 5, -5
    // and 1000 alike to 0, shown as "0.0" with one decimal.
    make(u"0,0,10,1,1,1003");
    for (LONG v : {5, -5, 1000}) {
        send(SPM_SETVALUE, static_cast<WPARAM>(v), 1);
        EXPECT_EQ(send(SPM_GETVALUE), 0);
    }
    EXPECT_EQ(text(), u"0.0");
    // The new range moves the value to 984 but leaves the text; the next message with an lParam of
    // 1 rewrites it. The text limit follows at once, 5 for "297.0".
    send(SPM_SETRANGE, 984, 2970);
    send(SPM_SETVALUE, 2100, 1);
    EXPECT_EQ(send(SPM_GETVALUE), 2100);
    EXPECT_EQ(text(), u"210.0");
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 5);
    // Minimum and maximum travel as the low and high word, so the -3 must be cut to 16 bits here
    // and come back with its sign.
    send(SPM_SETVALUEANDRANGE, 7, MAKELONG(static_cast<WORD>(-3), 40));
    EXPECT_EQ(send(SPM_GETMIN), -3);
    EXPECT_EQ(send(SPM_GETRANGE), MAKELONG(static_cast<WORD>(-3), 40));
    // Set by message, equal limits make the range invalid, unlike the same kind of range given at
    // creation, so the 99 is stored as it is.
    send(SPM_SETRANGE, 10, 10);
    send(SPM_SETVALUE, 99, 0);
    EXPECT_EQ(send(SPM_GETVALUE), 99) << "an empty range clamps nothing";
}

TEST_F(Spinner, HoldingTheUpperHalfRepeatsFasterAndPausesOutside) {
    make(u"0,100,1,0,0,1003");
    send(SPM_SETVALUE, 5, 1);
    const POINT upper{8, 4}, lower{8, 20}, outside{40, 4};
    // The press takes the value from 5 to 6 at once, captures the pointer and gives the focus to
    // the edit. The second step follows 200 ms later.
    mouse(upper, MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(send(SPM_GETVALUE), 6) << "one step at once";
    EXPECT_EQ(GetCapture(), spin);
    EXPECT_EQ(GetFocus(), edit);
    picture("controls_spinner_upper_pressed.png");
    wait(199);
    EXPECT_EQ(send(SPM_GETVALUE), 6);
    wait(1);
    EXPECT_EQ(send(SPM_GETVALUE), 7);
    LONG expected = 7;
    // Five waits of 190, 180, 170, 160 and 150 ms take the value from 7 to 12. Checking one
    // millisecond before each step shows that it does not come early.
    for (DWORD period = 190; period >= 150; period -= 10) {
        wait(period - 1);
        EXPECT_EQ(send(SPM_GETVALUE), expected) << period;
        wait(1);
        EXPECT_EQ(send(SPM_GETVALUE), ++expected) << period;
    }
    mouse(outside);
    // After the last step the timer stands at 140 ms. It fires once outside the half without
    // stepping, which sets the period back to 200 ms, and the longer wait then brings no step
    // either.
    wait(140);
    wait(1000);
    EXPECT_EQ(send(SPM_GETVALUE), expected) << "paused outside the half";
    mouse(upper);
    wait(199);
    EXPECT_EQ(send(SPM_GETVALUE), expected);
    wait(1);
    EXPECT_EQ(send(SPM_GETVALUE), ++expected) << "back at 200 ms";
    wait(190);
    EXPECT_EQ(send(SPM_GETVALUE), ++expected);
    {
        const std::string digits = std::to_string(expected);
        EXPECT_EQ(text(), std::u16string(digits.begin(), digits.end()));
    }
    // Cancel mode ends the press without a button release: the capture goes and the timer stops.
    // The release that follows therefore finds nothing pressed and changes nothing.
    SendMessageW(spin, WM_CANCELMODE, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    wait(2000);
    EXPECT_EQ(send(SPM_GETVALUE), expected) << "the timer ended";
    mouse(upper, MOUSEEVENTF_LEFTUP);
    mouse(lower, MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(send(SPM_GETVALUE), expected - 1);
    picture("controls_spinner_lower_pressed.png");
    mouse(lower, MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(GetCapture(), nullptr);
    wait(1000);
    EXPECT_EQ(send(SPM_GETVALUE), expected - 1);
}

TEST_F(Spinner, ALimitGreysItsArrowAndKeepsTheText) {
    make(u"0,100,5,0,0,1003");
    send(SPM_SETVALUE, 50, 1);
    picture("controls_spinner_normal.png");
    send(SPM_SETVALUE, 100, 1);
    // The selection is the witness here. At the maximum the click changes no value, so the edit
    // gets no new text and the marked character stays marked.
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"100"));
    SendMessageW(edit, EM_SETSEL, 1, 2);
    mouse({8, 4}, MOUSEEVENTF_LEFTDOWN);
    mouse({8, 4}, MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(send(SPM_GETVALUE), 100);
    EXPECT_EQ(text(), u"100");
    EXPECT_EQ(selection(), std::make_pair(DWORD{1}, DWORD{2})) << "the buddy is not rewritten";
    picture("controls_spinner_at_maximum.png");
    send(SPM_SETVALUE, 0, 1);
    // The earlier click gave the focus to the edit, so this key goes there first. At the minimum
    // it changes nothing, and the next key steps by 5.
    key(VK_DOWN);
    EXPECT_EQ(send(SPM_GETVALUE), 0);
    picture("controls_spinner_at_minimum.png");
    key(VK_UP);
    EXPECT_EQ(send(SPM_GETVALUE), 5) << "keys reach the spinner through the buddy";
    EnableWindow(spin, FALSE);
    EnableWindow(edit, FALSE);
    picture("controls_spinner_disabled.png");
}

TEST_F(Spinner, TheUpDownControlFollows) {
    // The seventh field names the up-down, which make has created before the spinner. Its range
    // comes back with the maximum in the low word and the minimum in the high one.
    make(u"-5,50,3,0,0,1003,1005", 0, true);
    HWND ud = reinterpret_cast<HWND>(send(SPM_GETUPDOWN));
    ASSERT_EQ(ud, GetDlgItem(parent, kUpDown));
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(ud, UDM_GETBUDDY, 0, 0)), edit);
    EXPECT_EQ(SendMessageW(ud, UDM_GETRANGE, 0, 0), MAKELONG(50, static_cast<WORD>(-5)));
    send(SPM_SETVALUE, 20, 1);
    // The high word of the answer reports errors, so only the low word is compared.
    EXPECT_EQ(LOWORD(SendMessageW(ud, UDM_GETPOS, 0, 0)), 20);
}

// One typing case: the creation text, the edit's text beforehand, the keys typed at its end, the
// text expected afterwards and the number of beeps.
struct Typed {
    const char16_t* creation;
    const char16_t* start;
    const char16_t* keys;
    const char16_t* text;
    size_t beeps;
};

TEST_F(Spinner, TheValidatingEntryTakesOnlyNumbers) {
    // The fifth creation field decides when a number is corrected. With 0, typing "99" into 1 to
    // 50 becomes 50 at the second digit; with 1 the 99 stays. A refused character beeps once and
    // leaves the text unchanged.
    const std::vector<Typed> cases{
        {u"1,999,1,0,0,1003", u"", u"12a", u"12", 1},
        {u"0,999,1,1,0,1003", u"", u"1.5", u"1.5", 0},
        {u"0,999,1,0,0,1003", u"", u"1.5", u"15", 1},      // no decimals: no separator
        {u"-99,99,1,0,0,1003", u"5", u"-", u"-5", 0},      // the sign toggles
        {u"-99,99,1,0,0,1003", u"-5", u"-", u"5", 0},
        {u"0,99,1,0,0,1003", u"5", u"-", u"5", 1},         // no negative numbers
        {u"1,50,1,0,0,1003", u"", u"99", u"50", 0},         // corrected at once
        {u"1,50,1,0,1,1003", u"", u"99", u"99", 0},         // deferred
        {u"1,999,1,0,0,1003", u"5", u"\b", u"1", 0},        // emptied: the clamped 0
        {u"1,999,1,0,1,1003", u"5", u"\b", u"", 0},
    };
    for (const Typed& c : cases) {
        make(c.creation);
        dx::resetMessageBoxes();
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.start));
        // A position past the end puts the caret behind the last character, so the keys add to the
        // starting text.
        SendMessageW(edit, EM_SETSEL, 32767, 32767);
        type(c.keys);
        SCOPED_TRACE(testing::Message() << std::string(c.creation, c.creation + 8) << " keys "
                                        << std::string(c.keys, c.keys + std::char_traits<char16_t>::length(c.keys)));
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(dx::heardMessageBeeps().size(), c.beeps);
        if (c.beeps) {
            // 0xFFFFFFFF asks MessageBeep for the simple beep; the formatted entry is expected to
            // use 0 instead.
            EXPECT_EQ(dx::heardMessageBeeps()[0], 0xFFFFFFFFu);
        }
        DestroyWindow(parent);
        parent = nullptr;
    }
}

TEST_F(Spinner, WithoutAValidRangeEveryCharacterPasses) {
    make(u"0,0,1,0,0,1003");
    type(u"a");
    EXPECT_EQ(text(), u"") << "valid after creation whatever the numbers";
    // A maximum below the minimum makes the range invalid, and the entry then stops filtering. The
    // single beep counted at the end comes from the first "a", refused before this message.
    send(SPM_SETRANGE, 500, 100);
    type(u"a-");
    EXPECT_EQ(text(), u"a-");
    EXPECT_EQ(dx::heardMessageBeeps().size(), 1u);
}

// Backspace empties the field, which reads as 0 and is clamped to 1. The new digit is selected, so
// the next one typed replaces it instead of making "12" out of a 2.
TEST_F(Spinner, AnEmptiedFieldIsSelectedWhenCorrected) {
    make(u"1,999,1,0,0,1003");
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"5"));
    SendMessageW(edit, EM_SETSEL, 1, 1);
    type(u"\b");
    EXPECT_EQ(text(), u"1");
    EXPECT_EQ(selection(), std::make_pair(DWORD{0}, DWORD{1}));
}

void putClipboard(std::u16string_view text) {
    // The clipboard requires movable memory. Once SetClipboardData has taken the block the system
    // owns it, so it is unlocked before and not freed here.
    HGLOBAL m = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
    auto* p = static_cast<WCHAR*>(GlobalLock(m));
    std::memcpy(p, text.data(), text.size() * sizeof(WCHAR));
    p[text.size()] = 0;
    GlobalUnlock(m);
    OpenClipboard(nullptr);
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, m);
    CloseClipboard();
}

TEST_F(Spinner, APasteIsValidated) {
    make(u"1,50,1,0,0,1003");
    // A text without digits reads as 0 and is clamped to 1. Of the thousand nines the edit takes
    // two, since 50 has two digits, and 99 is then clamped to 50.
    putClipboard(u"abc");
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(text(), u"1");
    putClipboard(std::u16string(1000, u'9'));
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(text(), u"50") << "within the text limit, then clamped";
}

TEST_F(Spinner, TheFormattedEntryStartsNumbersAtTheMinimum) {
    // A first digit grows by zeros until the minimum is reached: 2 and 20 lie below 50, so 200
    // results, and the two zeros are selected to be typed over. The 5 then overwrites one of them.
    make(u"50,400,1,0,0,1003", kSpinnerFormattedEntry);
    SetWindowTextW(edit, u"999");
    EXPECT_EQ(text(), u"400");
    EXPECT_EQ(selection(), std::make_pair(DWORD{0}, DWORD{3}));
    type(u"2");
    EXPECT_EQ(text(), u"200");
    EXPECT_EQ(selection(), std::make_pair(DWORD{1}, DWORD{3})) << "its two zeros selected";
    type(u"5");
    EXPECT_EQ(text(), u"250") << "a digit overwrites what follows the caret";
    SetWindowTextW(edit, u"1");
    // A text below the minimum is raised to it. Typing 5 gives 50 again, since one added zero is
    // enough to reach the minimum.
    EXPECT_EQ(text(), u"50");
    type(u"5");
    EXPECT_EQ(text(), u"50");
    dx::resetMessageBoxes();
    type(u"x");
    EXPECT_EQ(dx::heardMessageBeeps(), std::vector<UINT>{0u});
    SetWindowTextW(edit, u"300");
    EXPECT_EQ(text(), u"300") << "a text in range passes unchanged";
}

TEST_F(Spinner, ALargeMinimumEndsTheGrowing) {
    // Growing 3 by zeros ends exactly at 300000000. A 9 is still below the minimum at 90000000 and
    // past the maximum at 900000000, so no grown number fits and the minimum is taken.
    make(u"300000000,400000000,1,0,0,1003", kSpinnerFormattedEntry);
    SetWindowTextW(edit, u"1");
    type(u"3");
    EXPECT_EQ(text(), u"300000000");
    SetWindowTextW(edit, u"1");
    type(u"9");
    EXPECT_EQ(text(), u"300000000") << "past the maximum: the minimum";
}

TEST_F(Spinner, ANegativeValueKeepsItsSignThroughEveryReformat) {
    // Between -1 and 0 the whole part is 0, so the minus has to be written on its own: -5 with
    // three decimals is "-0.005". The keys step it to -4 and then down twice to -6.
    make(u"-10000,10000,1,3,0,1003", kSpinnerFormattedEntry);
    send(SPM_SETVALUE, static_cast<WPARAM>(-5), 1);
    EXPECT_EQ(text(), u"-0.005");
    SetFocus(edit);
    key(VK_UP);
    EXPECT_EQ(text(), u"-0.004");
    key(VK_DOWN);
    key(VK_DOWN);
    EXPECT_EQ(text(), u"-0.006");
    // The caret stands behind the sixth and last character, where Delete has nothing to remove;
    // the text must come through unchanged, sign included.
    SendMessageW(edit, EM_SETSEL, 6, 6);
    key(VK_DELETE);
    EXPECT_EQ(text(), u"-0.006");
    // The same value is tried with a decimal comma and two decimals, in windows made after the
    // setting changed.
    WriteProfileStringW(u"Intl", u"sDecimal", u",");
    DestroyWindow(parent);
    make(u"-100,100,1,2,0,1003", kSpinnerFormattedEntry);
    send(SPM_SETVALUE, static_cast<WPARAM>(-5), 1);
    EXPECT_EQ(text(), u"-0,05");
}

}  // namespace
}  // namespace uic

namespace uic {
namespace {

// With the legacy look the spinner draws the sunken border around itself on
// its parent, without left edges beside its buddy; hidden, it takes it away.
TEST_F(Spinner, WithTheLegacyLookItsBorderJoinsItsBuddys) {
    // Module() is shared by the whole process, so its state is saved here and put back at the end.
    // The checks are EXPECT and not ASSERT, which lets the test reach that point after a failure.
    const ModuleState saved = Module();
    Module().legacyLook = 1;
    struct Case {
        const char16_t* text;
        bool buddy;
    } cases[] = {{u"0,100,5,0,0,1003", true}, {u"0,100,5,0,0,0", false}};
    for (const Case& c : cases) {
        make(c.text);
        // The border is drawn on the parent while the spinner paints, so a repaint is forced
        // before the pixels are read.
        InvalidateRect(spin, nullptr, TRUE);
        UpdateWindow(parent);
        RECT r;
        GetWindowRect(spin, &r);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        HDC dc = GetDC(parent);
        // These pixels lie one outside the spinner's rectangle, on the parent. With the spinner at
        // 72, 8 they are x 71, y 7 and x 88; the mask drops the top byte of the colour.
        const COLORREF outerLeft = GetPixel(dc, r.left - 1, r.top + 10) & 0xFFFFFF;
        const COLORREF outerTop = GetPixel(dc, r.left + 5, r.top - 1) & 0xFFFFFF;
        const COLORREF outerRight = GetPixel(dc, r.right, r.top + 10) & 0xFFFFFF;
        ReleaseDC(parent, dc);
        EXPECT_EQ(outerTop, RGB(128, 128, 128));
        EXPECT_EQ(outerRight, RGB(255, 255, 255));
        if (c.buddy) {
            EXPECT_NE(outerLeft, RGB(128, 128, 128)) << "no left edge beside the buddy";
            picture("controls_spinner_legacy_border.png");
        } else {
            EXPECT_EQ(outerLeft, RGB(128, 128, 128));
        }
        // Hiding erases the border while ShowWindow runs, so the pixel can be read at once without
        // pumping messages.
        ShowWindow(spin, SW_HIDE);
        dc = GetDC(parent);
        EXPECT_EQ(GetPixel(dc, r.left + 5, r.top - 1) & 0xFFFFFF, GetSysColor(COLOR_BTNFACE) & 0xFFFFFF)
            << "hiding takes the border away";
        ReleaseDC(parent, dc);
        DestroyWindow(parent);
        parent = nullptr;
    }
    Module() = saved;
}

}  // namespace
}  // namespace uic

namespace uic {
namespace {

// The spinner's own outline follows the version query: plain (a frame all
// round and a frame divider across) without it; with it, a shadow top edge
// and divider short of the lit right edge, a lit bottom edge, and a frame
// line outside each raised half's shadow. A pressed half stays sunken.
TEST_F(Spinner, ItsOutlineFollowsTheVersionQuery) {
    const ModuleState saved = Module();
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME) & 0xFFFFFF, shadow = GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF,
                   lit = GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF, face = GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
    // A point in the spinner's own coordinates with the colour expected under each outline; the
    // name goes into the failure text.
    struct Probe {
        int x, y;
        COLORREF plain, threeD;
        const char* what;
    };
    // The spinner is 16 x 26: halves split at y 13; the upper half's
    // bevel inside x 1..14, y 1..12.
    const Probe probes[] = {
        {5, 0, frame, shadow, "top edge"},
        {0, 5, frame, frame, "left edge"},
        {15, 5, frame, lit, "right edge"},
        {5, 25, frame, lit, "bottom edge"},
        {5, 13, frame, shadow, "divider"},
        {15, 13, frame, lit, "divider's last column"},
        {14, 5, shadow, frame, "raised half's outer right line"},
        {5, 12, shadow, frame, "raised half's outer bottom line"},
        {13, 5, face, shadow, "raised half's inner right line"},
        {1, 5, lit, lit, "raised half's left line"},
    };
    for (INT query : {0, 1}) {
        Module().versionQuery = query;
        make(u"0,100,5,0,0,1003");
        // 50 lies between the limits, so neither arrow is grey and both halves are drawn raised.
        send(SPM_SETVALUE, 50, 1);
        InvalidateRect(spin, nullptr, FALSE);
        UpdateWindow(parent);
        HDC dc = GetDC(parent);
        // The points are moved by 72 and 8, the spinner's place in the parent, because the pixels
        // are read from the parent's device context.
        for (const Probe& p : probes)
            EXPECT_EQ(GetPixel(dc, 72 + p.x, 8 + p.y) & 0xFFFFFF, query ? p.threeD : p.plain)
                << p.what << " with query " << query;
        ReleaseDC(parent, dc);
        if (query) {
            picture("controls_spinner_query_outline.png");
            // The press takes the value from 50 to 45, still inside the range. In the sunken half
            // the two colours trade places: the left line turns to shadow and the right one is
            // lit.
            mouse({8, 20}, MOUSEEVENTF_LEFTDOWN);
            dc = GetDC(parent);
            EXPECT_EQ(GetPixel(dc, 72 + 1, 8 + 18) & 0xFFFFFF, shadow) << "the pressed half is sunken";
            EXPECT_EQ(GetPixel(dc, 72 + 14, 8 + 18) & 0xFFFFFF, lit);
            ReleaseDC(parent, dc);
            picture("controls_spinner_query_outline_pressed.png");
            mouse({8, 20}, MOUSEEVENTF_LEFTUP);
        }
        DestroyWindow(parent);
        parent = nullptr;
    }
    Module() = saved;
}

}  // namespace
}  // namespace uic
