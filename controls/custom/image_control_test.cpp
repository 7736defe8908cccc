// The image control: its zone messages, its pictures in bitmap and DIB mode
// (backgrounds, zones of two and three frames, transparency, clipping,
// mirroring, frames, focus) and what clicks and the cursor do.
#include "custom/custom_test.h"

#include "custom/image_parts.h"

#include <dx/handles.h>
#include <win/user_controls.h>

#include <cstring>

namespace uic::test {
namespace {

// Sends the image control its messages and mouse input and checks the answers, the zone array and
// the painted pixels. The fixture's helpers build zone descriptions and send them, and onPicture
// turns a point of the background picture into a client point for the pixel checks and clicks. The
// parent, Host, logs notifications in notes and replies through answer; tests clear the log before
// the step they measure. Colours are compared at points chosen to lie inside or just outside a
// zone or frame.
constexpr COLORREF kBody = RGB(200, 200, 210);
constexpr COLORREF kOrange = RGB(255, 128, 0);
constexpr COLORREF kBlue = RGB(0, 0, 200);
constexpr COLORREF kYellow = RGB(255, 220, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
// The tests depend on the sizes: kPrinter is 120 pixels wide, kTray is a strip of two 24-pixel
// frames, and kGradient is 200 wide with its red value equal to the column.
constexpr UINT kPrinter = 1004, kTray = 1100, kOutput = 1101, kGradient = 1102, kMirroredTray = 1103;

class ImageControl : public ControlTest {
protected:
    HWND image(DWORD style, RECT at = RECT{20, 20, 180, 140}, HWND parent = nullptr, int id = 60) {
        HWND w = control(kImageSuffix, style, at, id, u"", parent);
        EXPECT_NE(w, nullptr);
        return w;
    }
    // value and list together name a zone, x and y place it on the background picture, and zKey
    // sets its drawing order. three marks a strip of three frames instead of two.
    ImageZoneDescription zone(LONG value, LONG list, UINT bitmap, LONG x = 0, LONG y = 0, LONG zKey = 0,
                              LONG three = 0, LONG enabled = 1) {
        ImageZoneDescription z{};
        z.x = x;
        z.y = y;
        z.value = value;
        z.list = list;
        z.resourceModule = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(self));
        z.threeFrames = three;
        z.bitmap = bitmap;
        z.enabled = enabled;
        z.zKey = zKey;
        return z;
    }
    // The count goes in wParam and the array in lParam. IMM_INSERTZONES takes the same form, so
    // the message is a parameter.
    LRESULT add(HWND w, std::vector<ImageZoneDescription> zones, UINT message = IMM_ADDZONES) {
        return SendMessageW(w, message, zones.size(), reinterpret_cast<LPARAM>(zones.data()));
    }
    LRESULT background(HWND w, UINT bitmap) {
        ImageZoneDescription z = zone(0, 0, bitmap);
        // A count of -1 turns the message into setting the background, with lParam pointing to a
        // single description.
        return SendMessageW(w, IMM_ADDZONES, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&z));
    }
    static std::vector<LONG> zonesOf(HWND w, UINT message = IMM_GETZONES) {
        // The control writes pairs of value and list and answers with the number of LONGs, not of
        // zones. The buffer holds 32 pairs, and -7 marks words that were not written.
        std::vector<LONG> pairs(64, -7);
        const LRESULT n = SendMessageW(w, message, pairs.size(), reinterpret_cast<LPARAM>(pairs.data()));
        pairs.resize(static_cast<size_t>(n));
        return pairs;
    }
    static bool repaintPending(HWND w) {
        RECT r{};
        // True while the window has an update region. Tests call UpdateWindow first, so that a
        // true answer belongs to the message just sent.
        return GetUpdateRect(w, &r, FALSE) != FALSE;
    }
    // The client point of background pixel (x, y).
    static POINT onPicture(HWND w, LONG x, LONG y) {
        // The offset follows from the window and its background, so the background must be set
        // first. With an offset of (20, 20), picture point (50, 40) is client point (70, 60).
        const POINT off = imageOffset(w, imageData(w));
        return POINT{off.x + x, off.y + y};
    }
    COLORREF at(HWND w, POINT p) { return pixel(w, p.x, p.y); }
    std::vector<INT> selectedValues(HWND w) {
        std::vector<INT> out;
        const auto pairs = zonesOf(w, IMM_GETSELECTION);
        // Takes the first word of each pair, the value, and drops the list.
        for (size_t i = 0; i + 1 < pairs.size(); i += 2) out.push_back(pairs[i]);
        return out;
    }
};

// ---- Messages ----

TEST_F(ImageControl, AddsOutOfOrderComeBackInDrawingOrder) {
    HWND w = image(IMS_NOFOCUS);
    // The keys 30, 10 and 20 put the zones in the order 2, 3, 1, and the later key 5 puts zone 4
    // ahead of them. The answer follows the count and not the sorted place.
    EXPECT_EQ(add(w, {zone(1, 0, kTray, 0, 0, 30), zone(2, 0, kTray, 0, 0, 10), zone(3, 0, kTray, 0, 0, 20)}), 2)
        << "the index of the last zone appended";
    EXPECT_EQ(add(w, {zone(4, 0, kTray, 0, 0, 5)}), 3);
    EXPECT_EQ(add(w, {}), 0);
    EXPECT_EQ(add(w, {zone(9, 0, 9999)}), -1) << "an unknown bitmap adds no zone";
    EXPECT_EQ(zonesOf(w), (std::vector<LONG>{4, 0, 2, 0, 3, 0, 1, 0}));
    // Counts words as IMM_GETZONES writes them: 4 zones give 8.
    EXPECT_EQ(SendMessageW(w, IMM_GETZONECOUNT, 0, 0), 8);
    const ImageControlData* c = imageData(w);
    EXPECT_EQ(c->zones[0].frame.right, 24) << "two frames of a 48-pixel strip";
    EXPECT_EQ(c->zones[0].frame.bottom, 16);
}

// Inserting sorts by value and ignores the order of arrival. A zone whose value is already there
// goes in front of the older one, so (5, 1) comes before (5, 0).
TEST_F(ImageControl, InsertsKeepValuesDescending) {
    HWND w = image(IMS_NOFOCUS);
    for (LONG v : {2, 5, 3}) add(w, {zone(v, 0, kTray)}, IMM_INSERTZONES);
    add(w, {zone(5, 1, kTray)}, IMM_INSERTZONES);
    EXPECT_EQ(zonesOf(w), (std::vector<LONG>{5, 1, 5, 0, 3, 0, 2, 0}));
}

TEST_F(ImageControl, TheArrayGrowsByFiveAndClearsBackToFive) {
    HWND w = image(IMS_NOFOCUS);
    const ImageControlData* c = imageData(w);
    EXPECT_EQ(c->zoneCapacity, 5);
    // Twelve zones pass the limits of 5 and 10, so the array grows twice, to 15. The pointer c
    // stays good because the zone array is a separate allocation inside the same data block.
    for (LONG v = 0; v < 12; ++v) add(w, {zone(v, 0, kTray)});
    EXPECT_EQ(c->zoneCount, 12);
    EXPECT_EQ(c->zoneCapacity, 15);
    EXPECT_EQ(SendMessageW(w, IMM_CLEARZONES, 0, 0), 0);
    EXPECT_EQ(c->zoneCount, 0);
    EXPECT_EQ(c->zoneCapacity, 5);
}

// A list has at most one selected zone, and the lists are independent: selecting value 1 in list 0
// drops value 0 there and leaves list 1 alone. wParam is the value and lParam the list.
TEST_F(ImageControl, SelectionMessages) {
    HWND w = image(IMS_NOFOCUS);
    add(w, {zone(0, 0, kTray), zone(1, 0, kTray), zone(0, 1, kTray), zone(1, 1, kTray)});
    Host::notes.clear();
    EXPECT_EQ(SendMessageW(w, IMM_SELECTZONE, 0, 0), 1);
    EXPECT_EQ(SendMessageW(w, IMM_SELECTZONE, 1, 0), 1);
    EXPECT_EQ(SendMessageW(w, IMM_SELECTZONE, 1, 0), 0) << "already selected";
    EXPECT_EQ(SendMessageW(w, IMM_SELECTZONE, 7, 0), 0) << "no such zone";
    EXPECT_EQ(SendMessageW(w, IMM_SELECTZONE, 0, 1), 1);
    EXPECT_TRUE(Host::codes().empty()) << "selecting by message notifies nobody";
    EXPECT_EQ(SendMessageW(w, IMM_GETSELCOUNT, 0, 0), 4) << "the other zone of list 0 was deselected";
    LONG words[4] = {-7, -7, -7, -7};
    // Room for three words cuts the second pair in half, and the answer is the number of words
    // written.
    EXPECT_EQ(SendMessageW(w, IMM_GETSELECTION, 3, reinterpret_cast<LPARAM>(words)), 3);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], 0);
    EXPECT_EQ(words[2], 0);
    EXPECT_EQ(words[3], -7) << "no word past the capacity";
    // Empties the update region, so that repaintPending speaks only of the messages that follow.
    UpdateWindow(host);
    EXPECT_EQ(SendMessageW(w, IMM_CLEARLIST, 0, 0), 0);
    EXPECT_FALSE(repaintPending(w)) << "clearing a list does not repaint";
    // List 0 is cleared, while value 0 of list 1 stays selected.
    EXPECT_EQ(selectedValues(w), (std::vector<INT>{0}));
    // The description carries enabled = 0, and IMM_ENABLEZONE applies it to the zone with the same
    // value and list, here zones[3].
    ImageZoneDescription off = zone(1, 1, kTray, 0, 0, 0, 0, 0);
    EXPECT_EQ(SendMessageW(w, IMM_ENABLEZONE, 0, reinterpret_cast<LPARAM>(&off)), 1);
    EXPECT_FALSE(repaintPending(w));
    off.value = 8;
    EXPECT_EQ(SendMessageW(w, IMM_ENABLEZONE, 0, reinterpret_cast<LPARAM>(&off)), 0);
    EXPECT_EQ(imageData(w)->zones[3].enabled, 0);
    // Private messages without a meaning for the control answer 0.
    for (UINT m : {1036u, 20000u}) EXPECT_EQ(SendMessageW(w, m, 0, 0), 0);
}

TEST_F(ImageControl, RemovalAnswersTheFormerIndexAndRepaints) {
    HWND w = image(IMS_NOFOCUS);
    add(w, {zone(0, 0, kTray, 0, 0, 0), zone(1, 0, kTray, 0, 0, 1), zone(2, 0, kTray, 0, 0, 2)});
    UpdateWindow(host);
    EXPECT_EQ(SendMessageW(w, IMM_REMOVEZONE, 1, 0), 1);
    EXPECT_TRUE(repaintPending(w));
    // Empties the update region left by the first removal, so that the next check can only see the
    // second one.
    UpdateWindow(host);
    EXPECT_EQ(SendMessageW(w, IMM_REMOVEZONE, 0, 0), 0) << "index 0 answers as a failure does";
    EXPECT_TRUE(repaintPending(w));
    EXPECT_EQ(SendMessageW(w, IMM_REMOVEZONE, 5, 0), 0);
    EXPECT_EQ(zonesOf(w), (std::vector<LONG>{2, 0}));
}

TEST_F(ImageControl, TheHitTestConvertsItsPointInPlace) {
    HWND w = image(IMS_NOFOCUS);
    ASSERT_NE(background(w, kPrinter), 0);
    // The zone starts at (40, 30), so the first point lies 5 pixels into its frame and the second,
    // at column 60, lies 20 pixels in.
    add(w, {zone(3, 2, kOutput, 40, 30, 0, 1)});
    const POINT client = onPicture(w, 45, 35);
    POINT p = screenOf(w, client);
    // The answer holds the list in the high word and the value in the low one: (2 << 16) | 3 =
    // 131075. The point goes in as screen coordinates and comes back as client ones.
    EXPECT_EQ(SendMessageW(w, IMM_HITTEST, 0, reinterpret_cast<LPARAM>(&p)), (2 << 16) | 3);
    EXPECT_EQ(p.x, client.x);
    EXPECT_EQ(p.y, client.y);
    p = screenOf(w, onPicture(w, 40 + 20, 35));
    EXPECT_EQ(SendMessageW(w, IMM_HITTEST, 0, reinterpret_cast<LPARAM>(&p)), -1) << "black in the mask";
}

TEST_F(ImageControl, TheTextIsTheControlsOwnCopy) {
    HWND w = control(kImageSuffix, IMS_NOFOCUS, RECT{0, 0, 50, 50}, 61, u"1004");
    WCHAR buffer[8] = {};
    EXPECT_EQ(GetWindowTextW(w, buffer, 8), 4);
    EXPECT_EQ(std::u16string(buffer), u"1004");
    // The room of 3 includes the terminator, which leaves two characters. WM_GETTEXT is sent
    // directly here, so the control sees exactly this room.
    EXPECT_EQ(SendMessageW(w, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer)), 2);
    EXPECT_EQ(std::u16string(buffer), u"10");
    EXPECT_EQ(SendMessageW(w, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
    SetWindowTextW(w, u"77");
    EXPECT_EQ(GetWindowTextW(w, buffer, 8), 2);
    EXPECT_EQ(std::u16string(buffer), u"77");
}

// ---- Pictures ----

TEST_F(ImageControl, TheBackgroundIsCentredAndItsGreenShowsTheFill) {
    HWND w = image(IMS_NOFOCUS);
    EXPECT_EQ(background(w, 0), 0) << "no bitmap, no background";
    EXPECT_EQ(background(w, 4242), 0) << "one that does not load";
    ASSERT_NE(background(w, kPrinter), 0);
    // The window is 160 wide and the picture 120, so (160 - 120) / 2 = 20 columns stay free on
    // each side.
    EXPECT_EQ(imageOffset(w, imageData(w)).x, 20);
    EXPECT_EQ(imageOffset(w, imageData(w)).y, 20);
    EXPECT_EQ(at(w, onPicture(w, 50, 40)), kBody);
    EXPECT_EQ(at(w, onPicture(w, 3, 3)), sys(COLOR_BTNFACE)) << "RGB(0,128,0) is transparent";
    // Client point (5, 5) lies outside the picture, where the plain fill shows.
    EXPECT_EQ(pixel(w, 5, 5), sys(COLOR_BTNFACE));
}

TEST_F(ImageControl, ZonesShowByTheirFrames) {
    HWND w = image(IMS_NOFOCUS);
    background(w, kPrinter);
    // Both zones have value 0 but belong to different lists, so both can be selected at once
    // below. The points checked lie 5 pixels inside each zone.
    add(w, {zone(0, 0, kTray, 10, 50), zone(0, 1, kOutput, 60, 50, 1, 1)});
    const POINT tray = onPicture(w, 15, 55), output = onPicture(w, 65, 55);
    EXPECT_EQ(at(w, tray), kBody) << "a two-frame zone is invisible until selected";
    EXPECT_EQ(at(w, output), kBlue) << "a three-frame zone shows its normal frame";
    SendMessageW(w, IMM_SELECTZONE, 0, 0);
    SendMessageW(w, IMM_SELECTZONE, 0, 1);
    EXPECT_EQ(at(w, tray), kOrange);
    EXPECT_EQ(at(w, output), kYellow);
    save(host, "controls_image_zones.png");
}

TEST_F(ImageControl, ALargerPictureIsClippedEquallyOnBothSides) {
    HWND w = image(IMS_NOFOCUS, RECT{0, 0, 160, 100});
    background(w, kGradient);
    // (160 - 200) / 2 = -20: client column 0 shows picture column 20, and column 159 shows 179.
    EXPECT_EQ(imageOffset(w, imageData(w)).x, -20);
    // The low byte of a COLORREF is its red part, which in this picture is the column.
    EXPECT_EQ((pixel(w, 0, 50) & 0xFF), 20);
    EXPECT_EQ((pixel(w, 159, 50) & 0xFF), 179);
}

TEST_F(ImageControl, MirroredZonesLieMirroredAboutThePicture) {
    HWND page = mirroredPage(RECT{0, 0, 200, 160});
    HWND w = image(IMS_NOFOCUS, RECT{20, 20, 180, 140}, page);
    background(w, kPrinter);
    add(w, {zone(0, 0, kMirroredTray, 10, 50)});
    SendMessageW(w, IMM_SELECTZONE, 0, 0);
    // Drawn at 120 - 24 - 10 = 86 from the second frame: green then magenta.
    EXPECT_EQ(at(w, onPicture(w, 86 + 5, 55)), kBody);
    EXPECT_EQ(at(w, onPicture(w, 86 + 18, 55)), kMagenta);
    // Unmirrored, the zone would cover picture columns 10 to 33.
    EXPECT_EQ(at(w, onPicture(w, 10 + 18, 55)), kBody) << "nothing where the zone lies unmirrored";
    for (int x : {0, 159}) EXPECT_EQ(pixel(w, x, 5), sys(COLOR_BTNFACE)) << "filled to both edges";
    // Hits are tested against the first frame's mask, although a selected zone is drawn from the
    // second, so the two can differ at the same point.
    POINT p = screenOf(w, onPicture(w, 86 + 2, 55));
    EXPECT_EQ(SendMessageW(w, IMM_HITTEST, 0, reinterpret_cast<LPARAM>(&p)), 0) << "the mask of the first frame";
    p = screenOf(w, onPicture(w, 10 + 2, 55));
    EXPECT_EQ(SendMessageW(w, IMM_HITTEST, 0, reinterpret_cast<LPARAM>(&p)), -1);
    save(page, "controls_image_mirrored.png");
}

TEST_F(ImageControl, TheParentsBrushAndATwoPixelFrame) {
    // The brush Host supplies for the control's fill. Only a control with IMS_CTLCOLOR uses it;
    // the others keep the button face.
    Host::listBrush = CreateSolidBrush(RGB(200, 230, 200));
    const struct {
        DWORD style;
        COLORREF outerLeft, innerLeft, outerRight, innerRight;
    } cases[] = {
        {IMS_CTLCOLOR | IMS_RAISED, sys(COLOR_BTNFACE), sys(COLOR_BTNHIGHLIGHT), RGB(0, 0, 0), sys(COLOR_BTNSHADOW)},
        {IMS_CTLCOLOR | IMS_SUNKEN, sys(COLOR_BTNSHADOW), RGB(0, 0, 0), sys(COLOR_BTNHIGHLIGHT), sys(COLOR_BTNFACE)},
        {IMS_RAISED, sys(COLOR_BTNHIGHLIGHT), RGB(200, 230, 200), sys(COLOR_BTNSHADOW), RGB(200, 230, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        // The window is 100 pixels wide, so columns 0 and 1 are the left frame and 98 and 99 the
        // right one.
        HWND w = image(IMS_NOFOCUS | c.style, RECT{20, 20, 120, 80});
        const COLORREF fill = (c.style & IMS_CTLCOLOR) ? RGB(200, 230, 200) : sys(COLOR_BTNFACE);
        EXPECT_EQ(pixel(w, 50, 30), fill);
        EXPECT_EQ(pixel(w, 0, 30), c.outerLeft);
        EXPECT_EQ(pixel(w, 99, 30), c.outerRight);
        if (c.style & IMS_CTLCOLOR) {
            EXPECT_EQ(pixel(w, 1, 30), c.innerLeft);
            EXPECT_EQ(pixel(w, 98, 30), c.innerRight);
        } else {
            // Without IMS_CTLCOLOR the frame is one pixel wide and the face begins at column 1, so
            // this case does not read its inner colours.
            EXPECT_EQ(pixel(w, 1, 30), sys(COLOR_BTNFACE));
        }
        DestroyWindow(w);
    }
    // The controls that used the brush are already destroyed. The pointer is cleared so that no
    // later test hands out a dead handle.
    DeleteObject(Host::listBrush);
    Host::listBrush = nullptr;
}

TEST_F(ImageControl, ATransparentControlLeavesWhatWasThere) {
    HWND w = image(IMS_NOFOCUS | IMS_TRANSPARENT, RECT{20, 20, 180, 140});
    background(w, kPrinter);
    // Finishes the first paint, so that it cannot come later and cover the tint.
    UpdateWindow(host);
    // What the window showed before: a colour of its own.
    HDC dc = GetDC(w);
    HBRUSH tint = CreateSolidBrush(RGB(230, 200, 230));
    RECT all{0, 0, 160, 120};
    FillRect(dc, &all, tint);
    ReleaseDC(w, dc);
    DeleteObject(tint);
    // Asks for a paint without erasing, so what remains of the tint is what the control did not
    // draw over.
    InvalidateRect(w, nullptr, FALSE);
    EXPECT_EQ(pixel(w, 5, 5), RGB(230, 200, 230));
    EXPECT_EQ(at(w, onPicture(w, 3, 3)), RGB(230, 200, 230)) << "through the green corner too";
    EXPECT_EQ(at(w, onPicture(w, 50, 40)), kBody);
}

TEST_F(ImageControl, FocusShowsUnlessTheStyleSaysNever) {
    for (DWORD style : {DWORD{0}, DWORD{IMS_NOFOCUS}}) {
        SCOPED_TRACE(style);
        HWND other = CreateWindowExW(0, u"BUTTON", u"x", WS_CHILD | WS_VISIBLE, 300, 200, 30, 20, host, nullptr,
                                     nullptr, nullptr);
        // Another window holds the focus first, so a click that takes it makes a visible change.
        SetFocus(other);
        HWND w = image(style, RECT{20, 20, 120, 80});
        const COLORREF before = pixel(w, 3, 30);
        click(w, POINT{50, 30});
        EXPECT_EQ(GetFocus() == w, style == 0);
        EXPECT_EQ((imageData(w)->state & kImageFocused) != 0, style == 0);
        // Focus is drawn once when it arrives; this repaint checks that the painting code draws it
        // as well.
        InvalidateRect(w, nullptr, FALSE);
        int dotted = 0;
        // The client is 60 high, so a rectangle 3 pixels in runs from row 3 to row 56. Its line is
        // dotted, so the test counts changed pixels and asks only for more than none.
        for (int y = 3; y < 56; ++y) dotted += pixel(w, 3, y) != before;
        EXPECT_EQ(dotted > 0, style == 0) << "the focus rectangle 3 pixels in";
        if (style == 0) save(host, "controls_image_focus.png");
        DestroyWindow(w);
        DestroyWindow(other);
    }
}

// ---- DIB mode ----


TEST_F(ImageControl, DibBackgroundsDrawInTheirPalettesColours) {
    // In the first picture two columns share a palette index: x = 30 gives index 15 and RGB(240,
    // 15, 88), since 15 * 40 = 600 wraps to 88.
    const struct {
        UINT id;
        int width, colours;
        COLORREF (*expected)(int x);
    } cases[] = {
        {1200, 32, 16, [](int x) { const int i = x / 2; return RGB(i * 16, 255 - i * 16, (i * 40) % 256); }},
        {1201, 64, 256, [](int x) { return RGB(4 * x, 255 - 4 * x, 128); }},
        {1202, 64, 256, [](int x) { return RGB(255 - 4 * x, 4 * x, 128); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Each control sits 50 pixels below the one before and is 40 high, so none covers another.
        HWND w = image(IMS_NOFOCUS | IMS_DIB | IMS_SUNKEN, RECT{20, 20 + 50 * n, 120, 60 + 50 * n});
        ++n;
        EXPECT_NE(background(w, c.id), 0);
        const ImageControlData* data = imageData(w);
        ASSERT_NE(data->palette, nullptr);
        PALETTEENTRY entries[256];
        // The palette must have exactly as many entries as the DIB has colours, 16 or 256.
        EXPECT_EQ(GetPaletteEntries(data->palette, 0, 256, entries), UINT(c.colours));
        // The client is 100 x 40 and the pictures are 16 high. A picture 32 wide starts at (50 -
        // 16, 20 - 8) = (34, 12).
        const int x0 = 50 - c.width / 2, y0 = 20 - 8;
        for (int x = 0; x < c.width; x += 3) EXPECT_EQ(pixel(w, x0 + x, y0 + 4), c.expected(x)) << x;
        EXPECT_EQ(pixel(w, x0 - 2, y0 + 4), sys(COLOR_BTNSHADOW)) << "a sunken frame two pixels out";
        EXPECT_EQ(pixel(w, x0 + c.width + 1, y0 + 4), sys(COLOR_BTNHIGHLIGHT));
    }
    save(host, "controls_image_dib.png");
}

// A packed DIB handed over as memory: 8 bits, 2 x 2 (or as wide as asked,
// run-length coded in 8 bytes).
std::vector<BYTE> packedDib(DWORD used, SIZE_T cut = 0, LONG rleWidth = 0) {
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = rleWidth ? rleWidth : 2;
    h.biCompression = rleWidth ? BI_RLE8 : BI_RGB;
    h.biSizeImage = rleWidth ? 8 : 0;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biClrUsed = used;
    // In an 8-bit DIB, biClrUsed = 0 stands for the full 256 colours.
    const DWORD colours = used ? used : 256;
    // Header, colour table and pixels: two rows of two bytes, each padded to four, make the last
    // 8. With 256 colours the block is 40 + 1024 + 8 = 1072 bytes.
    std::vector<BYTE> bytes(40 + 4 * colours + 8);
    std::memcpy(bytes.data(), &h, 40);
    // A table entry holds blue, green, red and a reserved byte, so offset 2 makes each index a
    // shade of red.
    for (DWORD i = 0; i < colours; ++i) bytes[40 + 4 * i + 2] = static_cast<BYTE>(i);
    // The cut comes off the end: one byte shortens the pixels, nine reach into the colour table.
    bytes.resize(bytes.size() - cut);
    return bytes;
}

TEST_F(ImageControl, ADibOutsideItsMemoryOrOverTwoHundredFiftySixColoursIsNoBackground) {
    // Accepted are a full table, a short one and a small run-length picture. Refused are 300
    // colours, memory that ends too early by 1 or 9 bytes, and a run-length width of 1 << 26,
    // which is 67108864 pixels.
    const struct {
        DWORD used;
        SIZE_T cut;
        LONG rleWidth;
        bool shown;
    } cases[] = {{0, 0, 0, true},     {2, 0, 0, true},          {300, 0, 0, false}, {0, 1, 0, false},
                 {0, 9, 0, false},    {0, 0, 4, true},          {0, 0, 1 << 26, false} /* a frame without end */};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.used << " cut " << c.cut << " width " << c.rleWidth);
        HWND w = image(IMS_NOFOCUS | IMS_DIB | IMS_SUNKEN, RECT{0, 0, 40, 40});
        const auto bytes = packedDib(c.used, c.cut, c.rleWidth);
        HGLOBAL memory = GlobalAlloc(GHND, bytes.size());
        std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
        GlobalUnlock(memory);
        ImageZoneDescription z{};
        // With resourceModule left at 0, the bitmap field carries a global memory handle and not a
        // resource id.
        z.bitmap = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(memory));
        const LRESULT made = SendMessageW(w, IMM_ADDZONES, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&z));
        EXPECT_EQ(made != 0, c.shown);
        EXPECT_EQ(imageData(w)->backgroundDib != nullptr, c.shown);
        // Paints the control, so an accepted DIB also goes through the drawing code, and a refused
        // one must leave nothing to draw.
        UpdateWindow(host);
        DestroyWindow(w);
    }
}

// ---- Clicks and the cursor ----

TEST_F(ImageControl, RepeatedClicksCycleThroughTheOverlappingZonesOfAList) {
    HWND w = image(IMS_NOFOCUS);
    background(w, kPrinter);
    // The trays cover columns 10 to 33, 14 to 37 and 18 to 41, so column 20 lies in all of them.
    // Zone 3 lies there too but is disabled, and the cycle passes over it.
    add(w, {zone(0, 0, kTray, 10, 50, 0), zone(1, 0, kTray, 14, 50, 1), zone(2, 0, kTray, 18, 50, 2),
            zone(3, 0, kTray, 18, 50, 3, 0, 0)});
    const POINT p = onPicture(w, 20, 55);
    // Each click moves on from the selected zone to the next one under the point and returns to 0
    // after 2.
    for (INT expected : {0, 1, 2, 0}) {
        Host::notes.clear();
        click(w, p);
        EXPECT_EQ(selectedValues(w), (std::vector<INT>{expected}));
        ASSERT_EQ(Host::codes(), (std::vector<UINT>{IMN_SELECTED})) << "once per change";
        EXPECT_EQ(Host::notes[0].value, expected);
        EXPECT_EQ(Host::notes[0].list, 0);
    }
    Host::notes.clear();
    // Column 11 belongs to zone 0 alone, which the last click selected.
    click(w, onPicture(w, 11, 55));
    EXPECT_TRUE(Host::notes.empty()) << "the selected zone alone lies there: no change";
}

TEST_F(ImageControl, AClickOutsideThePictureDoesNothingEvenOverAZone) {
    HWND w = image(IMS_NOFOCUS);
    background(w, kPrinter);
    // The zone covers columns 108 to 131, but the picture ends at 119. Column 124 is therefore in
    // the zone and off the picture, while 112 is in both.
    add(w, {zone(0, 0, kTray, 108, 50)});
    click(w, onPicture(w, 124, 55));
    EXPECT_TRUE(selectedValues(w).empty());
    click(w, onPicture(w, 112, 55));
    EXPECT_EQ(selectedValues(w), (std::vector<INT>{0}));
}

TEST_F(ImageControl, TheParentMayRefuseASelection) {
    HWND w = image(IMS_NOFOCUS | IMS_NOTIFY);
    background(w, kPrinter);
    add(w, {zone(0, 0, kTray, 10, 50), zone(1, 0, kTray, 40, 50)});
    // A zero answer refuses. Only the question about value 1 is refused, so the other tray can
    // still be selected.
    Host::answer = [](const ImageNotify& n) -> LRESULT { return n.header.code == IMN_QUERYSELECT && n.value == 1 ? 0 : 1; };
    click(w, onPicture(w, 45, 55));
    EXPECT_TRUE(selectedValues(w).empty());
    Host::notes.clear();
    click(w, onPicture(w, 15, 55));
    EXPECT_EQ(selectedValues(w), (std::vector<INT>{0}));
    const auto codes = Host::codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), UINT{IMN_QUERYSELECT}), codes.end());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), UINT{IMN_SELECTED}), 1);
    // Painting asks around every zone and tells the end.
    Host::notes.clear();
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(host);
    // Each of the two zones is framed by its own pair of notifications, and one more closes the
    // whole paint.
    EXPECT_EQ(Host::codes(), (std::vector<UINT>{IMN_PREDRAWZONE, IMN_POSTDRAWZONE, IMN_PREDRAWZONE, IMN_POSTDRAWZONE,
                                                IMN_POSTDRAW}));
    // Zone notifications use client coordinates: the picture's offset of 20 plus the zone's own
    // 10. The closing one gives the picture's width, 120.
    EXPECT_EQ(Host::notes[0].x, 20 + 10);
    EXPECT_EQ(Host::notes[0].cx, 24);
    EXPECT_EQ(Host::notes.back().cx, 120);
    EXPECT_NE(Host::notes[0].hdc, nullptr);
}

TEST_F(ImageControl, TheHandsShowWhereAClickWouldSelect) {
    HWND w = image(IMS_NOFOCUS);
    background(w, kPrinter);
    add(w, {zone(0, 0, kTray, 10, 50)});
    const ImageControlData* c = imageData(w);
    ASSERT_NE(c->pointCursor, nullptr);
    ASSERT_NE(c->pressCursor, nullptr);
    EXPECT_NE(c->pointCursor, c->pressCursor);
    input(w, onPicture(w, 15, 55), 0);
    // Sent by hand to read the answer: 1 means that the control has set the cursor, 0 that the
    // class cursor applies.
    EXPECT_EQ(SendMessageW(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), HTCLIENT), 1);
    EXPECT_EQ(GetCursor(), c->pointCursor);
    input(w, onPicture(w, 15, 55), MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(GetCursor(), c->pressCursor);
    // Still inside the zone, one pixel further on, with the button down.
    input(w, onPicture(w, 16, 56), 0);
    EXPECT_EQ(GetCursor(), c->pressCursor) << "moving with the button held";
    input(w, onPicture(w, 16, 56), MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(GetCursor(), c->pointCursor);
    // Picture point (60, 20) lies outside the only zone, so the hand must give way.
    input(w, onPicture(w, 60, 20), 0);
    EXPECT_EQ(SendMessageW(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), HTCLIENT), 0);
    EXPECT_EQ(GetCursor(), reinterpret_cast<HCURSOR>(GetClassLongPtrW(w, GCLP_HCURSOR)));
}

TEST_F(ImageControl, AParentThatRefusesTheHotZoneKeepsTheClassCursor) {
    HWND w = image(IMS_NOFOCUS | IMS_NOTIFY);
    background(w, kPrinter);
    add(w, {zone(4, 2, kTray, 10, 50)});
    Host::answer = [](const ImageNotify& n) -> LRESULT { return n.header.code == IMN_QUERYHOT ? 0 : 1; };
    input(w, onPicture(w, 15, 55), 0);
    // The move above may already have made the control ask, so the log is emptied before the
    // question that is checked.
    Host::notes.clear();
    EXPECT_EQ(SendMessageW(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), HTCLIENT), 0);
    EXPECT_EQ(GetCursor(), reinterpret_cast<HCURSOR>(GetClassLongPtrW(w, GCLP_HCURSOR)));
    ASSERT_FALSE(Host::notes.empty());
    EXPECT_EQ(Host::notes[0].header.code, UINT{IMN_QUERYHOT});
    EXPECT_EQ(Host::notes[0].value, 4) << "asked for the zone under the cursor";
    EXPECT_EQ(Host::notes[0].list, 2);
    // Without an answer function Host no longer refuses, and the same point now gets the hand.
    Host::answer = nullptr;
    EXPECT_EQ(SendMessageW(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), HTCLIENT), 1);
    EXPECT_EQ(GetCursor(), imageData(w)->pointCursor);
}

TEST_F(ImageControl, AClickClosesAnOpenDropDown) {
    HWND combo = CreateWindowExW(0, u"COMBOBOX", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 300, 20, 120, 100,
                                 host, nullptr, nullptr, nullptr);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"One"));
    HWND w = image(IMS_NOFOCUS);
    SetFocus(combo);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), 1);
    // Sent directly, so the press reaches the control even while the open list holds the mouse.
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(10, 10));
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELONG(10, 10));
    EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(GetFocus(), combo) << "the focus stays";
}

// Every bitmap, DIB, palette, cursor, DC and brush the controls make or are
// handed is gone once they are: a second round leaves as many handles open
// as the first found.
TEST_F(ImageControl, NoHandleOutlivesTheControls) {
    // One full life of each control type, including the paths that replace or drop something: a
    // second background, a bitmap that does not load, a removed zone and a cleared array.
    auto round = [&] {
        HWND w = image(IMS_NOTIFY | IMS_RAISED);
        background(w, kPrinter);
        background(w, kPrinter);
        add(w, {zone(0, 0, kTray, 10, 50), zone(1, 0, 9999), zone(0, 1, kOutput, 60, 50, 1, 1)});
        // Seven inserts on top of two zones exceed the first capacity of 5, so the array moves
        // while its zones hold bitmaps.
        for (LONG v = 2; v < 9; ++v) add(w, {zone(v, 0, kTray, 10, 50)}, IMM_INSERTZONES);
        SendMessageW(w, IMM_REMOVEZONE, 3, 0);
        click(w, onPicture(w, 15, 55));
        UpdateWindow(host);
        SendMessageW(w, IMM_CLEARZONES, 0, 0);
        add(w, {zone(0, 0, kTray)});
        HWND dib = image(IMS_DIB | IMS_SUNKEN, RECT{200, 20, 300, 60});
        // The second DIB replaces the first, so the first one's memory and palette have to go.
        background(dib, 1201);
        background(dib, 1200);
        UpdateWindow(host);
        HWND button = control(kOwnerButtonSuffix, 0, RECT{300, 100, 340, 124}, 71);
        SendMessageW(button, OBM_SETBITMAPS, reinterpret_cast<WPARAM>(self), reinterpret_cast<LPARAM>(u"1300,1301,1302"));
        // Setting the same bitmaps again must release the first set.
        SendMessageW(button, OBM_SETBITMAPS, reinterpret_cast<WPARAM>(self), reinterpret_cast<LPARAM>(u"1300,1301,1302"));
        EnableWindow(button, FALSE);
        HWND preview = control(kPagePreviewSuffix, kPreviewRaised, RECT{300, 200, 380, 300}, 72);
        UpdateWindow(host);
        for (HWND made : {w, dib, button, preview}) DestroyWindow(made);
    };
    round();
    // Counted after a full round, so handles opened once and kept do not look like a leak.
    const DWORD open = dx::handleCount();
    round();
    EXPECT_EQ(dx::handleCount(), open);
}

// The pictures a user sees: the printer with its trays and outputs, framed
// and plain, with the parent's colour, and the banners.
TEST_F(ImageControl, Picture) {
    HWND raised = image(IMS_NOFOCUS | IMS_RAISED, RECT{10, 10, 170, 130});
    background(raised, kPrinter);
    add(raised, {zone(0, 0, kTray, 10, 50), zone(1, 0, kTray, 40, 50), zone(0, 1, kOutput, 84, 20, 1, 1),
                 zone(1, 1, kOutput, 84, 40, 2, 1)});
    SendMessageW(raised, IMM_SELECTZONE, 1, 0);
    SendMessageW(raised, IMM_SELECTZONE, 0, 1);
    // Set before the white control paints; the raised one lacks IMS_CTLCOLOR and is not affected.
    Host::listBrush = CreateSolidBrush(RGB(255, 255, 255));
    HWND white = image(IMS_NOFOCUS | IMS_SUNKEN | IMS_CTLCOLOR, RECT{180, 10, 340, 130});
    background(white, kPrinter);
    add(white, {zone(2, 0, kTray, 70, 50)});
    SendMessageW(white, IMM_SELECTZONE, 2, 0);
    HWND banner = image(IMS_NOFOCUS | IMS_DIB | IMS_RAISED, RECT{10, 150, 170, 190});
    background(banner, 1201);
    HWND banner4 = image(IMS_NOFOCUS | IMS_DIB | IMS_SUNKEN, RECT{180, 150, 340, 190});
    background(banner4, 1200);
    save(host, "controls_image.png");
    // What the picture shows: the chosen tray lit and its neighbour not, the
    // chosen output in its selected frame and the other in its normal one,
    // the parent's white around the second picture, and each banner's colours.
    EXPECT_EQ(at(raised, onPicture(raised, 15, 55)), kBody);
    EXPECT_EQ(at(raised, onPicture(raised, 45, 55)), kOrange);
    EXPECT_EQ(at(raised, onPicture(raised, 89, 25)), kYellow);
    EXPECT_EQ(at(raised, onPicture(raised, 89, 45)), kBlue);
    EXPECT_EQ(pixel(white, 5, 5), RGB(255, 255, 255));
    EXPECT_EQ(at(white, onPicture(white, 75, 55)), kOrange);
    // The banner is 160 wide and its DIB 64, so the DIB starts at column (160 - 64) / 2 = 48. The
    // 32-pixel one below starts at 64.
    for (int x = 0; x < 64; x += 9) EXPECT_EQ(pixel(banner, 48 + x, 16), RGB(4 * x, 255 - 4 * x, 128)) << x;
    for (int x = 0; x < 32; x += 5) {
        const int i = x / 2;
        EXPECT_EQ(pixel(banner4, 64 + x, 16), RGB(i * 16, 255 - i * 16, (i * 40) % 256)) << x;
    }
    // The control that paints with the brush goes before the brush does.
    DestroyWindow(white);
    DeleteObject(Host::listBrush);
    Host::listBrush = nullptr;
}

}  // namespace
}  // namespace uic::test
