/*
 * Checks that the model records share one overlay record and that its numbers and offsets hold.
 * The contents are read through field 67 of a single record, which is enough because the first
 * test compares addresses and so proves that the listed records point at the same object.
 */
#include <gtest/gtest.h>

#include "settings/field_layout.h"
#include "settings/macro_model.h"

namespace {

const ds::MacroModelRecord& macro() {
    // The lookup answers the address of the pointer member, not the pointer itself: [0] reads the
    // pointer, then the leading * reaches the record.
    return *static_cast<const ds::MacroModelRecord* const*>(dsGetModelField(&ds::kModelRecordF, 67))[0];
}

TEST(MacroModel, EveryRecordCarriesTheOverlaySupport) {
    for (const ds::ModelRecord* r : {&ds::kModelRecordA, &ds::kModelRecordB, &ds::kModelRecordC, &ds::kModelRecordD,
                                     &ds::kModelRecordE, &ds::kModelRecordF, &ds::kModelRecordG}) {
        EXPECT_EQ(r->pMacroSupport, &ds::kMacroModelRecord);
    }
    EXPECT_EQ(macro().idNoOverlayText, 351u);
    EXPECT_EQ(macro().idOpenFilter, 371u);
    EXPECT_EQ(macro().idCreatePromptCaption, 6546u);
    EXPECT_EQ(macro().idCreateButton, 356u);
    EXPECT_EQ(macro().pageEventId, 362u);
    EXPECT_EQ(macro().loadEventId, 356u);
    EXPECT_EQ(macro().clearDestinationEventId, 359u);
    EXPECT_EQ(macro().flags, 7u);
    EXPECT_EQ(macro().counterEventId1, 0u);
}

TEST(MacroModel, SettingReferencesNameTheirFields) {
    ASSERT_EQ(macro().destinationCount, 2u);
    const ds::MacroDestination* d = macro().destinations;
    EXPECT_EQ(d[0].clearFlag.tag, ds::kMacroRefSystem);
    // The offsets are written by hand in the model data, so comparing them with the layout's
    // lookup by name catches a field that has moved.
    EXPECT_EQ(d[0].clearFlag.offset, ds::systemField("iMDeleteFromLocal").offset);
    EXPECT_EQ(d[0].nameStringId, 6500u);
    EXPECT_EQ(d[1].clearFlag.tag, ds::kMacroRefSystem);
    EXPECT_EQ(d[1].clearFlag.offset, ds::systemField("iMDeleteFromMemory").offset);
    EXPECT_EQ(d[1].nameStringId, 6502u);

    ASSERT_EQ(macro().entryCount, 1u);
    const ds::MacroEntryDef& e = macro().entries[0];
    EXPECT_EQ(e.overlayId.tag, ds::kMacroRefDevmode);
    EXPECT_EQ(e.overlayId.offset, ds::devmodeField("iMacroID").offset);
    EXPECT_EQ(e.destination.offset, ds::devmodeField("iMacroDest").offset);
    EXPECT_EQ(e.overlayPath.offset, ds::devmodeField("szMacro").offset);
    EXPECT_EQ(e.listEventId, 355u);
}

}  // namespace
