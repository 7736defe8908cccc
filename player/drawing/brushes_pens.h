// Brush and pen definitions read from the journal, and their GDI objects:
// a drawing record selects the brush and pen it names, draws, and puts the
// DC's previous objects back (deselecting in the reverse order, on every
// path), so that no cached object is ever selected when the cache deletes it.
#pragma once

#include "reader/object_tables.h"

#include <win/gdi.h>
#include <win/gdi_drawing.h>

#include <vector>

namespace player {

struct PlayerContext;

// Kinds of BrushDef: the first three equal BS_SOLID, BS_NULL and BS_HATCHED.
enum BrushDefKind : int { kBrushDefSolid = 0, kBrushDefNull = 1, kBrushDefHatch = 2, kBrushDefPattern = 3 };

struct BrushDef : ObjectDef {
    ~BrushDef() override;
    bool evictedWhole() const override { return kind == kBrushDefPattern; }
    int kind = kBrushDefSolid;
    COLORREF colour = 0;     // solid colour, or the hatch lines' colour
    int hatchStyle = 0;      // HS_ value
    bool monochrome = false; // a pattern of 1 plane and 1 bit a pixel
    int realisedAngle = 0;   // 0, 90, 180 or 270: the angle the definition is turned by
    COLORREF foreground = 0; // hatch: the recorded foreground; monochrome pattern: entry 1
    COLORREF background = 0; // hatch: the recorded background; monochrome pattern: entry 0
    // The packed DIB (header, colour table, bits) in a locked moveable global
    // block: its bytes before the bits, and all its bytes.
    BYTE* pattern = nullptr;
    DWORD patternHeaderBytes = 0;
    DWORD patternBytes = 0;

    // Replaces the pattern by block (locked moveable global memory of bytes,
    // headerBytes of them before the bits, now owned here); the old block is
    // freed.
    void setPattern(BYTE* block, DWORD headerBytes, DWORD bytes);
    void freePattern() { setPattern(nullptr, 0, 0); }
};

struct PenDef : ObjectDef {
    DWORD attributes = 0;    // record 16: the style byte; record 17: ExtCreatePen's type bits
    LONG width = 0;
    COLORREF colour = 0;     // record 16
    BYTE cosmeticFlags = 0;  // record 16: end cap and join bits; record 17: the attributes' low byte
    bool lineAttributes = false;  // a record-17 pen
    DWORD brush = 0;         // record 17: the brush the pen is made of
    std::vector<DWORD> styles;  // record 17: user style, dash and gap lengths
    DWORD miterLimit = 0;    // record 17: a FLOAT's bits
    bool hasTransform = false;
    XFORM transform{};       // record 17: the world transform the pen is made under
};

// The most style entries ExtCreatePen takes.
inline constexpr DWORD kMaxPenStyles = 16;

// Record 15 (the dispatcher's handler and jpLoadObject's).
int jpPlayBrush(PlayerContext& ctx);
// Records 16 and 17.
int jpPlayPen(PlayerContext& ctx, BYTE type);

// The brush a reference names: bit 31 set is a solid colour (defined on
// first use), anything else a brush record, loaded on demand. None is error 1.
BrushDef* jpBrushFind(PlayerContext& ctx, DWORD reference);
// Realises the brush or pen when needed and selects it into the printer DC;
// answers the error code (non-zero: nothing was selected).
int jpSelectBrush(PlayerContext& ctx, DWORD reference);
int jpSelectPen(PlayerContext& ctx, DWORD reference);
// Selects the object the DC held before back, and forgets it.
int jpBrushDeselect(PlayerContext& ctx, DWORD reference);
int jpPenDeselect(PlayerContext& ctx, DWORD reference);
// True, with the pen's miter limit, when it joins its lines mitred.
bool jpPenMiterLimit(PlayerContext& ctx, DWORD reference, FLOAT& limit);
// A definition deleted whole: its GDI object, what it owns, its table entry.
void jpBrushDelete(PlayerContext& ctx, DWORD key);
void jpPenDelete(PlayerContext& ctx, DWORD key);

}  // namespace player
