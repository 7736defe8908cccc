// Forms: the standard ones, built in, and the user's, kept in the registry
// under the Print key's Forms key, shared by every printer. A change of the
// user's forms is a change of the server that every printer's waiters hear.
#include "printer_changes.h"
#include "printer_handle.h"
#include "registry_key.h"

#include "dx/spooler.h"
#include "dx/text.h"
#include "info_buffer.h"
#include "win/errors.h"
#include "win/spooler.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace dx::spooler;

bool validPrinter(HANDLE h, ACCESS_MASK needed) { return printerForCall(h, needed) != nullptr; }

BOOL failWith(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// ---- Forms ----

struct Form {
    std::u16string name;
    DWORD flags;
    SIZE size;
    RECT imageable;
};

struct StandardForm {
    const char16_t* name;
    LONG width, height;  // thousandths of a millimetre
};

// The spooler's built-in forms, in the order of their paper numbers (1-41).
constexpr StandardForm kStandardForms[] = {
    {u"Letter", 215900, 279400},
    {u"Letter Small", 215900, 279400},
    {u"Tabloid", 279400, 431800},
    {u"Ledger", 431800, 279400},
    {u"Legal", 215900, 355600},
    {u"Statement", 139700, 215900},
    {u"Executive", 184150, 266700},
    {u"A3", 297000, 420000},
    {u"A4", 210000, 297000},
    {u"A4 Small", 210000, 297000},
    {u"A5", 148000, 210000},
    {u"B4 (JIS)", 257000, 364000},
    {u"B5 (JIS)", 182000, 257000},
    {u"Folio", 215900, 330200},
    {u"Quarto", 215000, 275000},
    {u"10x14", 254000, 355600},
    {u"11x17", 279400, 431800},
    {u"Note", 215900, 279400},
    {u"Envelope #9", 98425, 225425},
    {u"Envelope #10", 104775, 241300},
    {u"Envelope #11", 114300, 263525},
    {u"Envelope #12", 120650, 279400},
    {u"Envelope #14", 127000, 292100},
    {u"C size sheet", 431800, 558800},
    {u"D size sheet", 558800, 863600},
    {u"E size sheet", 863600, 1117600},
    {u"Envelope DL", 110000, 220000},
    {u"Envelope C5", 162000, 229000},
    {u"Envelope C3", 324000, 458000},
    {u"Envelope C4", 229000, 324000},
    {u"Envelope C6", 114000, 162000},
    {u"Envelope C65", 114000, 229000},
    {u"Envelope B4", 250000, 353000},
    {u"Envelope B5", 176000, 250000},
    {u"Envelope B6", 176000, 125000},
    {u"Envelope", 110000, 230000},
    {u"Envelope Monarch", 98425, 190500},
    {u"6 3/4 Envelope", 92075, 165100},
    {u"US Std Fanfold", 377825, 279400},
    {u"German Std Fanfold", 215900, 304800},
    {u"German Legal Fanfold", 215900, 330200},
};

std::u16string formsKeyPath() { return std::u16string(dx::kPrintKey) + u"\\Forms"; }

// A user form as the registry keeps it: size, imageable area, then the
// order it was added in and its flags.
struct StoredForm {
    LONG size[2];
    LONG imageable[4];
    DWORD order;
    DWORD flags;
};
static_assert(sizeof(StoredForm) == 32, "eight 32-bit words");

constexpr size_t kMaxFormName = 255;

// Adding and changing forms of this process one at a time, so that a name
// is never taken twice.
std::mutex g_formsLock;

std::optional<StoredForm> storedForm(const RegistryKey& key, const std::u16string& name) {
    std::optional<std::vector<BYTE>> bytes = key.readBinary(name);
    if (!bytes || bytes->size() != sizeof(StoredForm)) return std::nullopt;  // not one of ours: skipped
    StoredForm f;
    std::memcpy(&f, bytes->data(), sizeof f);
    return f;
}

Form formOf(const std::u16string& name, const StoredForm& f) {
    return {name, FORM_USER, {f.size[0], f.size[1]}, {f.imageable[0], f.imageable[1], f.imageable[2], f.imageable[3]}};
}

// The user's forms, in the order they were added.
std::vector<Form> userForms() {
    RegistryKey key;
    if (key.open(formsKeyPath()) != ERROR_SUCCESS) return {};
    std::vector<std::pair<DWORD, Form>> found;
    for (const std::u16string& name : key.valueNames()) {
        if (auto f = storedForm(key, name)) found.emplace_back(f->order, formOf(name, *f));
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Form> forms;
    for (auto& entry : found) forms.push_back(std::move(entry.second));
    return forms;
}

std::vector<Form> allForms() {
    std::vector<Form> forms;
    for (const StandardForm& s : kStandardForms)
        forms.push_back({s.name, FORM_BUILTIN, {s.width, s.height}, {0, 0, s.width, s.height}});
    std::vector<Form> user = userForms();
    forms.insert(forms.end(), user.begin(), user.end());
    return forms;
}

const StandardForm* standardForm(std::u16string_view name) {
    for (const StandardForm& s : kStandardForms)
        if (dx::equalsNoCase(s.name, name)) return &s;
    return nullptr;
}

// The registry's own spelling of a user form's name, found without regard to case.
std::optional<std::u16string> userFormName(const RegistryKey& key, std::u16string_view name) {
    for (const std::u16string& stored : key.valueNames())
        if (dx::equalsNoCase(stored, name) && storedForm(key, stored)) return stored;
    return std::nullopt;
}

// A level-1 form from a caller: a name, a positive size and an imageable
// area inside it. The answer is a Windows error.
DWORD readFormInfo(DWORD level, LPBYTE pForm, FORM_INFO_1W& form) {
    if (level != 1) return ERROR_INVALID_LEVEL;
    if (!pForm) return ERROR_INVALID_PARAMETER;
    std::memcpy(&form, pForm, sizeof form);
    const std::u16string_view name = dx::wideView(form.pName);
    if (name.empty() || name.size() > kMaxFormName) return ERROR_INVALID_FORM_NAME;
    const RECT& a = form.ImageableArea;
    if (form.Size.cx <= 0 || form.Size.cy <= 0) return ERROR_INVALID_FORM_SIZE;
    if (a.left < 0 || a.top < 0 || a.right <= a.left || a.bottom <= a.top || a.right > form.Size.cx ||
        a.bottom > form.Size.cy)
        return ERROR_INVALID_FORM_SIZE;
    return ERROR_SUCCESS;
}

StoredForm storedOf(const FORM_INFO_1W& form, DWORD order) {
    const RECT& a = form.ImageableArea;
    return {{form.Size.cx, form.Size.cy}, {a.left, a.top, a.right, a.bottom}, order, FORM_USER};
}

DWORD nextOrder(const RegistryKey& key) {
    DWORD next = 0;
    for (const std::u16string& name : key.valueNames())
        if (auto f = storedForm(key, name)) next = std::max(next, f->order + 1);
    return next;
}

// Level-1 records of forms, their names packed behind them. The size is
// counted exactly first, so that a size query answers what the read then
// takes (names are whole characters: no padding between them).
BOOL answerForms(const std::vector<Form>& forms, LPBYTE buffer, DWORD size, LPDWORD pcbNeeded) {
    size_t exact = forms.size() * sizeof(FORM_INFO_1W);
    for (const Form& form : forms) exact += (form.name.size() + 1) * sizeof(WCHAR);
    if (exact > std::numeric_limits<DWORD>::max()) return failWith(ERROR_NOT_ENOUGH_MEMORY);
    if (!buffer || size < exact) {
        *pcbNeeded = static_cast<DWORD>(exact);
        return failWith(ERROR_INSUFFICIENT_BUFFER);
    }
    InfoBuffer info(buffer, size, sizeof(FORM_INFO_1W), static_cast<DWORD>(forms.size()));
    for (size_t i = 0; i < forms.size(); ++i) {
        const Form& form = forms[i];
        info.storeRecord(static_cast<DWORD>(i), FORM_INFO_1W{form.flags, info.string(form.name), form.size, form.imageable});
    }
    return finishInfo(info, pcbNeeded);
}

BOOL answerError(DWORD error) { return error == ERROR_SUCCESS ? TRUE : failWith(error); }

// The answer of a change of the forms, noted for the waiters when it was made.
BOOL noted(DWORD error, DWORD change) {
    if (error == ERROR_SUCCESS) noteChange({}, change);
    return answerError(error);
}

template <class Call>
BOOL guarded(Call call) noexcept {
    try {
        return call();
    } catch (...) {
        return failWith(ERROR_NOT_ENOUGH_MEMORY);
    }
}

}  // namespace

DX_API BOOL AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm) noexcept {
    if (!validPrinter(hPrinter, PRINTER_ACCESS_ADMINISTER)) return FALSE;
    return guarded([&] {
        FORM_INFO_1W form;
        if (DWORD error = readFormInfo(Level, pForm, form)) return failWith(error);
        const std::u16string name(dx::wideView(form.pName));
        std::lock_guard lock(g_formsLock);
        RegistryKey key;
        if (LSTATUS status = key.create(formsKeyPath())) return failWith(static_cast<DWORD>(status));
        if (standardForm(name) || userFormName(key, name)) return failWith(ERROR_FILE_EXISTS);
        const StoredForm stored = storedOf(form, nextOrder(key));
        return noted(static_cast<DWORD>(key.writeBinary(name, &stored, sizeof stored)), PRINTER_CHANGE_ADD_FORM);
    });
}

DX_API BOOL DeleteFormW(HANDLE hPrinter, LPWSTR pFormName) noexcept {
    if (!validPrinter(hPrinter, PRINTER_ACCESS_ADMINISTER)) return FALSE;
    return guarded([&] {
        const std::u16string_view name = dx::wideView(pFormName);
        if (standardForm(name)) return failWith(ERROR_INVALID_PARAMETER);  // built in: cannot go
        std::lock_guard lock(g_formsLock);
        RegistryKey key;
        if (key.open(formsKeyPath(), KEY_ALL_ACCESS) != ERROR_SUCCESS) return failWith(ERROR_INVALID_FORM_NAME);
        std::optional<std::u16string> stored = userFormName(key, name);
        if (!stored) return failWith(ERROR_INVALID_FORM_NAME);
        return noted(static_cast<DWORD>(RegDeleteValueW(key.get(), stored->c_str())), PRINTER_CHANGE_DELETE_FORM);
    });
}

DX_API BOOL GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                     LPDWORD pcbNeeded) noexcept {
    if (pcbNeeded) *pcbNeeded = 0;
    if (!validPrinter(hPrinter, PRINTER_ACCESS_USE)) return FALSE;
    return guarded([&] {
        if (Level != 1) return failWith(ERROR_INVALID_LEVEL);
        const std::u16string_view name = dx::wideView(pFormName);
        if (!pcbNeeded) return failWith(ERROR_INVALID_PARAMETER);
        for (const Form& form : allForms())
            if (dx::equalsNoCase(form.name, name)) return answerForms({form}, pForm, cbBuf, pcbNeeded);
        return failWith(ERROR_INVALID_FORM_NAME);
    });
}

DX_API BOOL SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm) noexcept {
    if (!validPrinter(hPrinter, PRINTER_ACCESS_ADMINISTER)) return FALSE;
    return guarded([&] {
        const std::u16string_view name = dx::wideView(pFormName);
        std::lock_guard lock(g_formsLock);
        RegistryKey key;
        std::optional<std::u16string> stored;
        if (key.open(formsKeyPath(), KEY_ALL_ACCESS) == ERROR_SUCCESS) stored = userFormName(key, name);
        if (!stored && !standardForm(name)) return failWith(ERROR_INVALID_FORM_NAME);
        FORM_INFO_1W form;
        if (DWORD error = readFormInfo(Level, pForm, form)) return failWith(error);
        if (!stored) return failWith(ERROR_INVALID_PARAMETER);  // a built-in form keeps its size
        // The form keeps its name and its place; a form is not renamed here.
        const StoredForm updated = storedOf(form, storedForm(key, *stored)->order);
        return noted(static_cast<DWORD>(key.writeBinary(*stored, &updated, sizeof updated)), PRINTER_CHANGE_SET_FORM);
    });
}

DX_API BOOL EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                       LPDWORD pcReturned) noexcept {
    if (pcbNeeded) *pcbNeeded = 0;
    if (pcReturned) *pcReturned = 0;
    if (!validPrinter(hPrinter, PRINTER_ACCESS_USE)) return FALSE;
    return guarded([&] {
        if (Level != 1) return failWith(ERROR_INVALID_LEVEL);
        if (!pcbNeeded || !pcReturned) return failWith(ERROR_INVALID_PARAMETER);
        const std::vector<Form> forms = allForms();
        if (!answerForms(forms, pForm, cbBuf, pcbNeeded)) return FALSE;
        *pcReturned = static_cast<DWORD>(forms.size());
        return TRUE;
    });
}

