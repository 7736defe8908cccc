/*
 * Answers questions about the model's tables by walking them row by row, with ruleHolds deciding
 * whether a row applies. Rules are evaluated against the buffer passed in, so an answer on copies,
 * duplex, collation or trays holds only until the buffer changes. The functions that take a host
 * and read its model record need pModelRecord to be set.
 */
#include "devmode/value_lists.h"

#include "settings/setting_codes.h"

namespace ds {
namespace {

// Lists are short; the bound keeps a list without its end row from running on.
constexpr int kMaxListRows = 256;

// The first matching row wins when a value occurs twice, and a null list finds nothing. The end
// mark is looked for in the public column even when the private one is searched.
const ValuePair* findPair(const ValuePair* list, LONG value, bool byPublic) {
    for (int i = 0; list != nullptr && i < kMaxListRows && list[i].first != kListEnd; ++i)
        if ((byPublic ? list[i].first : list[i].second) == value) return &list[i];
    return nullptr;
}

}  // namespace

// The fallback is a public value. With rows {1, 0} and {2, 1} and fallback 1, value 2 gives 1 and
// value 9 gives 0, the partner of the fallback; with a null list the fallback itself, 1, comes
// back.
LONG publicToPrivate(const ValuePair* list, LONG value, LONG fallback) {
    if (const ValuePair* p = findPair(list, value, true)) return p->second;
    if (const ValuePair* p = findPair(list, fallback, true)) return p->second;
    return fallback;
}

// Unlike in publicToPrivate, the fallback is returned as given, without a lookup.
LONG privateToPublic(const ValuePair* list, LONG value, LONG fallback) {
    const ValuePair* p = findPair(list, value, false);
    return p ? p->first : fallback;
}

bool isListed(const ValuePair* list, LONG publicValue) { return findPair(list, publicValue, true) != nullptr; }

// A null rule means no condition and holds without an evaluation.
bool ruleHolds(const HostObject& host, const RuleProgram* rule, const SettingsView& buffer, LONG caller) {
    return rule == nullptr || dsEvalRule(&host, rule, buffer.data(), nullptr, caller) != 0;
}

LONG copiesLimit(const HostObject& host, const SettingsView& buffer) {
    const ModelRecord& r = *host.pModelRecord;
    LONG limit = 1;
    // Row order matters: a row without a rule always holds, so no row behind it is reached.
    for (int i = 0; r.pCopiesList != nullptr && i < kMaxListRows && r.pCopiesList[i].value != kListEnd; ++i)
        if (ruleHolds(host, r.pCopiesList[i].rule, buffer, kPrivateToPublic)) {
            limit = r.pCopiesList[i].value;
            break;
        }
    // The tray can only lower the limit: with 99 from the list, a tray limit of 20 gives 20 and
    // one of 200 leaves 99. A source without a row leaves it too.
    const ValuePair* perTray = findPair(r.pTrayCopiesLimits, buffer.read16(devmodeCode("dmDefaultSource")), true);
    return perTray && perTray->second < limit ? perTray->second : limit;
}

static bool offered(const HostObject& host, const Availability& a, const SettingsView& buffer) {
    return a.available != 0 && ruleHolds(host, a.rule, buffer, kPrivateToPublic);
}
bool duplexOffered(const HostObject& host, const SettingsView& buffer) { return offered(host, host.pModelRecord->duplex, buffer); }
bool collateOffered(const HostObject& host, const SettingsView& buffer) { return offered(host, host.pModelRecord->collate, buffer); }

// A null table counts as empty whatever iTrayCount says, which keeps the loops over pTrays from
// reading through null.
LONG trayCount(const ModelRecord& record) { return record.pTrays ? record.iTrayCount : 0; }

// The index is bounded before pTrays is read, so a value straight from a buffer may be passed.
bool trayAvailable(const HostObject& host, const SettingsView& buffer, LONG index, LONG caller) {
    const ModelRecord& r = *host.pModelRecord;
    return index >= 0 && index < trayCount(r) && ruleHolds(host, r.pTrays[index].availability, buffer, caller);
}

// A tray with the right bin id whose rule fails is passed over and the search goes on, as a later
// row may carry the same id.
LONG findTray(const HostObject& host, const SettingsView& buffer, LONG binId, LONG caller) {
    const ModelRecord& r = *host.pModelRecord;
    for (LONG i = 0; i < trayCount(r); ++i)
        if (static_cast<LONG>(r.pTrays[i].binId) == binId && trayAvailable(host, buffer, i, caller)) return i;
    return -1;
}

// Table order decides which tray is preferred; -1 must be tested for before the result is used as
// an index.
LONG firstAvailableTray(const HostObject& host, const SettingsView& buffer, LONG caller) {
    for (LONG i = 0; i < trayCount(*host.pModelRecord); ++i)
        if (trayAvailable(host, buffer, i, caller)) return i;
    return -1;
}

}  // namespace ds
