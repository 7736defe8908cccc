// A sheet for the core's tests: a PageData block over a services table whose
// session slots answer the fixture's sizes, bases and copies, with guard
// bytes behind the two settings copies.
#pragma once

#include "controls/sheet_services.h"

#include <cstdint>
#include <vector>

namespace uic::test {

inline constexpr BYTE kGuardByte = 0xA5;
inline constexpr SIZE_T kGuardBytes = 64;

// What the session slots answer.
struct FixtureSession {
    DWORD devmodeSize = 0;
    DWORD systemOffset = 0;
    DWORD settingsSize = 0;
    DWORD printerBase = 0;
    DWORD systemBase = 0;
    BYTE* working = nullptr;
    BYTE* defaults = nullptr;
    LONG document = 0;
    LONG device = 0;
    const ds::HostObject* host = nullptr;
    int hostAsks = 0;  // how often slot 65 was asked
};

// The services table with the session slots the core's settings access and
// texts use (65, 76-82, 91, 92); every other slot null.
ds::DriverServicesTable fixtureServices();

class FixtureSheet {
public:
    // settingsLength bytes per copy; the working copy starts as the copies.
    explicit FixtureSheet(DWORD settingsLength, DWORD printerBase = 0, DWORD systemBase = 0);
    FixtureSheet(const FixtureSheet&) = delete;
    FixtureSheet& operator=(const FixtureSheet&) = delete;

    PageData* data() { return data_; }
    FixtureSession& session() { return session_; }
    ds::DriverServicesTable& services() { return services_; }
    std::vector<BYTE>& working() { return working_; }
    std::vector<BYTE>& defaults() { return defaults_; }
    // Every byte of the block outside the header and the two copies still
    // holds kGuardByte.
    bool guardsIntact() const;

private:
    FixtureSession session_;
    ds::DriverServicesTable services_;
    std::vector<std::uint64_t> block_;
    std::vector<BYTE> working_, defaults_;
    PageData* data_ = nullptr;
};

}  // namespace uic::test
