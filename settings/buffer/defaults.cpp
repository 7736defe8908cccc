/*
 * Builds the default settings buffer of a host from its model record. setDefaults checks the
 * layout, clears the buffer, lays down the record's devmode image, settles the paper, stamps the
 * identity fields and then adds the printer image, the system fields and the blocks of the add-on
 * modules. The order matters, as later steps read or overwrite what earlier ones wrote. Country
 * code and form names come through DefaultsServices, and the C entry points at the end supply the
 * platform's.
 */
#include "settings/defaults.h"

#include "settings/field_layout.h"
#include "settings/setting_codes.h"
#include <win/devmode.h>

#include <cstring>

namespace ds {
namespace {

constexpr DWORD kPaperSizeCode = devmodeCode("dmPaperSize");
constexpr DWORD kFieldsCode = devmodeCode("dmFields");
constexpr DWORD kPaperWidthCode = devmodeCode("dmPaperWidth");
constexpr DWORD kPaperLengthCode = devmodeCode("dmPaperLength");
constexpr DWORD kFormNameCode = devmodeCode("dmFormName");

constexpr WORD kPaperA4 = 9;
constexpr WORD kPaperLetter = 1;

// The leading decimal digits of a text, as the system's wide atoi reads them.
LONG leadingNumber(const WCHAR* text) {
    LONG v = 0;
    // Stops at the first non-digit, or after nine digits, so the largest value, 999999999, still
    // fits a LONG. Text that starts with no digit gives 0.
    for (int i = 0; i < 9 && text[i] >= u'0' && text[i] <= u'9'; ++i) v = v * 10 + (text[i] - u'0');
    return v;
}

// The list ends at iPaperCount or at a row with the kListEnd id, whichever comes first; a missing
// list or an unknown id gives null.
const PaperRow* findPaper(const ModelRecord& record, WORD paperId) {
    if (record.pPapers == nullptr) return nullptr;
    for (LONG i = 0; i < record.iPaperCount && record.pPapers[i].paperId != static_cast<DWORD>(kListEnd); ++i)
        if (record.pPapers[i].paperId == paperId) return &record.pPapers[i];
    return nullptr;
}

// Model units to 0.1 mm, rounded.
WORD toTenthsOfMillimetre(LONG v, LONG unitsPerInch) {
    // An inch is 254 tenths of a millimetre, and adding half the divisor rounds to nearest: 4961
    // units at 600 per inch give (1260094 + 300) / 600 = 2100, or 210.0 mm. unitsPerInch must be
    // above zero, which the caller checks.
    return static_cast<WORD>((v * 254 + unitsPerInch / 2) / unitsPerInch);
}

// Whether the HostObject's layout holds the record's three base blocks.
bool layoutHoldsBlocks(const HostObject& host, const ModelRecord& record) {
    // Compares the spans in the host's layout with those the record asks for; the host's may be
    // larger. The last condition keeps the driver-extra size within the 16-bit dmDriverExtra that
    // setIdentity writes.
    const BufferLayout layout = hostBufferLayout(host);
    const LONG devmode = record.iPrivateDevmodeSize;
    const LONG printer = record.iSystemBlockOffset - record.iPrivateDevmodeSize;
    const LONG system = record.iSettingsSize - record.iSystemBlockOffset;
    return layout.wellFormed() && devmode >= static_cast<LONG>(kPrivateDevmodeSize) &&
           printer >= static_cast<LONG>(kPrinterBlockSize) && system >= static_cast<LONG>(kSystemBlockSize) &&
           layout.printerBlockOffset >= static_cast<DWORD>(devmode) &&
           layout.systemBlockOffset - layout.printerBlockOffset >= static_cast<DWORD>(printer) &&
           layout.size - layout.systemBlockOffset >= static_cast<DWORD>(system) &&
           layout.printerBlockOffset - kPublicDevmodeSize <= 0xffff;
}

void copyImage(BYTE* buffer, DWORD bufferSize, DWORD offset, const BYTE* image, DWORD size) {
    // Comparing size with what is left after offset avoids an overflowing sum. An image that does
    // not fit is left out whole: in a buffer of 100 bytes, 20 bytes at offset 90 fail, since only
    // 10 remain.
    if (image != nullptr && size != 0 && offset <= bufferSize && size <= bufferSize - offset)
        std::memcpy(buffer + offset, image, size);
}

// Overwrites values from the copied image, such as iNumberOfAddOns and dmDriverVersion, so it has
// to run after that copy. The offsets come from the host, not the record, because they describe
// this buffer. modelIndex must already be in range, as it indexes the model table.
void setIdentity(const SettingsView& buffer, const HostObject& host, INT modelIndex) {
    const ModelRecord& record = *host.pModelRecord;
    const std::u16string_view name(kModelTable.rows[modelIndex].name);
    buffer.writeWide(devmodeCode("dmDeviceName"), name.substr(0, name.find(u'\0')));
    buffer.writeWide(devmodeCode("szDeviceName"), name.substr(0, name.find(u'\0')));
    buffer.write32(devmodeCode("iPrinterIndex"), modelIndex);
    buffer.write32(devmodeCode("iPublicDevmodeSize"), static_cast<LONG>(host.iPrinterBlockOffset));
    buffer.write32(devmodeCode("iOffsetPS"), static_cast<LONG>(host.iPrinterBlockOffset));
    buffer.write32(devmodeCode("iOffsetSS"), static_cast<LONG>(host.iSystemBlockOffset));
    buffer.write32(devmodeCode("Reserved1"), 0);
    buffer.write32(devmodeCode("Reserved2"), 0);
    buffer.write32(devmodeCode("iNumberOfAddOns"), static_cast<LONG>(host.iModuleCount));
    buffer.write16(devmodeCode("dmDriverVersion"), static_cast<WORD>(record.iDriverVersion));
    buffer.write16(devmodeCode("dmDriverExtra"), static_cast<WORD>(host.iPrinterBlockOffset - kPublicDevmodeSize));
}

}  // namespace

// Decides by country code: 1, 2, 50 to 59 and 500 to 599 mean Letter, so "52" gives FALSE and "44"
// gives TRUE. A failed query gives FALSE, while text without a leading number reads as 0 and gives
// TRUE.
BOOL isMetricCountry(const DefaultsServices& services) noexcept {
    WCHAR text[16] = {};
    if (services.countryCode(text, 16) <= 0) return FALSE;
    text[15] = 0;
    const LONG code = leadingNumber(text);
    const bool letter = code == 1 || code == 2 || (code >= 50 && code <= 59) || (code >= 500 && code <= 599);
    return letter ? FALSE : TRUE;
}

void setDefaultPaper(const SettingsView& buffer, const ModelRecord& record, HMODULE langModule,
                     const DefaultsServices& services) noexcept {
    // Only a zero size is replaced, so a paper already chosen survives a second call.
    if (buffer.read16(kPaperSizeCode) == 0)
        buffer.write16(kPaperSizeCode, isMetricCountry(services) ? kPaperA4 : kPaperLetter);
    const WORD paperId = buffer.read16(kPaperSizeCode);
    DWORD fields = static_cast<DWORD>(buffer.read32(kFieldsCode));
    // A user-defined size keeps its own measures. Otherwise the rest runs only if dmFields asks
    // for a length, width or form name; the default image's 0xff03 has none of these bits, so with
    // it just dmPaperSize is settled.
    if (paperId == DMPAPER_USER || (fields & (DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME)) == 0) return;
    const PaperRow* paper = findPaper(record, paperId);
    if (paper == nullptr) return;
    // Either flag is enough to write both measures, and both flags are then set so that dmFields
    // matches.
    if ((fields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) != 0 && paper->portrait != nullptr && record.iUnitsPerInch > 0) {
        buffer.write16(kPaperWidthCode, toTenthsOfMillimetre(paper->portrait->paperWidth, record.iUnitsPerInch));
        buffer.write16(kPaperLengthCode, toTenthsOfMillimetre(paper->portrait->paperHeight, record.iUnitsPerInch));
        fields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    }
    if ((fields & DM_FORMNAME) != 0) {
        WCHAR name[CCHFORMNAME] = {};
        const INT length = services.loadString(langModule, paper->nameStringId, name, CCHFORMNAME);
        name[CCHFORMNAME - 1] = 0;
        // Without a name the flag is cleared, so dmFields does not announce a form name that was
        // never written.
        if (length > 0) buffer.writeWide(kFormNameCode, std::u16string_view(name, std::min<INT>(length, CCHFORMNAME - 1)));
        else fields &= ~static_cast<DWORD>(DM_FORMNAME);
    }
    buffer.write32(kFieldsCode, static_cast<LONG>(fields));
}

BOOL setDefaults(HostObject& host, INT modelIndex, const DefaultsServices& services) noexcept {
    if (host.pDefaults == nullptr || host.pModelRecord == nullptr || modelIndex < 0 ||
        modelIndex >= static_cast<INT>(kModelCount))
        return FALSE;
    const ModelRecord& record = *host.pModelRecord;
    // All checks come before the first write, so a FALSE return leaves the buffer as it was.
    if (!layoutHoldsBlocks(host, record) || record.pDefaultDevmode == nullptr || record.pDefaultPrinterSettings == nullptr)
        return FALSE;
    BYTE* bytes = host.pDefaults;
    const SettingsView buffer = hostView(host, bytes);
    std::memset(bytes, 0, host.iSettingsSize);

    const DWORD devmodeSize = static_cast<DWORD>(record.iPrivateDevmodeSize);
    copyImage(bytes, host.iSettingsSize, 0, record.pDefaultDevmode, devmodeSize);
    // Reads dmPaperSize and dmFields from the image just copied, so it cannot move ahead of that
    // copy.
    setDefaultPaper(buffer, record, host.hLangModule, services);
    setIdentity(buffer, host, modelIndex);
    // The length comes from the record, the span between its devmode and system blocks, but the
    // destination is the host's offset, which may lie further on.
    copyImage(bytes, host.iSettingsSize, host.iPrinterBlockOffset, record.pDefaultPrinterSettings,
              static_cast<DWORD>(record.iSystemBlockOffset) - devmodeSize);
    buffer.write32(systemCode("iPrinterClass"), host.iModelClass);
    buffer.write32(systemCode("iWinVersion"), static_cast<LONG>(host.iOSVersion));

    for (const ModuleEntry& m : hostModules(host)) {
        const ModuleFuncTable* table = m.pFuncTable;
        // A module without a function table has no images to copy; its blocks keep the zeros from
        // the memset.
        if (table == nullptr) continue;
        copyImage(bytes, host.iSettingsSize, m.iDevmodeOffset, table->pDevmodeImage, table->iDevmodeBlockSize);
        copyImage(bytes, host.iSettingsSize, m.iPrinterOffset, table->pPrinterImage, table->iPrinterBlockSize);
        copyImage(bytes, host.iSettingsSize, m.iSystemOffset, table->pSystemImage, table->iSystemBlockSize);
    }
    return TRUE;
}

}  // namespace ds

extern "C" BOOL dsSetDefaults(ds::HostObject* host, INT modelIndex) noexcept {
    return host != nullptr && ds::setDefaults(*host, modelIndex, ds::platformDefaultsServices());
}

// Runs the paper step alone on defaults that are already in place, leaving the other blocks
// untouched.
extern "C" void dsSetDefaultPaper(ds::HostObject* host) noexcept {
    if (host == nullptr || host->pModelRecord == nullptr || host->pDefaults == nullptr) return;
    ds::setDefaultPaper(ds::hostView(*host, host->pDefaults), *host->pModelRecord, host->hLangModule,
                        ds::platformDefaultsServices());
}

extern "C" BOOL dsIsMetricCountry() noexcept { return ds::isMetricCountry(ds::platformDefaultsServices()); }
