// Replaying made paths: each run one call, Bezier runs in whole triples
// only, figures closed after their closing runs, nothing read past the
// arrays (the sanitizer build reads exactly-sized heap copies).
#include "render/path_replay.h"

#include <win/gdi.h>
#include <win/gdi_drawing.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The PathCalls signatures carry no context argument, so the recorders reach their list through
// this global. It is set only while replay() runs, and they use it without a null check.
std::vector<std::string>* g_calls = nullptr;

// Each point brings its own leading space, so the callers add only a letter: "L" and two points
// give "L 3,30 4,40".
std::string pointsText(const POINT* points, DWORD count) {
    std::string out;
    for (DWORD i = 0; i < count; ++i) out += " " + std::to_string(points[i].x) + "," + std::to_string(points[i].y);
    return out;
}
BOOL moveTo(HDC, int x, int y, POINT*) noexcept {
    g_calls->push_back("M " + std::to_string(x) + "," + std::to_string(y));
    return TRUE;
}
BOOL polylineTo(HDC, const POINT* points, DWORD count) noexcept {
    g_calls->push_back("L" + pointsText(points, count));
    return TRUE;
}
BOOL polyBezierTo(HDC, const POINT* points, DWORD count) noexcept {
    // PolyBezierTo takes two control points and an end point for each curve, starting from the
    // current position.
    EXPECT_EQ(count % 3, 0u);
    g_calls->push_back("B" + pointsText(points, count));
    return TRUE;
}
BOOL closeFigure(HDC) noexcept {
    g_calls->push_back("Z");
    return TRUE;
}
const wm::PathCalls kRecording = {&moveTo, &polylineTo, &polyBezierTo, &closeFigure};

constexpr BYTE M = PT_MOVETO, L = PT_LINETO, B = PT_BEZIERTO, Z = PT_CLOSEFIGURE;

// Runs the types through the recording table and returns the calls as text, in order. An empty
// path still passes non-null pointers, so there it is the count of 0 that ends the replay.
std::vector<std::string> replay(const std::vector<BYTE>& types) {
    // Heap copies of exactly the path's size: a read past either is a fault.
    const size_t n = types.size();
    auto points = std::make_unique<POINT[]>(n);
    auto kinds = std::make_unique<BYTE[]>(n);
    for (size_t i = 0; i < n; ++i) {
        // Point i lies at (i, 10i), so the text of a call shows which indices it was given: "4,40"
        // is point 4.
        points[i] = POINT{LONG(i), LONG(10 * i)};
        kinds[i] = types[i];
    }
    std::vector<std::string> calls;
    g_calls = &calls;
    // The DC can be null because the recorders ignore it.
    wm::wmReplayPath(nullptr, points.get(), kinds.get(), static_cast<int>(n), kRecording);
    // The list is a local of this function, so the global must not keep pointing at it.
    g_calls = nullptr;
    return calls;
}

TEST(WatermarkReplayPath, RunsBecomeCallsInWholeTriples) {
    using Calls = std::vector<std::string>;
    // In the closed run of 4, points 1 to 3 make the curve, point 4 is dropped, "Z" follows and
    // the next move starts at point 5. In the case of a closing point alone the last run has
    // length 1, so it gives "Z" and no "B".
    const struct {
        const char* name;
        std::vector<BYTE> types;
        Calls calls;
    } cases[] = {
        {"a Bezier run of 3", {M, B, B, B}, {"M 0,0", "B 1,10 2,20 3,30"}},
        {"a Bezier run of 4 closed", {M, B, B, B, BYTE(B | Z), M, L}, {"M 0,0", "B 1,10 2,20 3,30", "Z", "M 5,50", "L 6,60"}},
        {"a closing point alone", {M, B, B, B, L, BYTE(B | Z)}, {"M 0,0", "B 1,10 2,20 3,30", "L 4,40", "Z"}},
        {"a last run of 2", {M, L, B, B}, {"M 0,0", "L 1,10"}},
        {"closed runs of each kind", {M, BYTE(L | Z), M, L, BYTE(L | Z), M, B, B, BYTE(B | Z)},
         {"M 0,0", "L 1,10", "Z", "M 2,20", "L 3,30 4,40", "Z", "M 5,50", "B 6,60 7,70 8,80", "Z"}},
        {"a move run goes to its last point", {M, M, M, L}, {"M 2,20", "L 3,30"}},
        {"two figures of curves", {M, B, B, B, B, B, BYTE(B | Z), M, B, B, B},
         {"M 0,0", "B 1,10 2,20 3,30 4,40 5,50 6,60", "Z", "M 7,70", "B 8,80 9,90 10,100"}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(replay(c.types), c.calls) << c.name;
}

TEST(WatermarkReplayPath, ARealPathComesBackAsItWas) {
    // A figure of lines and curves, replayed from one DC's path into another's.
    HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
    // Between BeginPath and EndPath the calls are collected in the path instead of being drawn,
    // and GetPath needs the bracket closed.
    ASSERT_TRUE(BeginPath(from));
    MoveToEx(from, 10, 10, nullptr);
    LineTo(from, 50, 10);
    const POINT curve[3] = {{60, 20}, {60, 40}, {50, 50}};
    PolyBezierTo(from, curve, 3);
    CloseFigure(from);
    MoveToEx(from, 100, 100, nullptr);
    LineTo(from, 120, 130);
    ASSERT_TRUE(EndPath(from));
    // With a size of 0 GetPath copies nothing and returns the number of points, which sizes both
    // arrays.
    const int n = GetPath(from, nullptr, nullptr, 0);
    ASSERT_GT(n, 0);
    std::vector<POINT> points(static_cast<size_t>(n));
    std::vector<BYTE> types(static_cast<size_t>(n));
    ASSERT_EQ(GetPath(from, points.data(), types.data(), n), n);
    ASSERT_TRUE(BeginPath(to));
    // No table is passed, so the default one makes the real GDI calls.
    wm::wmReplayPath(to, points.data(), types.data(), n);
    ASSERT_TRUE(EndPath(to));
    std::vector<POINT> again(static_cast<size_t>(n));
    std::vector<BYTE> againTypes(static_cast<size_t>(n));
    // The arrays hold just n points: a longer path makes GetPath return -1 and a shorter one a
    // smaller count, so both fail here before the points are compared.
    ASSERT_EQ(GetPath(to, again.data(), againTypes.data(), n), n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(again[size_t(i)].x, points[size_t(i)].x) << i;
        EXPECT_EQ(again[size_t(i)].y, points[size_t(i)].y) << i;
        EXPECT_EQ(againTypes[size_t(i)], types[size_t(i)]) << i;
    }
    DeleteDC(from);
    DeleteDC(to);
}

}  // namespace
