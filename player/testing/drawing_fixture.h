// The drawing records' tests: the records are played by the dispatcher on a
// memory DC over a white 24-bit DIB section, through the system's GDI, with
// the drawing calls written to a log before they go on (and answered as a
// script asks), so that a test can check both the calls and the pixels.
#pragma once

#include "testing/player_fixture.h"

#include <journal/records.h>

#include <functional>
#include <string>
#include <vector>

namespace player_test {

struct DrawingScript {
    int pathSplitAnswer = 0;  // what escape 15210 answers
    bool polyDrawFails = false;
    bool gradientFillFails = false;
    bool bitBltFails = false;
};

class DrawingTest : public PlayerTest {
public:
    static constexpr int kWidth = 200, kHeight = 160;

protected:
    DrawingTest();
    ~DrawingTest() override;

    // Writes the records one after the other as the journal (offset 0 the
    // first record's type byte) and opens it; answers each record's offset.
    std::vector<DWORD> openRecords(const std::vector<journal::Record>& records, std::vector<DWORD> sizes = {});
    // Raw journal bytes instead.
    void openBytes(const journal::Bytes& bytes, std::vector<DWORD> sizes = {});
    // Plays the next record; answers the error code.
    int playNext();
    // Plays records until the journal ends or an error; answers the error code.
    int playAll();
    // The log of drawing calls since the last take.
    std::vector<std::string> drawingCalls();
    // The calls whose text starts with prefix.
    std::vector<std::string> callsStartingWith(const std::string& prefix);

    // The pixel at (x, y) of the DC's surface as 0xRRGGBB.
    DWORD pixel(int x, int y) const;
    // Pixels of the colour inside the rectangle, and outside it.
    int countInside(const RECT& r, DWORD colour) const;
    int countOutside(const RECT& r, DWORD colour) const;

    std::unique_ptr<player::PlayerContext> ctx;
    DrawingScript drawing;
    HDC dc = nullptr;

private:
    HBITMAP surface_ = nullptr;
    HGDIOBJ before_ = nullptr;
    BYTE* bits_ = nullptr;
};

// A band-coded bitmap of a DIB's rows (memory order, stride bytes each).
journal::Bitmap codedBitmap(LONG width, LONG height, WORD bitsPerPixel, const std::vector<BYTE>& rows,
                            DWORD sizeIndex, DWORD colorTable = 0);
// A path record of groups, each a flag byte and its points (sixteenths).
std::vector<journal::PathRecord> pathOf(std::initializer_list<journal::PathRecord> groups);
// A rectangle as a closed move-to group of five points, in whole units.
journal::PathRecord rectangleGroup(LONG left, LONG top, LONG right, LONG bottom);

}  // namespace player_test
