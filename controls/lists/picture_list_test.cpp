// Picture lists (types 26 and 27) over the fixture host's strip of three
// 24 x 24 pictures: headers, line heights, the drawing of a line by its
// pixels, per-line tips, the masked bitmap and the grayed text, and a
// picture of one list per layout.
#include "lists/host_module_test.h"

#include "controls/list_items.h"
#include "controls/module_frame.h"

#include <dx/window_system.h>
#include <win/bitmaps.h>
#include <win/gdi_blits.h>
#include <win/gdi_drawing.h>
#include <win/gdi_text.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_drawing.h>

#include <map>

namespace uic::test {
namespace {

// Checks picture lists from the header text down to single pixels, using real controls on a popup
// page. RoutedPage passes owner-draw and colour messages to the item code through a static map and
// data pointer, which PictureLists fills and empties around each test. pictureList creates a
// control and refreshes its item, after which the window property holds the picture data the tests
// read. LineDrawing adds a memory canvas filled with magenta, so pixels that no drawing has
// touched can be told apart. Headers 120 to 124 are used for layouts 0 to 4.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kBlue = RGB(0, 0, 220);
constexpr COLORREF kRed = RGB(220, 0, 0);
// Width and height of one picture in the strip; the expected positions are worked out from it.
constexpr int kCell = 24;

// A page that hands its controls' owner-draw and colour messages to their items.
struct RoutedPage {
    // Static because a window procedure has no fixture object to ask. The pointers lead into the
    // fixture's own items, so the map must be emptied before those go away.
    static inline std::map<INT, const ItemDescription*> items;
    static inline PageData* data = nullptr;
    // Null for a control that is not registered; its messages then go to DefWindowProcW.
    static const ItemDescription* of(WPARAM id) {
        auto found = items.find(static_cast<INT>(id));
        return found == items.end() ? nullptr : found->second;
    }
    static LRESULT proc(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
        if (m == WM_DRAWITEM)
            if (const ItemDescription* it = of(wp))
                return itemDraw(w, it, data, static_cast<INT>(wp), reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        // Colour messages carry the control's handle in lParam and the DC in wParam, so the id has
        // to be taken from the handle. When itemCtlColor gives no brush, the default handling
        // answers.
        if (m == WM_CTLCOLORLISTBOX || m == WM_CTLCOLOREDIT || m == WM_CTLCOLORSTATIC)
            if (const ItemDescription* it = of(static_cast<WPARAM>(GetDlgCtrlID(reinterpret_cast<HWND>(lp)))))
                if (HBRUSH b = itemCtlColor(w, it, data, reinterpret_cast<HDC>(wp), m))
                    return reinterpret_cast<LRESULT>(b);
        return DefWindowProcW(w, m, wp, lp);
    }
    static HWND make(int width, int height) {
        // The static makes the registration run once per process; a second one under the same
        // class name would fail.
        static const bool registered = [] {
            WNDCLASSW c{};
            c.lpfnWndProc = &RoutedPage::proc;
            c.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
            c.lpszClassName = u"ListTestPage";
            return RegisterClassW(&c) != 0;
        }();
        (void)registered;
        return CreateWindowExW(0, u"ListTestPage", u"", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                               nullptr, nullptr);
    }
};

class PictureLists : public HostModuleTest {
protected:
    void SetUp() override {
        HostModuleTest::SetUp();
        // The tests write to this module-wide flag, so TearDown restores it for the tests after
        // them.
        savedVersionQuery = Module().versionQuery;
        RoutedPage::items.clear();
        // Set before the page exists, because a window already receives messages while it is being
        // created.
        RoutedPage::data = d();
        page = RoutedPage::make(760, 260);
        windows.push_back(page);
    }
    void TearDown() override {
        // Items are destroyed while the page and its controls are still there, since itemDestroy
        // works on the page. Clearing the map afterwards keeps later messages away from them.
        for (auto& [id, it] : RoutedPage::items) itemDestroy(page, it, d());
        RoutedPage::items.clear();
        Module().versionQuery = savedVersionQuery;
        HostModuleTest::TearDown();
    }
    // A picture list with header string `header` and the three picture lines.
    HWND pictureList(LONG type, LONG id, LONG header, RECT at, DWORD extraStyle = 0, LONG tipTextId = 0) {
        // Kept in a member because the item holds a bare pointer into this vector. Using an id
        // twice in a test would replace the entries under the first list.
        auto& pairs = entryLists[id];
        // The first pair names the header and the other three name the line texts, so the list
        // gets three lines.
        pairs = {{header, kAlways}, {130, kAlways}, {131, kAlways}, {132, kAlways}};
        ItemDescription& it = items[id];
        // Ids that differ by 8 share a setting: 90 % 8 is 2, so id 90 uses 8, as id 82 does.
        it = item(id, 0, codeAt(static_cast<DWORD>(4 * (id % 8))));
        it.typeId = type;
        it.entries = pairs.data();
        it.entryCount = 4;
        it.tipTextId = tipTextId;
        // The HASSTRINGS styles make the control keep the texts, which owner-drawn lists do not do
        // by themselves; reading a line's text depends on it.
        const DWORD style = type == 26 ? LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | WS_BORDER
                                       : CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
        HWND w =
            CreateWindowExW(0, type == 26 ? u"LISTBOX" : u"COMBOBOX", u"", WS_CHILD | WS_VISIBLE | style | extraStyle,
                            at.left, at.top, at.right - at.left, at.bottom - at.top, page,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
        // Registered before the refresh, so draw and colour messages that it causes already find
        // the item.
        RoutedPage::items[id] = &it;
        // Fills the lines and prepares the picture data, so the control is ready to inspect on
        // return.
        itemRefresh(page, &it, d());
        return w;
    }
    static COLORREF pixelAt(HDC dc, int x, int y) { return GetPixel(dc, x, y); }

    HWND page = nullptr;
    INT savedVersionQuery = 0;
    std::map<LONG, std::vector<EntryPair>> entryLists;
    // A std::map keeps its elements in place when others are added, so the pointers in
    // RoutedPage::items stay valid.
    std::map<LONG, ItemDescription> items;
};

// A header without usable pictures must cost the list only its picture data: the line count, texts
// and item data are checked for the failing headers as well.
TEST_F(PictureLists, HeadersThatDoNotLoadGiveNoPictures) {
    const struct {
        LONG header;
        bool pictures;
        INT layout, style, tips;
    } cases[] = {{120, true, 0, 0, 0}, {122, true, 2, 0, 1}, {127, true, 2, 16, 0},
                 {125, false, 0, 0, 0}, {126, false, 0, 0, 0}, {128, false, 0, 0, 0}};
    // A new id per case keeps the entries and items of the earlier lists intact.
    LONG id = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        HWND w = pictureList(26, id++, c.header, RECT{0, 0, 200, 100});
        const PictureListData* p = static_cast<PictureListData*>(GetPropW(w, u"QX_UI_BM"));
        EXPECT_EQ(p != nullptr, c.pictures);
        EXPECT_EQ(SendMessageW(w, LB_GETCOUNT, 0, 0), 3) << "the lines keep their texts";
        WCHAR text[64] = {};
        SendMessageW(w, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(std::u16string(text), u"Red square") << "without the picture index";
        // The high word is the picture index and the low word the line's value, so the third line
        // gives 2 * 65536 + 2 = 131074.
        EXPECT_EQ(SendMessageW(w, LB_GETITEMDATA, 2, 0), (2 << 16) | 2);
        // The remaining checks read the data, which these headers do not have.
        if (!p) continue;
        EXPECT_EQ(p->stripWidth, 3 * kCell);
        EXPECT_EQ(p->stripHeight, kCell);
        EXPECT_EQ(p->cellWidth, kCell);
        EXPECT_EQ(p->layout, c.layout);
        EXPECT_EQ(p->colourStyle, c.style);
        EXPECT_EQ(p->charCount, 8);
        EXPECT_EQ(p->perLineTips, c.tips);
        EXPECT_GT(p->textHeight, 0);
        EXPECT_NE(p->strip, nullptr);
        EXPECT_NE(p->background, nullptr);
    }
}

// Works out the line heights again from the strip and the measured text and compares them with
// what the controls report, for both kinds of control.
TEST_F(PictureLists, LineHeightsFollowLayoutAndFlag) {
    LONG id = 40;
    for (INT flag : {0, 1}) {
        Module().versionQuery = flag;
        // The same choice as in preparePictures: flag 1 gives 4 and 10, any other value 8 and 14.
        const INT margin = flag ? 4 : 8;
        const INT pad = flag ? 10 : 14;
        for (LONG layout = 0; layout <= 4; ++layout) {
            SCOPED_TRACE(std::to_string(flag) + " layout " + std::to_string(layout));
            // Two controls in each of ten rounds use the ids 40 to 59, so none is used twice.
            HWND box = pictureList(26, id++, 120 + layout, RECT{0, 0, 300, 200}, layout <= 1 ? LBS_MULTICOLUMN : 0);
            HWND combo = pictureList(27, id++, 120 + layout, RECT{0, 0, 300, 200});
            const PictureListData* p = static_cast<PictureListData*>(GetPropW(box, u"QX_UI_BM"));
            ASSERT_NE(p, nullptr);
            // Counts the text height once, which fits headers whose fourth field, the number of
            // text lines, is 1. The list box's data serves for the combo box too, as both measure
            // the same texts in the page's font.
            const INT beside = std::max(kCell, p->textHeight + 2) + margin;
            const INT under = kCell + p->textHeight + pad;
            // Only the list box adds the scroll bar height in layout 1; the combo box checks below
            // leave it out.
            const INT boxHeight = layout == 1 ? under + GetSystemMetrics(SM_CYHSCROLL) : layout == 0 ? under : beside;
            EXPECT_EQ(SendMessageW(box, LB_GETITEMHEIGHT, 0, 0), boxHeight);
            EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), layout <= 1 ? under : beside);
            // Index -1 asks for the selection field, which must be as high as the lines.
            EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), layout <= 1 ? under : beside);
        }
    }
}

// One line drawn into a memory DC: where its picture and text land.
class LineDrawing : public PictureLists {
protected:
    void SetUp() override {
        PictureLists::SetUp();
        canvas = dib(kWidth, kHeight);
        dc = CreateCompatibleDC(nullptr);
        // The DC's first bitmap is kept so that TearDown can select it again; a bitmap still
        // selected in a DC cannot be deleted.
        old = SelectObject(dc, canvas);
    }
    void TearDown() override {
        SelectObject(dc, old);
        DeleteObject(canvas);
        DeleteDC(dc);
        PictureLists::TearDown();
    }
    void clear() {
        HBRUSH b = CreateSolidBrush(kMagenta);
        RECT all{0, 0, kWidth, kHeight};
        FillRect(dc, &all, b);
        DeleteObject(b);
    }
    // Fills in the structure Windows would send and calls itemDraw directly, so a test can choose
    // any action, state and line without waiting for a paint.
    INT draw(HWND list, LONG id, UINT action, UINT state, LONG line = 1) {
        DRAWITEMSTRUCT s{};
        s.CtlType = ODT_LISTBOX;
        s.CtlID = static_cast<UINT>(id);
        s.itemID = static_cast<UINT>(line);
        s.itemAction = action;
        s.itemState = state;
        s.hwndItem = list;
        s.hDC = dc;
        // The line is the whole canvas whatever height the list gave its lines, so expected
        // positions follow from kWidth and kHeight.
        s.rcItem = RECT{0, 0, kWidth, kHeight};
        // For line -1 this yields the error value, which does no harm because drawPictureLine
        // returns before it reads the item data.
        s.itemData = static_cast<ULONG_PTR>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
        return itemDraw(page, &items[id], d(), static_cast<INT>(id), &s);
    }
    // Columns holding a pixel other than the background in rows top..bottom.
    std::pair<int, int> inkColumns(int top, int bottom, COLORREF background, int fromX = 0) {
        // Stays at -1 for both when no column has ink. One differing pixel is enough for a column,
        // so the scan then goes on to the next.
        int first = -1, last = -1;
        for (int x = fromX; x < kWidth; ++x)
            for (int y = top; y < bottom; ++y)
                if (GetPixel(dc, x, y) != background) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }
    // A 32-bit top-down canvas.
    static HBITMAP dib(int width, int height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height puts row 0 at the top.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        // With 32 bits a pixel reads back exactly as drawn, which the equality checks on colours
        // need.
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    }
    static constexpr int kWidth = 160, kHeight = 60;
    HDC dc = nullptr;
    HBITMAP canvas = nullptr;
    HGDIOBJ old = nullptr;
};

TEST_F(LineDrawing, PicturesAndTextsSitByLayout) {
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    // Expected places on the 160 x 60 canvas: a centred picture starts at x = (160 - 24) / 2 = 68,
    // and one centred in height at y = (60 - 24) / 2 = 18.
    const struct {
        LONG layout;
        DWORD style;
        int pictureX, pictureY;  // top left of the picture
    } cases[] = {{0, LBS_MULTICOLUMN, (kWidth - kCell) / 2, 2},
                 {1, LBS_MULTICOLUMN, (kWidth - kCell) / 2, 2},
                 {2, 0, 2, (kHeight - kCell) / 2},
                 {3, 0, 2, (kHeight - kCell) / 2},
                 {3, LBS_MULTICOLUMN, 2, 0},
                 {4, 0, 2, (kHeight - kCell) / 2},
                 {4, LBS_MULTICOLUMN, 2, 0}};
    LONG id = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.layout) + (c.style ? " multi-column" : ""));
        HWND list = pictureList(26, id, 120 + c.layout, RECT{0, 0, 300, 200}, c.style);
        const PictureListData* p = static_cast<PictureListData*>(GetPropW(list, u"QX_UI_BM"));
        ASSERT_NE(p, nullptr);
        clear();
        EXPECT_EQ(draw(list, id, ODA_DRAWENTIRE, 0), 0);
        // The offset of 12 is the middle of a 24 pixel picture.
        EXPECT_EQ(pixelAt(dc, c.pictureX + 12, c.pictureY + 12), kBlue) << "line 1 shows picture 1, the disc";
        EXPECT_EQ(pixelAt(dc, c.pictureX, c.pictureY), window) << "its green corner is transparent";
        // Layout 1 leaves the height of the list's scroll bar (and a pixel) below the line.
        const int bottom = c.layout == 1 ? kHeight - GetSystemMetrics(SM_CYHSCROLL) - 1 : kHeight;
        EXPECT_EQ(pixelAt(dc, kWidth - 1, bottom - 1), window) << "the whole line is filled";
        if (c.layout == 1) {
            EXPECT_EQ(pixelAt(dc, kWidth - 1, bottom), kMagenta);
        }
        if (c.layout <= 1) {
            // The same rows as the text box in drawPictureLine, counted up from the bottom of the
            // painted part.
            const auto [first, last] = inkColumns(bottom - p->textHeight - 4, bottom - 2, window);
            ASSERT_GE(first, 0) << "the text sits under the picture";
            EXPECT_NEAR((first + last) / 2.0, kWidth / 2.0, 2.0) << "centred";
        } else {
            // Matches the top of the text box that drawPictureLine uses beside a picture.
            const int top = (kHeight - p->textHeight) / 2 - 1;
            // The scan starts at column 26, right of the picture in columns 2 to 25, so that only
            // text counts as ink.
            const auto [first, last] = inkColumns(top, top + p->textHeight, window, 2 + kCell);
            // The text box runs from 30 up to, but not including, 156; a centred text has its
            // middle near 93.
            const int boxLeft = kCell + 6, boxRight = kWidth - 4;
            ASSERT_GE(first, boxLeft);
            EXPECT_LT(last, boxRight);
            if (c.layout == 2) {
                EXPECT_NEAR((first + last) / 2.0, (boxLeft + boxRight) / 2.0, 2.0);
            }
            if (c.layout == 3) {
                // Some pixels of slack, since the ink of a letter need not begin at the letter's
                // edge. The same goes for the right side below.
                EXPECT_LE(first, boxLeft + 2);
            }
            if (c.layout == 4) {
                EXPECT_GE(last, boxRight - 3);
            }
        }
        // Raised at the end only, because draw needs the id the list was made with.
        ++id;
    }
}

// Covers a selected line, a pure focus change, a list without picture data and item -1. The canvas
// is cleared before each draw so that one cannot hide another's result.
TEST_F(LineDrawing, SelectionFocusAndNoPictures) {
    HWND list = pictureList(26, 70, 122, RECT{0, 0, 300, 200});
    clear();
    draw(list, 70, ODA_DRAWENTIRE, ODS_SELECTED);
    EXPECT_EQ(pixelAt(dc, kWidth - 1, 0), GetSysColor(COLOR_HIGHLIGHT));
    // Column 14 is the middle of a picture that starts at 2; the selection must not recolour it.
    EXPECT_EQ(pixelAt(dc, 14, kHeight / 2), kBlue);
    clear();
    draw(list, 70, ODA_FOCUS, ODS_FOCUS);
    EXPECT_EQ(pixelAt(dc, 14, kHeight / 2), kMagenta) << "a focus change draws only the focus rectangle";
    const auto [first, last] = inkColumns(0, kHeight, kMagenta);
    // The rectangle runs from 24 + 4 = 28 to 160 - 2 = 158. The right edge is exclusive, so the
    // last column with ink is 157.
    EXPECT_EQ(first, kCell + 4);
    EXPECT_EQ(last, kWidth - 3);
    HWND plain = pictureList(26, 71, 125, RECT{0, 0, 300, 200});
    clear();
    EXPECT_EQ(draw(plain, 71, ODA_DRAWENTIRE, 0), 0);
    EXPECT_EQ(inkColumns(0, kHeight, kMagenta).first, -1) << "no picture data: nothing drawn";
    clear();
    EXPECT_EQ(draw(list, 70, ODA_DRAWENTIRE, 0, -1), 0);
    EXPECT_EQ(inkColumns(0, kHeight, kMagenta).first, -1) << "item -1";
}

// Asks for tips at points on the screen: lists with and without the per-line flag, and a combo box
// both closed and dropped down.
TEST_F(PictureLists, TipsPerLineAndNoneWhileDropped) {
    HWND perLine = pictureList(26, 80, 122, RECT{0, 0, 200, 150}, 0, 160);
    HWND single = pictureList(26, 81, 120, RECT{210, 0, 410, 150}, 0, 160);
    HWND combo = pictureList(27, 82, 122, RECT{420, 0, 620, 150}, 0, 160);
    auto tip = [&](LONG id, HWND w, LONG line) -> std::u16string {
        RECT r{};
        SendMessageW(w, LB_GETITEMRECT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&r));
        // The middle of the line in client coordinates; itemGetTipText is given a screen point,
        // hence the conversion below.
        POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // Far outside the list, so that no line lies under the point.
        if (line < 0) at = POINT{5000, 5000};
        ClientToScreen(w, &at);
        LPCWSTR t = itemGetTipText(page, &items[id], d(), static_cast<INT>(id), at);
        return t ? std::u16string(t) : u"(none)";
    };
    EXPECT_EQ(tip(80, perLine, 0), u"List tip") << "tip id + value 0";
    EXPECT_EQ(tip(80, perLine, 1), u"Tip of line 1");
    EXPECT_EQ(tip(80, perLine, 2), u"Tip of line 2");
    EXPECT_EQ(tip(80, perLine, -1), u"List tip") << "no line under the point";
    EXPECT_EQ(tip(81, single, 2), u"List tip") << "a header without per-line tips";
    // The combo box has the same header with the per-line flag as the first list, yet shows the
    // item's own tip while closed.
    EXPECT_EQ(tip(82, combo, 0), u"List tip");
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_EQ(tip(82, combo, 0), u"(none)") << "no tip while dropped down";
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

// Draws a strip of four pixels with either choice of transparent colour, then checks the target
// and that the source comes back unchanged.
TEST_F(LineDrawing, MaskedBitmapsLeaveTheirTransparentPixels) {
    HBITMAP source = dib(4, 1);
    HDC sourceDc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSource = SelectObject(sourceDc, source);
    const COLORREF row[4] = {kRed, kTransparentColour, kBlue, kRed};
    for (int x = 0; x < 4; ++x) SetPixel(sourceDc, x, 0, row[x]);
    // A bitmap can be selected into one DC at a time, and drawMaskedBitmap selects it into its
    // own, so it must be let go here first.
    SelectObject(sourceDc, oldSource);
    for (INT corner : {0, 1}) {
        SCOPED_TRACE(corner);
        clear();
        EXPECT_EQ(drawMaskedBitmap(dc, source, 0, 4, 1, 10, 5, corner), 1);
        // With corner 1 the first pixel's red is transparent, so both red pixels show the magenta
        // and the kTransparentColour pixel is drawn like any other. With 0 only that one is left
        // out.
        const COLORREF clearColour = corner ? kRed : kTransparentColour;
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixelAt(dc, 10 + x, 5), row[x] == clearColour ? kMagenta : row[x]) << x;
        EXPECT_EQ(drawMaskedBitmap(dc, source, 2, 2, 1, 30, 5, corner), 1) << "a source x inside the strip";
        // Source x 2 is the blue pixel, so it has to land at the target's own x.
        EXPECT_EQ(pixelAt(dc, 30, 5), kBlue);
        oldSource = SelectObject(sourceDc, source);
        // drawMaskedBitmap blackens the transparent pixels of the source while it works and must
        // put their colour back.
        for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(sourceDc, x, 0), row[x]) << "the source is restored";
        SelectObject(sourceDc, oldSource);
    }
    // A zero width creates no mask bitmap, and the call gives up with 0 before it draws.
    EXPECT_EQ(drawMaskedBitmap(dc, source, 0, 0, 1, 0, 0, 0), 0) << "no mask of zero width";
    DeleteDC(sourceDc);
    DeleteObject(source);
}

// Compares the number of pure black pixels of the same text drawn plainly and grayed.
TEST_F(LineDrawing, GrayTextDrawsFewerPixelsThanPlainText) {
    auto inked = [&] {
        int n = 0;
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y) n += GetPixel(dc, x, y) == RGB(0, 0, 0);
        return n;
    };
    clear();
    SetTextColor(dc, RGB(0, 0, 0));
    // Keeps the text from filling its background, so only the letters change the canvas.
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 4, 4, u"MMMM grey", 9);
    const int plain = inked();
    clear();
    // A count of 0 makes drawGrayText measure the text itself; the plain call above passes its 9
    // characters.
    drawGrayText(page, dc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), u"MMMM grey", 0, 4, 4);
    const int gray = inked();
    // Without this check a call that draws nothing would pass the comparison below.
    EXPECT_GT(gray, 0);
    EXPECT_LT(gray, plain) << "a grayed text is dithered";
}

// Saves a picture of all layouts for someone to look at. The one check is that the file was
// written, so a wrong look does not fail the test.
TEST_F(PictureLists, OneListPerLayoutPicture) {
    const struct {
        LONG layout;
        DWORD style;
        RECT at;
    } lists[] = {{0, LBS_MULTICOLUMN | WS_HSCROLL, {8, 8, 248, 120}},
                 {1, LBS_MULTICOLUMN | WS_HSCROLL, {256, 8, 496, 120}},
                 {2, WS_VSCROLL, {504, 8, 744, 120}},
                 {3, WS_VSCROLL, {8, 128, 248, 250}},
                 {4, WS_VSCROLL, {256, 128, 496, 250}}};
    // The loop sets each list's setting to 1 before creating it, with the same 4 * (id % 8) as
    // pictureList, because the refresh takes the selection from the setting.
    LONG id = 90;
    for (const auto& l : lists) {
        set(4 * (id % 8), 1);
        pictureList(26, id++, 120 + l.layout, l.at, l.style);
    }
    pictureList(27, id, 122, RECT{504, 128, 744, 250});
    // Id 94 is the fifth list, layout 4, so the picture shows a disabled list as well.
    EnableWindow(GetDlgItem(page, 94), FALSE);
    InvalidateRect(page, nullptr, TRUE);
    // Paints at once; otherwise the picture could be saved before the lists are drawn in their
    // final state.
    UpdateWindow(page);
    ASSERT_TRUE(dx::saveWindowPng(page, (pictureDir() / "controls_picture_lists_by_layout.png").string()));
}

}  // namespace
}  // namespace uic::test
