// Feeds arbitrary stored user paper records to their reader: the first byte
// is the model's paper count, the rest is cut into 188-byte records, each
// parsed and, when usable, its name and both size blocks read.
#include "settings/user_paper_record.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const DWORD paperCount = data[0];
    for (size_t at = 1; at + ds::kUserPaperRecordSize <= size; at += ds::kUserPaperRecordSize) {
        std::span<const BYTE, ds::kUserPaperRecordSize> record(data + at, ds::kUserPaperRecordSize);
        auto paper = ds::parseUserPaper(record, paperCount);
        if (!paper) continue;
        if (paper->basePaper >= paperCount || paper->name.size() >= ds::kUserPaperNameUnits) std::abort();
        ds::toModelSizeBlock(paper->block(false));
        ds::toModelSizeBlock(paper->block(true));
    }
    return 0;
}
