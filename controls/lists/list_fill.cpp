// The fill of the list types and the store of a selection: the lines follow
// the entries whose conditions hold, an INI file's items or the host's own
// entries, kept in ascending order of their value, and the selection
// follows the setting.
#include "lists/list_lines.h"

#include "controls/item_engine.h"
#include "controls/sheet_services.h"

#include <win/ini.h>
#include <win/user_windows.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace uic {
namespace {

constexpr int kIniItemLength = 256;  // 255 characters and the terminator

// State of one fill. current is the setting's value as read at the start; sel is a line index, -1
// while no line for that value has been met. changed records inserted or removed lines, not a
// moved selection.
struct Fill {
    HWND control;
    const ItemDescription* item;
    PageData* d;
    ListKind kind;
    Lines lines;
    LONG current;
    LONG sel = -1;
    bool changed = false;
};

// Case-sensitive, as the host gave it.
bool sameText(LPCWSTR a, LPCWSTR b) { return std::u16string_view(a) == std::u16string_view(b); }

const EntryPair* entriesOf(const ItemDescription* item) { return static_cast<const EntryPair*>(item->entries); }

// Entries 1 onward when entry 0 is a picture header.
DWORD firstContentEntry(const Fill& f) { return f.kind.pictures && f.item->entryCount > 1 ? 1 : 0; }

// Entries 0 and 1 are not lines here: their values are the string ids of the file name and the
// section name, and their conditions are not read. Without both texts the list stays as it is.
void iniLines(Fill& f) {
    const EntryPair* entries = entriesOf(f.item);
    if (entries == nullptr || f.item->entryCount < 2) return;
    LPCWSTR file = loadSheetText(f.d, f.d->moduleInstance, static_cast<UINT>(entries[0].value), 0);
    LPCWSTR section = loadSheetText(f.d, f.d->moduleInstance, static_cast<UINT>(entries[1].value), 1);
    if (file == nullptr || section == nullptr || file[0] == 0 || section[0] == 0) return;
    // A missing NumberOfItems reads as 0, so the loop does not run; kMaxLines bounds what a file
    // can ask for.
    const LONG n =
        std::min<LONG>(static_cast<LONG>(GetPrivateProfileIntW(section, u"NumberOfItems", 0, file)), kMaxLines);
    for (LONG k = 0; k < n; ++k) {
        char name[24];
        std::snprintf(name, sizeof name, "Item%d", static_cast<int>(k));
        WCHAR key[24] = {};
        for (int i = 0; name[i]; ++i) key[i] = static_cast<WCHAR>(name[i]);
        WCHAR text[kIniItemLength] = {};
        GetPrivateProfileStringW(section, key, u"", text, kIniItemLength, file);
        // The item number is the value, so a missing item leaves a gap instead of shifting the
        // rest: Item0 and Item2 become values 0 and 2. An item that already has its line is not
        // inserted again.
        LONG line = f.lines.find(k);
        if (text[0] != 0 && line < 0) {
            line = f.lines.insert(f.lines.placeFor(k), text, static_cast<DWORD>(k));
            f.changed = true;
        }
        if (k == f.current && line >= 0) f.sel = line;
    }
}

// The value is the entry's position after any picture header, and it is counted even when the
// condition fails. Four entries with the third hidden thus give the values 0, 1 and 3, and a
// stored setting keeps its meaning while lines come and go.
void contentLines(Fill& f) {
    const EntryPair* entries = entriesOf(f.item);
    if (entries == nullptr) return;
    LONG value = 0;
    for (DWORD e = firstContentEntry(f); e < f.item->entryCount && value < kMaxLines; ++e, ++value) {
        const bool holds = evalItemCondition(entries[e].condition, f.d) != FALSE;
        LONG line = f.lines.find(value);
        if (holds && line < 0) {
            pumpMessages(f.control);
            LPCWSTR text = lookupSheetText(f.d, f.d->moduleInstance, f.d->resourceInstance,
                                           static_cast<UINT>(entries[e].value), 0);
            if (text == nullptr) text = u"";
            // The index must be taken before the insert, because this call also moves text past
            // it. The picture goes into the high word and the value into the low one: picture 3
            // and value 2 give 0x00030002, so readers of the value have to mask the data.
            const DWORD picture = f.kind.pictures ? takePictureIndex(&text) : 0;
            line = f.lines.insert(f.lines.placeFor(value), text, (picture << 16) | static_cast<DWORD>(value));
            f.changed = true;
        } else if (!holds && line >= 0) {
            pumpMessages(f.control);
            f.lines.remove(line);
            f.changed = true;
            if (value == f.current) f.sel = -1;
            line = -1;
        }
        if (value == f.current && line >= 0) f.sel = line;
    }
}

// The host's own entries follow the content entries, marked while they are
// matched by text and cleared again; lines the host no longer reports go.
void hostLines(Fill& f) {
    // The host's values start where the content entries stop. Two content entries give s = 2, so a
    // total of 3 asks for value 2 alone, and a total of 2 asks for nothing.
    const LONG s = static_cast<LONG>(f.item->entryCount - std::min<DWORD>(f.item->entryCount, firstContentEntry(f)));
    const LONG total = std::min(queryFeatureOption(f.d, f.item->settingCode, s), kMaxLines);
    LONG p = f.lines.count();
    for (LONG i = 0; i < f.lines.count(); ++i)
        if (static_cast<LONG>(f.lines.data(i) & kLineValueMask) >= s) {
            p = i;
            break;
        }
    // Kept apart from p, which moves on during the matching: the sweep at the end has to start at
    // the first host line and leave the content lines alone.
    const LONG first = p;
    WCHAR lineText[kTextBufferLength];
    for (LONG value = s; value < total; ++value) {
        LPCWSTR hostText = nullptr;
        // A skipped value marks no line, so a line it had before goes in the sweep.
        if (raiseEntryEvent(f.control, f.item, f.d, value, &hostText) == 0 || hostText == nullptr) continue;
        const DWORD marked = static_cast<DWORD>(value) | kHostLineMark;
        LONG found = -1;
        for (LONG i = p; i < f.lines.count() && found < 0; ++i)
            if (f.lines.text(i, lineText) && sameText(lineText, hostText)) found = i;
        if (found >= 0) {
            // The line stays, but its value is renewed, as the host may now report the same text
            // under another number. Moving p past it lets a second entry with an equal text match
            // a second line.
            f.lines.setData(found, marked);
            p = found + 1;
        } else {
            f.lines.insert(p, hostText, marked);
            f.changed = true;
            p = f.lines.count();
        }
    }
    // After a removal the next line has moved into index i, so i advances just for kept lines. The
    // selection is noted here and not while matching, since removals in front of a line would
    // still shift its index.
    for (LONG i = first; i < f.lines.count();) {
        const DWORD data = f.lines.data(i);
        const LONG value = static_cast<LONG>(data & kLineValueMask);
        if (data & kHostLineMark) {
            f.lines.setData(i, data & ~kHostLineMark);
            if (value == f.current) f.sel = i;
            ++i;
        } else {
            f.lines.remove(i);
            f.changed = true;
            if (value == f.current) f.sel = -1;
        }
    }
}

// The last line of the host's default value, or -1.
LONG defaultLine(const Fill& f) {
    LONG preferred = 0;
    if (queryFeature(f.d, f.item->settingCode, &preferred) == 0) return -1;
    for (LONG i = f.lines.count() - 1; i >= 0; --i)
        if (static_cast<LONG>(f.lines.data(i) & 0xFFFF) == preferred) return i;
    return -1;
}

bool settleSelection(Fill& f) {
    const LONG now = f.lines.selection();
    if (now != -1 && now == f.sel) return f.changed;
    // A list left with no line has nothing to select: the setting keeps its
    // value rather than taking what a failed selection reads.
    if (f.lines.count() == 0) return f.changed;
    if (f.sel == -1) f.sel = defaultLine(f);
    if (f.sel == -1) f.sel = 0;
    f.lines.select(f.sel);
    const LONG value = static_cast<LONG>(f.lines.data(f.sel) & 0xFFFF);
    // The setting is written, and the pass marked as changed, just when the fallback led to
    // another value; selecting the setting's own line again leaves both alone.
    if (value != f.current) {
        setCurrentValue(f.d, f.item->settingCode, value);
        f.d->flags |= kChangedThisPass;
    }
    return true;
}

}  // namespace

DWORD takePictureIndex(LPCWSTR* text) noexcept {
    LPCWSTR at = *text;
    const DWORD index = parseNumber(&at, u',');
    *text = at;
    // Cut to 16 bits so that the shift into the high word loses nothing; an index of 65537 becomes
    // 1.
    return index & 0xFFFF;
}

bool fillList(HWND control, const ItemDescription* item, PageData* d) noexcept {
    if (control == nullptr || item == nullptr || d == nullptr) return false;
    const ListKind kind = listKind(item->typeId);
    // The setting is read before any line changes; the steps below compare against this one value.
    Fill f{control, item, d, kind, Lines{control, kind.listBox}, getCurrentValue(d, item->settingCode)};
    if (kind.pictures && item->entryCount > 1) preparePictures(GetParent(control), control, item, d);
    if (kind.ini) {
        iniLines(f);
    } else {
        contentLines(f);
        // Must follow contentLines, because it finds its place behind the content lines.
        if (item->eventId > 0) hostLines(f);
    }
    return settleSelection(f);
}

LONG_PTR storeSelection(HWND control, const ItemDescription* item, PageData* d, LONG_PTR notification,
                        LONG_PTR result) noexcept {
    // 1 is the selection change code of list boxes and combo boxes alike. Unless a new value is
    // stored, the caller's result goes back untouched.
    if (notification != 1 || item == nullptr || d == nullptr) return result;
    const Lines lines{control, listKind(item->typeId).listBox};
    const LONG line = lines.selection();
    if (line < 0) return result;
    const LONG value = static_cast<LONG>(lines.data(line) & 0xFFFF);
    if (value == getCurrentValue(d, item->settingCode)) return result;
    setCurrentValue(d, item->settingCode, value);
    d->flags |= kChangedThisPass;
    return 1;
}

}  // namespace uic
