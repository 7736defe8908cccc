/*
 * Checks field access by number against the members themselves, then the values the model records
 * hold. The number-to-member mapping is stated a second time here, by name, and compared by
 * address over the whole range and beyond both ends. The later tests read values through
 * dsGetModelField, so they rely on that mapping being right: a wrong row in the table can make
 * them fail too. Most expectations run over all the records in kRecords and therefore hold only
 * while these agree.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "settings/model.h"

namespace {

using ds::ModelRecord;

const ModelRecord* const kRecords[] = {&ds::kModelRecordA, &ds::kModelRecordB, &ds::kModelRecordC,
                                       &ds::kModelRecordD, &ds::kModelRecordE, &ds::kModelRecordF,
                                       &ds::kModelRecordG};

// The expected answer, kept apart from the offset table so that a swapped or shifted row there
// shows up as a different address. A new field must be entered in both places; numbers without a
// case, such as 69, fall to the default and expect null.
const void* addressOf(const ModelRecord& r, INT n) {
// Expands to a case label and a return without its semicolon, which the use supplies; as each case
// returns, several can stand on one line without falling through.
#define F(i, m) \
    case i:     \
        return &r.m
    switch (n) {
        F(0, iField0); F(1, iDriverVersion); F(2, iPrivateDevmodeSize); F(3, iSystemBlockOffset);
        F(4, iSettingsSize); F(5, pDefaultDevmode); F(8, pDefaultPrinterSettings);
        F(9, iDependentFileCount); F(10, pDependentFiles); F(11, pTemplateEvent0);
        F(12, pTemplateEvent1); F(13, pTemplateEvent4); F(14, pTemplateEvent2);
        F(15, pTemplateEvent3); F(16, pSettingsNameTable); F(17, pPageList);
        F(18, pConditionMessages1); F(19, pConditionMessages2); F(20, pConditionMessages3);
        F(21, pAfterMappingRule); F(22, pDialogTriggers); F(23, pTrayPaperCompat);
        F(24, pTrayCopiesLimits); F(25, pResolutionValues); F(26, pTrueTypeValues);
        F(27, pOrientationValues); F(28, pDuplexValues); F(29, pCollateValues);
        F(30, pColourValues); F(31, pExtraPairs1); F(32, pExtraPairs2); F(33, pExtraPairs3);
        F(34, pExtraPairs4); F(35, pCopiesList); F(36, pFieldLayoutTable); F(37, iField37);
        F(38, iUnitsPerInch); F(39, iPaperCount); F(40, pPapers); F(41, largestPaper);
        F(42, smallestPaper); F(43, iTrayCount); F(44, pTrays); F(45, iResolutionCount);
        F(46, pResolutions); F(47, pResolutionScales); F(48, wTrueTypeCaps);
        F(49, wLandscapeRotation); F(50, duplex); F(51, collate); F(52, iBinAdjustment);
        F(53, iEmfCompliant); F(54, iDatatypeCount); F(55, pDatatypes); F(56, pZeroBlock);
        F(57, iField57); F(58, iField58); F(59, pPsModelRecord); F(60, iPrinterClass);
        F(61, iField61); F(62, pZeroWord); F(63, iDocumentEvents); F(64, iPaperRowSize);
        F(65, iField65); F(66, pSpoolRecordMode); F(67, pMacroSupport); F(68, iField68);
        F(70, colourDevice); F(71, mediaReady); F(72, iNupCount); F(73, pNupList);
        F(74, iPersonalityCount); F(75, pPersonalities); F(76, printerMemory);
        F(77, pPrintRate); F(78, staple); F(79, pHtmlItemList); F(80, iField80);
        F(81, iField81);
        default:
            return nullptr;
    }
#undef F
}

TEST(ModelFields, EveryIndexAnswersItsMemberOrNull) {
    for (const ModelRecord* r : kRecords) {
        // Valid numbers are 0 to 81, so -2 to 90 also crosses both ends of the range.
        for (INT n = -2; n <= 90; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(dsGetModelField(r, n), addressOf(*r, n));
        }
    }
}

TEST(ModelFields, IndexesThatAreNotFieldsAnswerNull) {
    for (INT n : {6, 7, 69, 82, 1000, -1}) {
        EXPECT_EQ(dsGetModelField(&ds::kModelRecordA, n), nullptr) << n;
    }
    // Field 1 exists, so only the check for a missing record can produce this null.
    EXPECT_EQ(dsGetModelField(nullptr, 1), nullptr);
}

// Copies the first four bytes of a field whatever its declared type. There is no null check, so
// the number must belong to a member: a gap such as 6 would make memcpy read from null.
LONG word(const ModelRecord* r, INT n) {
    LONG v = 0;
    std::memcpy(&v, dsGetModelField(r, n), sizeof v);
    return v;
}

TEST(ModelFields, ScalarValuesAsStated) {
    struct Row {
        INT field;
        LONG value;
    };
    // Fields 2 to 4 describe one settings buffer: the first part ends at 0xb24, the system block
    // starts at 0x1058 and the whole takes 0x14b0 bytes, which leaves 0x458 for the system block.
    // Changing one of them usually means checking the others.
    const Row kRows[] = {
        {0, 1},    {1, 0x401}, {2, 0xb24}, {3, 0x1058}, {4, 0x14b0}, {9, 32},   {37, 3086},
        {38, 300}, {39, 20},   {43, 8},    {45, 1},     {52, 0},     {53, 0},   {54, 2},
        {57, -1},  {58, -1},   {60, 4},    {61, 1},     {63, 1},     {65, 300}, {68, 31},
        {72, 5},   {74, 1},    {80, 0},    {81, 0},
        {64, static_cast<LONG>(sizeof(ds::PaperRow))},
    };
    for (const ModelRecord* r : kRecords) {
        for (const Row& row : kRows) {
            EXPECT_EQ(word(r, row.field), row.value) << "field " << row.field;
        }
    }
}

TEST(ModelFields, TwoWordExtentsAndSixteenBitValues) {
    const ModelRecord* r = &ds::kModelRecordC;
    // A reader taking field 41 as one value sees the largest width.
    EXPECT_EQ(word(r, 41), 3508);
    const auto* largest = static_cast<const ds::Extent*>(dsGetModelField(r, 41));
    EXPECT_EQ(largest->width, 3508);
    EXPECT_EQ(largest->height, 5100);
    const auto* smallest = static_cast<const ds::Extent*>(dsGetModelField(r, 42));
    EXPECT_EQ(smallest->width, 1162);
    EXPECT_EQ(smallest->height, 1748);

    // These two fields are 16 bits wide, so they are copied as WORD; the four-byte helper would
    // read field 49 together with the two bytes after it.
    WORD caps = 0;
    WORD rotation = 0;
    std::memcpy(&caps, dsGetModelField(r, 48), sizeof caps);
    std::memcpy(&rotation, dsGetModelField(r, 49), sizeof rotation);
    EXPECT_EQ(caps, 6);
    EXPECT_EQ(rotation, 90);
    // Both lie in one 32-bit word: 49 is two bytes past 48.
    EXPECT_EQ(static_cast<const BYTE*>(dsGetModelField(r, 49)) - static_cast<const BYTE*>(dsGetModelField(r, 48)), 2);
}

TEST(ModelFields, ConditionsAndAvailability) {
    for (const ModelRecord* r : kRecords) {
        const auto* duplex = static_cast<const ds::Availability*>(dsGetModelField(r, 50));
        EXPECT_EQ(duplex->available, 1);
        EXPECT_NE(duplex->rule, nullptr);
        const auto* collate = static_cast<const ds::Availability*>(dsGetModelField(r, 51));
        EXPECT_EQ(collate->available, 1);
        EXPECT_EQ(collate->rule, nullptr);

        struct Cond {
            INT field;
            LONG value;
            bool hasRule;
        };
        // Field 78 is the one here that carries a rule; the other three must have a null rule
        // beside their plain value.
        for (const Cond& c : {Cond{70, 1, false}, Cond{71, 1, false}, Cond{76, 0, false}, Cond{78, 0, true}}) {
            const auto* v = static_cast<const ds::RuleOrValue*>(dsGetModelField(r, c.field));
            EXPECT_EQ(v->value, c.value) << c.field;
            EXPECT_EQ(v->rule != nullptr, c.hasRule) << c.field;
        }
    }
}

TEST(ModelFields, SlotsLeftForOtherPartsAreNullAndTheRestAreSet) {
    // Null here means the pointer stored in the slot, not the answer of dsGetModelField, which is
    // a valid address for each number listed. The gaps 6, 7 and 69 are in neither list, since they
    // have no slot to copy from.
    const INT kNullSlots[] = {11, 12, 13, 14, 15, 21, 47, 59, 79};
    const INT kSetSlots[] = {5, 8, 10, 16, 17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
                             40, 44, 46, 55, 56, 62, 66, 67, 73, 75, 77};
    for (const ModelRecord* r : kRecords) {
        for (INT n : kNullSlots) {
            const void* p = nullptr;
            std::memcpy(&p, dsGetModelField(r, n), sizeof p);
            EXPECT_EQ(p, nullptr) << n;
        }
        for (INT n : kSetSlots) {
            const void* p = nullptr;
            std::memcpy(&p, dsGetModelField(r, n), sizeof p);
            EXPECT_NE(p, nullptr) << n;
        }
    }
}

}  // namespace
