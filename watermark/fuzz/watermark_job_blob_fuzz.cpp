// Feeds arbitrary settings copies, as a rendering half answers the
// settings escape, to the end of page's reader: the first four bytes are
// the module entry's block offset, the rest the copy, held in a buffer of
// exactly its size so that a read past it is caught. A copy that is read
// yields the very bytes at the block's offset, which lie inside its
// DEVMODE part.
#include "render/job_watermark.h"

#include <settings/field_layout.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    DWORD offset = 0;
    std::memcpy(&offset, data, 4);
    const size_t length = size - 4;
    std::unique_ptr<BYTE[]> copy(new BYTE[length ? length : 1]);
    if (length) std::memcpy(copy.get(), data + 4, length);
    wm::JobWatermark job;
    job.page = -7;
    const bool read = wm::wmReadJobWatermark(copy.get(), static_cast<DWORD>(length), offset, job);
    if (!read) {
        check(job.page == -7);
        return 0;
    }
    DWORD printer = 0;
    std::memcpy(&printer, copy.get() + ds::devmodeField("iOffsetPS").offset, 4);
    check(length >= ds::kPrivateDevmodeSize);
    check(offset <= printer && printer - offset >= sizeof(wm::WatermarkBlock) && printer <= length);
    check(std::memcmp(&job.block, copy.get() + offset, sizeof job.block) == 0);
    return 0;
}
