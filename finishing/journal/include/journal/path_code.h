// The journal's packed path code: one group per record of a path's
// enumeration, each point the difference from the one before it, in runs of
// the smallest size class that holds them, whole units where the difference
// is a multiple of 16 (points are 28.4 fixed point).
#pragma once

#include <journal/byte_io.h>
#include <win/types.h>

#include <cstddef>
#include <span>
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
bool pathSegmentCount(BYTE flags, std::size_t pointCount, DWORD& stored);

// The point runs of one group: each point the difference from the one
// before it, a run closed when the next point needs another size class or
// unit, or the run is full.
class PathRunWriter {
public:
    PathRunWriter(ByteWriter& out, PathPoint previous) : out_(out), previous_(previous) {}
    void add(PathPoint point);
    // Closes the open run: its byte is patched now that its length is known.
    void close();
    PathPoint last() const { return previous_; }

private:
    ByteWriter& out_;
    PathPoint previous_;
    std::size_t runByteAt_ = 0;
    int count_ = 0;
    int class_ = 0;
    bool fractional_ = false;
};

// A group's header: flags and stored segment count.
void writePathGroupHeader(ByteWriter& out, BYTE flags, DWORD stored);

// One record's group, for a coder that takes records as an enumeration
// hands them out: previous is the point before the record (reset at a
// sub-path's begin) and becomes its last. Point is any type with x and y.
template <class Point>
bool writePathGroup(ByteWriter& out, BYTE flags, std::span<const Point> points, PathPoint& previous) {
    DWORD stored = 0;
    if (!pathSegmentCount(flags, points.size(), stored)) return false;
    writePathGroupHeader(out, flags, stored);
    if (flags & kPathBeginSubpath) previous = {};
    PathRunWriter runs(out, previous);
    for (const Point& p : points) runs.add({p.x, p.y});
    runs.close();
    previous = runs.last();
    return out.ok();
}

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
