#include "stored_watermarks.h"

#include "model_host.h"
#include "printer_files.h"

#include <dx/text.h>
#include <settings/field_layout.h>
#include <watermark/watermark_module.h>
#include <win/ini.h>
#include <win/modules.h>
#include <win/spooler.h>
#include <win/strings.h>

#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace dorvax {
namespace {

// The module's block is the first add-on block behind the private DEVMODE.
constexpr DWORD blockCode(DWORD word) { return ds::kPrivateDevmodeSize + word; }

constexpr int kValueChars = 512;
constexpr int kFieldsBeforeText = 11;

using GetFuncTableFn = const ds::ModuleFuncTable* (*)() noexcept;

// The module's WatermarkFuncTable from the sub-table pointer of its
// ModuleFuncTable, which points at the count.
const wm::WatermarkFuncTable* namedTable(const ds::ModuleFuncTable& table) {
    const auto* count = static_cast<const BYTE*>(ds::moduleEntry(&table, &ds::ModuleFuncTable::pNamedTable));
    if (count == nullptr) return nullptr;
    const auto* named =
        reinterpret_cast<const wm::WatermarkFuncTable*>(count - offsetof(wm::WatermarkFuncTable, iCount));
    return named->iCount >= wm::kWatermarkEntryCount ? named : nullptr;
}

HMODULE loadDriverFile(const std::u16string& printer, const char16_t* file) {
    for (const std::u16string& path : driverFilesOf(printer)) {
        const std::size_t cut = path.find_last_of(u'\\');
        const std::u16string base = cut == std::u16string::npos ? path : path.substr(cut + 1);
        if (dx::equalsNoCase(base, file)) return LoadLibraryW(path.c_str());
    }
    return nullptr;
}

// A stored value's text: what follows its eleventh comma.
std::u16string textOf(const WCHAR* value) {
    const WCHAR* p = value;
    for (int commas = 0; *p != 0 && commas < kFieldsBeforeText; ++p)
        if (*p == u',') ++commas;
    return std::u16string(dx::wideView(p));
}

// The model's section, read from the file once: "key=value" strings, each
// ended by a NUL, the whole ended by a second NUL.
std::vector<WCHAR> sectionOf(const WCHAR* iniName, const WCHAR* section) {
    std::vector<WCHAR> buffer(1 << 16);
    for (;;) {
        const DWORD got = GetPrivateProfileSectionW(section, buffer.data(), static_cast<DWORD>(buffer.size()), iniName);
        if (got + 2 < buffer.size() || buffer.size() >= (1u << 24)) {  // whole, or no larger is read
            buffer.end()[-1] = buffer.end()[-2] = 0;
            return buffer;
        }
        buffer.assign(buffer.size() * 4, 0);
    }
}

std::u16string_view trimmed(std::u16string_view s) {
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
    return s;
}

// The number of a key "Item<n>", else 0.
UINT itemNumber(std::u16string_view key) {
    if (key.size() <= 4 || key.size() > 13 || !dx::equalsNoCase(key.substr(0, 4), u"Item")) return 0;
    UINT n = 0;
    for (char16_t c : key.substr(4)) {
        if (c < u'0' || c > u'9') return 0;
        n = n * 10 + static_cast<UINT>(c - u'0');
    }
    return n;
}

// Item1, Item2, ... up to the first key missing or empty, as reading them one
// by one with GetPrivateProfileString gives them (the first of a repeated key
// counts, a quoted value loses its quotes), from one read of the file.
std::vector<std::pair<UINT, std::u16string>> readItems(const WCHAR* iniName, const WCHAR* section) {
    const std::vector<WCHAR> text = sectionOf(iniName, section);
    std::map<UINT, std::u16string> values;
    for (const WCHAR* line = text.data(); *line != 0; line += std::char_traits<char16_t>::length(line) + 1) {
        const std::u16string_view entry(line);
        const std::size_t equals = entry.find(u'=');
        if (equals == std::u16string_view::npos) continue;
        const UINT n = itemNumber(trimmed(entry.substr(0, equals)));
        std::u16string_view value = trimmed(entry.substr(equals + 1));
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (n > 0) values.try_emplace(n, value.substr(0, kValueChars - 1));
    }
    std::vector<std::pair<UINT, std::u16string>> items;
    for (UINT n = 1;; ++n) {
        const auto found = values.find(n);
        if (found == values.end() || found->second.empty()) break;
        items.emplace_back(n, textOf(found->second.c_str()));
    }
    return items;
}

// Seeds an empty model section as the printing preferences do when they
// add the watermark page: the module's own add-pages entry, given a
// HostObject with no sheet services, seeds and adds no page.
void seedAsThePreferencesDo(const ds::ModuleFuncTable& table, const ds::HostObject& host, std::vector<BYTE> settings) {
    using AddPageFn = LONG (*)(const ds::HostObject*, void*, BYTE*) noexcept;
    void* entry = ds::moduleEntry(&table, &ds::ModuleFuncTable::pfnAddPropertyPage);
    if (entry == nullptr) return;
    reinterpret_cast<AddPageFn>(entry)(&host, nullptr, settings.data());
}

}  // namespace

const std::vector<WatermarkChoice>& watermarkChoices() {
    static const std::vector<WatermarkChoice> choices = {
        {"wmItem", blockCode(wm::kBlockSelected), 0, 32767},
        {"wmTransparent", blockCode(wm::kBlockTransparent), 0, 1},
        {"wmOutline", blockCode(wm::kBlockOutline), 0, 1},
        {"wmFirstPage", blockCode(wm::kBlockFirstPageOnly), 0, 1},
    };
    return choices;
}

DWORD watermarkItemCode() { return blockCode(wm::kBlockSelected); }

bool storedWatermarks(const std::u16string& printer, INT modelIndex,
                      std::vector<std::pair<UINT, std::u16string>>& stored, std::string& error) {
    ModelHost model(modelIndex);
    HMODULE module = loadDriverFile(printer, u"DORVAXWU.DLL");
    HMODULE language = loadDriverFile(printer, u"DORVAXL.DLL");
    auto get = module ? reinterpret_cast<GetFuncTableFn>(GetProcAddress(module, "GetFuncTable")) : nullptr;
    const ds::ModuleFuncTable* table = get ? get() : nullptr;
    const wm::WatermarkFuncTable* named = table ? namedTable(*table) : nullptr;
    bool ok = model.valid() && language && named && named->pfnGetIniName;
    if (ok) {
        // The module reads the language library and the model through a HostObject.
        ds::HostObject host = model.host();
        host.hLangModule = language;
        WCHAR iniName[wm::kIniNameChars + 1] = {};
        named->pfnGetIniName(language, iniName, wm::kIniNameChars, &host, nullptr);
        const WCHAR* section = host.pModelRow->name;
        stored = readItems(iniName, section);
        if (stored.empty()) {
            seedAsThePreferencesDo(*table, host, model.defaults());
            stored = readItems(iniName, section);
        }
    } else {
        error = "the watermark module of the printer cannot be loaded";
    }
    if (language) FreeLibrary(language);
    if (module) FreeLibrary(module);
    return ok;
}

std::string refuseWatermarkItem(const std::u16string& printer, INT modelIndex,
                                const std::vector<PrivateSetting>& settings) {
    LONG item = 0;
    for (const PrivateSetting& s : settings)
        if (s.code == watermarkItemCode()) item = s.value;
    if (item == 0) return {};
    std::vector<std::pair<UINT, std::u16string>> stored;
    std::string error;
    if (!storedWatermarks(printer, modelIndex, stored, error)) return error;
    std::string list;
    for (const auto& [n, text] : stored) {
        if (static_cast<LONG>(n) == item && !text.empty()) return {};
        list += (list.empty() ? "" : ", ") + std::to_string(n) + " " + dx::utf16ToUtf8(text);
    }
    return "wmItem=" + std::to_string(item) + " is not a stored watermark of the model (" +
           (list.empty() ? std::string("none stored") : list) + ")";
}

}  // namespace dorvax
