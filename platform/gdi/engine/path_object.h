// A path as the engine hands it to a driver: PATHOBJ over records of
// points, each a run of lines or of Bézier segments.
#pragma once

#include "live_objects.h"
#include "win/winddi.h"

#include <vector>

namespace dx::gdi {

inline constexpr DWORD kPathTag = 0x48544150;  // "PATH"

struct PathRecord {
    FLONG flags = 0;
    std::vector<POINTFIX> points;
};

struct PathObject {
    PathObject() = default;
    // A copy has the figures, not the enumeration or the driver's ownership.
    PathObject(const PathObject& other) : po(other.po), records(other.records) {}
    PathObject& operator=(const PathObject& other) {
        po = other.po;
        records = other.records;
        next = 0;
        return *this;
    }

    PATHOBJ po{};
    DWORD tag = kPathTag;
    LiveRegistration registration{&po, kPathTag};
    bool ownedByDriver = false;  // made by EngCreatePath, so EngDeletePath may free it
    std::vector<PathRecord> records;
    size_t next = 0;

    void moveTo(POINTFIX p);
    void lineTo(POINTFIX p);
    // Three points: two control points and the end.
    void bezierTo(const POINTFIX (&p)[3]);
    void closeFigure();
    // Ends the open figure; called once the path is complete.
    void finish();

private:
    PathRecord& runOf(FLONG kind);
    void countCurves(ULONG n, bool bezier, const POINTFIX* points, size_t count);
};

PathObject* pathFromObject(PATHOBJ* ppo);

}  // namespace dx::gdi
