// The records a Windows metafile's pictures use, each as the GDI call it
// stands for. Parameters come in reverse order of the call's arguments,
// as the format stores them.
#include "metafile_player.h"

#include "win/gdi.h"
#include "win/gdi_blits.h"
#include "win/gdi_drawing.h"
#include "win/gdi_text.h"
#include "win/regions.h"
#include "win/strings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace dx::gdi {
namespace {

// The picture's objects by index: a create record takes the lowest free
// index, even for a kind the player cannot make, so that later indexes
// still name the objects they were written for.
class ObjectTable {
public:
    explicit ObjectTable(size_t size) : slots_(size) {}
    ~ObjectTable() {
        for (const Slot& s : slots_)
            if (s.handle) DeleteObject(s.handle);
    }
    void add(HGDIOBJ handle) {
        for (Slot& s : slots_) {
            if (!s.used) {
                s = Slot{true, handle};
                return;
            }
        }
        if (handle) DeleteObject(handle);  // no room: the picture asked for too few
    }
    HGDIOBJ get(WORD index) const { return index < slots_.size() ? slots_[index].handle : nullptr; }
    void remove(WORD index) {
        if (index >= slots_.size() || !slots_[index].used) return;
        if (slots_[index].handle) DeleteObject(slots_[index].handle);
        slots_[index] = Slot{};
    }

private:
    struct Slot {
        bool used = false;
        HGDIOBJ handle = nullptr;
    };
    std::vector<Slot> slots_;
};

// The points of a POLYGON or POLYLINE kind, from word `first` on.
std::vector<POINT> pointsOf(const MetaRecord& r, size_t first, size_t count) {
    std::vector<POINT> points(count);
    for (size_t i = 0; i < count; ++i) points[i] = POINT{r.value(first + 2 * i), r.value(first + 2 * i + 1)};
    return points;
}

// Text of the picture's code page (the ANSI one) as UTF-16.
std::u16string textOf(std::span<const BYTE> bytes, size_t count) {
    count = std::min(count, bytes.size());
    std::u16string out(count, u'\0');
    if (count == 0) return out;
    int made = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(count),
                                   reinterpret_cast<LPWSTR>(out.data()), static_cast<int>(count));
    out.resize(made > 0 ? static_cast<size_t>(made) : 0);
    return out;
}

HGDIOBJ fontOf(const MetaRecord& r) {
    LOGFONTW lf{};
    lf.lfHeight = r.value(0);
    lf.lfWidth = r.value(1);
    lf.lfEscapement = r.value(2);
    lf.lfOrientation = r.value(3);
    lf.lfWeight = r.value(4);
    std::span<const BYTE> bytes = r.bytesFrom(5);
    BYTE flags[8]{};
    std::memcpy(flags, bytes.data(), std::min<size_t>(8, bytes.size()));
    lf.lfItalic = flags[0];
    lf.lfUnderline = flags[1];
    lf.lfStrikeOut = flags[2];
    lf.lfCharSet = flags[3];
    lf.lfOutPrecision = flags[4];
    lf.lfClipPrecision = flags[5];
    lf.lfQuality = flags[6];
    lf.lfPitchAndFamily = flags[7];
    std::span<const BYTE> face = bytes.size() > 8 ? bytes.subspan(8) : std::span<const BYTE>();
    size_t length = 0;
    while (length < face.size() && length < LF_FACESIZE - 1 && face[length]) ++length;
    std::u16string name = textOf(face, length);
    std::copy(name.begin(), name.end(), reinterpret_cast<char16_t*>(lf.lfFaceName));
    return CreateFontIndirectW(&lf);
}

void textOut(HDC hdc, const MetaRecord& r) {
    size_t count = r.word(0);
    size_t words = (count + 1) / 2;
    if (!r.has(1 + words + 2)) return;
    std::u16string text = textOf(r.bytesFrom(1), count);
    TextOutW(hdc, r.value(1 + words + 1), r.value(1 + words), reinterpret_cast<LPCWSTR>(text.c_str()),
             static_cast<int>(text.size()));
}

void extTextOut(HDC hdc, const MetaRecord& r) {
    if (!r.has(4)) return;
    int y = r.value(0), x = r.value(1);
    size_t count = r.word(2);
    UINT options = r.word(3);
    size_t at = 4;
    RECT box{}, *rect = nullptr;
    if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
        if (!r.has(at + 4)) return;
        box = RECT{r.value(at), r.value(at + 1), r.value(at + 2), r.value(at + 3)};
        rect = &box;
        at += 4;
    }
    size_t words = (count + 1) / 2;
    if (!r.has(at + words)) return;
    std::u16string text = textOf(r.bytesFrom(at), count);
    at += words;
    // Advances are there when the record holds one per character.
    std::vector<INT> dx;
    if (r.has(at + count) && text.size() == count) {
        for (size_t i = 0; i < count; ++i) dx.push_back(r.value(at + i));
    }
    ExtTextOutW(hdc, x, y, options & (ETO_OPAQUE | ETO_CLIPPED), rect, reinterpret_cast<LPCWSTR>(text.c_str()),
                static_cast<UINT>(text.size()), dx.empty() ? nullptr : dx.data());
}

void polyPolygon(HDC hdc, const MetaRecord& r) {
    size_t polygons = r.word(0);
    if (polygons == 0 || !r.has(1 + polygons)) return;
    std::vector<INT> counts;
    size_t total = 0;
    for (size_t i = 0; i < polygons; ++i) {
        counts.push_back(r.word(1 + i));
        total += counts.back();
    }
    if (!r.has(1 + polygons + 2 * total)) return;
    std::vector<POINT> points = pointsOf(r, 1 + polygons, total);
    PolyPolygon(hdc, points.data(), counts.data(), static_cast<int>(polygons));
}

// How many parameter words each simple kind needs.
size_t wordsNeeded(WORD function) {
    switch (function) {
        case META_SETBKMODE:
        case META_SETROP2:
        case META_SETPOLYFILLMODE:
        case META_SETSTRETCHBLTMODE:
        case META_SETTEXTCHAREXTRA:
        case META_RESTOREDC:
        case META_SELECTOBJECT:
        case META_SETTEXTALIGN:
        case META_DELETEOBJECT: return 1;
        case META_SETBKCOLOR:
        case META_SETTEXTCOLOR:
        case META_SETWINDOWORG:
        case META_SETWINDOWEXT:
        case META_OFFSETWINDOWORG:
        case META_LINETO:
        case META_MOVETO:
        case META_OFFSETCLIPRGN:
        case META_SETTEXTJUSTIFICATION: return 2;
        case META_CREATEBRUSHINDIRECT: return 4;
        case META_CREATEPENINDIRECT:
        case META_SCALEWINDOWEXT:
        case META_EXCLUDECLIPRECT:
        case META_INTERSECTCLIPRECT:
        case META_ELLIPSE:
        case META_RECTANGLE:
        case META_SETPIXEL: return 4 + (function == META_CREATEPENINDIRECT);
        case META_ROUNDRECT:
        case META_PATBLT: return 6;
        case META_ARC:
        case META_PIE:
        case META_CHORD: return 8;
        case META_CREATEFONTINDIRECT: return 9;
        default: return 0;
    }
}

// The picture's SaveDC levels above the one the player began at: a
// RestoreDC of the picture reaches no state it did not save.
struct Levels {
    int base = 0;   // the level of the player's own save
    int depth = 0;  // the picture's saves since

    void save(HDC hdc) {
        if (SaveDC(hdc) > 0) ++depth;
    }
    void restore(HDC hdc, int level) {
        int target = level < 0 ? base + depth + level + 1 : level;  // the level to go back to
        if (target <= base || target > base + depth) return;
        if (RestoreDC(hdc, target)) depth = target - base - 1;
    }
};

void playRecord(HDC hdc, const MetaRecord& r, ObjectTable& objects, Levels& levels) {
    if (!r.has(wordsNeeded(r.function()))) {
        // A create record too short still takes its index.
        WORD f = r.function();
        if (f == META_CREATEBRUSHINDIRECT || f == META_CREATEPENINDIRECT || f == META_CREATEFONTINDIRECT) objects.add(nullptr);
        return;
    }
    auto v = [&](size_t i) { return static_cast<int>(r.value(i)); };
    switch (r.function()) {
        case META_SAVEDC: levels.save(hdc); break;
        case META_RESTOREDC: levels.restore(hdc, v(0)); break;
        case META_SETBKMODE: SetBkMode(hdc, v(0)); break;
        case META_SETROP2: SetROP2(hdc, v(0)); break;
        case META_SETPOLYFILLMODE: SetPolyFillMode(hdc, v(0)); break;
        case META_SETSTRETCHBLTMODE: SetStretchBltMode(hdc, v(0)); break;
        case META_SETTEXTCHAREXTRA: SetTextCharacterExtra(hdc, v(0)); break;
        case META_SETTEXTALIGN: SetTextAlign(hdc, r.word(0)); break;
        case META_SETTEXTJUSTIFICATION: SetTextJustification(hdc, v(1), v(0)); break;
        case META_SETBKCOLOR: SetBkColor(hdc, r.dword(0)); break;
        case META_SETTEXTCOLOR: SetTextColor(hdc, r.dword(0)); break;
        case META_SETWINDOWORG: SetWindowOrgEx(hdc, v(1), v(0), nullptr); break;
        case META_SETWINDOWEXT: SetWindowExtEx(hdc, v(1), v(0), nullptr); break;
        case META_OFFSETWINDOWORG: OffsetWindowOrgEx(hdc, v(1), v(0), nullptr); break;
        case META_SCALEWINDOWEXT: ScaleWindowExtEx(hdc, v(3), v(2), v(1), v(0), nullptr); break;
        case META_MOVETO: MoveToEx(hdc, v(1), v(0), nullptr); break;
        case META_LINETO: LineTo(hdc, v(1), v(0)); break;
        case META_EXCLUDECLIPRECT: ExcludeClipRect(hdc, v(3), v(2), v(1), v(0)); break;
        case META_INTERSECTCLIPRECT: IntersectClipRect(hdc, v(3), v(2), v(1), v(0)); break;
        case META_OFFSETCLIPRGN: OffsetClipRgn(hdc, v(1), v(0)); break;
        case META_ELLIPSE: Ellipse(hdc, v(3), v(2), v(1), v(0)); break;
        case META_RECTANGLE: Rectangle(hdc, v(3), v(2), v(1), v(0)); break;
        case META_ROUNDRECT: RoundRect(hdc, v(5), v(4), v(3), v(2), v(1), v(0)); break;
        case META_ARC: Arc(hdc, v(7), v(6), v(5), v(4), v(3), v(2), v(1), v(0)); break;
        case META_PIE: Pie(hdc, v(7), v(6), v(5), v(4), v(3), v(2), v(1), v(0)); break;
        case META_CHORD: Chord(hdc, v(7), v(6), v(5), v(4), v(3), v(2), v(1), v(0)); break;
        case META_SETPIXEL: SetPixel(hdc, v(3), v(2), r.dword(0)); break;
        case META_PATBLT: PatBlt(hdc, v(5), v(4), v(3), v(2), r.dword(0)); break;
        case META_POLYGON:
        case META_POLYLINE: {
            size_t count = r.word(0);
            if (!r.has(1 + 2 * count)) break;
            std::vector<POINT> points = pointsOf(r, 1, count);
            if (r.function() == META_POLYGON) {
                Polygon(hdc, points.data(), static_cast<int>(count));
            } else {
                Polyline(hdc, points.data(), static_cast<int>(count));
            }
            break;
        }
        case META_POLYPOLYGON: polyPolygon(hdc, r); break;
        case META_TEXTOUT: textOut(hdc, r); break;
        case META_EXTTEXTOUT: extTextOut(hdc, r); break;
        case META_SELECTOBJECT:
            if (HGDIOBJ object = objects.get(r.word(0))) SelectObject(hdc, object);
            break;
        case META_DELETEOBJECT: objects.remove(r.word(0)); break;
        case META_CREATEPENINDIRECT: {
            // LOGPEN16: style, width as a point (x used), colour.
            objects.add(CreatePen(v(0), v(1), r.dword(3)));
            break;
        }
        case META_CREATEBRUSHINDIRECT: {
            LOGBRUSH lb{r.word(0), r.dword(1), static_cast<ULONG_PTR>(r.word(3))};
            // A pattern brush needs a bitmap this record cannot carry.
            objects.add(lb.lbStyle == BS_SOLID || lb.lbStyle == BS_NULL || lb.lbStyle == BS_HATCHED ? CreateBrushIndirect(&lb)
                                                                                                    : nullptr);
            break;
        }
        case META_CREATEFONTINDIRECT: objects.add(fontOf(r)); break;
        // Kinds the pictures do not use still take their object's index.
        case META_CREATEPALETTE:
        case META_CREATEPATTERNBRUSH:
        case META_DIBCREATEPATTERNBRUSH:
        case META_CREATEREGION: objects.add(nullptr); break;
        default: break;  // the mapping belongs to the player; other kinds are skipped
    }
}

}  // namespace

void playWindowsMetafile(HDC hdc, const WindowsMetafile& metafile) {
    ObjectTable objects(metafile.header.mtNoObjects);
    // The DC's own objects are selected again (RestoreDC) before the
    // picture's are deleted with the table.
    Levels levels;
    levels.base = SaveDC(hdc);
    if (levels.base <= 0) return;
    for (size_t i = 0; i < metafile.records.size(); ++i) playRecord(hdc, metafile.record(i), objects, levels);
    RestoreDC(hdc, levels.base);
}

}  // namespace dx::gdi
