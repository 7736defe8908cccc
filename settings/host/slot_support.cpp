/*
 * Reads and writes single settings in a raw settings block and wraps the model's lists as spans.
 * Addresses come from dsSettingAddress by code and width; when one is null, reads answer 0 and the
 * write is dropped. Missing lists become empty spans, so callers can loop without a null test.
 */
#include "host/slot_support.h"

#include "settings/bytes.h"
#include "settings/services_table.h"
#include "settings/setting_codes.h"

namespace ds {
namespace {

constexpr INT kRotationId = 1021;  // wRotation: the one 16-bit setting the slots read
constexpr LONG kPortrait = 1;      // DMORIENT_PORTRAIT

}  // namespace

LONG settingById(const HostObject& host, BYTE* settings, INT settingId) {
    const DWORD code = dsGetSettingCode(settingId);
    if (code == 0) return 0;
    // A four-byte read of the rotation would take in the two bytes after it.
    const DWORD width = settingId == kRotationId ? 2 : 4;
    const BYTE* at = dsSettingAddress(&host, settings, code, width);
    if (at == nullptr) return 0;
    return width == 2 ? LONG(loadAt<WORD>(at, 0)) : loadAt<LONG>(at, 0);
}

LONG holds(const HostObject& host, const RuleProgram* rule, BYTE* settings) {
    // No rule means no restriction, hence 1.
    return rule ? dsRuleThunk(&host, rule, settings, nullptr, 0) : 1;
}

LONG devmodeValue(const HostObject& host, BYTE* settings, DWORD code, DWORD width) {
    const BYTE* at = dsSettingAddress(&host, settings, code, width);
    if (at == nullptr) return 0;
    return width == 2 ? LONG(loadAt<WORD>(at, 0)) : loadAt<LONG>(at, 0);
}

void setDevmodeWord(const HostObject& host, BYTE* settings, DWORD code, WORD value) {
    if (BYTE* at = dsSettingAddress(&host, settings, code, 2)) storeAt<WORD>(at, 0, value);
}

std::span<const ValuePair> pairList(const ValuePair* pairs) {
    if (pairs == nullptr) return {};
    // The end mark is known by first alone and is left out of the span.
    std::size_t n = 0;
    while (pairs[n].first != kListEnd) ++n;
    return {pairs, n};
}

std::span<const TrayRow> trayRows(const ModelRecord& record) {
    if (record.pTrays == nullptr || record.iTrayCount <= 0) return {};
    return {record.pTrays, static_cast<std::size_t>(record.iTrayCount)};
}

bool portrait(const HostObject& host, BYTE* settings) {
    // With pairs {1, 0} and {2, 1}, a stored 0 answers true and a stored 1 false; a value in no
    // pair also answers false.
    const LONG value = settingById(host, settings, 1001);  // iOrientation
    for (const ValuePair& p : pairList(host.pModelRecord->pOrientationValues))
        if (p.second == value) return p.first == kPortrait;
    return false;
}

}  // namespace ds
