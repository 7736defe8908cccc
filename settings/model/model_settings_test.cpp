// The codes the model data names, held against the settings buffer's layout.
#include <gtest/gtest.h>

#include <cstring>

#include "buffer/default_images.h"
#include "model/model_settings.h"
#include "settings/model.h"
#include "settings/setting_codes.h"

namespace {

namespace s = ds::setting;

// Pasting block with Code picks the lookup function, and #name passes the setting's name as text:
// (printer, iDrawerUnit) compares s::iDrawerUnit with ds::printerCode("iDrawerUnit"). A moved
// field therefore stops the build and the message names it. The cast makes the signed RuleWord a
// DWORD before the comparison.
#define DS_SAME_CODE(block, name) static_assert(static_cast<DWORD>(s::name) == ds::block##Code(#name), #name)

DS_SAME_CODE(devmode, iMultiPaperInd);
DS_SAME_CODE(devmode, iScalePosition);
DS_SAME_CODE(devmode, iJFOption);
DS_SAME_CODE(devmode, iPrnOrder);
DS_SAME_CODE(devmode, iFaceUpTray);
DS_SAME_CODE(devmode, iBorderType);
DS_SAME_CODE(devmode, iScaleFactor);
DS_SAME_CODE(devmode, fRightToLeft);
DS_SAME_CODE(devmode, fScaleBorders);
DS_SAME_CODE(devmode, iPageLayout);
DS_SAME_CODE(devmode, iPageChange);
DS_SAME_CODE(devmode, iPosterOverlap);
DS_SAME_CODE(devmode, iSizeUnits);
DS_SAME_CODE(devmode, iRotationRule);
DS_SAME_CODE(devmode, iJFWatermarkOnLogical);
DS_SAME_CODE(devmode, fEnableCharSubst);
DS_SAME_CODE(printer, iDuplexUnit);
DS_SAME_CODE(printer, fHideJFPlayer);
DS_SAME_CODE(printer, iDrawerUnit);
DS_SAME_CODE(printer, fBypassUnit);
DS_SAME_CODE(printer, iFinisherUnit);
DS_SAME_CODE(printer, fSaddleUnit);
// 0xc134 splits into block bits 0xc000 and byte offset 0x134.
DS_SAME_CODE(system, iJobFinishType);

#undef DS_SAME_CODE

// Compares addresses, not bytes, so a record pointing at an equal copy of an image would fail.
TEST(ModelSettings, RecordsPointAtTheirDefaultImages) {
    const ds::ModelRecord* const imageOne[] = {&ds::kModelRecordA, &ds::kModelRecordB, &ds::kModelRecordG};
    const ds::ModelRecord* const imageTwo[] = {&ds::kModelRecordC, &ds::kModelRecordD, &ds::kModelRecordE,
                                               &ds::kModelRecordF};
    for (const ds::ModelRecord* r : imageOne) {
        EXPECT_EQ(r->pDefaultDevmode, ds::kDefaultDevmodeImage.data());
        EXPECT_EQ(r->pDefaultPrinterSettings, ds::kDefaultPrinterImage1.data());
    }
    for (const ds::ModelRecord* r : imageTwo) {
        EXPECT_EQ(r->pDefaultDevmode, ds::kDefaultDevmodeImage.data());
        EXPECT_EQ(r->pDefaultPrinterSettings, ds::kDefaultPrinterImage2.data());
    }
    // Image 2 has one drawer unit installed: tray 2 is offered from the defaults.
    LONG drawer = -1;
    // The mask drops the block bits: 0x44f4 & 0x3fff = 0x4f4, the byte offset in the image. memcpy
    // reads the LONG out of a byte array without alignment or aliasing trouble.
    std::memcpy(&drawer, ds::kDefaultPrinterImage2.data() + (s::iDrawerUnit & 0x3fff), sizeof drawer);
    EXPECT_EQ(drawer, 1);
}

}  // namespace
