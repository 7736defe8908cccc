// Images under a heap that fails its n-th allocation: whatever fails, the
// printer never gets an image header without its data.
#include <gtest/gtest.h>

#include <finishingtest/failing_heap.h>

#include "filters/image_filters.h"
#include "images/image_parts.h"
#include "images/image_test_support.h"

namespace pscore {
namespace {

using testing::ImagePdev;
using testing::TestBitmap;

// Every "bi" is followed by its operator, the data and "ei".
bool everyHeaderHasItsData(const std::string& text) {
    for (size_t at = text.find(" bi "); at != std::string::npos; at = text.find(" bi ", at + 1)) {
        const size_t end = text.find("\nei\n", at);
        if (end == std::string::npos) return false;
        const size_t op = text.find("di\n", at);
        if (op == std::string::npos || op > end) return false;
    }
    return true;
}

TEST(ImageAllocation, AFailingHeapNeverLeavesAHeaderWithoutData) {
    struct Case {
        ULONG format;
        LONG bpp;
        bool palette;
        LONG method;
        LONG protocol;
    } cases[] = {{BMF_24BPP, 24, false, 3, 1}, {BMF_4BPP, 4, true, 0, 0}, {BMF_8BPP, 8, true, 2, 1},
                 {BMF_32BPP, 32, false, 1, 0}};
    for (const Case& c : cases) {
        bool succeeded = false;
        for (long n = 0; n < 40 && !succeeded; ++n) {
            ImagePdev t(false);
            t.store(1103, 2);
            t.pdev.iOutputProtocol = c.protocol;
            TestBitmap bitmap(c.format, c.bpp, 30, 20);
            std::vector<ULONG> entries(16, 0x336699);
            XLATEOBJ xlate{0, XO_TABLE, 0, 0, 16, entries.data()};
            const DWORD encoding = pdlImageFlagsForMethod(&t.pdev, c.method, c.bpp < 16 ? c.bpp : 8, FALSE);
            finishing::testing::gHeapAllocationsLeft = n;
            const BOOL ok = pdlEmitImageEncoded(&t.pdev, &bitmap.so, 29, 20, POINTL{1, 0}, RECTL{0, 0, 29, 20},
                                                c.palette ? &xlate : nullptr, encoding);
            finishing::testing::gHeapAllocationsLeft = -1;
            const std::string text = t.text();
            EXPECT_TRUE(everyHeaderHasItsData(text)) << c.bpp << " failing allocation " << n << "\n" << text;
            if (!ok) {
                EXPECT_EQ(text.find(" bi "), std::string::npos) << c.bpp << " failing allocation " << n;
            }
            if (n == 0) {
                EXPECT_FALSE(ok) << "the wrapped heap fails";
            }
            succeeded = ok;
        }
        EXPECT_TRUE(succeeded) << c.bpp;
    }
}

}  // namespace
}  // namespace pscore
