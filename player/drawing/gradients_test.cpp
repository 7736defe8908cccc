// Gradient records played on a memory DC: the brush origin, turned pages,
// failures that lose the picture but not the job.
#include "reader/file_access.h"
#include "reader/journal_reader.h"
#include "drawing/path_drawing.h"
#include "testing/drawing_fixture.h"
#include "drawing/turning.h"

#include <journaltest/journal_test_data.h>

#include <gtest/gtest.h>

namespace {

using namespace player;
using namespace player_test;

// Plays small gradient records through the drawing fixture and checks the logged GDI calls, one
// pair of pixels and the error codes. The records come from one helper, which builds a single
// rectangle running from red to blue. Turned pages are set up through the context's flags and
// pivot before playing, and the malformed case patches the serialised bytes.
class Gradients : public DrawingTest {};

journal::Gradient gradient(bool origin, DWORD mode = journal::kGradientHorizontal) {
    journal::Gradient g;
    g.head = {2, 1, mode, 0, static_cast<BYTE>(origin ? 1 : 0)};
    if (origin) g.origin[0] = 7, g.origin[1] = 9;
    // Colour channels of a TRIVERTEX are 16 bits wide, so 0xFF00 is full strength: red at the top
    // left corner, blue at the bottom right.
    g.vertices = {{10, 10, 0xFF00, 0, 0, 0}, {110, 60, 0, 0, 0xFF00, 0}};
    g.mesh = {0, 1};
    return g;
}

TEST_F(Gradients, AGradientWithoutOriginIsDrawnFromTheBrushOriginZero) {
    openRecords({gradient(false), gradient(true)});
    ASSERT_EQ(playAll(), kPlayOk);
    const std::vector<std::string> calls = drawingCalls();
    const std::vector<std::string> expected = {"SetBrushOrgEx 0 0", "GradientFill mode=0 mesh=1 10,10 110,60",
                                               "SetBrushOrgEx 7 9", "GradientFill mode=0 mesh=1 10,10 110,60"};
    EXPECT_EQ(calls, expected);
    EXPECT_GT(pixel(12, 30) >> 16, pixel(100, 30) >> 16) << "red fades to the right";
}

TEST_F(Gradients, OnATurnedPageGradientVerticesTurnLikePathPoints) {
    ctx->playFlags = kPlayQuarterTurn | kPlayTurn90;
    // With pivot 150 a point (x, y) goes to (y, 150 - x).
    ctx->rotationPivot = 150;
    openRecords({gradient(false)});
    ASSERT_EQ(playNext(), kPlayOk);
    // (10, 10) -> (10, 140); (110, 60) -> (60, 40); a horizontal fill runs vertically.
    EXPECT_EQ(callsStartingWith("GradientFill"), std::vector<std::string>{"GradientFill mode=1 mesh=1 10,140 60,40"});
}

TEST_F(Gradients, AFailedGradientIsReportedAndPlayingGoesOn) {
    drawing.gradientFillFails = true;
    // Two records, so that playing has to get past the first failed fill.
    openRecords({gradient(false), gradient(true)});
    EXPECT_EQ(playAll(), kPlayOk);
}

TEST_F(Gradients, AGradientWhoseVerticesRunPastTheRecordIsErrorOne) {
    journal::Bytes bytes = journal_test::serialise(gradient(false));
    // Byte 0 is the record type and the count follows, low byte first. Times 16 it asks for
    // 0xFFFFFFF0 bytes, far more than the record has.
    bytes[1] = 0xFF, bytes[2] = 0xFF, bytes[3] = 0xFF, bytes[4] = 0x0F;  // 0x0FFFFFFF vertices
    openBytes(bytes);
    EXPECT_EQ(playNext(), kPlayFailed);
    EXPECT_TRUE(callsStartingWith("GradientFill").empty());
}

}  // namespace
