// The hyperlink control and its item: the colour table by role, the look of
// every hover and underline state read from the pixels, the hover cleared
// by its timer, clicks by the mouse and the keyboard that open only web and
// mail addresses, an inert link without the extended version query, the
// item's configuration from the host's texts, and a picture of the looks.
#include "custom/custom_test.h"

#include "controls/hyperlink.h"

#include <dx/processes.h>
#include <dx/shell.h>
#include <dx/window_system.h>
#include <dxtest/memory_canvas.h>
#include <dxtest/root.h>

#include <win/errors.h>
#include <win/gdi_text.h>
#include <win/registry.h>
#include <win/strings.h>

#include <set>

namespace uic::test {
namespace {

// Drives real hyperlink windows and checks their data blocks, their painted pixels and what
// reaches the shell. The fixture registers the class through kItemTypeTable[46], makes a
// LinkParent that records notifications, and empties the shell and click logs before each test.
// link() creates a control, look() reduces its pixels to a colour set and an underline flag, and
// the input helpers send it mouse and key events. The item tests also set LinkParent::item and
// data, after which the parent passes each WM_NOTIFY on to the item's notify entry.
constexpr int kId = 80;
constexpr COLORREF kBlue = RGB(0, 0, 255), kPurple = RGB(128, 0, 128),
                   kRed = RGB(255, 0, 0);

// The links' parent: records the clicks and hands them to the item when a
// page's item is set.
struct LinkParent {
  static inline std::vector<NMHDR> clicks;
  static inline PageData *data = nullptr;
  static inline const ItemDescription *item = nullptr;
  static LRESULT proc(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
    if (m == WM_NOTIFY) {
      const auto *header = reinterpret_cast<const NMHDR *>(lp);
      // The header is copied, since the pointer in lParam counts only while the message is being
      // handled.
      clicks.push_back(*header);
      if (item)
        return kItemTypeTable[46].notify(w, item, data, header);
      return 0;
    }
    // The dialog keys move the focus as a dialog does.
    if (m == WM_NEXTDLGCTL && lp) {
      SetFocus(reinterpret_cast<HWND>(wp));
      return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
  }
  static HWND make() {
    // The static local registers the class once per process. A second RegisterClassW with the same
    // name would fail, and every test makes a parent.
    static const bool registered = [] {
      WNDCLASSW c{};
      c.lpfnWndProc = &LinkParent::proc;
      c.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
      c.lpszClassName = u"LinkParent";
      return RegisterClassW(&c) != 0;
    }();
    (void)registered;
    return CreateWindowExW(0, u"LinkParent", u"", WS_POPUP | WS_VISIBLE, 0, 0,
                           480, 320, nullptr, nullptr, nullptr, nullptr);
  }
};

// What look() finds in a link's client area. Every pixel that is not the button face counts as
// text, so a disabled link yields both its shadow and its highlight colour.
struct Look {
  std::set<COLORREF> colours; // of the text's pixels
  bool underlined = false;    // a row of text colour across the text
};

class Hyperlink : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    savedQuery = Module().versionQuery;
    // With versionQuery at 0 a link takes no focus, hover or click, so the tests need it set. The
    // old value goes back in TearDown, because the module state is shared between tests.
    Module().versionQuery = 1;
    ASSERT_EQ(kItemTypeTable[46].registerClass(self, kPrefix), 1);
    parent = LinkParent::make();
    windows.push_back(parent);
    font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    dx::clearShellOpenedUrls();
    dx::clearWinExecRecords();
    LinkParent::clicks.clear();
  }
  void TearDown() override {
    // item and data may point at a test's locals, so they are cleared before anything else can
    // send the parent a notification.
    LinkParent::item = nullptr;
    LinkParent::data = nullptr;
    Module().versionQuery = savedQuery;
    // The base teardown comes before the class is unregistered, because a window class cannot go
    // while windows of it exist.
    ControlTest::TearDown();
    kItemTypeTable[46].unregisterClass(self, kPrefix);
  }
  // Creates a link on the LinkParent. The default rectangle gives a 200 x 30 client, so the point
  // (100, 15) used by the clicks is its centre. The font is a stock object and is not deleted.
  HWND link(RECT at = RECT{40, 40, 240, 70}, LPCWSTR text = u"Norva support",
            DWORD style = 0, int id = kId) {
    HWND w =
        control(kHyperlinkSuffix, WS_TABSTOP | style, at, id, text, parent);
    EXPECT_NE(w, nullptr);
    SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), 1);
    return w;
  }
  static HyperlinkData *data(HWND w) { return hyperlinkData(w); }
  static void setTarget(HWND w, LPCWSTR target) {
    setLinkString(&data(w)->target, target);
  }
  // The client area's pixels as COLORREFs, top row first, copied out in one
  // blit: read one by one through GetPixel, each pixel was a blit of its own.
  static std::vector<COLORREF> clientPixels(HWND w, const RECT &r) {
    // Pending paints are carried out first, otherwise the blit would copy the look from before the
    // last change.
    UpdateWindow(GetAncestor(w, GA_ROOT));
    dx::test::MemoryCanvas canvas(r.right, r.bottom);
    HDC dc = GetDC(w);
    EXPECT_TRUE(canvas.ready() &&
                BitBlt(canvas.dc(), 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY));
    ReleaseDC(w, dc);
    std::vector<COLORREF> pixels;
    // The canvas holds 0x00RRGGBB and a COLORREF is 0x00BBGGRR, so red and blue change places:
    // 0x00FF0000 becomes 0x000000FF, which is RGB(255, 0, 0).
    for (DWORD p : canvas.pixels())
      pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    return pixels;
  }
  // Walks the pixels once, collecting the colours, the number of text pixels in each row, and the
  // leftmost and rightmost text columns. The underline is then judged from the row counts against
  // that width.
  static Look look(HWND w) {
    RECT r;
    GetClientRect(w, &r);
    const COLORREF face = sys(COLOR_BTNFACE);
    Look out;
    // Starting values that any text pixel replaces. With no text, right stays below left and no
    // row can count as an underline.
    int left = r.right, right = -1;
    std::vector<int> rowCount(static_cast<size_t>(r.bottom), 0);
    const std::vector<COLORREF> pixels = clientPixels(w, r);
    for (size_t i = 0; i < pixels.size(); ++i) {
      const COLORREF c = pixels[i];
      if (c == face)
        continue;
      // The index splits into column and row: in a client 200 wide, pixel 1205 is column 5 of row
      // 6.
      const int x = static_cast<int>(i % static_cast<size_t>(r.right));
      out.colours.insert(c);
      ++rowCount[i / static_cast<size_t>(r.right)];
      left = std::min(left, x);
      right = std::max(right, x);
    }
    // A row is an underline when its text pixels reach nine tenths of the text's span. For text
    // from column 60 to 139 that is 79 * 9 / 10 = 71 pixels; the gaps between letters keep
    // ordinary rows below it.
    for (int n : rowCount)
      out.underlined =
          out.underlined || (right > left && n >= (right - left) * 9 / 10);
    return out;
  }
  // Presses and releases a key, then empties the message queue as a dialog's loop would.
  // IsDialogMessageW turns Tab into a focus move; what it leaves is translated and dispatched
  // here.
  static void keyDialog(HWND dialog, WORD vk) {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // IsDialogMessageW has already dispatched what it accepts, so going on would deliver the
      // message twice.
      if (IsDialogMessageW(dialog, &msg))
        continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // Gives .htm files a registered open command, so that a fallback through it would have something
  // to start.
  void registerHtmCommand() {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u".htm", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string type = u"dorvaxtestfile";
    // The size is in bytes and includes the terminator: 14 characters give (14 + 1) * 2 = 30.
    RegSetValueExW(key, nullptr, 0, REG_SZ,
                   reinterpret_cast<const BYTE *>(type.c_str()),
                   static_cast<DWORD>((type.size() + 1) * 2));
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExW(
                  HKEY_CLASSES_ROOT, u"dorvaxtestfile\\shell\\open\\command", 0,
                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string command =
        u"C:\\Program Files\\Browser\\browser.exe \"%1\"";
    RegSetValueExW(key, nullptr, 0, REG_SZ,
                   reinterpret_cast<const BYTE *>(command.c_str()),
                   static_cast<DWORD>((command.size() + 1) * 2));
    RegCloseKey(key);
  }

  HWND parent = nullptr;
  HFONT font = nullptr;
  INT savedQuery = 0;
};

// The indexes sit at the table's edges: 139 still gives a fixed colour, 140 and 167 give system
// colours, and 168 and -1 lie outside. Only outside the table does the role matter, choosing blue,
// purple or red.
TEST_F(Hyperlink, ColoursByIndexAndRole) {
  const struct {
    INT index;
    LinkRole role;
    COLORREF colour;
  } cases[] = {{0, LinkRole::normal, RGB(240, 248, 255)},
               {9, LinkRole::visited, kBlue},
               {33, LinkRole::normal, RGB(143, 188, 139)},
               {112, LinkRole::hover, kPurple},
               {139, LinkRole::normal, RGB(154, 205, 50)},
               {140, LinkRole::normal, GetSysColor(COLOR_ACTIVEBORDER)},
               {167, LinkRole::hover, GetSysColor(COLOR_WINDOWTEXT)},
               {168, LinkRole::normal, kBlue},
               {168, LinkRole::visited, kPurple},
               {168, LinkRole::hover, kRed},
               {-1, LinkRole::normal, kBlue},
               {-1, LinkRole::visited, kPurple},
               {-1, LinkRole::hover, kRed}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(linkColor(c.index, c.role), c.colour);
  }
}

TEST_F(Hyperlink, CreatedWithItsDefaults) {
  HWND w = link();
  HyperlinkData *c = data(w);
  ASSERT_NE(c, nullptr);
  // The window property holds the same pointer that hyperlinkData returns.
  EXPECT_EQ(GetPropW(w, u"QX_HL_HY"), c);
  EXPECT_EQ(c->normalColor, 9);
  EXPECT_EQ(c->visitedColor, 112);
  EXPECT_EQ(c->hoverColor, 113);
  // With hoverEnabled at 0 a new link keeps its normal colour under the mouse; only the underline
  // of mode 2 reacts.
  EXPECT_EQ(c->hoverEnabled, 0);
  EXPECT_EQ(c->underlineMode, 2);
  EXPECT_EQ(std::u16string(c->target), kDefaultLinkTarget);
  EXPECT_EQ(std::u16string(c->text), u"Norva support");
  EXPECT_EQ(c->client.right, 200);
  EXPECT_NE(c->underlineFont, nullptr);
  EXPECT_EQ(SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Other")),
            1);
  EXPECT_EQ(std::u16string(c->text), u"Other");
  // DLGC_WANTCHARS makes the dialog code pass characters on, which is how Space reaches the link
  // as WM_CHAR.
  EXPECT_EQ(SendMessageW(w, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_WANTCHARS);
  HWND byDefault = link(RECT{40, 80, 240, 110}, u"x", HLS_DEFAULT, kId + 1);
  EXPECT_EQ(SendMessageW(byDefault, WM_GETDLGCODE, 0, 0),
            DLGC_BUTTON | DLGC_WANTCHARS | DLGC_DEFPUSHBUTTON);
}

// Every combination of underline mode, hover colour, hovering and enabled:
// the text's colour and underline as painted.
TEST_F(Hyperlink, LooksOfEveryHoverState) {
  // 4 * 2 * 2 * 2 = 32 links, each destroyed before the next because they share one place and one
  // id.
  for (INT mode = 0; mode < 4; ++mode)
    for (INT hoverEnabled = 0; hoverEnabled < 2; ++hoverEnabled)
      for (INT hovering = 0; hovering < 2; ++hovering)
        for (INT enabled = 0; enabled < 2; ++enabled) {
          SCOPED_TRACE(testing::Message()
                       << "mode " << mode << " hoverEnabled " << hoverEnabled
                       << " hovering " << hovering << " enabled " << enabled);
          HWND w = link();
          data(w)->underlineMode = mode;
          data(w)->hoverEnabled = hoverEnabled;
          if (!enabled)
            EnableWindow(w, FALSE);
          // The move is sent straight to the window because real mouse input does not go to a
          // disabled one. That is how a link can be both hovered and disabled here.
          if (hovering)
            SendMessageW(w, WM_MOUSEMOVE, 0, MAKELONG(5, 5));
          EXPECT_EQ(data(w)->hovering, hovering);
          // The fields were written directly, which repaints nothing.
          InvalidateRect(w, nullptr, FALSE);
          const Look seen = look(w);
          // Repeats the rule of underlined(): hovering counts only while the link is enabled, and
          // mode 0 never underlines.
          const bool underline = mode == 1 ||
                                 (mode == 2 && hovering && enabled) ||
                                 (mode == 3 && !(hovering && enabled));
          EXPECT_EQ(seen.underlined, underline);
          if (!enabled) {
            EXPECT_TRUE(seen.colours.count(sys(COLOR_BTNSHADOW)));
            EXPECT_TRUE(seen.colours.count(sys(COLOR_BTNHIGHLIGHT)));
            EXPECT_FALSE(seen.colours.count(kBlue) || seen.colours.count(kRed));
          } else {
            // Red needs both the hover and hoverEnabled. The other colour must be absent, so a mix
            // of the two fails as well.
            const COLORREF expected = hovering && hoverEnabled ? kRed : kBlue;
            EXPECT_TRUE(seen.colours.count(expected));
            EXPECT_FALSE(seen.colours.count(expected == kRed ? kBlue : kRed));
          }
          KillTimer(w, kHoverTimer);
          DestroyWindow(w);
        }
}

TEST_F(Hyperlink, LeavingClearsTheHoverWithinItsTimer) {
  HWND w = link();
  data(w)->hoverEnabled = 1;
  input(w, POINT{100, 15}, 0);
  ASSERT_EQ(data(w)->hovering, 1);
  EXPECT_TRUE(look(w).colours.count(kRed));
  // Once the pointer is over the parent the link hears no more moves, so its hover lasts until the
  // timer looks. At half an interval it must still be set, and at one and a half it must be gone.
  input(parent, POINT{400, 300}, 0);
  dx::advanceMessageClock(kHoverInterval / 2);
  pump();
  EXPECT_EQ(data(w)->hovering, 1) << "the timer has not run yet";
  dx::advanceMessageClock(kHoverInterval);
  pump();
  EXPECT_EQ(data(w)->hovering, 0);
  const Look after = look(w);
  EXPECT_TRUE(after.colours.count(kBlue));
  EXPECT_FALSE(after.colours.count(kRed));
}

TEST_F(Hyperlink, PressDragOutAndReleaseOpensNothing) {
  HWND w = link();
  input(w, POINT{100, 15}, MOUSEEVENTF_LEFTDOWN);
  // The press captures the mouse, so the link still sees the pointer at x = 300, beyond its
  // 200-pixel width, and can drop the hover and the click.
  EXPECT_EQ(GetCapture(), w);
  EXPECT_EQ(GetFocus(), w);
  input(w, POINT{300, 15}, 0);
  EXPECT_EQ(data(w)->hovering, 0) << "dragged out while captured";
  input(w, POINT{300, 15}, MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(LinkParent::clicks.empty());
  EXPECT_TRUE(dx::shellOpenedUrls().empty());
}

TEST_F(Hyperlink, AClickOrTabThenSpaceOpensAWebAddressOnce) {
  for (bool byKeys : {false, true}) {
    SCOPED_TRACE(byKeys);
    dx::clearShellOpenedUrls();
    LinkParent::clicks.clear();
    // Created before the link, so it comes first in the tab order and a single Tab leads from it
    // to the link.
    HWND before =
        CreateWindowExW(0, u"BUTTON", u"b", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                        10, 200, 40, 20, parent, nullptr, nullptr, nullptr);
    HWND w = link();
    setTarget(w, u"https://www.norva.example/drivers/");
    if (byKeys) {
      SetFocus(before);
      keyDialog(parent, VK_TAB);
      EXPECT_EQ(GetFocus(), w);
      keyDialog(parent, VK_SPACE);
    } else {
      click(w, POINT{100, 15});
      ASSERT_EQ(LinkParent::clicks.size(), 1u);
      EXPECT_EQ(LinkParent::clicks[0].hwndFrom, w);
      EXPECT_EQ(LinkParent::clicks[0].idFrom, UINT_PTR{kId});
      EXPECT_EQ(LinkParent::clicks[0].code, static_cast<UINT>(NM_CLICK));
      // A mouse click only notifies the parent, and no item is set here to act on it, so the test
      // opens the link itself. Had the click opened it too, the list below would hold two
      // addresses. Space needs no such call.
      EXPECT_EQ(openHyperlink(w), 1);
    }
    EXPECT_EQ(
        dx::shellOpenedUrls(),
        std::vector<std::u16string>{u"https://www.norva.example/drivers/"});
    EXPECT_EQ(data(w)->visited, 1);
    // Moves the pointer off the link and lets the hover timer run, so that the picture is of a
    // link at rest.
    input(parent, POINT{400, 300}, 0);
    dx::advanceMessageClock(2 * kHoverInterval);
    pump();
    EXPECT_TRUE(look(w).colours.count(kPurple)) << "the visited colour";
    DestroyWindow(w);
    DestroyWindow(before);
  }
}

TEST_F(Hyperlink, OnlyWebAndMailAddressesReachTheShell) {
  dxtest::MachineRoot root;
  registerHtmCommand();
  // Compared again after the loop, which shows that no refused target started a process.
  const DWORD started = dx::startedProcessCount();
  for (LPCWSTR target :
       {u"file:///C:/Windows/notepad.exe", u"C:\\Windows\\notepad.exe",
        u"notepad", u"..\\setup.exe", u"httpx://x", u""}) {
    SCOPED_TRACE(testing::Message()
                 << std::string(target, target + lstrlenW(target)));
    HWND w = link();
    setTarget(w, target);
    EXPECT_EQ(openHyperlink(w), 0);
    // Space is the second way in, and it must refuse the same targets.
    SendMessageW(w, WM_CHAR, u' ', 0);
    EXPECT_EQ(data(w)->visited, 0);
    EXPECT_TRUE(look(w).colours.count(kBlue));
    DestroyWindow(w);
  }
  EXPECT_TRUE(dx::shellOpenedUrls().empty());
  EXPECT_TRUE(dx::winExecRecords().empty())
      << "no fallback through the .htm command";
  EXPECT_EQ(dx::startedProcessCount(), started);
  // The upper-case scheme passes because the target's letters are folded before they are compared.
  for (LPCWSTR target : {u"http://a.example/", u"HTTPS://b.example/",
                         u"mailto:help@norva.example"}) {
    HWND w = link();
    setTarget(w, target);
    EXPECT_EQ(openHyperlink(w), 1);
    DestroyWindow(w);
  }
  EXPECT_EQ(dx::shellOpenedUrls().size(), 3u);
}

TEST_F(Hyperlink, TheNoFocusStyleNeitherTakesNorShowsTheFocus) {
  HWND other = CreateWindowExW(0, u"BUTTON", u"b", WS_CHILD | WS_VISIBLE, 10,
                               200, 40, 20, parent, nullptr, nullptr, nullptr);
  HWND w = link(RECT{40, 40, 240, 70}, u"Norva support", HLS_NOFOCUS);
  SetFocus(other);
  click(w, POINT{100, 15});
  EXPECT_EQ(GetFocus(), other);
  EXPECT_EQ(LinkParent::clicks.size(), 1u) << "the click still counts";
  // SetFocus can still be called on the window, but the data block does not record the focus, and
  // so no focus rectangle is painted.
  SetFocus(w);
  EXPECT_EQ(data(w)->focused, 0);
  DestroyWindow(other);
}

TEST_F(Hyperlink, ItsTextIsItsOwnAndItsDataGoesWithTheWindow) {
  HWND w = link();
  // The link keeps this text in its data block, the one it paints, while GetWindowTextW goes on
  // answering with the text from creation.
  SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Shown"));
  WCHAR own[32] = {};
  GetWindowTextW(w, own, 32);
  EXPECT_EQ(std::u16string(own), u"Norva support")
      << "the window's own text is not changed";
  EXPECT_EQ(std::u16string(data(w)->text), u"Shown");
  DestroyWindow(w);
  EXPECT_EQ(GetPropW(w, kHyperlinkProperty), nullptr);
}

TEST_F(Hyperlink, WithoutTheVersionQueryTheLinkIsInert) {
  // Set before the link is created and used. TearDown restores the fixture's saved value.
  Module().versionQuery = 0;
  HWND other = CreateWindowExW(0, u"BUTTON", u"b", WS_CHILD | WS_VISIBLE, 10,
                               200, 40, 20, parent, nullptr, nullptr, nullptr);
  HWND w = link();
  data(w)->hoverEnabled = 1;
  SetFocus(other);
  // DLGC_STATIC tells the dialog code that the link is not a control to be operated.
  EXPECT_EQ(SendMessageW(w, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  click(w, POINT{100, 15});
  SendMessageW(w, WM_CHAR, u' ', 0);
  EXPECT_EQ(GetFocus(), other);
  EXPECT_EQ(data(w)->hovering, 0);
  EXPECT_TRUE(LinkParent::clicks.empty());
  EXPECT_TRUE(dx::shellOpenedUrls().empty());
  DestroyWindow(other);
}

class HyperlinkItem : public Hyperlink {
protected:
  // Describes an item of type 46 for the control kId. The description borrows the vector's
  // storage, so the vector must outlive it and must not grow.
  ItemDescription linkItem(std::vector<EntryPair> &entries) {
    ItemDescription i{};
    i.typeId = 46;
    i.controlId = kId;
    i.disabledValue = -1;
    i.hiddenValue = -1;
    i.settingCode = kNoSetting;
    i.entryCount = static_cast<DWORD>(entries.size());
    i.entries = entries.empty() ? nullptr : entries.data();
    return i;
  }
};

TEST_F(HyperlinkItem, ConfiguredFromTheHostsTextsAndOpenedOnClick) {
  std::vector<EntryPair> entries = {{4100, nullptr}, {4101, nullptr}};
  const ItemDescription item = linkItem(entries);
  // The caption is a reference to text 4102, which update replaces with the text itself, while the
  // entries 4100 and 4101 supply the settings.
  HWND w = link(RECT{40, 40, 240, 70}, u"#4102");
  EXPECT_EQ(kItemTypeTable[46].update(parent, &item, d(), 1), 1);
  const HyperlinkData *c = data(w);
  EXPECT_EQ(std::u16string(c->text), u"Norva on the web");
  EXPECT_EQ(c->normalColor, 33);
  EXPECT_EQ(c->visitedColor, 140);
  EXPECT_EQ(c->hoverColor, 113);
  EXPECT_EQ(c->hoverEnabled, 1);
  EXPECT_EQ(c->underlineMode, 1);
  EXPECT_EQ(std::u16string(c->target), u"https://www.norva.example/drivers/");
  // Index 33 in the colour table, now painted as the normal colour.
  EXPECT_TRUE(look(w).colours.count(RGB(143, 188, 139)));
  EXPECT_TRUE(look(w).underlined);
  LinkParent::data = d();
  // From here on the parent hands clicks to the item's notify, so the press and release below open
  // the address without a call from the test.
  LinkParent::item = &item;
  input(w, POINT{100, 15}, MOUSEEVENTF_LEFTDOWN);
  input(w, POINT{100, 15}, MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(dx::shellOpenedUrls(),
            std::vector<std::u16string>{u"https://www.norva.example/drivers/"});
  EXPECT_EQ(kItemTypeTable[46].update(parent, &item, d(), 0), 1);
  EXPECT_TRUE(IsWindowEnabled(w));
  Module().versionQuery = 0;
  // refresh reads versionQuery again and disables a link that update had left enabled.
  EXPECT_EQ(kItemTypeTable[46].refresh(parent, &item, d()), 1);
  EXPECT_FALSE(IsWindowEnabled(w))
      << "disabled while the version query is missing";
}

TEST_F(HyperlinkItem, FewerEntriesKeepTheDefaultsAndDamagedIndexesFallBack) {
  std::vector<EntryPair> none;
  std::vector<EntryPair> one = {{4103, nullptr}};
  const ItemDescription bare = linkItem(none), colours = linkItem(one);
  HWND w = link();
  // Without entries update still succeeds and leaves the link's own defaults in place.
  EXPECT_EQ(kItemTypeTable[46].update(parent, &bare, d(), 1), 1);
  EXPECT_EQ(data(w)->normalColor, 9);
  EXPECT_EQ(data(w)->underlineMode, 2);
  // One entry changes the colours, but the target keeps its default. The index 168 is stored as
  // given and falls back only when the colour is looked up.
  EXPECT_EQ(kItemTypeTable[46].update(parent, &colours, d(), 1), 1);
  EXPECT_EQ(data(w)->normalColor, 168);
  EXPECT_EQ(std::u16string(data(w)->target), kDefaultLinkTarget);
  EXPECT_TRUE(look(w).colours.count(kBlue)) << "index 168 falls back to blue";
  SendMessageW(w, WM_MOUSEMOVE, 0, MAKELONG(5, 5));
  EXPECT_TRUE(look(w).colours.count(kRed))
      << "a hover index past the table falls back to red";
  KillTimer(w, kHoverTimer);
  ItemDescription missing = bare;
  // No control has this id, so update finds no link to configure and answers 0.
  missing.controlId = 999;
  EXPECT_EQ(kItemTypeTable[46].update(parent, &missing, d(), 1), 0)
      << "no control, no data";
  // The code 5 is not a click: notify answers 1 but opens nothing.
  NMHDR other{w, kId, 5};
  EXPECT_EQ(kItemTypeTable[46].notify(parent, &bare, d(), &other), 1);
  EXPECT_TRUE(dx::shellOpenedUrls().empty());
}

// Normal, hovered, visited, disabled, focused and underlined links.
TEST_F(Hyperlink, Picture) {
  // Each link has its own id and a row 40 pixels below the last, so that all six states fit into
  // one picture.
  HWND normal = link(RECT{20, 20, 240, 50}, u"Normal link");
  HWND hovered = link(RECT{20, 60, 240, 90}, u"Hovered link", 0, kId + 1);
  data(hovered)->hoverEnabled = 1;
  HWND visited = link(RECT{20, 100, 240, 130}, u"Visited link", 0, kId + 2);
  data(visited)->visited = 1;
  HWND disabled = link(RECT{20, 140, 240, 170}, u"Disabled link", 0, kId + 3);
  EnableWindow(disabled, FALSE);
  HWND focused = link(RECT{20, 180, 240, 210}, u"Focused link", 0, kId + 4);
  SetFocus(focused);
  HWND underlined =
      link(RECT{20, 220, 240, 250}, u"Always underlined", 0, kId + 5);
  data(underlined)->underlineMode = 1;
  // hoverEnabled, visited and underlineMode were set in the data blocks, so the links must be told
  // to repaint.
  for (HWND w : {normal, hovered, visited, disabled, focused, underlined})
    InvalidateRect(w, nullptr, FALSE);
  // Only one link can lie under the pointer, and moving it there does not take the focus from the
  // focused link.
  input(hovered, POINT{110, 15}, 0);
  EXPECT_EQ(data(focused)->focused, 1);
  EXPECT_EQ(GetFocus(), focused);
  EXPECT_TRUE(look(hovered).colours.count(kRed));
  EXPECT_TRUE(look(visited).colours.count(kPurple));
  save(parent, "controls_hyperlink.png");
  KillTimer(hovered, kHoverTimer);
}

} // namespace
} // namespace uic::test
