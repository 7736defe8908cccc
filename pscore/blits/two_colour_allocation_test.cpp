// The two-colour blit under a heap that fails its n-th allocation: a pass
// that cannot have its colour table or its stages writes nothing, leaves no
// clip open, and the blit goes to the engine.
#include <gtest/gtest.h>

#include <finishingtest/failing_heap.h>

#include "blits/blit_parts.h"
#include "blits/blit_test_support.h"
#include "blits/blits.h"
#include "images/image_test_support.h"

namespace pscore {
namespace {

using testing::BlitPdev;
using testing::RecordingEngine;
using testing::TestBitmap;

TEST(TwoColourAllocation, APassWithoutItsTableOrStagesWritesNothingAndFallsBack) {
    for (LONG protocol : {0, 1}) {  // binary, and ASCII85 with its stage
        bool drawn = false;
        for (long n = 0; n < 20 && !drawn; ++n) {
            SCOPED_TRACE("protocol " + std::to_string(protocol) + ", failing allocation " + std::to_string(n));
            BlitPdev t;
            t.gs().procsetsSent |= kSentUtilities | kSentBwImage | kSentPattern;
            t.pdev.iOutputProtocol = protocol;
            RecordingEngine engine;
            std::vector<ULONG> entries(16, 0x0000FF);
            entries[0] = 0xFFFFFF;
            XLATEOBJ xlate{0, XO_TABLE, PAL_INDEXED, PAL_RGB, 16, entries.data()};
            TestBitmap source(BMF_8BPP, 8, 20, 4);
            dxtest::EngineClip clip(std::vector<RECTL>{RECTL{2, 2, 18, 4}});
            for (LONG x = 0; x < 20; x += 3) source.set(x, 1, 5);
            RECTL rect{0, 0, 20, 4};
            POINTL from{0, 0}, brushOrigin{0, 0};
            BRUSHOBJ brush{0, nullptr, 0};
            finishing::testing::gHeapAllocationsLeft = n;
            const BOOL ok = pdlBitBlt(t.surface(), &source.so, nullptr, clip.co(), &xlate, &rect, &from, nullptr,
                                      &brush, &brushOrigin, 0x8888);
            finishing::testing::gHeapAllocationsLeft = -1;
            const std::string text = t.text();
            const bool fellBack = !engine.calls().empty();
            drawn = ok && !fellBack;
            if (fellBack) {
                EXPECT_TRUE(ok);
                EXPECT_EQ(text, "") << "nothing written before the fallback";
                ASSERT_EQ(engine.calls().size(), 1u);
                EXPECT_EQ(engine.calls()[0].rop, 0x8888u);
            } else if (ok) {
                EXPECT_NE(text.find(" bi\nimsk\n"), std::string::npos) << text;
                EXPECT_EQ(text.substr(text.size() - 7), "\nei\ngr\n") << text;
            } else {
                // The clip's level could not be had after the stages: the
                // blit fails with no header and no level open.
                EXPECT_EQ(text.find(" bi\n"), std::string::npos) << text;
                EXPECT_EQ(text.find("~>"), std::string::npos) << "no end of data without its data: " << text;
                EXPECT_EQ(testing::count(text, "gs\n"), testing::count(text, "gr\n")) << text;
            }
        }
        EXPECT_TRUE(drawn) << "the mask is drawn once the heap gives what it needs";
    }
}

}  // namespace
}  // namespace pscore
