/*
 * Builds the shared PostScript model record from constant tables and gives access to a host's
 * model fields. The tables feed other code through pointers in the record: value remaps for the
 * setting getters, N-up columns for the grid, compression and JPEG rows for images. psModelRecord
 * prefers the record a model carries in field 59 and otherwise returns the shared one, so callers
 * always get a usable reference.
 */
#include "access/ps_model_data.h"

#include <settings/host_object.h>
#include <settings/printer_memory.h>
#include <settings/resident_fonts.h>
#include <settings/setting_codes.h>

namespace pscore {
namespace {

using ds::devmodeCode;
using ds::printerCode;

// Value remaps: stored value -> value used.
constexpr LONG kResolutionMap[] = {600};
// The stored value is the index: 3 reads as 6 pages, and 5, past the end, reads as 1.
constexpr LONG kMultiImageMap[] = {1, 2, 4, 6, 8};
constexpr LONG kBppMap[] = {1, 2, 4, 8};
constexpr LONG kColourMap[] = {0, 3, 1};
// This map inverts the switch: a stored 0 reads as 1 and a stored 1 as 0.
constexpr LONG kColourAtDriverMap[] = {1, 0};
constexpr LONG kOutputDestinationMap[] = {0, 2};
constexpr LONG kRotationMap[] = {0, 90, 180, 270};
constexpr LONG kOutputProtocolMap[] = {0, 1, 2, 3};

// The count is deduced from the array, so a map can grow without a separate length to update.
template <std::size_t N>
constexpr ds::ValueRemap remap(INT id, const LONG (&map)[N]) {
    return {id, map, static_cast<DWORD>(N)};
}

// The -1 entry ends findRemap's walk and must stay last. remapCached keeps positions in this list,
// so the order must not change while the process runs.
constexpr ds::ValueRemap kValueRemaps[] = {
    remap(1015, kResolutionMap),     remap(1023, kMultiImageMap),        remap(1112, kBppMap),
    remap(1007, kColourMap),         remap(1119, kColourAtDriverMap),    remap(1036, kOutputDestinationMap),
    remap(1021, kRotationMap),       remap(1111, kOutputProtocolMap),    {-1, nullptr, 0},
};

// The 0 pages entry ends the table; counts not listed fall to the grid's own rule.
constexpr ds::NupColumns kNupColumns[] = {{2, 1}, {4, 2}, {6, 2}, {8, 2}, {0, 0}};

// Image compression rows by iBitmapCompression; each row one key-0 entry.
constexpr ds::CompressionChoice lit(LONG value) { return {0, value, 0, nullptr}; }
constexpr ds::CompressionEntry kCompression0[] = {{0, 0, 0, {lit(4), lit(4), lit(4)}}};
constexpr ds::CompressionEntry kCompression1[] = {{0, 0, 100, {lit(0), lit(4), lit(4)}}};
constexpr ds::CompressionEntry kCompression2[] = {{0, 10000, 0, {lit(1), lit(0), lit(1)}}};
constexpr ds::CompressionEntry kCompression3[] = {{0, 0, 100, {lit(2), lit(4), lit(4)}}};
// The position is the iBitmapCompression value, so inserting a row would change the meaning of
// stored settings.
constexpr ds::CompressionRow kCompressionRows[] = {
    {1, kCompression0}, {1, kCompression1}, {1, kCompression2}, {1, kCompression3}};

// JPEG rows by iJPEGCompression; row 5 reads three settings.
constexpr ds::JpegParameterRow kJpegRows[] = {
    {{{0, 100}, {0, 0}, {0, 0}}},
    {{{0, 100}, {0, 0}, {0, 0}}},
    {{{0, 80}, {0, 0}, {0, 20}}},
    {{{0, 50}, {0, 1}, {0, 50}}},
    {{{0, 20}, {0, 1}, {0, 80}}},
    {{{1, static_cast<LONG>(devmodeCode("JPEGQuality"))},
      {1, static_cast<LONG>(devmodeCode("JPEGSpeed"))},
      {1, static_cast<LONG>(devmodeCode("JPEGSmoothing"))}}},
};

}  // namespace

// The record starts zeroed, so a field not assigned here is null or 0.
const ds::PsModelRecord kPsModelRecord = [] {
    ds::PsModelRecord r{};
    r.iWord0 = 0x406;
    r.iWord1 = 236;
    r.pValueRemaps = kValueRemaps;
    r.pPrinterMemory = ds::kPrinterMemory.bytes;
    r.iPrinterMemoryCount = ds::kPrinterMemory.count;
    r.pszWord5 = "";
    r.pszWord6 = "";
    r.pszEndDocText = "";
    r.iWord15 = 1;
    r.pNupColumns = kNupColumns;
    r.iWords17to19[0] = 5011;
    r.iWords17to19[1] = 5012;
    r.iWords17to19[2] = 5013;
    r.iScreenAngle = 45;
    r.iScreenFrequency = 106;
    r.dwPostScriptVersion = 0x2013;
    r.dwSwitches = 0xC08;
    r.pResidentFonts = ds::kResidentFonts.pairs;
    r.type1ThresholdModeCode = printerCode("iType1ThresholdMode");
    r.type1ThresholdCode = printerCode("iType1Threshold");
    r.iStartDocCompareCode = 1;
    r.bitmapCompressionCode = devmodeCode("iBitmapCompression");
    // This count and iJpegRowCount are written by hand and must match the lengths of their arrays:
    // a larger number would let an index run past the end.
    r.iCompressionRowCount = 4;
    r.pCompressionRows = kCompressionRows;
    r.jpegCompressionCode = devmodeCode("iJPEGCompression");
    r.iJpegRowCount = 6;
    r.pJpegRows = kJpegRows;
    r.flateLevelCode = devmodeCode("iFlateCompressionLevel");
    r.tokenisedCode = devmodeCode("iTokenisedPS");
    // The written zero and the literal's own terminator leave two zeros at the end, the usual
    // close of a list of strings.
    r.pSymbolFonts = u"WingDing\0";
    return r;
}();

const void* modelFieldAddress(const ds::HostObject* host, INT index) noexcept {
    if (!host || !host->pModelRecord) return nullptr;
    // A host's own access function takes precedence over the library's, so the same index can be
    // answered by either.
    return host->pfnGetModelField ? host->pfnGetModelField(host->pModelRecord, index)
                                  : dsGetModelField(host->pModelRecord, index);
}

const ds::PsModelRecord& psModelRecord(const ds::HostObject* host) noexcept {
    // Two nulls are possible: no address for the field, or an address holding an empty pointer.
    // Both lead to the shared record.
    auto* field = modelField<const ds::PsModelRecord*>(host, 59);
    return field && *field ? **field : kPsModelRecord;
}

}  // namespace pscore
