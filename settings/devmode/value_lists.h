// The model's value lists and availability rules as the DEVMODE mappings use
// them: lookups through {public, private} pairs, the copies limit, and
// whether a tray, a paper, duplex or collation is offered.
#pragma once

#include "settings/host_object.h"

namespace ds {

// Caller values of the availability rules: the direction of the conversion.
enum CallerValue : LONG {
    kPrivateToPublic = 0,
    kPublicToPrivate = 1,
    kForeignDevmode = 2,
    kPrivateCopy = 3,
};

// The private value paired with `value`, else the one paired with fallback,
// else fallback itself.
LONG publicToPrivate(const ValuePair* list, LONG value, LONG fallback);
// The public value paired with the private value, else fallback.
LONG privateToPublic(const ValuePair* list, LONG value, LONG fallback);
bool isListed(const ValuePair* list, LONG publicValue);
inline LONG keepIfListed(const ValuePair* list, LONG value, LONG fallback) {
    return isListed(list, value) ? value : fallback;
}

// First copies-list value whose rule holds (1 when none), lowered to the
// per-tray limit of the buffer's dmDefaultSource.
LONG copiesLimit(const HostObject& host, const SettingsView& buffer);

bool ruleHolds(const HostObject& host, const RuleProgram* rule, const SettingsView& buffer, LONG caller);
bool duplexOffered(const HostObject& host, const SettingsView& buffer);
bool collateOffered(const HostObject& host, const SettingsView& buffer);

LONG trayCount(const ModelRecord& record);
bool trayAvailable(const HostObject& host, const SettingsView& buffer, LONG index, LONG caller);
// Index of the first available tray with that bin id, or -1.
LONG findTray(const HostObject& host, const SettingsView& buffer, LONG binId, LONG caller);
// Index of the first available tray, or -1.
LONG firstAvailableTray(const HostObject& host, const SettingsView& buffer, LONG caller);

// Sizes: 0.1 mm from model units and back (integer division).
constexpr LONG toTenthMm(LONG v) { return (v * 254 + 150) / 300; }
constexpr LONG toModelUnits(LONG v) { return (300 * v + 127) / 254; }

}  // namespace ds
