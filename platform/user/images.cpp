// Icons, cursors and bitmaps from a module's resources (the group directory
// picks the image nearest the size asked) or, for a null module, from the
// system's stock set. Every resource is read within its size.
#include "images.h"
#include "paint_tools.h"

#include "dx/handles.h"
#include "dx/paths.h"
#include "dx/text.h"
#include "win/bitmaps.h"
#include "win/errors.h"
#include "win/resources.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <tuple>

namespace dx::user {
namespace {

// Turns resource bytes, image files and stock ids into pixels, and pixels into icon, cursor and
// bitmap handles. An icon or cursor load goes from the exported call through loadImage or
// loadImageFile, which gets one image of the right size and hands it to insertImage; bitmaps end
// in bitmapFromPixels instead. Pixels are top-down rows of 0xAARRGGBB in between. sharedMutex
// guards the cache of shared images and the current cursor. The little-endian readers word and
// dword don't check bounds, so callers must compare sizes first.
WORD word(std::span<const BYTE> b, size_t at) { return static_cast<WORD>(b[at] | (b[at + 1] << 8)); }
DWORD dword(std::span<const BYTE> b, size_t at) { return word(b, at) | (static_cast<DWORD>(word(b, at + 2)) << 16); }

struct Pixels {
    int width = 0, height = 0;
    std::vector<DWORD> argb;  // top-down rows, alpha 0 where transparent
};

// A packed DIB (header, colours, bits), with an AND mask below it for an icon image.
std::optional<Pixels> decodeDib(std::span<const BYTE> data, bool withMask) {
    // 40 bytes is the size of a BITMAPINFOHEADER, and the fields read next all lie inside it.
    if (data.size() < 40) return std::nullopt;
    DWORD headerSize = dword(data, 0);
    LONG width = static_cast<LONG>(dword(data, 4)), height = static_cast<LONG>(dword(data, 8));
    WORD planes = word(data, 12), bits = word(data, 14);
    DWORD compression = dword(data, 16), used = dword(data, 32);
    if (headerSize < 40 || headerSize > data.size() || planes != 1 || compression != BI_RGB) return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
    bool bottomUp = height > 0;
    // Widened before negating, since the lowest LONG has no positive counterpart.
    LONGLONG allRows = height < 0 ? -static_cast<LONGLONG>(height) : height;
    // In an icon the header's height counts colour rows and mask rows together: 64 for an image 32
    // pixels high.
    if (withMask) allRows /= 2;
    if (width <= 0 || width > 16384 || allRows <= 0 || allRows > 16384) return std::nullopt;
    LONG rows = static_cast<LONG>(allRows);
    // A used count of 0 means the full palette, for instance 16 colours at 4 bits. Above 8 bits
    // the pixels hold their colours themselves.
    size_t colours = bits <= 8 ? (used ? used : (1u << bits)) : 0;
    if (bits <= 8 && colours > (1u << bits)) return std::nullopt;
    size_t paletteAt = headerSize, bitsAt = paletteAt + colours * 4;
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, so (240 + 31) / 32 = 8 units,
    // or 32 bytes.
    size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    // This covers palette, colour rows and mask rows, so the loops below read without further size
    // checks.
    size_t need = bitsAt + stride * rows + (withMask ? maskStride * rows : 0);
    if (need > data.size()) return std::nullopt;
    Pixels out;
    out.width = width;
    out.height = rows;
    out.argb.resize(static_cast<size_t>(width) * rows);
    for (LONG y = 0; y < rows; ++y) {
        size_t row = bitsAt + stride * static_cast<size_t>(y);
        size_t maskRow = bitsAt + stride * rows + maskStride * static_cast<size_t>(y);
        // A positive height means the bottom row is stored first: with 32 rows, y = 0 lands in row
        // 31.
        LONG outY = bottomUp ? rows - 1 - y : y;
        for (LONG x = 0; x < width; ++x) {
            DWORD bgr;
            if (bits <= 8) {
                size_t bit = static_cast<size_t>(x) * bits;
                // The leftmost pixel sits in the highest bits. With 4 bits and x = 1, bit is 4 and
                // the shift is 8 - 4 - 4 = 0, which takes the low half of the byte.
                BYTE v = static_cast<BYTE>((data[row + bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1));
                // An index past a short palette gives black instead of reading pixel bits as a
                // colour.
                bgr = v < colours ? dword(data, paletteAt + v * 4u) & 0xffffff : 0;
            } else {
                size_t at = row + static_cast<size_t>(x) * (bits / 8);
                bgr = static_cast<DWORD>(data[at]) | (static_cast<DWORD>(data[at + 1]) << 8) | (static_cast<DWORD>(data[at + 2]) << 16);
            }
            // A set mask bit means transparent. The colour beneath it is dropped as well, so such
            // a pixel is 0 as a whole.
            bool transparent = withMask && ((data[maskRow + x / 8] >> (7 - x % 8)) & 1);
            out.argb[static_cast<size_t>(outY) * width + x] = transparent ? 0 : (0xff000000u | bgr);
        }
    }
    return out;
}

// Each target pixel takes one source pixel, with the quotient rounded down. From 32 to 48, x = 47
// takes 47 * 32 / 48 = 31, the last column, so the source is not overrun.
Pixels scaled(const Pixels& in, int width, int height) {
    if (width == in.width && height == in.height) return in;
    Pixels out;
    out.width = width;
    out.height = height;
    out.argb.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.argb[static_cast<size_t>(y) * width + x] = in.argb[static_cast<size_t>(y * in.height / height) * in.width + x * in.width / width];
    return out;
}

// An empty span stands for a missing resource, so callers need only test the size. The span
// doesn't own its bytes: they are the module's, and must not be used once it is freed.
std::span<const BYTE> resourceBytes(HINSTANCE module, LPCWSTR name, LPCWSTR type) {
    HRSRC info = FindResourceW(module, name, type);
    if (!info) return {};
    HGLOBAL data = LoadResource(module, info);
    auto* bytes = static_cast<const BYTE*>(LockResource(data));
    return bytes ? std::span<const BYTE>(bytes, SizeofResource(module, info)) : std::span<const BYTE>();
}

// The image of a group resource nearest the size asked (a larger one before a smaller).
std::optional<IconObject> loadFromGroup(HINSTANCE module, LPCWSTR name, bool icon, int cx, int cy) {
    auto group = resourceBytes(module, name, icon ? RT_GROUP_ICON : RT_GROUP_CURSOR);
    if (group.size() < 6) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return std::nullopt;
    }
    size_t count = word(group, 4);
    // The count comes from the data itself, so it is checked against the bytes present before an
    // entry is read: a 6 byte header, then 14 bytes for each entry.
    if (group.size() < 6 + count * 14 || count == 0) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return std::nullopt;
    }
    size_t best = 0;
    long bestScore = -1;
    for (size_t i = 0; i < count; ++i) {
        size_t at = 6 + i * 14;
        // An icon's width is a single byte, which can't hold 256, so that size is stored as 0. A
        // cursor's width is a whole word.
        int w = icon ? (group[at] ? group[at] : 256) : word(group, at);
        int bits = word(group, at + 6);
        // Large enough beats too small, then nearer beats farther, then more bits win. Asked for
        // 32, an entry 48 wide with 32 bits scores 98432, one 32 wide with 8 bits 100008, and one
        // 16 wide with 32 bits 48432.
        long score = (w >= cx ? 100000 - (w - cx) * 100 : 50000 - (cx - w) * 100) + bits;
        if (score > bestScore) bestScore = score, best = at;
    }
    WORD id = word(group, best + 12);
    auto image = resourceBytes(module, MAKEINTRESOURCEW(id), icon ? RT_ICON : RT_CURSOR);
    POINT hotspot{0, 0};
    if (!icon) {
        // A cursor resource starts with its hotspot, two words ahead of the DIB, which must be cut
        // off before decoding.
        if (image.size() < 4) return std::nullopt;
        hotspot = POINT{word(image, 0), word(image, 2)};
        image = image.subspan(4);
    }
    auto pixels = decodeDib(image, true);
    if (!pixels) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return std::nullopt;
    }
    IconObject object;
    object.icon = icon;
    Pixels sized = scaled(*pixels, cx, cy);
    object.width = sized.width;
    object.height = sized.height;
    object.argb = std::move(sized.argb);
    // The hotspot is scaled with the image: x = 8 in an image 32 wide becomes 12 at 48.
    object.hotspot = POINT{hotspot.x * cx / pixels->width, hotspot.y * cy / pixels->height};
    return object;
}

// The mark on a stock icon's disc, in a 32 x 32 cell: a cross for the hand,
// "?" for the question, "!" for the exclamation, "i" for the asterisk.
bool stockMark(WORD id, int x, int y) {
    auto within = [&](int left, int top, int right, int bottom) { return x >= left && x < right && y >= top && y < bottom; };
    switch (id) {
    // x - y and x + y - 32 are 0 on the two diagonals. Staying below 3 gives the strokes their
    // width, and the first test trims their ends.
    case 32513: return std::abs(x - 16) < 8 && (std::abs(x - y) < 3 || std::abs(x + y - 32) < 3);
    case 32514: {
        // The curve of the question mark is a ring around (16, 12) between radius 3 and 7, with
        // its lower left quarter cut out; the two boxes add stem and dot.
        int dx = x - 16, dy = y - 12, d = dx * dx + dy * dy;
        bool arc = d >= 3 * 3 && d < 7 * 7 && !(dy > 0 && dx < 0);
        return arc || within(14, 17, 18, 21) || within(14, 23, 18, 27);
    }
    case 32515: return within(14, 8, 18, 20) || within(14, 22, 18, 26);
    case 32516: return within(14, 7, 18, 11) || within(14, 13, 18, 25);
    default: return false;
    }
}

// The stock images: plain shapes in the system's colours.
IconObject stockImage(WORD id, bool icon) {
    IconObject object;
    object.icon = icon;
    object.width = object.height = 32;
    object.argb.assign(32 * 32, 0);
    auto put = [&](int x, int y, DWORD c) { object.argb[static_cast<size_t>(y) * 32 + x] = 0xff000000u | c; };
    if (icon) {
        DWORD fill = 0xffffff, mark = 0xffffff;
        switch (id) {
        case 32513: fill = 0xff0000; break;  // hand: red (0x00RRGGBB)
        case 32514:
        case 32516: fill = 0x0000ff; break;  // question, asterisk: blue
        case 32515: fill = 0xffff00, mark = 0; break;  // exclamation: yellow, a black mark
        default: break;
        }
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                int dx = x - 16, dy = y - 16, d = dx * dx + dy * dy;
                if (id == 32512 || id == 32517) {
                    if (x >= 2 && x < 30 && y >= 4 && y < 28) put(x, y, x == 2 || x == 29 || y == 4 || y == 27 || y < 8 ? 0x800000 : fill);
                } else if (d < 14 * 14) {
                    // The ring between radius 13 and 14 is the black edge, and the mark is tried
                    // only inside it.
                    put(x, y, d >= 13 * 13 ? 0 : stockMark(id, x, y) ? mark : fill);
                }
            }
    } else {
        // An arrow: white inside a black edge, its point at the hot spot.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x <= y && x < 13; ++x) put(x, y, x == 0 || x == y || y == 19 ? 0 : 0xffffff);
    }
    return object;
}

HICON insertImage(IconObject object);
HBITMAP bitmapFromPixels(const Pixels& pixels);

// --- Image files (LR_LOADFROMFILE), read whole and within their size.

constexpr size_t kLargestImageFile = 32u << 20;

std::optional<std::vector<BYTE>> readImageFile(LPCWSTR path) {
    auto host = path ? dx::hostPath(dx::wideView(path)) : std::nullopt;
    if (!host) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    std::ifstream in(*host, std::ios::binary);
    if (!in) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
    std::vector<BYTE> bytes;
    char buffer[65536];
    // The last read usually comes up short and sets the fail state, yet gcount still tells of
    // bytes to keep. The next pass then gets 0 bytes and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        // Tested after each block, so an oversized file is given up at most 64 KB past the limit.
        if (bytes.size() > kLargestImageFile) {
            SetLastError(ERROR_INVALID_DATA);
            return std::nullopt;
        }
    }
    return bytes;
}

// A .bmp file: its file header, then a packed DIB whose bits may stand
// apart from the colours, where the header's offset says.
std::optional<Pixels> decodeBitmapFile(std::span<const BYTE> file) {
    if (file.size() < 14 + 40 || file[0] != 'B' || file[1] != 'M') return std::nullopt;
    size_t bitsAt = dword(file, 10), headerSize = dword(file, 14);
    WORD bits = word(file, 14 + 14);
    DWORD used = dword(file, 14 + 32);
    size_t colours = bits <= 8 ? (used ? used : (1u << bits)) : 0;
    size_t infoEnd = 14 + headerSize + colours * 4;
    // Pixels that start before infoEnd would overlap the header or the palette, so such a file is
    // refused.
    if (headerSize < 40 || colours > 256 || infoEnd > file.size() || bitsAt < infoEnd || bitsAt > file.size()) return std::nullopt;
    // decodeDib expects the bits right behind the colours, so a gap between them is left out of
    // the copy.
    std::vector<BYTE> packed(file.begin() + 14, file.begin() + static_cast<std::ptrdiff_t>(infoEnd));
    packed.insert(packed.end(), file.begin() + static_cast<std::ptrdiff_t>(bitsAt), file.end());
    return decodeDib(packed, false);
}

// An .ico or .cur file: its directory, then the images as resources hold
// them; the one nearest the size asked, at its own size for 0.
std::optional<IconObject> decodeIconFile(std::span<const BYTE> file, bool icon, int cx, int cy) {
    // The type word is 1 for icons and 2 for cursors, so a file of one kind isn't loaded as the
    // other.
    if (file.size() < 6 || word(file, 0) != 0 || word(file, 2) != (icon ? 1 : 2)) return std::nullopt;
    size_t count = word(file, 4);
    if (count == 0 || file.size() < 6 + count * 16) return std::nullopt;
    size_t best = 6;
    long bestScore = -1;
    // With no width asked, the system's icon width guides the choice, though the chosen image then
    // keeps its own size.
    int want = cx ? cx : GetSystemMetrics(SM_CXICON);
    for (size_t i = 0; i < count; ++i) {
        size_t at = 6 + i * 16;
        int w = file[at] ? file[at] : 256;
        // In a cursor's entry the word at offset 6 is the hotspot's y and not a depth, so it stays
        // out of the score.
        long score = (w >= want ? 100000 - (w - want) * 100 : 50000 - (want - w) * 100) + (icon ? word(file, at + 6) : 0);
        if (score > bestScore) bestScore = score, best = at;
    }
    size_t size = dword(file, best + 8), offset = dword(file, best + 12);
    // Compared by subtraction, so that a large size can't wrap a sum around and pass.
    if (offset > file.size() || size > file.size() - offset) return std::nullopt;
    auto pixels = decodeDib(file.subspan(offset, size), true);
    if (!pixels) return std::nullopt;
    int width = cx ? cx : pixels->width, height = cy ? cy : pixels->height;
    Pixels sized = scaled(*pixels, width, height);
    IconObject object;
    object.icon = icon;
    object.width = width;
    object.height = height;
    object.argb = std::move(sized.argb);
    if (!icon) object.hotspot = POINT{word(file, best + 4) * width / pixels->width, word(file, best + 6) * height / pixels->height};
    return object;
}

HANDLE loadImageFile(LPCWSTR path, UINT type, int cx, int cy, UINT flags) {
    auto file = readImageFile(path);
    if (!file) return nullptr;
    if (type == IMAGE_BITMAP) {
        auto pixels = decodeBitmapFile(*file);
        if (!pixels) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        // Bitmaps leave with a zero top byte, so the opaque alpha that decodeDib sets is cleared.
        for (DWORD& p : pixels->argb) p &= 0xffffff;
        return bitmapFromPixels(cx && cy ? scaled(*pixels, cx, cy) : *pixels);
    }
    bool icon = type == IMAGE_ICON;
    if (flags & LR_DEFAULTSIZE) {
        if (!cx) cx = GetSystemMetrics(icon ? SM_CXICON : SM_CXCURSOR);
        if (!cy) cy = GetSystemMetrics(icon ? SM_CYICON : SM_CYCURSOR);
    }
    auto object = decodeIconFile(*file, icon, cx, cy);
    if (!object) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return insertImage(std::move(*object));
}

std::mutex sharedMutex;
// Handles given out as shared. The requested size is part of the key, so one icon asked for at 16
// and at 32 has two entries.
std::map<std::tuple<HINSTANCE, std::u16string, UINT, int, int>, HICON> sharedImages;

std::u16string nameKey(LPCWSTR name) {
    // A resource id is a number held in the pointer itself and must not be read as text.
    if (IS_INTRESOURCE(name)) return u"#" + std::u16string(1, static_cast<char16_t>(LOWORD(name)));
    return std::u16string(name);
}

HICON insertImage(IconObject object) {
    auto stored = std::make_shared<IconObject>(std::move(object));
    return static_cast<HICON>(handleInsert(stored));
}

// A module's shared images go with the module: once it is freed its handle
// names no module, and a later load of the same file is a new module whose
// images are loaded again. Without this a process that loads and frees a
// library over and over (a driver's sheets opened again and again) keeps
// every copy. Called with sharedMutex held.
void dropImagesOfFreedModules() {
    for (auto it = sharedImages.begin(); it != sharedImages.end();) {
        HINSTANCE module = std::get<0>(it->first);
        auto object = module ? handleLookup(module) : nullptr;
        if (module && (!object || object->kind() != HandleKind::Module)) {
            handleRemove(it->second);
            it = sharedImages.erase(it);
        } else {
            ++it;
        }
    }
}

HICON loadImage(HINSTANCE module, LPCWSTR name, bool icon, int cx, int cy, bool shared) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto key = std::make_tuple(module, nameKey(name), icon ? IMAGE_ICON : IMAGE_CURSOR, cx, cy);
    // Held through the whole load, so two threads asking for the same shared image can't both load
    // it and add it.
    std::lock_guard lock(sharedMutex);
    if (shared) {
        if (auto it = sharedImages.find(key); it != sharedImages.end()) return it->second;
        // Done on a miss only, before the new entry goes in; a hit returns without the sweep.
        dropImagesOfFreedModules();
    }
    std::optional<IconObject> object;
    if (!module) {
        // Without a module only numeric ids from 32512 up are accepted. Strings are refused first,
        // because LOWORD of a string's address would mean nothing.
        if (!IS_INTRESOURCE(name) || LOWORD(name) < 32512) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        object = stockImage(LOWORD(name), icon);
        if (cx != 32 || cy != 32) {
            Pixels p{object->width, object->height, object->argb};
            Pixels s = scaled(p, cx, cy);
            object->width = cx;
            object->height = cy;
            object->argb = std::move(s.argb);
        }
    } else {
        object = loadFromGroup(module, name, icon, cx, cy);
    }
    if (!object) return nullptr;
    object->shared = shared;
    HICON handle = insertImage(std::move(*object));
    // Entered only once the handle exists, so a failed load leaves no entry and is tried afresh
    // next time.
    if (handle && shared) sharedImages[key] = handle;
    return handle;
}

HBITMAP bitmapFromPixels(const Pixels& pixels) {
    BITMAPINFO info = topDownDib32(pixels.width, pixels.height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Both sides are top-down with 4 bytes a pixel, so rows need no padding and one copy serves.
    if (bitmap && bits) std::memcpy(bits, pixels.argb.data(), pixels.argb.size() * 4);
    return bitmap;
}

}  // namespace

std::shared_ptr<IconObject> iconOf(HICON icon) { return handleGet<IconObject>(icon, HandleKind::Icon); }

}  // namespace dx::user

using namespace dx::user;

// Loaded as shared and at the system size, so repeated calls give the same handle and DestroyIcon
// leaves it in place.
DX_API HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) noexcept {
    try {
        return loadImage(hInstance, lpIconName, true, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), true);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DX_API HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) noexcept {
    try {
        return loadImage(hInstance, lpCursorName, false, GetSystemMetrics(SM_CXCURSOR), GetSystemMetrics(SM_CYCURSOR), true);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DX_API HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) noexcept {
    try {
        if (!lpBitmapName) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        if (!hInstance) return systemBitmap(lpBitmapName);
        auto bytes = resourceBytes(hInstance, lpBitmapName, RT_BITMAP);
        if (bytes.empty()) return nullptr;
        auto pixels = decodeDib(bytes, false);
        if (!pixels) {
            SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
            return nullptr;
        }
        for (DWORD& p : pixels->argb) p &= 0xffffff;
        return bitmapFromPixels(*pixels);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DX_API HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) noexcept {
    if (type != IMAGE_BITMAP && type != IMAGE_ICON && type != IMAGE_CURSOR) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Tested ahead of the branches, so the limit covers files too. For them 0 passes through, and
    // without LR_DEFAULTSIZE it means the image's own size.
    if (cx < 0 || cy < 0 || cx > 4096 || cy > 4096) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (fuLoad & LR_LOADFROMFILE) {
        try {
            return loadImageFile(name, type, cx, cy, fuLoad);
        } catch (...) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    if (type == IMAGE_BITMAP) return LoadBitmapW(hInst, name);
    bool icon = type == IMAGE_ICON;
    if (cx == 0) cx = GetSystemMetrics(icon ? SM_CXICON : SM_CXCURSOR);
    if (cy == 0) cy = GetSystemMetrics(icon ? SM_CYICON : SM_CYCURSOR);
    // Icons and cursors from resources are held to 256, tighter than the 4096 allowed for files.
    // The test comes after the zeros have been filled in.
    if (cx < 0 || cy < 0 || cx > 256 || cy > 256) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        return loadImage(hInst, name, icon, cx, cy, (fuLoad & LR_SHARED) != 0);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DX_API BOOL DestroyIcon(HICON hIcon) noexcept {
    auto icon = iconOf(hIcon);
    if (!icon) {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    if (icon->shared) return TRUE;  // the system's shared images stay
    dx::handleRemove(hIcon);
    return TRUE;
}

DX_API HICON CopyIcon(HICON hIcon) noexcept {
    auto icon = iconOf(hIcon);
    if (!icon) {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return nullptr;
    }
    try {
        // Copied field by field with shared left out: the copy gets a handle of its own and no
        // entry in sharedImages.
        IconObject copy;
        copy.icon = icon->icon;
        copy.width = icon->width;
        copy.height = icon->height;
        copy.hotspot = icon->hotspot;
        copy.argb = icon->argb;
        return insertImage(std::move(copy));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DX_API BOOL DestroyCursor(HCURSOR hCursor) noexcept {
    // DestroyIcon would report a bad icon handle, so the lookup is made here first to give the
    // cursor's error code.
    auto icon = iconOf(hCursor);
    if (!icon) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    return DestroyIcon(hCursor);
}

DX_API BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo) noexcept {
    auto icon = iconOf(hIcon);
    if (!icon || !piconinfo) {
        SetLastError(icon ? ERROR_INVALID_PARAMETER : ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    Pixels colour{icon->width, icon->height, icon->argb};
    Pixels mask{icon->width, icon->height, icon->argb};
    for (DWORD& p : colour.argb) p &= 0xffffff;
    // The mask runs opposite to alpha: white where the image is clear, black where it covers.
    for (DWORD& p : mask.argb) p = (p >> 24) ? 0 : 0xffffff;
    piconinfo->fIcon = icon->icon;
    // An icon's stored hotspot isn't used; its middle is reported instead, 16 for an image 32
    // wide.
    piconinfo->xHotspot = static_cast<DWORD>(icon->icon ? icon->width / 2 : icon->hotspot.x);
    piconinfo->yHotspot = static_cast<DWORD>(icon->icon ? icon->height / 2 : icon->hotspot.y);
    // Both bitmaps are newly made for this call, and the caller has to delete them.
    piconinfo->hbmColor = bitmapFromPixels(colour);
    piconinfo->hbmMask = bitmapFromPixels(mask);
    return piconinfo->hbmColor && piconinfo->hbmMask ? TRUE : FALSE;
}

namespace {
// SetCursor stores the handle as given, null included, without looking it up.
HCURSOR currentCursor = nullptr;
}

DX_API HCURSOR SetCursor(HCURSOR hCursor) noexcept {
    std::lock_guard lock(sharedMutex);
    HCURSOR old = currentCursor;
    currentCursor = hCursor;
    return old;
}

DX_API HCURSOR GetCursor() noexcept {
    std::lock_guard lock(sharedMutex);
    return currentCursor;
}
