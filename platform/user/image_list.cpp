// Image lists: images of one size kept as 32-bit pixels with their alpha
// (a list without ILC_MASK keeps them opaque), drawn by blending over what
// the DC already shows. Icons of another size are box-filtered to the
// list's size, so a 32 x 32 icon keeps its look at 16 x 16.
#include "controls.h"
#include "images.h"
#include "paint_tools.h"

#include "dx/handles.h"
#include "win/bitmaps.h"
#include "win/errors.h"
#include "win/gdi_blits.h"
#include "win/image_list.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace dx::user {
namespace {

using Image = std::vector<DWORD>;  // top-down rows, alpha in the top byte

// A list behind its handle: the exported functions look it up with listOf and hold the shared_ptr
// for the length of the call, so the object stays alive while they use it. Images come in through
// store, from boxFiltered for icons or addStrip for bitmaps, and go out through drawImage. Every
// image holds exactly cx * cy pixels, and drawImage relies on that when it writes one pixel of its
// DIB section for each. An image's index is its place in the vector.
struct ImageListObject : KernelObject {
    ImageListObject() : KernelObject(HandleKind::ImageList) {}
    int cx = 0, cy = 0;
    // Set once from ILC_MASK at creation; flatten and addStrip go by it when images come in.
    bool masked = false;
    // CLR_NONE means no fill: clear pixels leave the DC as it is.
    COLORREF background = CLR_NONE;
    std::vector<Image> images;
};

std::shared_ptr<ImageListObject> listOf(HIMAGELIST list) { return handleGet<ImageListObject>(list, HandleKind::ImageList); }

bool validIndex(const ImageListObject& list, int i) { return i >= 0 && static_cast<size_t>(i) < list.images.size(); }

// One channel of a pixel.
DWORD channel(DWORD pixel, int shift) { return (pixel >> shift) & 0xFF; }

// The average of the source box under each target pixel, colours weighted by alpha.
Image boxFiltered(const std::vector<DWORD>& in, int width, int height, int cx, int cy) {
    Image out(static_cast<size_t>(cx) * static_cast<size_t>(cy));
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) {
            // The box is at least one pixel wide, so n is never 0 and enlarging works too. From 32
            // to 16, x = 3 covers source columns 6 and 7; from 16 to 32, x = 0 gives the empty
            // range 0 to 0, which max widens to column 0.
            int x0 = x * width / cx, x1 = std::max(x0 + 1, (x + 1) * width / cx);
            int y0 = y * height / cy, y1 = std::max(y0 + 1, (y + 1) * height / cy);
            unsigned long long sum[3]{}, alpha = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    DWORD p = in[static_cast<size_t>(sy) * static_cast<size_t>(width) + static_cast<size_t>(sx)];
                    DWORD a = p >> 24;
                    // Weighting by alpha keeps the colour of clear pixels out. Two opaque red and
                    // two clear pixels give alpha (510 + 2) / 4 = 128 and red (130050 + 255) / 510
                    // = 255: half covered, but still full red.
                    for (int c = 0; c < 3; ++c) sum[c] += channel(p, c * 8) * a;
                    alpha += a;
                    ++n;
                }
            DWORD pixel = static_cast<DWORD>((alpha + n / 2) / n) << 24;
            // When the whole box is clear the colour stays 0, and a division by zero is avoided.
            if (alpha)
                for (int c = 0; c < 3; ++c) pixel |= static_cast<DWORD>((sum[c] + alpha / 2) / alpha) << (c * 8);
            out[static_cast<size_t>(y) * static_cast<size_t>(cx) + static_cast<size_t>(x)] = pixel;
        }
    return out;
}

// Without a mask an image covers its whole square: what was transparent is black.
void flatten(const ImageListObject& list, Image& image) {
    if (list.masked) return;
    // An alpha above 0 becomes 255 with the colour kept: 0x80FF0000 turns into 0xFFFF0000.
    for (DWORD& p : image) p = (p >> 24) ? (p | 0xFF000000u) : 0xFF000000u;
}

// Both ways of adding end here, so flatten is applied to each image. It appends for -1 and
// replaces otherwise; the index isn't checked, so the caller must have run validIndex.
int store(ImageListObject& list, int i, Image image) {
    flatten(list, image);
    if (i == -1) {
        list.images.push_back(std::move(image));
        return static_cast<int>(list.images.size()) - 1;
    }
    list.images[static_cast<size_t>(i)] = std::move(image);
    return i;
}

// A bitmap's pixels as 0x00RRGGBB, top-down.
bool readBitmap(HBITMAP bitmap, int& width, int& height, std::vector<DWORD>& pixels) {
    SIZE size = bitmapSize(bitmap);
    if (size.cx <= 0 || size.cy <= 0) return false;
    width = size.cx;
    height = size.cy;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    BITMAPINFO info = topDownDib32(width, height);
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return false;
    int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    // With the top byte cleared, ImageList_AddMasked can compare whole values with its key.
    for (DWORD& p : pixels) p &= 0xFFFFFF;
    return lines == height;
}

// A strip of images of the list's width; `transparent` tells each pixel's fate.
template <class Transparent>
int addStrip(ImageListObject& list, const std::vector<DWORD>& pixels, int width, int height, Transparent transparent) {
    // Whole images only: a 50 pixel strip in a list of width 16 gives 3, and the last 2 columns
    // are dropped.
    int count = width / list.cx;
    if (count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    int first = static_cast<int>(list.images.size());
    for (int n = 0; n < count; ++n) {
        Image image(static_cast<size_t>(list.cx) * static_cast<size_t>(list.cy), 0);
        // Rows past the list's height are left out, and rows the bitmap lacks stay 0: clear in a
        // masked list, black in another once flatten has run.
        for (int y = 0; y < std::min(height, list.cy); ++y)
            for (int x = 0; x < list.cx; ++x) {
                size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(n * list.cx + x);
                bool clear = list.masked && transparent(at);
                image[static_cast<size_t>(y) * static_cast<size_t>(list.cx) + static_cast<size_t>(x)] = clear ? 0 : (pixels[at] | 0xFF000000u);
            }
        store(list, -1, std::move(image));
    }
    return first;
}

// Weight 0 gives a and 255 gives b exactly, and the 127 rounds to nearest. Mixing 0 and 255 at 128
// gives (32640 + 127) / 255 = 128. The top byte of the result is 0.
DWORD mix(DWORD a, DWORD b, DWORD weightOfB) {
    DWORD out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((channel(a, shift) * (255 - weightOfB) + channel(b, shift) * weightOfB + 127) / 255) << shift;
    return out;
}

// The colour of one pixel of the image as the style draws it, with the alpha it covers the DC by.
DWORD styled(const ImageListObject& list, DWORD pixel, UINT style) {
    DWORD alpha = pixel >> 24;
    // Opaque black where the image covers and opaque white elsewhere, so drawImage replaces the
    // DC's pixels outright.
    if (style & ILD_MASK) return alpha ? 0xFF000000u : 0xFFFFFFFFu;
    bool fill = !(style & ILD_TRANSPARENT) && list.background != CLR_NONE;
    DWORD colour = pixel & 0xFFFFFF;
    if (fill) {
        // COLORREF keeps red in the low byte while DIB pixels keep blue there, so the outer bytes
        // change places: 0x000000FF becomes 0x00FF0000.
        DWORD bk = ((list.background & 0xFF) << 16) | (list.background & 0xFF00) | ((list.background >> 16) & 0xFF);
        colour = mix(bk, colour, alpha);
        alpha = 255;
    }
    COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
    DWORD highlight = ((h & 0xFF) << 16) | (h & 0xFF00) | ((h >> 16) & 0xFF);
    if (style & ILD_BLEND50) colour = mix(colour, highlight, 128);
    else if (style & ILD_BLEND25) colour = mix(colour, highlight, 64);
    return (alpha << 24) | colour;
}

// The image blended over the DC's pixels through a scratch DIB section.
bool drawImage(const ImageListObject& list, const Image& image, HDC dc, int x, int y, UINT style) {
    BITMAPINFO info = topDownDib32(list.cx, list.cy);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC scratch = CreateCompatibleDC(nullptr);
    HGDIOBJ old = bitmap && scratch ? SelectObject(scratch, bitmap) : nullptr;
    // The target's own pixels come in first, since blending needs them; if that fails the DC is
    // left untouched.
    bool ok = old && BitBlt(scratch, 0, 0, list.cx, list.cy, dc, x, y, SRCCOPY);
    if (ok) {
        auto* out = static_cast<DWORD*>(bits);
        for (size_t i = 0; i < image.size(); ++i) {
            DWORD p = styled(list, image[i], style);
            out[i] = mix(out[i] & 0xFFFFFF, p & 0xFFFFFF, p >> 24);
        }
        ok = BitBlt(dc, x, y, list.cx, list.cy, scratch, 0, 0, SRCCOPY) != 0;
    }
    // A bitmap can't be deleted while a DC has it selected, so the old one goes back first. This
    // runs on failure too, hence the null checks.
    if (old) SelectObject(scratch, old);
    if (scratch) DeleteDC(scratch);
    if (bitmap) DeleteObject(bitmap);
    return ok;
}

}  // namespace
}  // namespace dx::user

using namespace dx::user;

DX_API HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow) noexcept {
    (void)cGrow;  // storage grows by what is added
    if (cx <= 0 || cy <= 0 || cx > 256 || cy > 256 || cInitial < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto list = std::make_shared<ImageListObject>();
        list->cx = cx;
        list->cy = cy;
        list->masked = (flags & ILC_MASK) != 0;
        // Only a reservation, capped at 1024 so that a huge cInitial can't claim much memory; the
        // count still starts at 0.
        list->images.reserve(static_cast<size_t>(std::min(cInitial, 1024)));
        return static_cast<HIMAGELIST>(dx::handleInsert(list));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DX_API BOOL ImageList_Destroy(HIMAGELIST himl) noexcept {
    // Looked up by kind first, so a handle to something else isn't removed.
    if (!listOf(himl)) return FALSE;
    return dx::handleRemove(himl) ? TRUE : FALSE;
}

DX_API int ImageList_GetImageCount(HIMAGELIST himl) noexcept {
    auto list = listOf(himl);
    return list ? static_cast<int>(list->images.size()) : 0;
}

DX_API BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) noexcept {
    auto list = listOf(himl);
    if (!list || !cx || !cy) return FALSE;
    *cx = list->cx;
    *cy = list->cy;
    return TRUE;
}

DX_API int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon) noexcept {
    auto list = listOf(himl);
    if (!list) return -1;
    if (i != -1 && !validIndex(*list, i)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    auto icon = iconOf(hicon);
    if (!icon || icon->width <= 0 || icon->height <= 0) return -1;
    try {
        return store(*list, i, boxFiltered(icon->argb, icon->width, icon->height, list->cx, list->cy));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
}

DX_API int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) noexcept {
    auto list = listOf(himl);
    if (!list) return -1;
    try {
        int width = 0, height = 0, mw = 0, mh = 0;
        std::vector<DWORD> pixels, mask;
        if (!readBitmap(hbmImage, width, height, pixels)) return -1;
        // A mask that is absent, unreadable or smaller than the image is passed over, and the
        // strip is added opaque.
        bool withMask = hbmMask && readBitmap(hbmMask, mw, mh, mask) && mw >= width && mh >= height;
        return addStrip(*list, pixels, width, height, [&](size_t at) {
            if (!withMask) return false;
            // The index counts in rows of the image's width, while the mask may be wider, so it is
            // split first: 35 in an image 32 wide is row 1, column 3.
            size_t y = at / static_cast<size_t>(width), x = at % static_cast<size_t>(width);
            return mask[y * static_cast<size_t>(mw) + x] != 0;
        });
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
}

DX_API int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) noexcept {
    auto list = listOf(himl);
    if (!list) return -1;
    try {
        int width = 0, height = 0;
        std::vector<DWORD> pixels;
        if (!readBitmap(hbmImage, width, height, pixels)) return -1;
        // The same swap of red and blue as in styled, because readBitmap yields 0x00RRGGBB. Only
        // an exact match is clear.
        DWORD key = ((crMask & 0xFF) << 16) | (crMask & 0xFF00) | ((crMask >> 16) & 0xFF);
        return addStrip(*list, pixels, width, height, [&](size_t at) { return pixels[at] == key; });
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
}

DX_API BOOL ImageList_Remove(HIMAGELIST himl, int i) noexcept {
    auto list = listOf(himl);
    if (!list) return FALSE;
    if (i == -1) {
        list->images.clear();
        return TRUE;
    }
    if (!validIndex(*list, i)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Later images move down by one, so an index above i that a caller still holds now names the
    // next image.
    list->images.erase(list->images.begin() + i);
    return TRUE;
}

DX_API COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) noexcept {
    auto list = listOf(himl);
    if (!list) return CLR_NONE;
    COLORREF before = list->background;
    // Stored images aren't changed: styled reads this colour at each draw, so it also applies to
    // images added earlier.
    list->background = clrBk;
    return before;
}

DX_API COLORREF ImageList_GetBkColor(HIMAGELIST himl) noexcept {
    auto list = listOf(himl);
    return list ? list->background : CLR_NONE;
}

DX_API BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) noexcept {
    auto list = listOf(himl);
    if (!list) return FALSE;
    if (!validIndex(*list, i) || !hdcDst) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    try {
        return drawImage(*list, list->images[static_cast<size_t>(i)], hdcDst, x, y, fStyle) ? TRUE : FALSE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}
