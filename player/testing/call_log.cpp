/*
 * Provides a table of GDI functions that write their calls as lines of text to a shared log and
 * answer with fixed or scripted values. GDI objects are plain handle values tracked in a list, so
 * that selecting, combining and deleting them can be refused and lines can name them by order. A
 * test sets a script, plays through the table, then takes the log, which also restarts the object
 * numbering. One mutex covers the log and the list; it is not recursive, so code holding it pushes
 * to the log directly instead of calling record.
 */
#include "testing/call_log.h"

#include "testing/text_calls.h"

#include <win/bitmaps.h>
#include <win/devmode.h>
#include <win/errors.h>
#include <win/gdi_drawing.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace player_test {
namespace {

std::mutex logLock;
Log calls;
// Borrowed, not owned: what useScript stored must outlive the calls that read it. Null means the
// default answers.
GdiScript* script = nullptr;
ABORTPROC abortProc = nullptr;
// The GDI objects the table makes: handle values that are never reused,
// named objN by their order since the last take (oldN before it). The DC
// holds one pen, brush and font, a stock one at first; DeleteObject refuses
// one that is selected.
enum class Kind : BYTE { Pen, Brush, Font, Region };
constexpr std::size_t kKinds = 4;
// A deleted object keeps its entry with alive false, since a handle's value is its place in the
// list and removing one would shift those after it.
struct MadeObject {
    Kind kind;
    bool alive;
};
std::vector<MadeObject> made;  // made[i] has the handle value kObjectBase + i + 1
std::size_t madeAtTake = 0;
// Indexed by Kind. A 0 is read back as kStockBase plus the kind, so the first pen selected returns
// 0x7000.
std::array<UINT_PTR, kKinds> selected{};  // 0: what the DC held at first
// What the DC holds at first is "stock" (0x7000 its pen); GetStockObject(N) is stockN.
constexpr UINT_PTR kObjectBase = 0x10000, kStockBase = 0x7000, kStockObjects = 0x7020;

void record(std::string line) { recordCall(std::move(line)); }

std::string narrow(LPCWSTR text) {
    if (!text) return "null";
    std::string out;
    for (; *text; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// Reads by offset with memcpy, as a DEVMODE may lie in a plain byte buffer, such as the one
// devmodeOf builds, with no promise of alignment.
template <class T>
T field(const DEVMODEW* dm, std::size_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(dm) + offset, sizeof value);
    return value;
}

// A 220-byte DEVMODE with no driver data reads "dm=220+0 orientation=1 copies=0 paper=9". Tests
// match this as text, so a change of wording or order breaks them.
std::string describe(const DEVMODEW* dm) {
    if (!dm) return "dm=null";
    return "dm=" + std::to_string(field<WORD>(dm, offsetof(DEVMODEW, dmSize))) + "+" +
           std::to_string(field<WORD>(dm, offsetof(DEVMODEW, dmDriverExtra))) +
           " orientation=" + std::to_string(field<SHORT>(dm, offsetof(DEVMODEW, dmOrientation))) +
           " copies=" + std::to_string(field<SHORT>(dm, offsetof(DEVMODEW, dmCopies))) +
           " paper=" + std::to_string(field<SHORT>(dm, offsetof(DEVMODEW, dmPaperSize)));
}

// 0x7100 and 0x7200 lie outside the ranges isInitial and isStock accept and below kObjectBase, so
// a DC is never taken for an object.
HDC dcValue() { return reinterpret_cast<HDC>(static_cast<UINT_PTR>(0x7100)); }
HDC icValue() { return reinterpret_cast<HDC>(static_cast<UINT_PTR>(0x7200)); }

HDC createDC(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* dm) noexcept {
    record("CreateDCW " + narrow(driver) + " " + narrow(device) + " output=" + narrow(output) + " " + describe(dm));
    return script && script->createDcFails ? nullptr : dcValue();
}
HDC createIC(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* dm) noexcept {
    record("CreateICW " + narrow(driver) + " " + narrow(device) + " output=" + narrow(output) + " " + describe(dm));
    return icValue();
}
HDC resetDC(HDC dc, const DEVMODEW* dm) noexcept {
    // Logged before the answer is chosen, so a reset that fails still shows.
    record("ResetDCW " + describe(dm));
    return script && script->resetDcFails ? nullptr : dc;
}
BOOL deleteDC(HDC dc) noexcept { return record(dc == icValue() ? "DeleteDC ic" : "DeleteDC"), TRUE; }
int setAbortProc(HDC, ABORTPROC proc) noexcept {
    {
        // This scope must end before record, which takes the same mutex.
        std::lock_guard guard(logLock);
        abortProc = proc;
    }
    record(proc ? "SetAbortProc" : "SetAbortProc null");
    return 1;
}
int startDoc(HDC, const DOCINFOW* info) noexcept {
    record("StartDocW name=" + narrow(info->lpszDocName) + " output=" + narrow(info->lpszOutput) +
           " type=" + narrow(info->lpszDatatype) + " size=" + std::to_string(info->cbSize));
    // Runs after the StartDocW line and with the mutex free, so the callback may itself record or
    // take calls. Without a script the job number is 42.
    if (script && script->duringStartDoc) script->duringStartDoc();
    const int answer = script ? script->startDocAnswer : 42;
    if (answer <= 0 && script) SetLastError(script->startDocError);
    return answer;
}
int startPage(HDC) noexcept { return record("StartPage"), 1; }
int endPage(HDC) noexcept {
    record("EndPage");
    // An answer of 0 or less is a failure. The error is set last, so that nothing done for the log
    // can overwrite it.
    if (!script || script->endPageAnswer > 0) return 1;
    SetLastError(script->endPageError);
    return script->endPageAnswer;
}
int endDoc(HDC) noexcept { return record("EndDoc"), 1; }
// The line takes one of three shapes: 4 or 8 input bytes are shown as one or two DWORDs
// ("in=8:0,1"), 67 bytes as the WORD at offset 12 ("in=67:mark 272"), and other lengths, or a null
// input, as the length alone ("in=40").
int extEscape(HDC, int escape, int inBytes, LPCSTR in, int outBytes, LPSTR out) noexcept {
    std::string line = "ExtEscape " + std::to_string(escape) + " in=" + std::to_string(inBytes);
    // The values of the u32 escapes, and the code of a mark block.
    if ((inBytes == 4 || inBytes == 8) && in) {
        for (int at = 0; at < inBytes; at += 4) {
            DWORD value;
            std::memcpy(&value, in + at, 4);
            line += (at == 0 ? ":" : ",") + std::to_string(value);
        }
    } else if (inBytes == 67 && in) {
        WORD code;
        std::memcpy(&code, in + 12, 2);
        line += ":mark " + std::to_string(code);
    }
    record(line + " out=" + std::to_string(outBytes));
    if (!script || !script->escape) return 1;
    // A null pointer becomes an empty span whatever count came with it, so a script can go by the
    // span's size.
    return script->escape(escape, {reinterpret_cast<const BYTE*>(in), in ? static_cast<std::size_t>(inBytes) : 0},
                          {reinterpret_cast<BYTE*>(out), out ? static_cast<std::size_t>(outBytes) : 0});
}
int setICMMode(HDC, int mode) noexcept { return record("SetICMMode " + std::to_string(mode)), 1; }
// An A4 page at 600 dpi with margins of 100 dots, for every DEVMODE.
int getDeviceCaps(HDC, int index) noexcept {
    // The sizes agree: 4760 = 4960 - 2 * 100 and 6816 = 7016 - 2 * 100. Queries are not logged.
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 600;
    case HORZRES: return 4760;
    case VERTRES: return 6816;
    case PHYSICALWIDTH: return 4960;
    case PHYSICALHEIGHT: return 7016;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 100;
    default: return 0;
    }
}

std::string pair(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// %g drops trailing zeros, so 2.0 reads "2", and keeps six significant digits; a smaller
// difference does not show.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A COLORREF has red in its low byte, so pure red reads 0x0000ff.
std::string hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06lx", static_cast<unsigned long>(value));
    return text;
}

bool isInitial(UINT_PTR value) { return value >= kStockBase && value < kStockBase + kKinds; }
bool isStock(UINT_PTR value) { return value >= kStockObjects && value <= kStockObjects + DC_PEN; }
Kind stockKind(UINT_PTR value) {
    switch (value - kStockObjects) {
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN:
    case DC_PEN: return Kind::Pen;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT: return Kind::Font;
    default: return Kind::Brush;
    }
}
// 0x10001 is made[0]. Deleted objects are found too, so callers that need a live one go through
// kindOf. The pointer goes stale when made grows.
const MadeObject* madeOf(UINT_PTR value) {
    return value > kObjectBase && value - kObjectBase <= made.size() ? &made[value - kObjectBase - 1] : nullptr;
}

// Called with the log locked.
std::string nameOf(UINT_PTR value) {
    if (value == 0) return "null";
    if (isInitial(value)) return "stock";
    if (isStock(value)) return "stock" + std::to_string(value - kStockObjects);
    if (!madeOf(value)) return "?";
    // With two objects made before the last take, 0x10002 is "old2" and 0x10003, at index 2, is
    // "obj1".
    const std::size_t index = value - kObjectBase - 1;
    return index < madeAtTake ? "old" + std::to_string(index + 1) : "obj" + std::to_string(index + 1 - madeAtTake);
}
std::string objectName(const void* object) {
    std::lock_guard guard(logLock);
    return nameOf(reinterpret_cast<UINT_PTR>(object));
}

// The kind of a live object, or none.
std::optional<Kind> kindOf(UINT_PTR value) {
    // Null, deleted and unknown handles give none, which selectObject and combineRgn treat as a
    // refusal.
    if (isInitial(value)) return static_cast<Kind>(value - kStockBase);
    if (isStock(value)) return stockKind(value);
    const MadeObject* object = madeOf(value);
    return object && object->alive ? std::optional<Kind>(object->kind) : std::nullopt;
}

// The object is added before its handle is worked out, so the handle is the base plus the new
// size, 0x10001 for the first. One lock covers both the list and the log, so object numbers follow
// the order of the lines.
template <class Handle>
Handle madeObject(Kind kind, const std::string& what) {
    std::lock_guard guard(logLock);
    made.push_back({kind, true});
    const UINT_PTR value = kObjectBase + made.size();
    calls.push_back(what + " -> " + nameOf(value));
    return reinterpret_cast<Handle>(value);
}

int setMapMode(HDC, int mode) noexcept { return record("SetMapMode " + std::to_string(mode)), MM_TEXT; }
// This and the next three answer TRUE and leave the pointer for the previous value unfilled, so a
// caller cannot read earlier state back.
BOOL setWindowOrgEx(HDC, int x, int y, LPPOINT) noexcept { return record("SetWindowOrgEx " + pair(x, y)), TRUE; }
BOOL setWindowExtEx(HDC, int x, int y, LPSIZE) noexcept { return record("SetWindowExtEx " + pair(x, y)), TRUE; }
BOOL setViewportOrgEx(HDC, int x, int y, LPPOINT) noexcept { return record("SetViewportOrgEx " + pair(x, y)), TRUE; }
BOOL setViewportExtEx(HDC, int x, int y, LPSIZE) noexcept { return record("SetViewportExtEx " + pair(x, y)), TRUE; }
int setGraphicsMode(HDC, int mode) noexcept {
    return record("SetGraphicsMode " + std::to_string(mode)), GM_COMPATIBLE;
}
std::string describe(const XFORM* m) {
    if (!m) return "null";
    return number(m->eM11) + " " + number(m->eM12) + " " + number(m->eM21) + " " + number(m->eM22) + " " +
           number(m->eDx) + " " + number(m->eDy);
}
BOOL setWorldTransform(HDC, const XFORM* m) noexcept { return record("SetWorldTransform " + describe(m)), TRUE; }
BOOL modifyWorldTransform(HDC, const XFORM* m, DWORD mode) noexcept {
    return record("ModifyWorldTransform " + describe(m) + " mode=" + std::to_string(mode)), TRUE;
}
// Answers 1 at each depth, and neither this nor restoreDC touches selected: an object selected in
// between still counts as selected afterwards.
int saveDC(HDC) noexcept { return record("SaveDC"), 1; }
BOOL restoreDC(HDC, int saved) noexcept { return record("RestoreDC " + std::to_string(saved)), TRUE; }
HRGN createRectRgn(int left, int top, int right, int bottom) noexcept {
    return madeObject<HRGN>(Kind::Region, "CreateRectRgn " + pair(left, top) + " " + pair(right, bottom));
}
HRGN createRectRgnIndirect(const RECT* r) noexcept {
    return madeObject<HRGN>(Kind::Region, "CreateRectRgnIndirect " + pair(r->left, r->top) + " " +
                                              pair(r->right, r->bottom));
}
// Regions keep no shape here: a combination of live regions answers
// SIMPLEREGION, one naming anything else ERROR.
int combineRgn(HRGN destination, HRGN first, HRGN second, int mode) noexcept {
    std::lock_guard guard(logLock);
    const auto isRegion = [](HRGN region) {
        return kindOf(reinterpret_cast<UINT_PTR>(region)) == Kind::Region;
    };
    // RGN_COPY uses no second region, so null is accepted there. The destination must already be a
    // live region, as in GDI.
    const bool regions = isRegion(destination) && isRegion(first) && (mode == RGN_COPY || isRegion(second));
    calls.push_back("CombineRgn " + nameOf(reinterpret_cast<UINT_PTR>(destination)) + " " +
                    nameOf(reinterpret_cast<UINT_PTR>(first)) + " " + nameOf(reinterpret_cast<UINT_PTR>(second)) +
                    " mode=" + std::to_string(mode) + (regions ? "" : " refused"));
    return regions ? SIMPLEREGION : ERROR;
}
// The region is not marked as selected, since GDI clips to a copy; deleting it right afterwards is
// therefore accepted.
int selectClipRgn(HDC, HRGN region) noexcept { return record("SelectClipRgn " + objectName(region)), SIMPLEREGION; }
// Answers the object of the same kind the DC held before.
HGDIOBJ selectObject(HDC, HGDIOBJ object) noexcept {
    std::lock_guard guard(logLock);
    const auto value = reinterpret_cast<UINT_PTR>(object);
    const std::optional<Kind> kind = kindOf(value);
    calls.push_back("SelectObject " + nameOf(value) + (kind ? "" : " refused"));
    if (!kind) return nullptr;
    // The kind is known here, so the index is valid. With pen obj1 selected first and obj2 next,
    // the answers are 0x7000 and then obj1's handle; putting 0x7000 back works too, as isInitial
    // knows it.
    const UINT_PTR before = std::exchange(selected[static_cast<std::size_t>(*kind)], value);
    return reinterpret_cast<HGDIOBJ>(before ? before : kStockBase + static_cast<UINT_PTR>(*kind));
}
// Stock objects stay; a made object still selected is refused. An object
// the table's system rows made (a bitmap) goes back to the system.
BOOL deleteObject(HGDIOBJ object) noexcept {
    std::lock_guard guard(logLock);
    const auto value = reinterpret_cast<UINT_PTR>(object);
    const std::optional<Kind> kind = kindOf(value);
    // A handle goes to the real DeleteObject when the table never made it and the system knows it.
    // The madeOf test keeps an already deleted made object out of this branch; it is refused below
    // instead.
    if (!kind && !madeOf(value) && GetObjectType(object) != 0) {
        const BOOL deleted = DeleteObject(object);
        calls.push_back(deleted ? "DeleteObject system" : "DeleteObject system refused");
        return deleted;
    }
    // The madeOf test lets stock and initial objects be deleted with TRUE and no effect, even
    // while selected.
    const bool refused = !kind || (madeOf(value) && selected[static_cast<std::size_t>(*kind)] == value);
    calls.push_back("DeleteObject " + nameOf(value) + (refused ? " refused" : ""));
    if (!refused && madeOf(value)) made[value - kObjectBase - 1].alive = false;
    return !refused;
}
// A user style's entries follow its count, a hatch brush's style the rest.
HPEN extCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) noexcept {
    // A null brush is logged as brush=99. Two style entries 10 and 5 read "styles=2:10,5"; the
    // hatch is added for BS_HATCHED only.
    char text[96];
    std::snprintf(text, sizeof text, "ExtCreatePen style=0x%lx width=%lu brush=%u colour=0x%06lx styles=%lu",
                  static_cast<unsigned long>(style), static_cast<unsigned long>(width), brush ? brush->lbStyle : 99u,
                  static_cast<unsigned long>(brush ? brush->lbColor : 0), static_cast<unsigned long>(styleCount));
    std::string line = text;
    for (DWORD i = 0; styles && i < styleCount; ++i) line += (i ? "," : ":") + std::to_string(styles[i]);
    if (brush && brush->lbStyle == BS_HATCHED) line += " hatch=" + std::to_string(brush->lbHatch);
    return madeObject<HPEN>(Kind::Pen, line);
}
HBRUSH createSolidBrush(COLORREF colour) noexcept {
    return madeObject<HBRUSH>(Kind::Brush, "CreateSolidBrush " + hex(colour));
}
HBRUSH createHatchBrush(int style, COLORREF colour) noexcept {
    return madeObject<HBRUSH>(Kind::Brush, "CreateHatchBrush " + std::to_string(style) + " " + hex(colour));
}
HBRUSH createDIBPatternBrushPt(const void* dib, UINT usage) noexcept {
    // Just the header is read, copied because a packed DIB may not be aligned; a null dib logs
    // 0x0x0.
    BITMAPINFOHEADER header{};
    if (dib) std::memcpy(&header, dib, sizeof header);
    return madeObject<HBRUSH>(Kind::Brush, "CreateDIBPatternBrushPt " + std::to_string(header.biWidth) + "x" +
                                               std::to_string(header.biHeight) + "x" +
                                               std::to_string(header.biBitCount) + " usage=" + std::to_string(usage));
}
HGDIOBJ getStockObject(int index) noexcept {
    // Not logged. Index n becomes 0x7020 + n, the value isStock and stockKind work back from.
    if (index < 0 || index > DC_PEN) return nullptr;
    return reinterpret_cast<HGDIOBJ>(kStockObjects + static_cast<UINT_PTR>(index));
}
HPEN createPen(int style, int width, COLORREF colour) noexcept {
    return madeObject<HPEN>(Kind::Pen, "CreatePen " + std::to_string(style) + " " + std::to_string(width) + " " +
                                           hex(colour));
}
COLORREF setBkColor(HDC, COLORREF colour) noexcept { return record("SetBkColor " + hex(colour)), 0; }
COLORREF setTextColor(HDC, COLORREF colour) noexcept { return record("SetTextColor " + hex(colour)), 0; }
int setStretchBltMode(HDC, int mode) noexcept { return record("SetStretchBltMode " + std::to_string(mode)), 1; }
BOOL bitBlt(HDC, int x, int y, int width, int height, HDC source, int, int, DWORD rop) noexcept {
    char text[32];
    std::snprintf(text, sizeof text, " rop=0x%06lx", static_cast<unsigned long>(rop));
    return record("BitBlt " + pair(x, y) + " " + pair(width, height) + (source ? " source" : "") + text), TRUE;
}
int setROP2(HDC, int mode) noexcept { return record("SetROP2 " + std::to_string(mode)), R2_COPYPEN; }
BOOL moveToEx(HDC, int x, int y, LPPOINT) noexcept { return record("MoveToEx " + pair(x, y)), TRUE; }
BOOL lineTo(HDC, int x, int y) noexcept { return record("LineTo " + pair(x, y)), TRUE; }

// Designated initialisers must follow the order in which PlayerGdi declares its members, so a new
// entry goes at the matching place.
constexpr player::PlayerGdi kTable{
    .createDC = createDC,
    .createIC = createIC,
    .resetDC = resetDC,
    .deleteDC = deleteDC,
    .setAbortProc = setAbortProc,
    .startDoc = startDoc,
    .startPage = startPage,
    .endPage = endPage,
    .endDoc = endDoc,
    .extEscape = extEscape,
    .setICMMode = setICMMode,
    .getDeviceCaps = getDeviceCaps,
    .setMapMode = setMapMode,
    .setWindowOrgEx = setWindowOrgEx,
    .setWindowExtEx = setWindowExtEx,
    .setViewportOrgEx = setViewportOrgEx,
    .setViewportExtEx = setViewportExtEx,
    .setGraphicsMode = setGraphicsMode,
    .setWorldTransform = setWorldTransform,
    .modifyWorldTransform = modifyWorldTransform,
    .saveDC = saveDC,
    .restoreDC = restoreDC,
    .createRectRgn = createRectRgn,
    .selectClipRgn = selectClipRgn,
    .selectObject = selectObject,
    .deleteObject = deleteObject,
    .extCreatePen = extCreatePen,
    .setROP2 = setROP2,
    .moveToEx = moveToEx,
    .lineTo = lineTo,
    .createRectRgnIndirect = createRectRgnIndirect,
    .combineRgn = combineRgn,
    .getStockObject = getStockObject,
    .createPen = createPen,
    .setBkColor = setBkColor,
    .setTextColor = setTextColor,
    .setStretchBltMode = setStretchBltMode,
    .bitBlt = bitBlt,
    .createSolidBrush = createSolidBrush,
    .createHatchBrush = createHatchBrush,
    .createDIBPatternBrushPt = createDIBPatternBrushPt,
    .createFontIndirect = recorded::createFontIndirect,
    .getOutlineTextMetrics = recorded::getOutlineTextMetrics,
    .getTextMetrics = recorded::getTextMetrics,
    .getTextFace = recorded::getTextFace,
    .enumFonts = recorded::enumFonts,
    .extTextOut = recorded::extTextOut,
    .setTextAlign = recorded::setTextAlign,
    .setTextJustification = recorded::setTextJustification,
    .setTextCharacterExtra = recorded::setTextCharacterExtra,
};

}  // namespace

void recordCall(std::string line) {
    std::lock_guard guard(logLock);
    calls.push_back(std::move(line));
}

const player::PlayerGdi& recordingGdi() { return kTable; }

// The script is shared by pointer, so changes a test makes to it later apply to the calls that
// follow. Null brings back the default answers.
void useScript(GdiScript* s) {
    std::lock_guard guard(logLock);
    script = s;
}

// Marks the object count along with emptying the log: the next object made is obj1, while those
// still alive keep their handles and read as old.
Log takeCalls() {
    std::lock_guard guard(logLock);
    madeAtTake = made.size();
    return std::exchange(calls, {});
}

// Deleted objects add 0, and objects from before the last take are included.
std::size_t liveObjects() {
    std::lock_guard guard(logLock);
    std::size_t count = 0;
    for (const MadeObject& object : made) count += object.alive;
    return count;
}

// Handles start again at 0x10001, so none may be kept across this call. The log, the script and
// the abort procedure are left as they are.
void resetObjects() {
    std::lock_guard guard(logLock);
    made.clear();
    madeAtTake = 0;
    selected = {};
}

HDC recordedDc() { return dcValue(); }

ABORTPROC recordedAbortProc() {
    std::lock_guard guard(logLock);
    return abortProc;
}

}  // namespace player_test
