// Engine devices: the HDEV of each PDEV, so that a surface associated with
// it learns the PDEV it belongs to.
#include "engine_objects.h"

#include <map>
#include <mutex>

namespace dx::gdi {
namespace {

// The static is built on first use, so code that runs before main can already call this.
std::mutex& devicesLock() {
    static std::mutex lock;
    return lock;
}

std::map<HDEV, std::unique_ptr<EngineDevice>>& devices() {
    static std::map<HDEV, std::unique_ptr<EngineDevice>> table;
    return table;
}

}  // namespace

StyleSteps styleStepsOf(const GDIINFO& info) {
    // One step that is zero or negative discards all three: 1, 1, 0 gives the default 1, 1, 3,
    // which keeps the divisor above zero.
    if (info.xStyleStep <= 0 || info.yStyleStep <= 0 || info.denStyleStep <= 0) return StyleSteps{};
    return StyleSteps{info.xStyleStep, info.yStyleStep, info.denStyleStep};
}

HDEV deviceCreate() {
    auto device = std::make_unique<EngineDevice>();
    // The handle is the record's own address. Moving the unique_ptr into the table leaves the
    // record where it is, so the key stays right.
    HDEV hdev = reinterpret_cast<HDEV>(device.get());
    std::lock_guard guard(devicesLock());
    devices().emplace(hdev, std::move(device));
    return hdev;
}

// The lock covers the lookup, not the use of the result: the pointer holds until deviceDelete is
// called for the same handle.
EngineDevice* deviceGet(HDEV hdev) {
    std::lock_guard guard(devicesLock());
    auto it = devices().find(hdev);
    return it == devices().end() ? nullptr : it->second.get();
}

void deviceSetPdev(HDEV hdev, DHPDEV dhpdev, const GDIINFO& info) {
    if (EngineDevice* device = deviceGet(hdev)) {
        device->dhpdev = dhpdev;
        device->style = styleStepsOf(info);
        device->printsGrey = info.ulNumColors == 2 || info.ulHTOutputFormat == HT_FORMAT_4BPP;
    }
}

void deviceDelete(HDEV hdev) {
    std::lock_guard guard(devicesLock());
    devices().erase(hdev);
}

}  // namespace dx::gdi
