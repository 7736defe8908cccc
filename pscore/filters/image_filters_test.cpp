#include "image_filters.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace pscore {
namespace {

using namespace pscore::testing;

TEST(ImageFilters, MethodsToFlagsAndProcedures) {
    struct Case {
        LONG protocol;
        LONG stretchOpen;
        LONG method;
        LONG bits;
        BOOL andOp;
        DWORD flags;
        LONG proc;
    } cases[] = {
        {0, 0, 1, 24, FALSE, kImageDct, 4},
        {0, 0, 1, 24, TRUE, kImageRunLength, 2},
        {1, 0, 1, 1, FALSE, kImageRunLength | kImageAscii85, 3},
        {1, 0, 2, 8, FALSE, kImageLzw | kImageAscii85, 9},
        {0, 0, 3, 8, FALSE, kImageFlate, 6},
        {1, 0, 4, 8, FALSE, kImageAscii85, 1},
        {2, 0, 4, 8, FALSE, kImageQuoting, 0},
        {3, 0, 7, 8, FALSE, kImageRunLength | kImageQuoting, 2},
        {1, 1, 3, 8, FALSE, 0, 0},
        {1, 1, 2, 8, FALSE, 0, 0},
        {1, 1, 1, 8, FALSE, kImageDct, 4},
    };
    for (const Case& c : cases) {
        PdlPdev pdev{};
        pdev.iOutputProtocol = c.protocol;
        pdev.fStretchOpen = c.stretchOpen;
        DWORD flags = pdlImageFlagsForMethod(&pdev, c.method, c.bits, c.andOp);
        EXPECT_EQ(flags, c.flags) << c.protocol << " " << c.method;
        EXPECT_EQ(pdlImageProcIndex(flags), c.proc);
    }
}

TEST(ImageFilters, PushedStagesEncodeInOrder) {
    CapturePdev p;
    bool pushed = false;
    FilterStage* mark = pdlPushImageFilters(&p.pdev, kImageAscii85 | kImageLzw, nullptr, pushed);
    ASSERT_TRUE(pushed);
    Bytes data = sampleData(20000, 12);
    ASSERT_TRUE(p.write(data));
    ASSERT_TRUE(pdlPopFilters(&p.pdev, mark));
    std::optional<Bytes> inner = ascii85Decode(textOf(p.captured));
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(lzwDecode(*inner), data);
}

TEST(ImageFilters, AStageThatCannotBeSetUpLeavesTheStackAsItWas) {
    CapturePdev p;
    FilterStage* before = p.pdev.pFilterTop;
    bool pushed = true;
    // DCT without parameters cannot be set up; the ASCII85 stage goes again.
    FilterStage* mark = pdlPushImageFilters(&p.pdev, kImageAscii85 | kImageDct, nullptr, pushed);
    EXPECT_FALSE(pushed);
    EXPECT_EQ(mark, before);
    EXPECT_EQ(p.pdev.pFilterTop, before);
}

}  // namespace
}  // namespace pscore
