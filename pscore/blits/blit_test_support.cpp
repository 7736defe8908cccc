/*
 * Swaps the engine's service table for functions that log their arguments and return a preset
 * answer, so a test can inspect what a blit handed back without anything being drawn. The log and
 * the answer are shared by the whole process, and constructing a recorder resets both. The
 * destructor puts back the table it found. The bitmap helper wraps a locked engine surface whose
 * pixels a test writes directly.
 */
#include "blits/blit_test_support.h"

#include <cstring>

namespace pscore::testing {
namespace {

std::vector<EngineCall> gCalls;

EngineCall call(const char* service, ULONG value, SURFOBJ* target, SURFOBJ* source, const RECTL* rect) {
    EngineCall c;
    c.service = service;
    c.rop = value;
    c.target = target;
    c.source = source;
    // The rectangle is copied because the caller's may be gone when the test looks; the surfaces
    // are kept as bare pointers, good for comparison.
    if (rect) c.rect = *rect;
    return c;
}

BOOL recordBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL* rect, POINTL* sourcePoint,
                  POINTL*, BRUSHOBJ*, POINTL*, ULONG rop4) noexcept {
    EngineCall c = call("BitBlt", rop4, target, source, rect);
    // A bit blit passes only a source point, so right and bottom stay 0: point (7, 9) is logged as
    // {7, 9, 0, 0}.
    if (sourcePoint && rect) c.sourceRect = RECTL{sourcePoint->x, sourcePoint->y, 0, 0};
    gCalls.push_back(c);
    return RecordingEngine::answer;
}

BOOL recordStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT* adjustment,
                      POINTL*, RECTL* rect, RECTL* sourceRect, POINTL*, ULONG mode) noexcept {
    EngineCall c = call("StretchBlt", mode, target, source, rect);
    if (sourceRect) c.sourceRect = *sourceRect;
    if (adjustment) c.adjustment = *adjustment;
    gCalls.push_back(c);
    return RecordingEngine::answer;
}

BOOL recordGradientFill(SURFOBJ* target, CLIPOBJ*, XLATEOBJ*, TRIVERTEX* vertices, ULONG count, PVOID, ULONG,
                        RECTL* extents, POINTL*, ULONG mode) noexcept {
    EngineCall c = call("GradientFill", mode, target, nullptr, extents);
    if (vertices) c.vertices.assign(vertices, vertices + count);
    // The address is kept beside the copied values so a test can tell whether the caller's own
    // array was passed on.
    c.vertexArray = vertices;
    gCalls.push_back(c);
    return RecordingEngine::answer;
}

BOOL recordErase(SURFOBJ* target, RECTL* rect, ULONG colour) noexcept {
    gCalls.push_back(call("EraseSurface", colour, target, nullptr, rect));
    return RecordingEngine::answer;
}

}  // namespace

BOOL RecordingEngine::answer = TRUE;

// The old table must be saved before the body overwrites it.
RecordingEngine::RecordingEngine() : saved_(pdlBlitEngine()) {
    gCalls.clear();
    answer = TRUE;
    pdlBlitEngine() = BlitEngine{&recordBitBlt, &recordStretchBlt, &recordGradientFill, &recordErase};
}

RecordingEngine::~RecordingEngine() { pdlBlitEngine() = saved_; }

std::vector<EngineCall>& RecordingEngine::calls() { return gCalls; }

BlitBitmap::BlitBitmap(LONG width, LONG height, ULONG format) {
    handle_ = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{width, height}, 0, format, BMF_TOPDOWN, nullptr));
    if (handle_) so_ = EngLockSurface(handle_);
}

BlitBitmap::~BlitBitmap() {
    // The lock has to be released before the surface is deleted.
    if (so_) EngUnlockSurface(so_);
    if (handle_) EngDeleteSurface(handle_);
}

BYTE* BlitBitmap::row(LONG y) { return static_cast<BYTE*>(so_->pvScan0) + static_cast<LONG_PTR>(so_->lDelta) * y; }

void BlitBitmap::setRgb(LONG x, LONG y, BYTE red, BYTE green, BYTE blue) {
    // Three bytes a pixel, so x = 2 starts at byte 6; other depths would be written wrongly.
    BYTE* p = row(y) + 3 * x;
    p[0] = blue, p[1] = green, p[2] = red;
}

void BlitBitmap::fill(BYTE value) {
    // The whole stride is set, padding included; its sign gives only the row direction, hence the
    // absolute value.
    for (LONG y = 0; y < so_->sizlBitmap.cy; ++y) std::memset(row(y), value, static_cast<size_t>(std::abs(so_->lDelta)));
}

}  // namespace pscore::testing
