// Type 12: an image control whose zone lists stand for settings. Every
// update rebuilds the zone set from the host's lists (adding new zones,
// renewing the others' enabled state, removing stale ones) and re-derives
// the selection from the current settings copy; a click stores the clicked
// zone's value.
#include "items/builtin_types.h"

#include "custom/image_parts.h"

#include "controls/image_control.h"
#include "controls/item_engine.h"
#include "controls/pool.h"
#include "controls/sheet_window.h"

#include <win/strings.h>
#include <win/sysinfo.h>
#include <win/user_windows.h>

#include <climits>

namespace uic {
namespace {

// The control itself holds the zones between updates, and this code drives it through IMM_
// messages, naming a zone by its {value, list} pair. An update loads each shown list's strings,
// parses them into zones and reconciles these with a snapshot of what the control already has.
// Selection follows zone building, because it addresses zones that must exist by then. A click
// travels the other way: the control's selection is read back and compared with the settings copy,
// and the first difference is stored. The refresh check compares watched settings with their
// reference values.
constexpr int kZoneFields = 6;  // value, list, x, y, bitmap, frames
// Spaces the z keys so that lists do not overlap: entry 3 of list 2 gets 256 * 2 + 3 = 515. This
// holds while a list has at most 256 entries.
constexpr LONG kZoneKeyStride = 256;

using ZoneEntry = ZoneFields;

bool isDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// Six comma-separated unsigned decimal fields, the last ending at ";" or
// the end; other characters inside a field are skipped. A field without a
// digit, one past the signed range or a bitmap id past 16 bits names no
// zone.
bool parseZoneString(LPCWSTR text, ZoneFields* out) noexcept {
    if (text == nullptr) return false;
    long long fields[kZoneFields] = {};
    LPCWSTR at = text;
    for (int f = 0; f < kZoneFields; ++f) {
        bool digits = false;
        for (; *at && *at != u',' && !(f == kZoneFields - 1 && *at == u';'); ++at) {
            if (!isDigit(*at)) continue;
            digits = true;
            fields[f] = fields[f] * 10 + (*at - u'0');
            // Checked after each digit, so the next multiplication starts from at most INT_MAX and
            // cannot overflow the long long.
            if (fields[f] > INT_MAX) return false;
        }
        if (!digits) return false;
        if (f < kZoneFields - 1) {
            // Text that ends early stops here, so the step below passes a real comma and never the
            // terminator.
            if (*at != u',') return false;
            ++at;
        }
    }
    // The last check comes before the first write, so a failed parse leaves *out untouched.
    if (fields[4] > 0xFFFF) return false;
    *out = ZoneFields{static_cast<LONG>(fields[0]), static_cast<LONG>(fields[1]), static_cast<LONG>(fields[2]),
                      static_cast<LONG>(fields[3]), static_cast<DWORD>(fields[4]), static_cast<LONG>(fields[5])};
    return true;
}

namespace {

// Null stands for "no lists"; the callers' loops test it before indexing.
const ImageZoneList* listsOf(const ItemDescription* item) {
    return item->entries && item->entryCount > 0 ? static_cast<const ImageZoneList*>(item->entries) : nullptr;
}

bool listShown(const ImageZoneList& list, PageData* d) { return evalItemCondition(list.showCondition, d) != 0; }

// The entry's value field is the id of a string, not a setting value; the zone's own value is the
// first field inside that string.
bool readEntry(PageData* d, const ImageZoneList& list, LONG i, ZoneEntry* out) {
    if (list.zoneEntries == nullptr) return false;
    const UINT id = static_cast<UINT>(list.zoneEntries[i].value);
    return parseZoneString(loadSheetText(d, d->moduleInstance, id, 0), out);
}

// A zone string the host got wrong leaves its zone out, told once a build.
void reportBadZone(const ImageZoneList& list, LONG i) {
    WCHAR line[96];
    wsprintfW(line, u"DORVAXC: zone string %u does not parse; its zone is left out\n",
              static_cast<UINT>(list.zoneEntries ? list.zoneEntries[i].value : 0));
    OutputDebugStringW(line);
}

// The zone's value doubles as an index into valueEntries. A value outside that table, or a list
// without one, counts as enabled.
bool valueEnabled(PageData* d, const ImageZoneList& list, LONG value) {
    if (value < 0 || value >= list.valueCount || list.valueEntries == nullptr) return true;
    return evalItemCondition(list.valueEntries[value].condition, d) != 0;
}

DWORD slotOf(HINSTANCE module) { return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(module)); }

// The control's window text as an unsigned decimal number; 0 when it is not one.
DWORD textNumber(HWND control) {
    WCHAR text[16] = {};
    const int n = GetWindowTextW(control, text, 16);
    DWORD value = 0;
    for (int i = 0; i < n; ++i) {
        // The limit is 429496728, the largest prefix that can take any further digit within 32
        // bits. Numbers up to 4294967289 are therefore accepted.
        if (!isDigit(text[i]) || value > (0xFFFFFFFFu - 9) / 10) return 0;
        value = value * 10 + static_cast<DWORD>(text[i] - u'0');
    }
    return n > 0 ? value : 0;
}

ImageZoneDescription description(PageData* d) {
    ImageZoneDescription z{};
    z.hostModule = slotOf(d->moduleInstance);
    z.resourceModule = slotOf(d->resourceInstance);
    return z;
}

// The existing zones' {value, list} pairs, with a kept mark each.
struct ExistingZones {
    // Laid out flat: zone i has its value at 2 * i and its list at 2 * i + 1.
    LONG* pairs = nullptr;
    bool* kept = nullptr;
    INT count = 0;
    ExistingZones() = default;
    ExistingZones(const ExistingZones&) = delete;
    ExistingZones& operator=(const ExistingZones&) = delete;
    ~ExistingZones() {
        PoolFree(pairs);
        PoolFree(kept);
    }
    // The control counts in LONGs, two per zone, so 6 words mean 3 zones. An empty control is a
    // success with count 0; false means an allocation failed, and count is then still 0.
    bool read(HWND control) {
        const INT words = static_cast<INT>(SendMessageW(control, IMM_GETZONECOUNT, 0, 0));
        if (words <= 0) return true;
        pairs = static_cast<LONG*>(PoolAlloc(sizeof(LONG) * static_cast<SIZE_T>(words)));
        kept = static_cast<bool*>(PoolAlloc(static_cast<SIZE_T>(words / 2)));
        if (pairs == nullptr || kept == nullptr) return false;
        count = static_cast<INT>(SendMessageW(control, IMM_GETZONES, static_cast<WPARAM>(words),
                                              reinterpret_cast<LPARAM>(pairs))) / 2;
        // Whatever is still unmarked after the lists are walked gets removed, so the marks must
        // start cleared.
        for (INT i = 0; i < count; ++i) kept[i] = false;
        return true;
    }
    INT find(LONG value, LONG list) const {
        for (INT i = 0; i < count; ++i)
            if (pairs[2 * i] == value && pairs[2 * i + 1] == list) return i;
        return -1;
    }
};

void buildZones(HWND control, const ItemDescription* item, PageData* d) {
    ImageZoneDescription background = description(d);
    background.bitmap = textNumber(control);
    SendMessageW(control, IMM_ADDZONES, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&background));
    ExistingZones existing;
    // Without the snapshot, existing zones would look new and stale ones could not be found, so
    // the zones are left as they are.
    if (!existing.read(control)) return;
    const ImageZoneList* lists = listsOf(item);
    for (DWORD k = 0; lists && k < item->entryCount; ++k) {
        const ImageZoneList& list = lists[k];
        // Zones of a hidden list get no kept mark here, which is how the sweep at the end comes to
        // remove them.
        if (!listShown(list, d)) continue;
        for (LONG i = 0; i < list.zoneCount; ++i) {
            ZoneEntry e;
            if (!readEntry(d, list, i, &e)) {
                reportBadZone(list, i);
                continue;
            }
            ImageZoneDescription z = description(d);
            z.value = e.value;
            z.list = e.list;
            z.enabled = valueEnabled(d, list, e.value) ? 1 : 0;
            // A known zone gets just its enabled state; position, bitmap and z key are not sent
            // again. The snapshot predates this loop, so zones added during it are neither found
            // here nor swept below.
            if (const INT at = existing.find(e.value, e.list); at >= 0) {
                SendMessageW(control, IMM_ENABLEZONE, 0, reinterpret_cast<LPARAM>(&z));
                existing.kept[at] = true;
                continue;
            }
            z.x = e.x;
            z.y = e.y;
            z.bitmap = e.bitmap;
            z.threeFrames = e.frames != 0;
            z.zKey = kZoneKeyStride * static_cast<LONG>(k) + i;
            SendMessageW(control, IMM_ADDZONES, 1, reinterpret_cast<LPARAM>(&z));
        }
    }
    // Runs after all lists are walked, since a later list may still claim a pair.
    for (INT i = 0; i < existing.count; ++i)
        if (!existing.kept[i])
            SendMessageW(control, IMM_REMOVEZONE, static_cast<WPARAM>(existing.pairs[2 * i]), existing.pairs[2 * i + 1]);
}

// With a setting, a zone is on when its value is enabled and equals the current one. Without a
// setting, each entry's own condition decides, so several zones can be on.
void syncSelection(HWND control, const ItemDescription* item, PageData* d) {
    const ImageZoneList* lists = listsOf(item);
    for (DWORD k = 0; lists && k < item->entryCount; ++k) {
        const ImageZoneList& list = lists[k];
        if (!listShown(list, d)) continue;
        const bool hasSetting = list.settingCode != kNoSetting;
        const LONG current = hasSetting ? getCurrentValue(d, list.settingCode) : 0;
        bool anyOn = false, haveFirst = false;
        LONG firstList = 0;
        for (LONG i = 0; i < list.zoneCount; ++i) {
            ZoneEntry e;
            if (!readEntry(d, list, i, &e)) continue;
            // The list number comes from the first string that parses, because the control knows
            // lists by that number.
            if (!haveFirst) firstList = e.list;
            haveFirst = true;
            const bool on = hasSetting ? valueEnabled(d, list, e.value) && e.value == current
                                       : evalItemCondition(list.zoneEntries[i].condition, d) != 0;
            if (!on) continue;
            anyOn = true;
            SendMessageW(control, IMM_SELECTZONE, static_cast<WPARAM>(e.value), e.list);
        }
        // If the setting is 4 but the zones offer 0 to 2, or the matching value is disabled, the
        // old selection must go. When no string parsed there is no list number to clear.
        if (!anyOn && haveFirst) SendMessageW(control, IMM_CLEARLIST, static_cast<WPARAM>(firstList), 0);
    }
}

// Works from the control's whole selection rather than from the notification, so it finds the
// clicked list by looking for a disagreement with the settings.
void storeClick(HWND control, const ItemDescription* item, PageData* d) {
    cancelSheetTooltip(d);
    const INT words = static_cast<INT>(SendMessageW(control, IMM_GETSELCOUNT, 0, 0));
    if (words <= 0) return;
    auto* pairs = static_cast<LONG*>(PoolAlloc(sizeof(LONG) * static_cast<SIZE_T>(words)));
    if (pairs == nullptr) return;
    const INT got = static_cast<INT>(
        SendMessageW(control, IMM_GETSELECTION, static_cast<WPARAM>(words), reinterpret_cast<LPARAM>(pairs)));
    const ImageZoneList* lists = listsOf(item);
    for (DWORD k = 0; lists && k < item->entryCount; ++k) {
        bool found = false;
        LONG value = 0;
        for (INT i = 0; i + 1 < got; i += 2) {
            // The list number in a zone string must equal the list's position in the item for its
            // click to be stored. If several pairs match, the last one counts.
            if (pairs[i + 1] != static_cast<LONG>(k)) continue;
            value = pairs[i];
            found = true;
        }
        // With 2 and 5 selected in lists 0 and 1 and settings of 2 and 3, list 0 is passed over
        // and 5 is stored for list 1.
        if (!found || lists[k].settingCode == kNoSetting || getCurrentValue(d, lists[k].settingCode) == value)
            continue;
        setCurrentValue(d, lists[k].settingCode, value);
        d->flags |= kChangedThisPass;
        break;
    }
    PoolFree(pairs);
}

// The code list ends at -1; a null list watches nothing and so never differs.
bool codesDiffer(const LONG* codes, PageData* d) {
    if (codes == nullptr) return false;
    for (const LONG* code = codes; *code != -1; ++code)
        if (getCurrentValue(d, *code) != getReferenceValue(d, *code)) return true;
    return false;
}

}  // namespace

// The first call returns without touching the control.
INT imageItemUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    if (first || item == nullptr || d == nullptr) return 1;
    RefreshItemState(page, item, d);
    HWND control = GetDlgItem(page, item->controlId);
    if (control == nullptr) return 1;
    buildZones(control, item, d);
    syncSelection(control, item, d);
    return 1;
}

INT imageItemRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    return imageItemUpdate(page, item, d, 0);
}

// Returns 0 for notifications it does not handle, including IMN_SELECTED from another control.
INT imageItemNotify(HWND page, const ItemDescription* item, PageData* d, const NMHDR* header) noexcept {
    if (item == nullptr || d == nullptr || header == nullptr || header->code != IMN_SELECTED) return 0;
    HWND control = GetDlgItem(page, item->controlId);
    if (control == nullptr || header->hwndFrom != control) return 0;
    storeClick(control, item, d);
    return 1;
}

BOOL imageItemNeedsRefresh(const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr || d == nullptr) return FALSE;
    if (codesDiffer(item->watchList, d)) return TRUE;
    const ImageZoneList* lists = listsOf(item);
    // Hidden lists are checked as well, since their show conditions are not consulted here.
    for (DWORD k = 0; lists && k < item->entryCount; ++k)
        if (codesDiffer(lists[k].watchA, d) || codesDiffer(lists[k].watchB, d)) return TRUE;
    return FALSE;
}

LPCWSTR imageItemTipText(HWND page, const ItemDescription* item, PageData* d, INT controlId, POINT cursor) noexcept {
    if (item == nullptr || d == nullptr) return nullptr;
    HWND control = GetDlgItem(page, item->controlId);
    if (control == nullptr) return nullptr;
    POINT at = cursor;
    const LRESULT hit = SendMessageW(control, IMM_HITTEST, 0, reinterpret_cast<LPARAM>(&at));
    ImageTipNotify tip{};
    tip.header.hwndFrom = control;
    tip.header.idFrom = static_cast<UINT_PTR>(controlId);
    tip.header.code = IMN_GETTIPTEXT;
    // The hit result packs the value in the low word and the list in the next: 0x00010003 is value
    // 3 in list 1.
    tip.value = static_cast<INT>(hit & 0xFFFF);
    tip.list = static_cast<INT>((hit >> 16) & 0xFFFF);
    // The send is synchronous, so the page's answer is in tip.result when it is read below.
    SendMessageW(page, WM_NOTIFY, static_cast<WPARAM>(controlId), reinterpret_cast<LPARAM>(&tip));
    // The answer is either a text pointer or a string id. Anything with bits above the low 16 is
    // taken as a pointer; zero falls back to the item's own tip id.
    if ((static_cast<ULONG_PTR>(tip.result) & ~ULONG_PTR{0xFFFF}) != 0) return reinterpret_cast<LPCWSTR>(tip.result);
    const LONG id = (tip.result & 0xFFFF) != 0 ? static_cast<LONG>(tip.result & 0xFFFF) : item->tipTextId;
    return itemTipText(d, id);
}

}  // namespace uic
