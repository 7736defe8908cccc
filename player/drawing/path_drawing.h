// Paths of the journal: the packed point code rebuilt as a GDI path in
// sixteenths of a logical unit, then stroked, filled or both; a filled
// axis-aligned rectangle becomes one PatBlt.
#pragma once

#include "reader/player_context.h"

#include <journal/record_parts.h>

#include <span>
#include <vector>

namespace player {

// How the path is drawn, for the rectangle shortcut.
struct PathStyle {
    bool rectangleAllowed = false;
    int rop2 = R2_COPYPEN;
    int backgroundMode = OPAQUE;
};

// Record 30.
int jpPlayPath(PlayerContext& ctx);
// Reads a path code at the file position and builds the path; with a head,
// strokes or fills it. Answers the error code.
int jpReadPath(const journal::PathHead* head, PlayerContext& ctx, const PathStyle& style);
// A clip path: built only, without the rectangle shortcut.
int jpReadClipPath(PlayerContext& ctx);
// The u32 length of a path code and its groups, at the file position.
bool jpReadPathCode(PlayerContext& ctx, std::vector<BYTE>& groups);
// The groups of a path code (after its length) into the DC's path, in
// batches, turned with the page. False when the code is malformed.
bool jpDecodePath(PlayerContext& ctx, std::span<const BYTE> groups, PathStyle style);
// A batch of points into the DC's path. False when the batch went to GDI
// and GDI refused it.
bool jpDrawPathPoints(std::span<const POINT> points, std::span<const BYTE> types, PlayerContext& ctx,
                      const PathStyle& style);

// Record 32.
int jpPlayGradient(PlayerContext& ctx);

}  // namespace player
