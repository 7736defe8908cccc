// The journal's packed path code: one group per record of a path's
// enumeration, each point the difference from the one before it, in runs of
// the smallest size class that holds them, whole units where the difference
// is a multiple of 16 (points are 28.4 fixed point).
#pragma once

#include <journal/byte_io.h>
#include <win/types.h>

#include <vector>

namespace journal {

// The path record flags the code carries.
enum PathRecordFlag : BYTE {
    kPathBeginSubpath = 0x01,
    kPathEndSubpath = 0x02,
    kPathResetStyle = 0x04,
    kPathCloseFigure = 0x08,
    kPathBeziers = 0x10,
};

struct PathPoint {
    LONG x = 0;  // 28.4 fixed point
    LONG y = 0;
    bool operator==(const PathPoint&) const = default;
};

// One record of a path enumeration: its points, the begin point included.
struct PathRecord {
    BYTE flags = 0;
    std::vector<PathPoint> points;
    bool operator==(const PathRecord&) const = default;
};

// A record's stored segment count: points less the begin point, in thirds
// for Beziers, minus one. A record of its begin point alone stores
// 0xFFFFFFFF. False when its points do not make whole segments.
bool pathSegmentCount(const PathRecord& record, DWORD& stored);

// Codes the records' groups as they follow the length word. False when a
// record's points do not make whole segments.
bool writePathGroups(ByteWriter& out, const std::vector<PathRecord>& records);
// The whole path code: the u32 length of the groups, then the groups.
bool writePathCode(ByteWriter& out, const std::vector<PathRecord>& records);

// Decodes groups until the span ends. False on any malformed or truncated
// group; a point count is bounded by the bytes left before anything is
// allocated.
bool readPathGroups(std::span<const BYTE> groups, std::vector<PathRecord>& records);
// Reads the u32 length and that many bytes of groups.
bool readPathCode(ByteReader& in, std::vector<PathRecord>& records);

}  // namespace journal
