/*
 * Builds a PageData block in guarded memory and a services table whose slots read their answers
 * from a FixtureSession. The core passes the session pointer from the block to a slot, which casts
 * it back and returns one field, so a test changes an answer by changing the session. Afterwards
 * guardsIntact shows whether anything wrote outside the header and the two copies.
 */
#include "controlstest/sheet_fixture.h"

#include <cstring>

namespace uic::test {
namespace {

FixtureSession* sessionOf(void* v) { return static_cast<FixtureSession*>(v); }

const ds::HostObject* hostObjectSlot(void* v) noexcept {
    ++sessionOf(v)->hostAsks;
    return sessionOf(v)->host;
}
DWORD devmodeSizeSlot(void* v) noexcept { return sessionOf(v)->devmodeSize; }
DWORD systemOffsetSlot(void* v) noexcept { return sessionOf(v)->systemOffset; }
DWORD settingsSizeSlot(void* v) noexcept { return sessionOf(v)->settingsSize; }
DWORD printerBaseSlot(void* v) noexcept { return sessionOf(v)->printerBase; }
DWORD systemBaseSlot(void* v) noexcept { return sessionOf(v)->systemBase; }
BYTE* workingSlot(void* v) noexcept { return sessionOf(v)->working; }
BYTE* defaultsSlot(void* v) noexcept { return sessionOf(v)->defaults; }
LONG documentSlot(void* v) noexcept { return sessionOf(v)->document; }
LONG deviceSlot(void* v) noexcept { return sessionOf(v)->device; }

}  // namespace

ds::DriverServicesTable fixtureServices() {
    using ds::ServicesSlot;
    // Zeroed first, so a slot not filled below stays null until a test or a wrapping fixture sets
    // it.
    ds::DriverServicesTable t{};
    auto put = [&t](ServicesSlot s, void* fn) { t.slots[static_cast<int>(s)] = fn; };
    put(ServicesSlot::piGetHostObject, reinterpret_cast<void*>(&hostObjectSlot));
    put(ServicesSlot::piGetDevmodeSize, reinterpret_cast<void*>(&devmodeSizeSlot));
    put(ServicesSlot::piGetSystemBlockOffset, reinterpret_cast<void*>(&systemOffsetSlot));
    put(ServicesSlot::piGetSettingsSize, reinterpret_cast<void*>(&settingsSizeSlot));
    put(ServicesSlot::piGetPrinterBlockBase, reinterpret_cast<void*>(&printerBaseSlot));
    // This slot answers the session's systemBase.
    put(ServicesSlot::dsGetField24, reinterpret_cast<void*>(&systemBaseSlot));
    put(ServicesSlot::piGetWorkingSettings, reinterpret_cast<void*>(&workingSlot));
    put(ServicesSlot::piGetDefaultsCopy, reinterpret_cast<void*>(&defaultsSlot));
    put(ServicesSlot::piIsDocumentSheet, reinterpret_cast<void*>(&documentSlot));
    put(ServicesSlot::piIsDeviceSheet, reinterpret_cast<void*>(&deviceSlot));
    return t;
}

FixtureSheet::FixtureSheet(DWORD settingsLength, DWORD printerBase, DWORD systemBase)
    : services_(fixtureServices()), working_(settingsLength), defaults_(settingsLength) {
    const SIZE_T bytes = pageDataBytes(settingsLength) + kGuardBytes;
    // Whole 8-byte words keep the header aligned, and the size is rounded up: 1001 bytes take 126
    // words, or 1008 bytes.
    block_.resize((bytes + 7) / 8);
    // The guard fill must come before the header and copies are zeroed, or it would overwrite
    // them.
    std::memset(block_.data(), kGuardByte, block_.size() * 8);
    data_ = reinterpret_cast<PageData*>(block_.data());
    std::memset(data_, 0, sizeof(PageData));
    session_.settingsSize = settingsLength;
    session_.printerBase = printerBase;
    session_.systemBase = systemBase;
    // These point into the vectors' storage, so resizing working_ or defaults_ would leave the
    // session with stale pointers.
    session_.working = working_.data();
    session_.defaults = defaults_.data();
    data_->tag = kPageDataTag;
    data_->headerSize = sizeof(PageData);
    data_->session = &session_;
    data_->settingsLength = settingsLength;
    data_->services = &services_;
    // The copies are located from the header alone, so its fields are set before this.
    std::memset(referenceCopy(data_), 0, settingsLength);
    std::memset(currentCopy(data_), 0, settingsLength);
}

bool FixtureSheet::guardsIntact() const {
    const auto* base = reinterpret_cast<const BYTE*>(block_.data());
    const SIZE_T end = block_.size() * 8, length = data_->settingsLength;
    const SIZE_T reference = static_cast<SIZE_T>(referenceCopy(data_) - base);
    const SIZE_T current = static_cast<SIZE_T>(currentCopy(data_) - base);
    for (SIZE_T i = sizeof(PageData); i < end; ++i) {
        // Both ranges exclude their end: a copy at offset 200 with length 64 covers 200 to 263,
        // and byte 264 must hold the guard unless the other copy covers it.
        const bool inCopy = (i >= reference && i < reference + length) || (i >= current && i < current + length);
        if (!inCopy && base[i] != kGuardByte) return false;
    }
    return true;
}

}  // namespace uic::test
