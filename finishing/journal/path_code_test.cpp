// The path code: golden groups and runs, and random paths through both
// directions.
#include <journal/path_code.h>

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace journal;
using Bytes = std::vector<BYTE>;

Bytes groups(const std::vector<PathRecord>& records) {
    ByteWriter counter;
    EXPECT_TRUE(writePathGroups(counter, records));
    Bytes out(counter.position());
    ByteWriter w(out);
    EXPECT_TRUE(writePathGroups(w, records));
    return out;
}

std::vector<PathRecord> roundTrip(const std::vector<PathRecord>& records) {
    std::vector<PathRecord> back;
    EXPECT_TRUE(readPathGroups(groups(records), back));
    return back;
}

struct GoldenPath {
    const char* name;
    std::vector<PathRecord> records;
    Bytes coded;
};

TEST(PathCode, GoldenGroups) {
    const std::vector<GoldenPath> cases = {
        // Begin point (16, -32) is whole: (1, -2) in class 0; then one line segment (17, 0) in 28.4.
        {"whole point, then a 28.4 one",
         {{kPathBeginSubpath, {{16, -32}, {33, -32}}}},
         {0x01, 0x01, 0x00, 0xE1, 0x03, 0x11, 0x00}},
        {"begin point alone",
         {{kPathBeginSubpath, {{0, 0}}}},
         {0x07, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {"continuation without flags",
         {{0, {{16, 0}}}},
         {0x00, 0x00, 0x01}},
        {"Beziers count in thirds",
         {{kPathBeginSubpath | kPathBeziers, {{0, 0}, {16, 0}, {32, 0}, {48, 0}}}},
         {0x01, 0x11, 0x18, 0x00, 0x01, 0x01, 0x01}},
        {"class 2 and 3",
         {{kPathBeginSubpath, {{128 * 16, 0}, {128 * 16 + 32768 * 16, 0}}}},
         {0x01, 0x01, 0x04, 0x80, 0x00, 0x00, 0x00, 0x06, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const GoldenPath& c : cases) {
        EXPECT_EQ(groups(c.records), c.coded) << c.name;
        EXPECT_EQ(roundTrip(c.records), c.records) << c.name;
    }
}

TEST(PathCode, CodeStartsWithItsLength) {
    const std::vector<PathRecord> records = {{kPathBeginSubpath, {{16, -32}}}};
    Bytes out(32);
    ByteWriter w(out);
    ASSERT_TRUE(writePathCode(w, records));
    EXPECT_EQ(w.position(), 4u + 8u);
    EXPECT_EQ(out[0], 8);
    ByteReader in(std::span<const BYTE>(out).first(w.position()));
    std::vector<PathRecord> back;
    ASSERT_TRUE(readPathCode(in, back));
    EXPECT_EQ(back, records);
}

TEST(PathCode, RunsCloseAt32PointsAndAtClassChanges) {
    PathRecord line{kPathBeginSubpath, {}};
    for (int i = 0; i <= 33; ++i) line.points.push_back({i * 16, 0});  // 33 steps of (1, 0) after the begin point
    const Bytes coded = groups({line});
    // Header, flags, count 32, then a run of 32 and a run of 2, class 0 whole.
    ASSERT_GE(coded.size(), 4u);
    EXPECT_EQ(coded[0], 0x03);
    EXPECT_EQ(coded[2], 32);
    EXPECT_EQ(coded[3], (31 << 3));
    EXPECT_EQ(coded[3 + 33], (1 << 3));
    EXPECT_EQ(roundTrip({line}), std::vector<PathRecord>{line});

    // A smaller point joins a larger class; a larger one closes the run.
    const PathRecord mixed{kPathBeginSubpath, {{0, 0}, {128 * 16, 0}, {128 * 16 + 16, 0}, {128 * 16 + 16 + 8 * 16, 0}}};
    const Bytes m = groups({mixed});
    // Begin (0, 0) class 0; (128, 0) class 2 opens a run; (1, 0) is below class 1, so it opens its own.
    EXPECT_EQ(m[2], 0x00);
    EXPECT_EQ(m[4], 0x04);
    EXPECT_EQ(m[9], 0x00);
    // (8, 0) is above class 0 in the run's units: a class-1 run of its own.
    EXPECT_EQ(m[11], 0x02);
    EXPECT_EQ(roundTrip({mixed}), std::vector<PathRecord>{mixed});
}

TEST(PathCode, RandomPathsRoundTrip) {
    std::mt19937 random(39);
    const LONG magnitudes[] = {7, 8, 127, 128, 32767, 32768, 0x7FFFFFF, 0x7FFFFFFF};
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<PathRecord> records;
        const int count = 1 + static_cast<int>(random() % 6);
        for (int r = 0; r < count; ++r) {
            PathRecord record;
            record.flags = static_cast<BYTE>(random() % 32);
            if (r == 0) record.flags |= kPathBeginSubpath;
            const bool beziers = record.flags & kPathBeziers;
            const int segments = static_cast<int>(random() % 40) + ((record.flags & kPathBeginSubpath) ? 0 : 1);
            const int points = segments * (beziers ? 3 : 1) + ((record.flags & kPathBeginSubpath) ? 1 : 0);
            for (int p = 0; p < points; ++p) {
                const LONG m = magnitudes[random() % 8];
                auto value = [&] {
                    LONG v = static_cast<LONG>(random() % (static_cast<unsigned>(m) + 1));
                    if (random() % 2) v = -v;
                    return random() % 2 ? static_cast<LONG>(static_cast<unsigned>(v) * 16u) : v;
                };
                record.points.push_back({value(), value()});
            }
            records.push_back(record);
        }
        ASSERT_EQ(roundTrip(records), records) << "trial " << trial;
    }
}

TEST(PathCode, RefusesMalformedCode) {
    const std::vector<Bytes> bad = {
        {0x07, 0x01},                          // count cut short
        {0x08, 0x00},                          // two points, one given
        {0x00, 0x08, 0x00, 0x00},              // a run longer than the group
        {0x07, 0x01, 0xFE, 0xFF, 0xFF, 0xFF},  // a huge count with no points
        {0x00},                                // no run byte
    };
    for (const Bytes& b : bad) {
        std::vector<PathRecord> records;
        EXPECT_FALSE(readPathGroups(b, records));
    }
    // A record whose points do not make whole Bezier segments is not written.
    ByteWriter counter;
    EXPECT_FALSE(writePathGroups(counter, {{kPathBeginSubpath | kPathBeziers, {{0, 0}, {1, 1}}}}));
    EXPECT_FALSE(writePathGroups(counter, {{0, {}}}));
}

}  // namespace
