// Device geometries of DEVMODEs: information contexts are expensive, so
// each distinct DEVMODE and kind is measured once per placement run.
#include "imposition/placement.h"

#include <win/devmode.h>
#include <win/gdi.h>

#include <algorithm>
#include <cstring>

namespace player {
namespace {

// The cache grows by this fixed step, from 0 to 15 to 30 entries.
constexpr std::size_t kCacheGrowth = 15;

// The bytes that make two DEVMODEs measure alike.
struct Range {
    // Byte offsets into the DEVMODE, with the end excluded.
    std::size_t from, to;
};
// The fields after dmFormName and the driver's private data are not compared. Two DEVMODEs that
// differ only there share one measurement.
constexpr Range kCompared[] = {
    {offsetof(DEVMODEW, dmDeviceName), offsetof(DEVMODEW, dmDeviceName) + sizeof(DEVMODEW::dmDeviceName)},
    {offsetof(DEVMODEW, dmSpecVersion), offsetof(DEVMODEW, dmCollate) + sizeof(SHORT)},  // 19 u16 fields
    {offsetof(DEVMODEW, dmFormName), offsetof(DEVMODEW, dmFormName) + sizeof(DEVMODEW::dmFormName)},
};
// The middle range is 38 bytes without padding. If the structure's layout changed, the build would
// stop here and not compare the wrong bytes.
static_assert(offsetof(DEVMODEW, dmCollate) + sizeof(SHORT) - offsetof(DEVMODEW, dmSpecVersion) == 19 * 2);

// Both spans must reach the end of dmFormName; GeometryCache::query checks the length before it
// calls this.
bool measuresAlike(std::span<const BYTE> a, std::span<const BYTE> b) {
    return std::all_of(std::begin(kCompared), std::end(kCompared), [&](const Range& r) {
        return std::equal(a.begin() + static_cast<std::ptrdiff_t>(r.from), a.begin() + static_cast<std::ptrdiff_t>(r.to),
                          b.begin() + static_cast<std::ptrdiff_t>(r.from));
    });
}

// The margins are left out of the test, since a device that prints to the paper's edge has margins
// of zero.
bool measuresSomething(const DeviceGeometry& g) {
    return g.resolutionX > 0 && g.resolutionY > 0 && g.printableWidth > 0 && g.printableHeight > 0 &&
           g.physicalWidth > 0 && g.physicalHeight > 0;
}

}  // namespace

// Needs an open information context in the host. GDI reports no right or bottom margin, so they
// are what remains: a physical width of 4960 less a printable width of 4760 and a left margin of
// 100 leaves 100.
DeviceGeometry jpQueryMargins(InfoContextHost& host) {
    DeviceGeometry g;
    g.resolutionX = host.deviceCaps(LOGPIXELSX);
    g.resolutionY = host.deviceCaps(LOGPIXELSY);
    g.printableWidth = host.deviceCaps(HORZRES);
    g.printableHeight = host.deviceCaps(VERTRES);
    g.physicalWidth = host.deviceCaps(PHYSICALWIDTH);
    g.physicalHeight = host.deviceCaps(PHYSICALHEIGHT);
    g.marginLeft = host.deviceCaps(PHYSICALOFFSETX);
    g.marginTop = host.deviceCaps(PHYSICALOFFSETY);
    g.marginRight = g.physicalWidth - g.printableWidth - g.marginLeft;
    g.marginBottom = g.physicalHeight - g.printableHeight - g.marginTop;
    return g;
}

// The kind is part of the key, so the same DEVMODE can have one entry for each kind. A failed
// query is not remembered and leaves geometry unchanged. A hit does not touch the host, so the
// open context may belong to another DEVMODE.
bool GeometryCache::query(InfoContextHost& host, std::span<const BYTE> devmode, GeometryKind kind,
                          DeviceGeometry& geometry) {
    if (devmode.size() < kDevmodeHeadBytes) return false;
    for (const Entry& entry : entries_)
        if (entry.kind == kind && measuresAlike(entry.devmode, devmode)) {
            geometry = entry.geometry;
            return true;
        }
    // The old context goes first. The new one stays open after a success.
    host.deleteInfoContext();
    if (!host.createInfoContext(devmode)) return false;
    Entry entry;
    // Only the head is kept, which covers the compared ranges.
    std::copy_n(devmode.begin(), kDevmodeHeadBytes, entry.devmode.begin());
    entry.geometry = jpQueryMargins(host);
    entry.kind = kind;
    // A device that measures no page cannot have pages placed on it.
    if (!measuresSomething(entry.geometry)) return false;
    if (entries_.size() == entries_.capacity()) entries_.reserve(entries_.capacity() + kCacheGrowth);
    entries_.push_back(entry);
    geometry = entry.geometry;
    return true;
}

bool jpQueryDeviceGeometry(PlacementJob& job, std::span<const BYTE> devmode, GeometryKind kind,
                           DeviceGeometry& geometry) {
    return job.cache.query(job.host, devmode, kind, geometry);
}

// A DEVMODE too short for its head comes back empty, so callers have a single case to test for.
journal::Bytes jpReadPageDevmode(InfoContextHost& host, const PageNode& page) {
    journal::Bytes devmode = host.readDevmode(page.devmode.offset, page.devmode.length);
    if (devmode.size() < kDevmodeHeadBytes) return {};
    return devmode;
}

journal::Bytes jpReadSideDevmode(InfoContextHost& host, const SheetNode& side) {
    journal::Bytes devmode = host.readDevmode(side.devmode.offset, side.devmode.length);
    if (devmode.size() < kDevmodeHeadBytes) return {};
    const auto paper = static_cast<SHORT>(side.entry.paperSize);
    // The paper chosen for the side replaces the one in the journal's DEVMODE. The buffer is plain
    // bytes, so the field is copied and not assigned through a cast pointer.
    std::memcpy(devmode.data() + offsetof(DEVMODEW, dmPaperSize), &paper, sizeof paper);
    return devmode;
}

}  // namespace player
