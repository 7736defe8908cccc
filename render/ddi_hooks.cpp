// The forwarding hooks: check the PDEV, remember it as the current one, and
// call the same slot of the table the PDEV carries. Drawing hooks offer
// their calls at hook points around the core call.
#include "ddi_hooks.h"

#include "hook_points.h"
#include "host_escapes.h"
#include "pdev_registry.h"
#include "pdl_table.h"

#include <pscore/ps_model_record.h>
#include <settings/host_object.h>
#include <win/errors.h>

#include <cstring>
#include <tuple>
#include <type_traits>

namespace rk {
namespace {

using pscore::PdlPdevPrefix;

// Handed to checkPdev as its second argument and fixed per hook at compile time. With the test on,
// a cancelled job's call stops before the core; hooks that pass kNoCancelTest, such as DrvEndDoc
// and DrvDisableSurface, still reach it, so a cancelled document can be wound up.
constexpr bool kCancelTest = true;
constexpr bool kNoCancelTest = false;
// A bit of the PostScript model record's dwSwitches, read by macroStateAtStartDoc.
constexpr DWORD kMacroOnStartDoc = 0x8000;

// A null surface gives a null PDEV pointer, so the hooks need no test of their own and leave the
// refusal to checkPdev.
const void* pdevOf(const SURFOBJ* so) { return so ? so->dhpdev : nullptr; }

// The value a hook answers when it cannot call the core: FALSE, 0 or a null handle or pointer, by
// value initialisation. The constexpr test drops the return statement for void hooks, which could
// not compile it.
template <class R>
R failed() {
    if constexpr (!std::is_void_v<R>) return R{};
}

// R is named by the caller while A is deduced from the arguments, and together they form the type
// the slot is called through. Each argument must therefore already have exactly the core
// function's parameter type: an int passed where the core takes a ULONG_PTR would still compile,
// but call through the wrong signature.
template <int Slot, class R, class... A>
R callCore(const void* table, A... a) {
    auto core = slotAs<R (*)(A...) noexcept>(table, Slot);
    // buildDrvFnTable offers GDI only rows whose slot is filled, but the table it was given need
    // not be the one read here, so an empty slot ends in an error code instead of a call through
    // null.
    if (core == nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return failed<R>();
    }
    return core(a...);
}

// Steps of the plain hook: check, current PDEV, core call.
template <int Slot, bool CancelTest, class R, class... A>
R plainHook(const void* pdev, A... a) {
    // The PDEV to check comes apart from the core's arguments, because some calls carry it
    // directly and others inside a surface. That is why hooks taking a DHPDEV pass it twice: once
    // for this check, once for the core.
    PdlPdevPrefix* p = checkPdev(pdev, CancelTest);
    if (p == nullptr) return failed<R>();
    // Set before the core runs, so that code reached from it finds this PDEV. It is not put back
    // afterwards and stays until another hook sets its own.
    setCurrentPdev(p);
    return callCore<Slot, R>(p->pDdiTable, a...);
}

// A document or page call: the surface is the PDEV's current one meanwhile.
template <int Slot, bool CancelTest, class... A>
BOOL surfaceHook(SURFOBJ* so, A... a) {
    PdlPdevPrefix* p = checkPdev(pdevOf(so), CancelTest);
    if (p == nullptr) return FALSE;
    setCurrentPdev(p);
    // Valid only for the length of the core call. Afterwards the field goes to null, not to its
    // former value, and since it is written through p, the PDEV has to outlive the core call.
    p->pCurrentSurface = so;
    const BOOL result = callCore<Slot, BOOL>(p->pDdiTable, so, a...);
    p->pCurrentSurface = nullptr;
    return result;
}

// Widens one argument to the common size of a hook block's argument array. Pointers need
// reinterpret_cast and integers static_cast, as neither cast accepts both kinds.
template <class T>
ULONG_PTR toSlot(T v) {
    if constexpr (std::is_pointer_v<T>) return reinterpret_cast<ULONG_PTR>(v);
    else return static_cast<ULONG_PTR>(v);
}
// The reverse of toSlot. A value wider than T loses its upper bits: for a 32-bit T, 0x100000005
// comes back as 5.
template <class T>
T fromSlot(ULONG_PTR v) {
    if constexpr (std::is_pointer_v<T>) return reinterpret_cast<T>(v);
    else return static_cast<T>(v);
}

// Overwrites every argument, not just changed ones. This works because the block was filled with
// the call's own values, so whatever the hook's handler left alone returns as it was.
template <class Tuple, std::size_t... I>
void takeBack(Tuple& args, const HookCallBlock& block, std::index_sequence<I...>) {
    ((std::get<I>(args) = fromSlot<std::tuple_element_t<I, Tuple>>(block.arguments[I])), ...);
}

// The drawing hook: the plain hook with the hook points of ids
// FirstId (journalled job) / FirstId + 1 (any other) around the core call.
template <int Slot, DWORD FirstId, class... A>
BOOL drawingOn(PdlPdevPrefix* p, A... a) {
    setCurrentPdev(p);
    // Each drawing hook takes two consecutive ids. DrvPaint, with FirstId 13, asks for 13 in a
    // recorded job and 14 otherwise, so a new hook needs a pair that no other uses.
    const DWORD id = p->iPdevJfMode == pscore::kJfRecorded ? FirstId : FirstId + 1;
    // The common path: when nobody wants this point, the arguments go straight to the core and
    // neither block nor tuple is built.
    if (!hookWanted(p, id)) return callCore<Slot, BOOL>(p->pDdiTable, a...);
    // The argument array has a fixed size. DrvStretchBltROP needs the most places, 13; a longer
    // call fails to compile here.
    static_assert(sizeof...(A) <= kMaxHookArguments);
    HookCallBlock block{kHookInitialFlags, {toSlot(a)...}};
    std::tuple<A...> args{a...};
    BOOL result = TRUE;
    // The first query, before the core call. If it answers false, its flags and arguments are not
    // acted on and the core runs with the original ones.
    if (hostHookQuery(p, id, &block)) {
        // Without kHookHasResult the result is TRUE, whatever kHookResult says. So a handler that
        // only sets kHookSkipCore makes the call succeed undrawn; to make it fail it sets
        // kHookHasResult and leaves kHookResult clear.
        result = (block.flags & kHookHasResult) ? ((block.flags & kHookResult) ? TRUE : FALSE) : TRUE;
        if (block.flags & kHookTakeArguments) takeBack(args, block, std::index_sequence_for<A...>{});
        // Leaves before the second query too, so a skipped call is offered once only.
        if (block.flags & kHookSkipCore) return result;
    }
    // The core's answer replaces any result from the first query, which therefore counts only when
    // the core is skipped. The arguments come from the tuple, and so include those taken back.
    result = std::apply([p](A... x) { return callCore<Slot, BOOL>(p->pDdiTable, x...); }, args);
    // Clearing this flag tells the handler that the core has run. The same block is offered again
    // with the other flags and the arguments as the first query left them; the core's result is
    // not written into it.
    block.flags &= ~DWORD{kHookBefore};
    if (hostHookQuery(p, id, &block) && (block.flags & kHookHasResult))
        result = (block.flags & kHookResult) ? TRUE : FALSE;
    return result;
}

template <int Slot, DWORD FirstId, class... A>
BOOL drawingHook(const void* pdev, A... a) {
    // Drawing is subject to the cancel test in every case. The PDEV is a parameter of its own
    // because callers choose which surface supplies it.
    PdlPdevPrefix* p = checkPdev(pdev, kCancelTest);
    return p ? drawingOn<Slot, FirstId>(p, a...) : FALSE;
}

// Either the host object or its PostScript record may be absent, and the answer is then false. A
// host object that is present must have a model record.
bool macroStateAtStartDoc(const PdlPdevPrefix* p) {
    const ds::HostObject* host = p->pHostObject;
    const ds::PsModelRecord* ps = host ? host->pModelRecord->pPsModelRecord : nullptr;
    return ps != nullptr && (ps->dwSwitches & kMacroOnStartDoc) != 0;
}

// Input shorter than a DWORD is refused, so 3 bytes answer false. The number is copied out because
// the caller's buffer need not be aligned for a DWORD.
bool fontEscapeSupported(ULONG inSize, const void* in) {
    if (in == nullptr || inSize < sizeof(DWORD)) return false;
    DWORD escape = 0;
    std::memcpy(&escape, in, sizeof escape);
    return hostFontEscSupport(&escape) != 0;
}

}  // namespace
}  // namespace rk

using rk::kCancelTest;
using rk::kNoCancelTest;

// This list alone decides the answer to a font escape query, as the core is not asked: 513 gives
// 1, 512 gives 0. Support for a further escape has to be entered here.
extern "C" ULONG hostFontEscSupport(const DWORD* escape) noexcept {
    if (escape == nullptr) return 0;
    switch (*escape) {
    case 8: case 256: case 513: case 514: return 1;
    default: return 0;
    }
}

extern "C" void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) noexcept {
    rk::plainHook<rk::kSlotCompletePDEV, kNoCancelTest, void>(dhpdev, dhpdev, hdev);
}
extern "C" HSURF DrvEnableSurface(DHPDEV dhpdev) noexcept {
    return rk::plainHook<rk::kSlotEnableSurface, kCancelTest, HSURF>(dhpdev, dhpdev);
}
extern "C" void DrvDisableSurface(DHPDEV dhpdev) noexcept {
    rk::plainHook<rk::kSlotDisableSurface, kNoCancelTest, void>(dhpdev, dhpdev);
}
extern "C" BOOL DrvTextOut(SURFOBJ* so, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                           BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix) noexcept {
    return rk::drawingHook<rk::kSlotTextOut, 21>(rk::pdevOf(so), so, str, font, clip, extra, opaque, fore, back, origin,
                                                 mix);
}
extern "C" PIFIMETRICS DrvQueryFont(DHPDEV dhpdev, ULONG_PTR file, ULONG face, ULONG_PTR* id) noexcept {
    return rk::plainHook<rk::kSlotQueryFont, kCancelTest, PIFIMETRICS>(dhpdev, dhpdev, file, face, id);
}
extern "C" PVOID DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id) noexcept {
    return rk::plainHook<rk::kSlotQueryFontTree, kNoCancelTest, PVOID>(dhpdev, dhpdev, file, face, mode, id);
}
extern "C" LONG DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data,
                                 PVOID buffer, ULONG size) noexcept {
    return rk::plainHook<rk::kSlotQueryFontData, kCancelTest, LONG>(dhpdev, dhpdev, font, mode, glyph, data, buffer,
                                                                    size);
}
extern "C" ULONG DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ* font) noexcept {
    return rk::plainHook<rk::kSlotGetGlyphMode, kCancelTest, ULONG>(dhpdev, dhpdev, font);
}
extern "C" BOOL DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths,
                                      ULONG count) noexcept {
    return rk::plainHook<rk::kSlotQueryAdvanceWidths, kCancelTest, BOOL>(dhpdev, dhpdev, font, mode, glyphs, widths,
                                                                         count);
}
// A PDEV that validPdev turns down passes over the library test and is left to surfaceHook's own
// check, which fails the call.
extern "C" BOOL DrvStartDoc(SURFOBJ* so, LPWSTR docName, DWORD jobId) noexcept {
    // The job's procsets come from the language library: without it the job would
    // silently differ (no error handler), so it does not start.
    if (pscore::PdlPdevPrefix* p = rk::validPdev(rk::pdevOf(so)); p && p->pHostObject && !p->pHostObject->hLangModule) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    const BOOL result = rk::surfaceHook<rk::kSlotStartDoc, kCancelTest>(so, docName, jobId);
    // Runs after the core whatever it answered, and only ever sets the flag; a clear switch leaves
    // the flag as it stands.
    if (pscore::PdlPdevPrefix* p = rk::validPdev(rk::pdevOf(so)); p && rk::macroStateAtStartDoc(p))
        p->fInMacroState = 1;
    return result;
}
extern "C" BOOL DrvStartPage(SURFOBJ* so) noexcept {
    // Checked here as well as in surfaceHook, because the macro flag must be set before the core
    // starts the page. It stays set if the core then fails.
    pscore::PdlPdevPrefix* p = rk::checkPdev(rk::pdevOf(so), kCancelTest);
    if (p == nullptr) return FALSE;
    p->fInMacroState = 1;
    return rk::surfaceHook<rk::kSlotStartPage, kCancelTest>(so);
}
extern "C" BOOL DrvSendPage(SURFOBJ* so) noexcept { return rk::surfaceHook<rk::kSlotSendPage, kCancelTest>(so); }
// Without the cancel test, so that the core can close a cancelled document.
extern "C" BOOL DrvEndDoc(SURFOBJ* so, FLONG flags) noexcept {
    return rk::surfaceHook<rk::kSlotEndDoc, kNoCancelTest>(so, flags);
}
extern "C" BOOL DrvStartBanding(SURFOBJ* so, POINTL* origin) noexcept {
    return rk::surfaceHook<rk::kSlotStartBanding, kCancelTest>(so, origin);
}
extern "C" BOOL DrvNextBand(SURFOBJ* so, POINTL* origin) noexcept {
    return rk::surfaceHook<rk::kSlotNextBand, kCancelTest>(so, origin);
}
// Goes to the host's own escape handling instead of a table slot, so the check and the current
// PDEV, otherwise plainHook's work, are done by hand.
extern "C" ULONG DrvEscape(SURFOBJ* so, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out) noexcept {
    pscore::PdlPdevPrefix* p = rk::checkPdev(rk::pdevOf(so), kCancelTest);
    if (p == nullptr) return 0;
    rk::setCurrentPdev(p);
    return hostEscape(p, so, escape, inSize, in, outSize, out);
}
// Uses plainHook although it may draw: no hook point is offered for it.
extern "C" ULONG DrvDrawEscape(SURFOBJ* so, ULONG escape, CLIPOBJ* clip, RECTL* rect, ULONG inSize, PVOID in) noexcept {
    return rk::plainHook<rk::kSlotDrawEscape, kCancelTest, ULONG>(rk::pdevOf(so), so, escape, clip, rect, inSize, in);
}
// The PDEV is the target surface's, not that of the pattern or mask.
extern "C" BOOL DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                                ULONG hatch) noexcept {
    return rk::plainHook<rk::kSlotRealizeBrush, kCancelTest, BOOL>(rk::pdevOf(target), brush, target, pattern, mask,
                                                                   xlate, hatch);
}
extern "C" ULONG DrvDitherColor(DHPDEV dhpdev, ULONG mode, ULONG rgb, ULONG* dither) noexcept {
    return rk::plainHook<rk::kSlotDitherColor, kCancelTest, ULONG>(dhpdev, dhpdev, mode, rgb, dither);
}
extern "C" BOOL DrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                          RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush,
                          POINTL* brushOrigin, ROP4 rop) noexcept {
    return rk::drawingHook<rk::kSlotBitBlt, 7>(rk::pdevOf(target), target, source, mask, clip, xlate, targetRect,
                                               sourcePoint, maskPoint, brush, brushOrigin, rop);
}
extern "C" BOOL DrvStretchBlt(SURFOBJ* dest, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                              COLORADJUSTMENT* colour, POINTL* halftoneOrigin, RECTL* destRect, RECTL* sourceRect,
                              POINTL* maskPoint, ULONG mode) noexcept {
    return rk::drawingHook<rk::kSlotStretchBlt, 15>(rk::pdevOf(dest), dest, source, mask, clip, xlate, colour,
                                                    halftoneOrigin, destRect, sourceRect, maskPoint, mode);
}
extern "C" BOOL DrvCopyBits(SURFOBJ* dest, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* destRect,
                            POINTL* sourcePoint) noexcept {
    // A copy from a device surface cannot be read back: the destination is erased to white.
    if (source != nullptr && source->iType != STYPE_BITMAP) return EngEraseSurface(dest, destRect, 0xFFFFFFFF);
    // Either side of a copy may be the one that belongs to the device. The destination's PDEV
    // comes first; if it has none, or there is no destination, the source's is taken.
    const void* pdev = dest && dest->dhpdev ? dest->dhpdev : rk::pdevOf(source);
    return rk::drawingHook<rk::kSlotCopyBits, 9>(pdev, dest, source, clip, xlate, destRect, sourcePoint);
}
extern "C" BOOL DrvPaint(SURFOBJ* so, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix) noexcept {
    return rk::drawingHook<rk::kSlotPaint, 13>(rk::pdevOf(so), so, clip, brush, brushOrigin, mix);
}
extern "C" BOOL DrvStrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                              POINTL* brushOrigin, LINEATTRS* line, MIX mix) noexcept {
    return rk::drawingHook<rk::kSlotStrokePath, 17>(rk::pdevOf(so), so, path, clip, xform, brush, brushOrigin, line,
                                                    mix);
}
extern "C" BOOL DrvFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                            FLONG options) noexcept {
    return rk::drawingHook<rk::kSlotFillPath, 11>(rk::pdevOf(so), so, path, clip, brush, brushOrigin, mix, options);
}
extern "C" BOOL DrvStrokeAndFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                                     LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix,
                                     FLONG options) noexcept {
    return rk::drawingHook<rk::kSlotStrokeAndFillPath, 19>(rk::pdevOf(so), so, path, clip, xform, stroke, line, fill,
                                                           brushOrigin, mix, options);
}
extern "C" ULONG DrvFontManagement(SURFOBJ* so, FONTOBJ* font, ULONG mode, ULONG inSize, PVOID in, ULONG outSize,
                                   PVOID out) noexcept {
    // Answered before any PDEV check, so the query also works without a surface and leaves the
    // current PDEV alone.
    if (mode == QUERYESCSUPPORT) return rk::fontEscapeSupported(inSize, in) ? 1 : 0;
    return rk::plainHook<rk::kSlotFontManagement, kCancelTest, ULONG>(rk::pdevOf(so), so, font, mode, inSize, in,
                                                                      outSize, out);
}
extern "C" BOOL DrvQuerySpoolType(DHPDEV dhpdev, LPWSTR spoolType) noexcept {
    // Written out instead of using plainHook, which would call through the PDEV's own table.
    pscore::PdlPdevPrefix* p = rk::checkPdev(dhpdev, kNoCancelTest);
    if (p == nullptr) return FALSE;
    rk::setCurrentPdev(p);
    // Through the host object's generator table, whatever table the PDEV carries.
    return rk::callCore<rk::kSlotQuerySpoolType, BOOL>(p->pHostObject->pPdlFuncTable, dhpdev, spoolType);
}
extern "C" BOOL DrvAlphaBlend(SURFOBJ* dest, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* destRect,
                              RECTL* sourceRect, BLENDOBJ* blend) noexcept {
    return rk::drawingHook<rk::kSlotAlphaBlend, 26>(rk::pdevOf(dest), dest, source, clip, xlate, destRect, sourceRect,
                                                    blend);
}
extern "C" BOOL DrvGradientFill(SURFOBJ* so, CLIPOBJ* clip, XLATEOBJ* xlate, TRIVERTEX* vertices, ULONG vertexCount,
                                PVOID mesh, ULONG meshCount, RECTL* bounds, POINTL* ditherOrigin, ULONG mode) noexcept {
    return rk::drawingHook<rk::kSlotGradientFill, 28>(rk::pdevOf(so), so, clip, xlate, vertices, vertexCount, mesh,
                                                      meshCount, bounds, ditherOrigin, mode);
}
extern "C" BOOL DrvIcmCheckBitmapBits(DHPDEV dhpdev, HANDLE transform, SURFOBJ* so, PBYTE result) noexcept {
    return rk::plainHook<rk::kSlotIcmCheckBitmapBits, kCancelTest, BOOL>(dhpdev, dhpdev, transform, so, result);
}
extern "C" HANDLE DrvIcmCreateColorTransform(DHPDEV dhpdev, LOGCOLORSPACEW* space, PVOID sourceProfile,
                                             ULONG sourceSize, PVOID destProfile, ULONG destSize, PVOID targetProfile,
                                             ULONG targetSize, DWORD reserved) noexcept {
    return rk::plainHook<rk::kSlotIcmCreateColorTransform, kCancelTest, HANDLE>(
        dhpdev, dhpdev, space, sourceProfile, sourceSize, destProfile, destSize, targetProfile, targetSize, reserved);
}
extern "C" BOOL DrvIcmDeleteColorTransform(DHPDEV dhpdev, HANDLE transform) noexcept {
    return rk::plainHook<rk::kSlotIcmDeleteColorTransform, kCancelTest, BOOL>(dhpdev, dhpdev, transform);
}
extern "C" BOOL DrvPlgBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                          COLORADJUSTMENT* colour, POINTL* brushOrigin, POINTFIX* points, RECTL* sourceRect,
                          POINTL* maskPoint, ULONG mode) noexcept {
    return rk::drawingHook<rk::kSlotPlgBlt, 30>(rk::pdevOf(target), target, source, mask, clip, xlate, colour,
                                                brushOrigin, points, sourceRect, maskPoint, mode);
}
extern "C" BOOL DrvQueryDeviceSupport(SURFOBJ* so, XLATEOBJ* xlate, XFORMOBJ* xform, ULONG type, ULONG inSize,
                                      PVOID in, ULONG outSize, PVOID out) noexcept {
    return rk::plainHook<rk::kSlotQueryDeviceSupport, kCancelTest, BOOL>(rk::pdevOf(so), so, xlate, xform, type, inSize,
                                                                         in, outSize, out);
}
extern "C" ULONG DrvQueryPerBandInfo(SURFOBJ* so, PERBANDINFO* info) noexcept {
    return rk::plainHook<rk::kSlotQueryPerBandInfo, kCancelTest, ULONG>(rk::pdevOf(so), so, info);
}
extern "C" BOOL DrvStretchBltROP(SURFOBJ* dest, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                                 COLORADJUSTMENT* colour, POINTL* halftoneOrigin, RECTL* destRect, RECTL* sourceRect,
                                 POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop) noexcept {
    return rk::drawingHook<rk::kSlotStretchBltROP, 32>(rk::pdevOf(dest), dest, source, mask, clip, xlate, colour,
                                                       halftoneOrigin, destRect, sourceRect, maskPoint, mode, brush,
                                                       rop);
}
extern "C" BOOL DrvTransparentBlt(SURFOBJ* dest, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* destRect,
                                  RECTL* sourceRect, ULONG transparentColour, ULONG reserved) noexcept {
    return rk::drawingHook<rk::kSlotTransparentBlt, 34>(rk::pdevOf(dest), dest, source, clip, xlate, destRect,
                                                        sourceRect, transparentColour, reserved);
}
