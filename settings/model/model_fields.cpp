// Field access by number: the one table from field numbers to members.
#include <array>

#include "settings/model.h"

namespace ds {
namespace {

// Marks a number that has no member. Zero could not serve, being the offset of a structure's first
// member; -1 converts to the largest size_t, which no member offset reaches. A new gap needs this
// marker written out: rows missing at the end of the table would be filled with zero and answer
// the start of the record instead of null.
inline constexpr std::size_t kNotAField = static_cast<std::size_t>(-1);

// Takes the byte offset by member name, so reordering ModelRecord changes the offsets but not the
// field numbers, which depend on the row order alone.
#define DS_FIELD(member) offsetof(ModelRecord, member)

// Row n gives the member of field n.
constexpr std::array<std::size_t, kModelFieldCount> kFieldOffsets = {
    DS_FIELD(iField0),                  // 0
    DS_FIELD(iDriverVersion),           // 1
    DS_FIELD(iPrivateDevmodeSize),      // 2
    DS_FIELD(iSystemBlockOffset),       // 3
    DS_FIELD(iSettingsSize),            // 4
    DS_FIELD(pDefaultDevmode),          // 5
    kNotAField,                         // 6
    kNotAField,                         // 7
    DS_FIELD(pDefaultPrinterSettings),  // 8
    DS_FIELD(iDependentFileCount),      // 9
    DS_FIELD(pDependentFiles),          // 10
    DS_FIELD(pTemplateEvent0),          // 11
    DS_FIELD(pTemplateEvent1),          // 12
    DS_FIELD(pTemplateEvent4),          // 13
    DS_FIELD(pTemplateEvent2),          // 14
    DS_FIELD(pTemplateEvent3),          // 15
    DS_FIELD(pSettingsNameTable),       // 16
    DS_FIELD(pPageList),                // 17
    DS_FIELD(pConditionMessages1),      // 18
    DS_FIELD(pConditionMessages2),      // 19
    DS_FIELD(pConditionMessages3),      // 20
    DS_FIELD(pAfterMappingRule),        // 21
    DS_FIELD(pDialogTriggers),          // 22
    DS_FIELD(pTrayPaperCompat),         // 23
    DS_FIELD(pTrayCopiesLimits),        // 24
    DS_FIELD(pResolutionValues),        // 25
    DS_FIELD(pTrueTypeValues),          // 26
    DS_FIELD(pOrientationValues),       // 27
    DS_FIELD(pDuplexValues),            // 28
    DS_FIELD(pCollateValues),           // 29
    DS_FIELD(pColourValues),            // 30
    DS_FIELD(pExtraPairs1),             // 31
    DS_FIELD(pExtraPairs2),             // 32
    DS_FIELD(pExtraPairs3),             // 33
    DS_FIELD(pExtraPairs4),             // 34
    DS_FIELD(pCopiesList),              // 35
    DS_FIELD(pFieldLayoutTable),        // 36
    DS_FIELD(iField37),                 // 37
    DS_FIELD(iUnitsPerInch),            // 38
    DS_FIELD(iPaperCount),              // 39
    DS_FIELD(pPapers),                  // 40
    DS_FIELD(largestPaper),             // 41
    DS_FIELD(smallestPaper),            // 42
    DS_FIELD(iTrayCount),               // 43
    DS_FIELD(pTrays),                   // 44
    DS_FIELD(iResolutionCount),         // 45
    DS_FIELD(pResolutions),             // 46
    DS_FIELD(pResolutionScales),        // 47
    DS_FIELD(wTrueTypeCaps),            // 48
    DS_FIELD(wLandscapeRotation),       // 49
    DS_FIELD(duplex),                   // 50
    DS_FIELD(collate),                  // 51
    DS_FIELD(iBinAdjustment),           // 52
    DS_FIELD(iEmfCompliant),            // 53
    DS_FIELD(iDatatypeCount),           // 54
    DS_FIELD(pDatatypes),               // 55
    DS_FIELD(pZeroBlock),               // 56
    DS_FIELD(iField57),                 // 57
    DS_FIELD(iField58),                 // 58
    DS_FIELD(pPsModelRecord),           // 59
    DS_FIELD(iPrinterClass),            // 60
    DS_FIELD(iField61),                 // 61
    DS_FIELD(pZeroWord),                // 62
    DS_FIELD(iDocumentEvents),          // 63
    DS_FIELD(iPaperRowSize),            // 64
    DS_FIELD(iField65),                 // 65
    DS_FIELD(pSpoolRecordMode),         // 66
    DS_FIELD(pMacroSupport),            // 67
    DS_FIELD(iField68),                 // 68
    kNotAField,                         // 69
    DS_FIELD(colourDevice),             // 70
    DS_FIELD(mediaReady),               // 71
    DS_FIELD(iNupCount),                // 72
    DS_FIELD(pNupList),                 // 73
    DS_FIELD(iPersonalityCount),        // 74
    DS_FIELD(pPersonalities),           // 75
    DS_FIELD(printerMemory),            // 76
    DS_FIELD(pPrintRate),               // 77
    DS_FIELD(staple),                   // 78
    DS_FIELD(pHtmlItemList),            // 79
    DS_FIELD(iField80),                 // 80
    DS_FIELD(iField81),                 // 81
};

#undef DS_FIELD

// Fields 48 and 49 are two 16-bit values sharing one 32-bit word.
static_assert(offsetof(ModelRecord, wLandscapeRotation) == offsetof(ModelRecord, wTrueTypeCaps) + 2);
// The two 16-bit values take bytes 0 to 3 counted from wTrueTypeCaps, so four more bytes lie
// before duplex at 8. A change to the structure that moves duplex against them stops the build
// here.
static_assert(offsetof(ModelRecord, duplex) == offsetof(ModelRecord, wTrueTypeCaps) + 8);

}  // namespace
}  // namespace ds

// Answers the address of a member inside the record, not its value, so the caller must know the
// field's type and cast to it. A pointer member needs one more read: field 67 gives the address of
// pMacroSupport, not the overlay record. Nothing is copied, so the answer is valid only as long as
// the record is. Null stands for a missing record, a number out of range and a gap in the
// numbering alike.
extern "C" const void* dsGetModelField(const ds::ModelRecord* record, INT index) noexcept {
    // The index is signed, so negative numbers must be refused before the cast below, which would
    // turn -1 into a huge subscript.
    if (record == nullptr || index < 0 || index >= ds::kModelFieldCount) {
        return nullptr;
    }
    const std::size_t offset = ds::kFieldOffsets[static_cast<std::size_t>(index)];
    // A gap such as field 6 passes the range check, so it has to be caught here; adding the marker
    // to the record's address would yield a pointer outside the record.
    if (offset == ds::kNotAField) {
        return nullptr;
    }
    // The offset counts bytes, so the record is addressed as BYTE first; adding to a ModelRecord
    // pointer would step by whole records.
    return reinterpret_cast<const BYTE*>(record) + offset;
}
