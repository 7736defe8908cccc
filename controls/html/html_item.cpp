// Type 45: settings bound to the fields of a form an HTML view shows. The
// item configures the view once, pushes every field's value and state as
// named properties at each update, takes a value the view reports, reads
// every field back when the page is left, and resets flagged fields on
// Defaults. Every message carries a value list on this stack.
//
// A field is used only when its whole setting lies inside the settings
// (a text field needs a stated size of 2 words or more): a field outside
// sends and takes nothing. Numbers are held to their limits; a value that
// names no option, or a field the view leaves unanswered, keeps its setting.
#include "items/builtin_types.h"

#include "controls/html_help.h"
#include "controls/html_item.h"
#include "controls/item_engine.h"
#include "controls/page_data.h"
#include "controls/pool.h"
#include "controls/sheet_services.h"

#include <win/modules.h>
#include <win/user_windows.h>

#include <cstring>
#include <new>

namespace uic {
namespace {

// The setup node must hold at least this many texts; with fewer, readSetup takes none of them and
// the view state keeps empty texts and zero numbers.
constexpr int kSetupTexts = 5;
// Three texts named by the setup node itself plus the six whose ids end its fifth text: 3 + 6 = 9.
constexpr int kViewTexts = 9;
constexpr int kSetupIds = 6;
// The view gets the six texts under the numbers 120 to 125, whatever ids they are loaded by.
constexpr LONG kFirstTextId = 120;

// Per-control state in pool memory, hung on the control as a window property. create fills it,
// viewOf finds it and htmlItemDestroy releases it. No field value is kept here: each update reads
// the settings again.
struct HtmlViewItem {
    HWND control;
    // Index 0 is the address to show, 1 the search address, 2 the text that closes each update,
    // and 3 to 8 are the numbered texts.
    SharedText viewText[kViewTexts];
    DWORD viewNumberD, viewNumberE, viewNumberC, viewNumberB, viewNumberA;
};

// A value list on this stack, disposed at the end of the step.
class StackList {
public:
    // The list is built in raw bytes, so this has to run before anything reaches for ops.
    StackList() { InitHtmlValueList(*get()); }
    // Flag 0 empties the list but does not free its memory, which belongs to the stack here; a
    // flag with bit 0 set would free it.
    ~StackList() { get()->ops->dispose(get(), 0); }
    StackList(const StackList&) = delete;
    StackList& operator=(const StackList&) = delete;
    HtmlValueList* get() { return reinterpret_cast<HtmlValueList*>(raw_); }
    void text(LPCWSTR t) { get()->ops->addText(get(), t); }
    void number(INT n) { get()->ops->addNumber(get(), n); }
    // SendMessageW returns once the view has handled the message, so the list need not outlive the
    // call, and a result the view wrote into it can be read straight after.
    LRESULT send(HWND control, UINT message) {
        return SendMessageW(control, message, 0, reinterpret_cast<LPARAM>(get()));
    }

private:
    alignas(HtmlValueList) unsigned char raw_[sizeof(HtmlValueList)];
};

// Child nodes hang on the same pointer as text pairs. The cast checks nothing, so the caller must
// know which of the two a node holds.
const SubListRecord* nodes(const void* array) { return static_cast<const SubListRecord*>(array); }
// Gives null for a null parent, a parent without children or an index past the end, so calls can
// be nested without a test at each level.
const SubListRecord* child(const SubListRecord* n, DWORD i) {
    return n && n->pairs && i < n->pairCount ? &nodes(n->pairs)[i] : nullptr;
}
LONG pairValue(const SubListRecord* textNode, DWORD i) {
    return textNode && textNode->pairs && i < textNode->pairCount ? textNode->pairs[i].value : 0;
}
// Word 3 of the type words holds the disable condition, cast back to its own type; the hide
// condition is the node's ordinary condition field.
ConditionWord disableCondition(const SubListRecord* f) { return reinterpret_cast<ConditionWord>(f->typeWords[3]); }
LONG textSize(const SubListRecord* f) { return static_cast<LONG>(f->typeWords[4]); }

// Names and number lists load with the module instance alone, while shown values go through a
// lookup that is given the resource instance too.
SharedText nameText(PageData* d, LONG id) { return SharedText(loadSheetText(d, d->moduleInstance, static_cast<UINT>(id), 0)); }
SharedText valueText(PageData* d, LONG id) {
    return SharedText(lookupSheetText(d, d->moduleInstance, d->resourceInstance, static_cast<UINT>(id), 0));
}

// A field decoded from its node for one step and then dropped. Kinds 0 and 3 hold an option index,
// 1 a number and 2 a text; kind 4 has no value and sends only attributes.
struct HtmlField {
    const SubListRecord* node = nullptr;
    DWORD kind = 0xFFFFFFFF;
    SharedText name;
    SharedText option;  // kinds 0 and 3: the current option's text
    LONG minValue = 0, maxValue = 0;
    DWORD incStep = 0, maxLength = 0;
    BYTE* setting = nullptr;  // null: the field is inert
    // Stays null without a place in the defaults, and htmlItemSetDefault then leaves the field as
    // it is.
    const BYTE* defaultSetting = nullptr;
    DWORD capacity = 0;  // kind 2: characters with the NUL
};

bool listKind(DWORD kind) { return kind == 0 || kind == 3; }
// The kind is unsigned, so the starting value 0xFFFFFFFF counts as not bound.
bool bound(DWORD kind) { return kind <= 3; }

// The field's setting within the copies (words 1, or the text size), or null.
void placeSetting(PageData* d, HtmlField& f, const BYTE* source) {
    if (f.node->settingCode == kNoSetting || !bound(f.kind)) return;
    const LONG words = f.kind == 2 ? textSize(f.node) : 1;
    if (f.kind == 2 && words < 2) return;
    // itemSettingAddress takes an item, not a field node, so a zeroed item carries the field's
    // code and length. The length matters: the lookup judges the whole field, not just its first
    // word.
    ItemDescription probe{};
    probe.settingCode = f.node->settingCode;
    probe.settingWords = words;
    const ItemSettingPlace at = itemSettingAddress(d, &probe, source);
    if (at.current == nullptr) return;
    f.setting = at.current;
    f.defaultSetting = at.source;
    // A word is 4 bytes and a character 2, so a size of 4 words gives 8 characters: 7 and the NUL.
    f.capacity = f.kind == 2 ? static_cast<DWORD>(words) * 2 : 0;
}

// Copying the bytes out needs no alignment of the setting. The caller must have checked that
// setting is not null.
LONG numberOf(const HtmlField& f) {
    LONG v;
    std::memcpy(&v, f.setting, sizeof v);
    return v;
}

// An option's name is the first text id of its child 0. When that is missing, id 0 is loaded
// instead.
SharedText optionText(PageData* d, const SubListRecord* option) {
    return nameText(d, pairValue(child(option, 0), 0));
}

// The first text reads "kind,name": from "1,Copies" parseNumber takes 1 and leaves the pointer at
// the name. For kind 1 the second text gives minimum, maximum and step in that order. Pass source
// only when the defaults are needed.
HtmlField makeField(PageData* d, const SubListRecord* node, const BYTE* source = nullptr) {
    HtmlField f;
    f.node = node;
    const SubListRecord* descriptor = child(node, 0);
    const SubListRecord* texts = child(descriptor, 0);
    // A node without descriptor texts keeps kind 0xFFFFFFFF, an empty name and no setting, so
    // takeValue refuses it.
    if (texts == nullptr) return f;
    SharedText first = nameText(d, pairValue(texts, 0));
    LPCWSTR at = first.c_str();
    f.kind = parseNumber(&at, u',');
    f.name.assign(at);
    if (f.kind == 1 || f.kind == 2) {
        SharedText second = nameText(d, pairValue(texts, 1));
        LPCWSTR limits = second.c_str();
        if (f.kind == 1) {
            f.minValue = parseSignedNumber(&limits, u',');
            f.maxValue = parseSignedNumber(&limits, u',');
            f.incStep = parseNumber(&limits, 0);
        } else {
            // This number is only told to the view; takeValue cuts a text by the capacity taken
            // from the node's size.
            f.maxLength = parseNumber(&limits, 0);
        }
    }
    placeSetting(d, f, source);
    if (listKind(f.kind) && f.setting) {
        const LONG v = numberOf(f);
        // Child 0 is the descriptor, so setting 1 picks child 2 and needs a pairCount of at least
        // 3. An index beyond the options leaves the text empty.
        if (v >= 0 && static_cast<DWORD>(v) + 1 < node->pairCount) f.option = optionText(d, child(node, static_cast<DWORD>(v) + 1));
    }
    return f;
}

// Entry 0 is the setup node, so the fields start at 1. The callback cannot end the walk early.
template <class Fn>
void eachField(const ItemDescription* item, Fn fn) {
    const SubListRecord* e = item->entries ? nodes(item->entries) : nullptr;
    for (DWORD i = 1; e && i < item->entryCount; ++i) fn(&e[i]);
}

HtmlViewItem* viewOf(HWND page, const ItemDescription* item) {
    HWND control = GetDlgItem(page, item->controlId);
    return control ? static_cast<HtmlViewItem*>(GetPropW(control, kHtmlViewProperty)) : nullptr;
}

// A null value sends a list of one entry, the name; an empty text sends two entries.
void property(HWND control, const SharedText& name, LPCWSTR value) {
    StackList list;
    list.text(name.c_str());
    if (value) list.text(value);
    list.send(control, kHtmlSetProperty);
}

// Names nest by repeated calls: "Tray" with "Upper", then with "Show", gives "Tray.Upper.Show".
// The copy shares the buffer of a until the first append, which leaves a unchanged.
SharedText joined(const SharedText& a, LPCWSTR b, LPCWSTR c = nullptr) {
    SharedText t(a);
    t.append(u".");
    t.append(b);
    if (c) {
        t.append(u".");
        t.append(c);
    }
    return t;
}

LPCWSTR truth(bool holds) { return holds ? u"True" : u"False"; }
bool conditionSet(ConditionWord c) { return c != nullptr; }
// An option without a condition is shown, whereas sendStates reports a field without one as
// neither disabled nor hidden.
bool shows(ConditionWord c, PageData* d) { return c == nullptr || c == kAlways || evalItemCondition(c, d); }

// A number in decimal, as the view reads it ("%d", "%u").
struct Decimal {
    // Room enough for a 64-bit number: a sign, 19 digits and the NUL take 21 places.
    WCHAR chars[24];
    explicit Decimal(long long v) {
        WCHAR reversed[24];
        int n = 0;
        // The negation is done unsigned because the smallest long long has no positive
        // counterpart.
        unsigned long long magnitude = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        // Digits come out lowest first and are turned round below. The test at the end of the loop
        // lets 0 still give one digit.
        do {
            reversed[n++] = static_cast<WCHAR>(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        int at = 0;
        if (v < 0) chars[at++] = u'-';
        while (n) chars[at++] = reversed[--n];
        chars[at] = 0;
    }
};

// The field's value as its kind sends it (kinds 0-3).
void sendValue(HWND control, const HtmlField& f) {
    if (listKind(f.kind)) {
        property(control, f.name, f.option.c_str());
    } else if (f.kind == 1) {
        property(control, f.name, Decimal(numberOf(f)).chars);
    } else if (f.kind == 2) {
        // The text setting up to its capacity, whether or not it ends there.
        const auto* chars = reinterpret_cast<const WCHAR*>(f.setting);
        // Stopping one short of the capacity reads at most 7 characters of 8, the same cut
        // takeValue makes on the way in.
        DWORD n = 0;
        while (n + 1 < f.capacity && chars[n]) ++n;
        SharedText text;
        text.assign(chars, n);
        property(control, f.name, text.c_str());
    } else {
        property(control, f.name, nullptr);
    }
}

void sendStates(HWND control, PageData* d, const HtmlField& f) {
    const ConditionWord disable = disableCondition(f.node), hide = f.node->condition;
    property(control, joined(f.name, u"Disable"), truth(conditionSet(disable) && evalItemCondition(disable, d)));
    property(control, joined(f.name, u"Hide"), truth(conditionSet(hide) && evalItemCondition(hide, d)));
}

void sendAttributes(HWND control, PageData* d, const SharedText& prefix, const SubListRecord* owner) {
    for (DWORD i = 1; owner && i < owner->pairCount; ++i) {
        const SubListRecord* a = child(owner, i);
        // An attribute needs two ids, name then value; a shorter one is skipped and the rest still
        // go out.
        if (a == nullptr || a->pairs == nullptr || a->pairCount < 2) continue;
        const SharedText name = nameText(d, a->pairs[0].value);
        const SharedText value = valueText(d, a->pairs[1].value);
        property(control, joined(prefix, name.c_str()), value.c_str());
    }
}

// Show goes out at each update because a condition can change its answer with the settings; the
// attributes are fixed and go once.
void sendOptions(HWND control, PageData* d, const HtmlField& f, bool creation) {
    for (DWORD k = 1; k < f.node->pairCount; ++k) {
        const SubListRecord* option = child(f.node, k);
        const SharedText text = optionText(d, option);
        const SharedText prefix = joined(f.name, text.c_str());
        property(control, joined(prefix, u"Show"), truth(shows(option->condition, d)));
        if (creation) sendAttributes(control, d, prefix, option);
    }
}

// A field of a bound kind without its setting in the copies is inert.
bool inert(const HtmlField& f) { return bound(f.kind) && f.setting == nullptr; }

// Creation sends limits, option names and attributes as well; later updates send the value,
// Disable, Hide and each option's Show. A kind 4 field therefore sends nothing after creation.
void pushField(HWND control, PageData* d, const HtmlField& f, bool creation) {
    if (inert(f)) return;
    if (f.kind != 4) {
        sendValue(control, f);
        if (creation && f.kind == 1) {
            property(control, joined(f.name, u"MinValue"), Decimal(f.minValue).chars);
            property(control, joined(f.name, u"MaxValue"), Decimal(f.maxValue).chars);
            property(control, joined(f.name, u"IncStep"), Decimal(f.incStep).chars);
        }
        if (creation && f.kind == 2) {
            property(control, joined(f.name, u"MaxLength"), Decimal(f.maxLength).chars);
        }
        sendStates(control, d, f);
    }
    if (listKind(f.kind)) {
        if (creation) {
            // The descriptor is not an option: a pairCount of 3 means a Count of 2. The test for 0
            // keeps the unsigned subtraction from wrapping.
            property(control, joined(f.name, u"Count"), Decimal(f.node->pairCount > 0 ? f.node->pairCount - 1 : 0).chars);
            for (DWORD k = 1; k < f.node->pairCount; ++k) {
                // Groups count from 1 and the setting from 0, so Group2 is the option stored as 1.
                SharedText group(u"Group");
                group.append(Decimal(k).chars);
                property(control, joined(f.name, group.c_str()), optionText(d, child(f.node, k)).c_str());
            }
        }
        sendOptions(control, d, f, creation);
    }
    if (creation) sendAttributes(control, d, f.name, child(f.node, 0));
}

void readSetup(PageData* d, const ItemDescription* item, HtmlViewItem* v) {
    const SubListRecord* setup = item->entries && item->entryCount > 0 ? nodes(item->entries) : nullptr;
    // create has already zeroed the state, so after this return setupMessages still runs, with
    // empty texts and a viewNumberC of 0.
    if (setup == nullptr || setup->pairs == nullptr || setup->pairCount < kSetupTexts) return;
    for (int i = 0; i < 3; ++i) v->viewText[i] = nameText(d, setup->pairs[i].value);
    const SharedText ab = nameText(d, setup->pairs[3].value);
    LPCWSTR at = ab.c_str();
    v->viewNumberA = parseNumber(&at, u',');
    v->viewNumberB = parseNumber(&at, u',');
    const SharedText numbers = nameText(d, setup->pairs[4].value);
    at = numbers.c_str();
    v->viewNumberC = parseNumber(&at, u',');
    v->viewNumberD = parseNumber(&at, u',');
    v->viewNumberE = parseNumber(&at, u',');
    UINT ids[kSetupIds];
    // The six ids follow the three numbers in the same text. The pointer carries on from one parse
    // to the next, so their order cannot change, and numbers must live until the last is read.
    for (UINT& id : ids) id = parseNumber(&at, u',');
    for (int i = 0; i < kSetupIds; ++i) v->viewText[3 + i] = valueText(d, static_cast<LONG>(ids[i]));
}

void modulePath(HMODULE module, WCHAR (&path)[MAX_PATH]) {
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    // GetModuleFileNameW returns 0 on failure, which gives an empty path here, and MAX_PATH when
    // it cut the path, which is then ended at the last place.
    path[n < MAX_PATH ? n : MAX_PATH - 1] = 0;
}

struct HostProperty {
    LPCWSTR name;
    LPCWSTR value;
};
struct HostProperties {
    DWORD count;
    const HostProperty* pairs;
};

// The address goes last, so the view has its resources, host properties, numbers and texts before
// it is told what to show.
void setupMessages(HWND control, PageData* d, const HtmlViewItem* v) {
    WCHAR path[MAX_PATH];
    {
        modulePath(d->resourceInstance, path);
        StackList list;
        list.text(path);
        list.send(control, kHtmlResources);
    }
    if (const auto* host = static_cast<const HostProperties*>(htmlProperties(d))) {
        for (DWORD i = 0; host->pairs && i < host->count; ++i) {
            if (host->pairs[i].name == nullptr || host->pairs[i].value == nullptr) continue;
            StackList list;
            list.text(host->pairs[i].name);
            list.text(host->pairs[i].value);
            list.send(control, kHtmlHostProperty);
        }
    }
    auto number = [&](UINT message, DWORD value) {
        StackList list;
        list.number(static_cast<INT>(value));
        list.send(control, message);
    };
    number(kHtmlNumberA, v->viewNumberA);
    number(kHtmlNumberC, v->viewNumberC);
    // 0 leaves out the numbered texts and the module message, 1 sends six empty texts, and a
    // higher number sends the texts themselves.
    if (v->viewNumberC != 0) {
        for (int i = 0; i < kSetupIds; ++i) {
            StackList list;
            list.number(static_cast<INT>(kFirstTextId + i));
            list.text(v->viewNumberC > 1 ? v->viewText[3 + i].c_str() : u"");
            list.send(control, kHtmlText);
        }
        modulePath(d->moduleInstance, path);
        StackList list;
        list.text(path);
        list.number(static_cast<INT>(v->viewNumberD));
        list.number(static_cast<INT>(v->viewNumberE));
        list.send(control, kHtmlModule);
    }
    number(kHtmlNumberB, v->viewNumberB);
    StackList url;
    url.text(v->viewText[0].c_str());
    url.send(control, kHtmlSetUrl);
}

void create(HWND page, const ItemDescription* item, PageData* d) {
    HWND control = GetDlgItem(page, item->controlId);
    if (control == nullptr) return;
    void* memory = PoolAlloc(sizeof(HtmlViewItem));
    if (memory == nullptr) return;
    // The braces zero the numbers before readSetup, which may return early. The destructor call in
    // htmlItemDestroy is the counterpart of this placement new.
    auto* v = new (memory) HtmlViewItem{};
    v->control = control;
    SetPropW(control, kHtmlViewProperty, v);
    readSetup(d, item, v);
    // With these styles the page leaves the view's area out when it paints itself.
    for (HWND w : {control, page})
        SetWindowLongW(w, GWL_STYLE, GetWindowLongW(w, GWL_STYLE) | static_cast<LONG>(WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    setupMessages(control, d, v);
    property(control, SharedText(u"defaultURL"), v->viewText[0].empty() ? nullptr : v->viewText[0].c_str());
    property(control, SharedText(u"searchURL"), v->viewText[1].empty() ? nullptr : v->viewText[1].c_str());
    eachField(item, [&](const SubListRecord* node) { pushField(control, d, makeField(d, node), true); });
}

// The option index of a text, or -1 when it names none.
LONG optionIndex(PageData* d, const HtmlField& f, LPCWSTR text) {
    const SharedText wanted(text);
    // The first match wins, so two options with the same text both lead to the lower index.
    for (DWORD k = 1; k < f.node->pairCount; ++k)
        if (optionText(d, child(f.node, k)) == wanted) return static_cast<LONG>(k - 1);
    return -1;
}

// False for an equal number keeps an unchanged answer from marking the settings as changed.
bool writeNumber(HtmlField& f, LONG v) {
    if (numberOf(f) == v) return false;
    std::memcpy(f.setting, &v, sizeof v);
    return true;
}

// Takes the view's text for the field: true when the setting changed.
bool takeValue(PageData* d, HtmlField& f, LPCWSTR value) {
    // Only the bound kinds (0-3) take a value, and only within the settings.
    if (!bound(f.kind) || f.setting == nullptr || value == nullptr) return false;
    if (listKind(f.kind)) {
        const LONG index = optionIndex(d, f, value);
        return index >= 0 && writeNumber(f, index);
    }
    if (f.kind == 1) {
        LPCWSTR at = value;
        LONG v = parseSignedNumber(&at, 0);
        // With limits 1 to 999, 1200 becomes 999 and -4 becomes 1. A minimum above the maximum
        // switches the limits off.
        if (f.minValue <= f.maxValue) v = v < f.minValue ? f.minValue : v > f.maxValue ? f.maxValue : v;
        return writeNumber(f, v);
    }
    auto* chars = reinterpret_cast<WCHAR*>(f.setting);
    DWORD n = 0;
    while (n + 1 < f.capacity && value[n]) ++n;
    DWORD old = 0;
    while (old + 1 < f.capacity && chars[old]) ++old;
    // What lies behind the stored NUL is not compared, so leftovers there do not count as a
    // change.
    if (n == old && std::memcmp(chars, value, n * sizeof(WCHAR)) == 0) return false;
    // Clearing the whole field first supplies the NUL and removes the tail of a longer old text.
    std::memset(chars, 0, f.capacity * sizeof(WCHAR));
    std::memcpy(chars, value, n * sizeof(WCHAR));
    return true;
}

}  // namespace

// The answer is 1 on each path, with or without a view. Creation pushes the fields itself; a later
// update ends with the closing text once they are all sent.
INT htmlItemUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    if (page == nullptr || item == nullptr || d == nullptr) return 1;
    if (first) {
        create(page, item, d);
        return 1;
    }
    RefreshItemState(page, item, d);
    HtmlViewItem* v = viewOf(page, item);
    if (v == nullptr) return 1;
    eachField(item, [&](const SubListRecord* node) { pushField(v->control, d, makeField(d, node), false); });
    StackList list;
    list.text(v->viewText[2].c_str());
    list.send(v->control, kHtmlUpdated);
    return 1;
}

INT htmlItemRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    return htmlItemUpdate(page, item, d, 0);
}

INT htmlItemSetDefault(HWND page, const ItemDescription* item, PageData* d, INT phase, const void* source) noexcept {
    if (phase != 0 || item == nullptr || d == nullptr || viewOf(page, item) == nullptr) return 0;
    INT changed = 0;
    eachField(item, [&](const SubListRecord* node) {
        HtmlField f = makeField(d, node, static_cast<const BYTE*>(source));
        // A kind 4 field is not inert, but its defaultSetting is null, so it drops out here as
        // well.
        if (inert(f) || f.node->resetsToDefault == 0 || f.defaultSetting == nullptr) return;
        const size_t bytes = f.kind == 2 ? f.capacity * sizeof(WCHAR) : sizeof(LONG);
        if (std::memcmp(f.defaultSetting, f.setting, bytes) == 0) return;
        // memmove stays defined even if the defaults and the current settings overlap.
        std::memmove(f.setting, f.defaultSetting, bytes);
        // A default text may fill the whole field, so its last character is made the NUL.
        if (f.kind == 2) reinterpret_cast<WCHAR*>(f.setting)[f.capacity - 1] = 0;
        d->flags |= kChangedThisPass;
        ++changed;
    });
    return changed ? 1 : 0;
}

void htmlItemDestroy(HWND page, const ItemDescription* item, PageData*) noexcept {
    if (item == nullptr) return;
    HWND control = GetDlgItem(page, item->controlId);
    // Removing the property also returns the state, so a second call finds null and viewOf can no
    // longer reach freed memory.
    auto* v = control ? static_cast<HtmlViewItem*>(RemovePropW(control, kHtmlViewProperty)) : nullptr;
    if (v == nullptr) return;
    v->~HtmlViewItem();
    PoolFree(v);
}

INT htmlItemNotify(HWND page, const ItemDescription* item, PageData* d, const NMHDR* header) noexcept {
    if (header == nullptr || header->code != kHtmlValueChanged || item == nullptr || d == nullptr) return 0;
    if (viewOf(page, item) == nullptr) return 0;
    const auto* change = reinterpret_cast<const HtmlChange*>(header);
    if (change->name == nullptr) return 0;
    const SharedText name(change->name);
    INT answer = 0;
    eachField(item, [&](const SubListRecord* node) {
        // Once a field has taken the change the rest are passed over; a field that refuses it lets
        // a later one of the same name try.
        if (answer) return;
        HtmlField f = makeField(d, node);
        if (f.kind == 4 || !(f.name == name) || !takeValue(d, f, change->value)) return;
        // Notes which field the view itself changed; htmlItemNeedsRefresh compares this code with
        // the setting it finds changed.
        if (item->settingCode != kNoSetting) setCurrentValue(d, item->settingCode, node->settingCode);
        d->flags |= kChangedThisPass;
        answer = 1;
    });
    return answer;
}

BOOL htmlItemNeedsRefresh(const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr || d == nullptr || item->watchList == nullptr) return FALSE;
    for (const LONG* code = item->watchList; *code != -1; ++code) {
        if (getReferenceValue(d, *code) == getCurrentValue(d, *code)) continue;
        // Read before the next line clears the note. The note thus excuses a single refresh, and
        // the first changed code in the watch list decides the answer.
        const bool own = item->settingCode != kNoSetting && getCurrentValue(d, item->settingCode) == *code;
        if (item->settingCode != kNoSetting) setCurrentValue(d, item->settingCode, 0);
        return own ? FALSE : TRUE;
    }
    return FALSE;
}

INT htmlItemKillActive(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr || d == nullptr) return 1;
    HtmlViewItem* v = viewOf(page, item);
    if (v == nullptr) return 1;
    eachField(item, [&](const SubListRecord* node) {
        HtmlField f = makeField(d, node);
        if (f.kind == 4 || inert(f)) return;
        StackList list;
        list.text(f.name.c_str());
        list.get()->resultValue.valueKind = 0;  // unanswered until the view sets it
        list.send(v->control, kHtmlGetValue);
        if (list.get()->resultValue.valueKind != kTextValue) return;
        // The text is taken while the list still exists. It passes the same limits as a reported
        // change, but the item's own setting is not marked.
        if (takeValue(d, f, list.get()->ops->getResultText(list.get()))) d->flags |= kChangedThisPass;
    });
    return 1;
}

}  // namespace uic
