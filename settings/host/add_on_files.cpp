/*
 * Turns an add-on module's number into a row of the model's file table; callers must check the row
 * against iDependentFileCount.
 */
#include "host/add_on_files.h"

#include "settings/dependent_files.h"

namespace ds {

UINT addOnEntry(const ModelRecord& record, DWORD k) {
    const bool finishing = record.iDependentFileCount > static_cast<LONG>(kFileFinishingUi) &&
                           namesFile(record.pDependentFiles[kFileFinishingUi]);
    if (finishing && k == 0) return kFileFinishingUi;
    // With a header id of 10 and a finishing file, k = 1 gives row 11 and k = 2 row 13.
    const DWORD pair = finishing ? k - 1 : k;
    return record.pDependentFiles[kFileHeader].id + 2 * pair + 1;
}

}  // namespace ds
