#include "settings/output_choices.h"

#include "settings/setting_codes.h"

namespace ds {

const std::vector<FinishingChoice>& outputChoices() {
    static const std::vector<FinishingChoice> choices = {
        // 0 Type 1 from the threshold size and Type 3 below, 1 Type 3 up to
        // 72 points and Type 42 above, 2 Type 42.
        {"iDSDownloadFontFmt", devmodeCode("iDSDownloadFontFmt"), 0, 2},
        // 0 none, 1 the document's structure, 2 page independent as well.
        {"fDSC", devmodeCode("fDSC"), 0, 2},
        {"fPerPage", devmodeCode("fPerPage"), 0, 1},
        {"fSendHeader", devmodeCode("fSendHeader"), 0, 1},
        {"fErrHandler", devmodeCode("fErrHandler"), 0, 1},
        {"fPassThrough", devmodeCode("fPassThrough"), 0, 1},
        // Page text: 0 uncompressed, 1 LZW, 2 Flate at the level below.
        {"fLZW", devmodeCode("fLZW"), 0, 2},
        {"iFlateCompressionLevel", devmodeCode("iFlateCompressionLevel"), 1, 9},
        {"fCompressBitmaps", devmodeCode("fCompressBitmaps"), 0, 1},
        {"iBitmapCompression", devmodeCode("iBitmapCompression"), 0, 3},
        {"iJPEGCompression", devmodeCode("iJPEGCompression"), 0, 5},
        {"JPEGQuality", devmodeCode("JPEGQuality"), 10, 100},
        {"JPEGSpeed", devmodeCode("JPEGSpeed"), 0, 1},
        {"JPEGSmoothing", devmodeCode("JPEGSmoothing"), 0, 100},
        {"fBitmapSmoothing", devmodeCode("fBitmapSmoothing"), 0, 1},
        {"iTokenisedPS", devmodeCode("iTokenisedPS"), 0, 1},
        // A journalled job's instruction side, and face-up output.
        {"fInstructionPage", devmodeCode("fInstructionPage"), 0, 1},
        {"iFaceUpTray", devmodeCode("iFaceUpTray"), 0, 1},
        // 1: the job goes to a file the user names in the save dialog.
        {"iOutputDestination", devmodeCode("iOutputDestination"), 0, 1},
    };
    return choices;
}

}  // namespace ds
