// Types 1 and 2: a banner (an image control) and a conditional icon (a
// static icon control) that show the picture of the first entry whose
// condition holds, or a default picture, and keep the index shown.
#include "items/builtin_types.h"

#include "controls/image_control.h"
#include "controls/item_engine.h"

#include <win/modules.h>
#include <win/user_dialogs.h>
#include <win/user_windows.h>

namespace uic {
namespace {

constexpr char16_t kDefaultPicture[] = u"QX_NO_DSC";
// The copy of an icon from the common property sheet library, owned by the
// control's item: the library's own handle dies with its last reference.
constexpr char16_t kCopiedIcon[] = u"QX_UI_ICON";
constexpr LONG kModuleIconBase = 64000;
constexpr LONG kModuleIconShift = 32000;

LPCWSTR name(const char16_t* text) { return reinterpret_cast<LPCWSTR>(text); }

const EntryPair* entriesOf(const ItemDescription* item) {
    return item->entryCount > 0 ? static_cast<const EntryPair*>(item->entries) : nullptr;
}

bool hasDefault(const ItemDescription* item) {
    const EntryPair* e = entriesOf(item);
    return e != nullptr && e[0].condition == nullptr;
}

// The entry shown: after a default entry 0, the first whose condition holds
// (no condition always holds); -1 none.
LONG chosenEntry(const ItemDescription* item, PageData* d) {
    const EntryPair* e = entriesOf(item);
    if (e == nullptr) return -1;
    for (DWORD i = hasDefault(item) ? 1 : 0; i < item->entryCount; ++i)
        if (evalItemCondition(e[i].condition, d)) return static_cast<LONG>(i);
    return -1;
}

DWORD pictureOf(const ItemDescription* item, HWND control, LONG entry) {
    if (entry >= 0) return static_cast<DWORD>(entriesOf(item)[entry].value);
    return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(GetPropW(control, name(kDefaultPicture))));
}

DWORD moduleWord(HINSTANCE module) { return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(module)); }

void showBanner(HWND control, PageData* d, DWORD bitmap) {
    ImageZoneDescription z{};
    z.hostModule = moduleWord(d->moduleInstance);
    z.resourceModule = moduleWord(d->resourceInstance);
    z.bitmap = bitmap;
    SendMessageW(control, IMM_INSERTZONES, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&z));
    if (bitmap == 0) showItemWindow(control, SW_HIDE, d);
}

HICON pageIcon(PageData* d, LONG id) {
    HICON icon = d->resourceInstance ? LoadIconW(d->resourceInstance, MAKEINTRESOURCEW(id)) : nullptr;
    if (icon == nullptr && d->moduleInstance) icon = LoadIconW(d->moduleInstance, MAKEINTRESOURCEW(id));
    return icon;
}

// The library's icon, copied before its reference goes.
HICON commonIconCopy(LONG id) {
    HMODULE library = LoadLibraryW(u"COMPSTUI.DLL");
    if (library == nullptr) return nullptr;
    HICON shared = LoadIconW(library, MAKEINTRESOURCEW(id));
    HICON copy = shared ? CopyIcon(shared) : nullptr;
    FreeLibrary(library);
    return copy;
}

void releaseCopy(HWND control) {
    auto copy = static_cast<HICON>(RemovePropW(control, name(kCopiedIcon)));
    if (copy) DestroyIcon(copy);
}

void showIcon(HWND control, PageData* d, DWORD picture) {
    const LONG id = static_cast<LONG>(picture & 0xFFFF);
    HICON icon = nullptr;
    HICON copy = nullptr;
    if (id != 0 && id < kModuleIconBase) icon = pageIcon(d, id);
    if (id >= kModuleIconBase) {
        icon = pageIcon(d, id - kModuleIconShift);
        if (icon == nullptr) icon = copy = commonIconCopy(id);
    }
    SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    releaseCopy(control);
    if (copy) SetPropW(control, name(kCopiedIcon), copy);
}

INT pictureUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) {
    if (item == nullptr || d == nullptr) return 1;
    HWND control = GetDlgItem(page, item->controlId);
    if (first) {
        const UINT_PTR fallback = hasDefault(item) ? static_cast<UINT_PTR>(entriesOf(item)[0].value & 0xFFFF) : 0;
        if (control) SetPropW(control, name(kDefaultPicture), reinterpret_cast<HANDLE>(fallback));
        return 1;
    }
    RefreshItemState(page, item, d);
    if (control == nullptr) return 1;
    const LONG entry = chosenEntry(item, d);
    const DWORD picture = pictureOf(item, control, entry);
    if (item->typeId == 1) {
        showBanner(control, d, picture);
    } else {
        showIcon(control, d, picture);
    }
    // The index shown is kept for the host's rules; it is no edit.
    if (item->settingCode != kNoSetting) setCurrentValue(d, item->settingCode, entry);
    return 1;
}

}  // namespace

INT pictureItemUpdate(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    return pictureUpdate(page, item, d, first);
}

INT pictureItemRefresh(HWND page, const ItemDescription* item, PageData* d) noexcept {
    return pictureUpdate(page, item, d, 0);
}

INT pictureItemCommand(HWND page, const ItemDescription* item, PageData* d, INT controlId, INT notification,
                       INT thumbPosition) noexcept {
    return item != nullptr && controlId == item->controlId ? 1 : 0;
}

void pictureItemDestroy(HWND page, const ItemDescription* item, PageData* d) noexcept {
    if (item == nullptr) return;
    HWND control = GetDlgItem(page, item->controlId);
    if (control == nullptr) return;
    RemovePropW(control, name(kDefaultPicture));
    if (item->typeId == 2) {
        SendMessageW(control, STM_SETICON, 0, 0);
        releaseCopy(control);
    }
}

}  // namespace uic
