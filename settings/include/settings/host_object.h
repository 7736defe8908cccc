// The HostObject: the per-model record through which every other module
// (rendering host, generator, recorder, UI control core, property sheets)
// reaches the settings core. One zero-filled allocation holds the fixed
// header, then iModuleCount ModuleEntries, then the model's default
// SettingsBuffer. The header's member order is an interface: slots keep the
// order the other modules rely on.
#pragma once

#include "settings/model.h"
#include "settings/setting_access.h"
#include <win/types.h>

#include <span>

namespace ds {

inline constexpr DWORD kHostObjectTag = 105;
inline constexpr DWORD kModuleEntryTag = 104;

// The table an add-on module's GetFuncTable answers. Of it the settings core
// reads the three block sizes and the three default block images and, at
// document events, the document-event entry.
struct ModuleFuncTable {
    DWORD iTag;        // 0x4d3, not checked
    DWORD iSize;       // bytes of the table the module fills: see moduleEntry
    DWORD reserved2;
    DWORD iModuleId;   // 6969 for the watermark module
    DWORD iDevmodeBlockSize;
    DWORD iPrinterBlockSize;
    DWORD iSystemBlockSize;
    const BYTE* pDevmodeImage;  // null: nothing to copy
    const BYTE* pPrinterImage;
    const BYTE* pSystemImage;
    void* reserved10;
    void* reserved11;
    void* pfnNoOp;
    void* entry13;
    void* pfnAddPropertyPage;
    void* pfnSheetEnd;
    void* pfnTemplateCall;
    void* entry17;
    void* entry18;
    void* pfnDocumentEvent;
    void* pfnExecuteCommand;
    const void* pNamedTable;
    void* pfnModuleInfo;
    void* end;
};

using GetFuncTableFn = const ModuleFuncTable* (*)() noexcept;

// A module's entry, or null when its table's size (iSize, in bytes) stops
// short of the entry: a module built against a shorter table has none there,
// and what lies past its size is not the module's.
template <class T>
T moduleEntry(const ModuleFuncTable* table, T ModuleFuncTable::*member) noexcept {
    if (table == nullptr) return nullptr;
    const auto offset = reinterpret_cast<const BYTE*>(&(table->*member)) - reinterpret_cast<const BYTE*>(table);
    return static_cast<std::size_t>(offset) + sizeof(T) <= table->iSize ? table->*member : nullptr;
}

// One per add-on module, in DependentFileTable order.
struct ModuleEntry {
    DWORD iTag;   // kModuleEntryTag
    DWORD iSize;  // sizeof(ModuleEntry)
    HMODULE hModule;  // null when the module did not load
    DWORD reserved;
    const ModuleFuncTable* pFuncTable;  // null: no blocks of its own
    DWORD iDevmodeOffset;  // byte offsets of the module's three blocks in the SettingsBuffer
    DWORD iPrinterOffset;
    DWORD iSystemOffset;
    DWORD iStringId;       // copied from the module's DependentFileTable entry
    const RuleProgram* pActivationRule;
};

struct HostObject;

// Slots whose functions other parts of the settings core build; each owner
// gives its slot its own type when it fills it.
using HostCallback = void (*)();

using GetModelFieldFn = const void* (*)(const ModelRecord* record, INT index) noexcept;
using GetSettingCodeFn = DWORD (*)(INT settingId) noexcept;
using EvalRuleFn = LONG (*)(const HostObject* host, const RuleProgram* program, BYTE* first, BYTE* second,
                            LONG callerValue) noexcept;
// The driver query slot: (HostObject, caller context (a PDEV or null),
// settings or null, kind, the kind's in/out block, 0); 1 when answered.
using DriverQueryFn = LONG (*)(HostObject* host, void* context, BYTE* settings, LONG kind, void* block,
                               LONG reserved) noexcept;

struct HostObject {
    DWORD iTag;         // kHostObjectTag
    DWORD iHeaderSize;  // sizeof(HostObject): the ModuleEntries start there
    DWORD iOSVersion;   // 0x400, 0x500 or 0x501
    HMODULE hControlsModule;
    HMODULE hPdlLib;     // rendering build
    HMODULE hPdlModule;  // rendering build
    DWORD reserved1[2];
    HMODULE hJfModule;   // rendering build
    HMODULE hLangModule;
    HMODULE hAuxModule;
    LONG iRefCount;      // rendering build
    HMODULE hDriverModule;
    DWORD iModuleCount;
    INT iModelIndex;
    INT iModelClass;
    DWORD iSystemBlockOffset;   // the SettingsBuffer layout with the add-on blocks:
    DWORD iSettingsSize;        // the SettingCode bases
    DWORD iPrinterBlockOffset;
    const ModelRecord* pModelRecord;
    const ModelRow* pModelRow;
    const WCHAR* pszDriverFile;  // "DORVAXK.DLL"
    BYTE* pDefaults;             // the default SettingsBuffer, behind the ModuleEntries
    void* pUIFuncTable;
    void* pPdlFuncTable;  // rendering build
    void* pPdlExtra;      // rendering build
    void* reserved2;
    GetModelFieldFn pfnGetModelField;
    void* pJfFuncTable;   // rendering build
    void* pServicesTable;
    HostCallback pfnReloadFromPrinter;
    HostCallback pfnMergeDevmode;
    HostCallback pfnPublicToPrivate;
    HostCallback pfnPrivateToPublic;
    GetSettingCodeFn pfnGetSettingCode;
    HostCallback pfnUiCommand;
    void* reserved3[3];
    HostCallback pfnAddPagesHook;
    HostCallback pfnClosePagesHook;
    HostCallback pfnMapOrientation;
    HostCallback pfnMapPaperSize;
    HostCallback pfnMapPaperSource;
    HostCallback pfnMapCopies;
    HostCallback pfnMapDuplex;
    HostCallback pfnModelAction;  // rendering build
    HostCallback pfnBlitHook;     // rendering build
    HostCallback pfnModelQuery;   // optional; nothing fills it
    EvalRuleFn pfnRuleOverride;   // optional replacement of the rule interpreter; nothing fills it
    LONG iModelField63;
    const void* pFinishingModel;  // rendering build
    HostCallback pfnRenderQuery;
    DriverQueryFn pfnDriverQuery;
    HostCallback pfnWritePrinterSettings;
    HostCallback pfnReadPrinterSettings;
    HostCallback pfnAddDataFile;
    HostCallback pfnRegisterDataFile;
};
static_assert(sizeof(HostObject) % alignof(ModuleEntry) == 0);

// The ModuleEntries behind the header.
std::span<ModuleEntry> hostModules(HostObject& host);
std::span<const ModuleEntry> hostModules(const HostObject& host);

// Bytes of one allocation holding the header, the entries and the buffer.
std::size_t hostObjectSize(DWORD moduleCount, DWORD settingsSize);

// The layout of the HostObject's SettingsBuffers.
BufferLayout hostBufferLayout(const HostObject& host);
// A buffer of the HostObject's layout (null: a missing buffer).
inline SettingsView hostView(const HostObject& host, BYTE* buffer) { return SettingsView(buffer, hostBufferLayout(host)); }

// The OS code of iOSVersion and iWinVersion for a Windows version.
constexpr DWORD osVersionCode(DWORD major, DWORD minor) { return major < 5 ? 0x400 : 0x500 + (minor != 0 ? 1 : 0); }

// Lays out the SettingsBuffer with the modules' blocks: each module with a
// table gets its DEVMODE block behind the DEVMODE part (the later parts move
// up by it), then its printer-settings block behind the printer-settings
// part, then its system-settings block behind the buffer's end. Fills the
// entries' offsets and the host's iPrinterBlockOffset, iSystemBlockOffset and
// iSettingsSize from the record's base sizes (fields 2, 3, 4). A module whose
// blocks would not fit a DEVMODE (its size is 16-bit) or reach past what a
// SettingCode addresses loses its table and gets no blocks.
void layOutSettingsBuffer(HostObject& host, const ModelRecord& record);

}  // namespace ds

// The address of `width` bytes of a setting in a SettingsBuffer of the
// HostObject's layout, or null when they do not lie inside the code's block.
extern "C" BYTE* dsSettingAddress(const ds::HostObject* host, BYTE* buffer, DWORD code, DWORD width) noexcept;

// The value of a RuleProgram over one or two SettingsBuffers of the
// HostObject's layout; 1 for a null program. The HostObject's rule-override
// slot, when set, answers instead.
extern "C" LONG dsEvalRule(const ds::HostObject* host, const ds::RuleProgram* program, BYTE* first, BYTE* second,
                           LONG callerValue) noexcept;
