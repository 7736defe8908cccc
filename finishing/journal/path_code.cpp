// The path code's groups and point runs, both directions.
#include <journal/path_code.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace journal {
namespace {

constexpr int kMaxRunPoints = 32;
constexpr std::array<std::int64_t, 3> kClassLimits = {7, 127, 32767};  // class 3: any i32

int sizeClassOf(std::int64_t magnitude) {
    for (int c = 0; c < 3; ++c)
        if (magnitude <= kClassLimits[c]) return c;
    return 3;
}
bool fitsClass(std::int64_t magnitude, int sizeClass) { return sizeClass == 3 || magnitude <= kClassLimits[sizeClass]; }

// Differences wrap in 32 bits, as the decoder's sums do.
LONG wrappingDifference(LONG a, LONG b) {
    return static_cast<LONG>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
LONG wrappingSum(LONG a, LONG b) { return static_cast<LONG>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b)); }

std::int64_t magnitudeOf(LONG dx, LONG dy) { return std::max(std::llabs(dx), std::llabs(dy)); }

struct Difference {
    LONG dx, dy;  // 28.4
    bool whole() const { return dx % 16 == 0 && dy % 16 == 0; }
    // In whole units when the run is whole, else in 28.4.
    LONG x(bool fractional) const { return fractional ? dx : dx / 16; }
    LONG y(bool fractional) const { return fractional ? dy : dy / 16; }
    std::int64_t magnitude(bool fractional) const { return magnitudeOf(x(fractional), y(fractional)); }
};

void writeRunPoint(ByteWriter& out, const Difference& d, int sizeClass, bool fractional) {
    const LONG x = d.x(fractional), y = d.y(fractional);
    switch (sizeClass) {
    case 0: out(static_cast<BYTE>((static_cast<BYTE>(y) << 4) | (static_cast<BYTE>(x) & 0x0F))); break;
    case 1: out(static_cast<signed char>(x)), out(static_cast<signed char>(y)); break;
    case 2: out(static_cast<SHORT>(x)), out(static_cast<SHORT>(y)); break;
    default: out(x), out(y); break;
    }
}

PathPoint readRunPoint(ByteReader& in, int sizeClass) {
    switch (sizeClass) {
    case 0: {
        const BYTE b = in.read<BYTE>();
        // Signed nibbles: x low, y high.
        return {static_cast<LONG>(static_cast<signed char>(static_cast<BYTE>(b << 4)) >> 4),
                static_cast<LONG>(static_cast<signed char>(b) >> 4)};
    }
    case 1: {
        const auto x = in.read<signed char>();
        return {x, in.read<signed char>()};
    }
    case 2: {
        const auto x = in.read<SHORT>();
        return {x, in.read<SHORT>()};
    }
    default: {
        const auto x = in.read<LONG>();
        return {x, in.read<LONG>()};
    }
    }
}

// The smallest bytes a point of a run can take, so a count can be bounded.
constexpr std::uint64_t kMinBytesPerPoint = 1;

bool readGroup(ByteReader& in, PathPoint& previous, PathRecord& record) {
    const BYTE header = in.read<BYTE>();
    record.flags = (header & 1) ? in.read<BYTE>() : 0;
    const int sizeClass = (header >> 1) & 3;
    DWORD stored = 0;
    switch (sizeClass) {
    case 0: stored = header >> 3; break;
    case 1: stored = in.read<BYTE>(); break;
    case 2: stored = in.read<WORD>(); break;
    default: stored = in.read<DWORD>(); break;
    }
    if (!in.ok()) return false;
    // count + 1 in 32-bit arithmetic: a begin point alone stores 0xFFFFFFFF.
    const std::uint64_t segments = static_cast<std::uint32_t>(stored + 1u);
    const bool begins = (record.flags & kPathBeginSubpath) != 0;
    const std::uint64_t points = segments * ((record.flags & kPathBeziers) ? 3 : 1) + (begins ? 1 : 0);
    if (points > in.remaining() / kMinBytesPerPoint) return false;
    record.points.clear();
    record.points.reserve(static_cast<std::size_t>(points));
    if (begins) previous = {};
    std::uint64_t left = points;
    while (left > 0) {
        const BYTE run = in.read<BYTE>();
        const bool fractional = (run & 1) != 0;
        const int runClass = (run >> 1) & 3;
        const unsigned runPoints = (run >> 3) + 1u;
        if (!in.ok() || runPoints > left) return false;
        for (unsigned i = 0; i < runPoints; ++i) {
            PathPoint d = readRunPoint(in, runClass);
            if (!fractional) d = {static_cast<LONG>(static_cast<std::uint32_t>(d.x) * 16u),
                                  static_cast<LONG>(static_cast<std::uint32_t>(d.y) * 16u)};
            previous = {wrappingSum(previous.x, d.x), wrappingSum(previous.y, d.y)};
            record.points.push_back(previous);
        }
        left -= runPoints;
    }
    return in.ok();
}

}  // namespace

void PathRunWriter::add(PathPoint point) {
    const Difference d{wrappingDifference(point.x, previous_.x), wrappingDifference(point.y, previous_.y)};
    previous_ = point;
    const bool ownFractional = !d.whole();
    const int ownClass = sizeClassOf(d.magnitude(ownFractional));
    const bool joins = count_ > 0 && count_ < kMaxRunPoints && (!ownFractional || fractional_) &&
                       fitsClass(d.magnitude(fractional_), class_) && ownClass >= class_;
    if (!joins) {
        close();
        fractional_ = ownFractional;
        class_ = ownClass;
        runByteAt_ = out_.position();
        out_(BYTE{0});
    }
    writeRunPoint(out_, d, class_, fractional_);
    ++count_;
}

void PathRunWriter::close() {
    if (count_ == 0) return;
    out_.patch(runByteAt_, static_cast<BYTE>(((count_ - 1) << 3) | (class_ << 1) | (fractional_ ? 1 : 0)));
    count_ = 0;
}

void writePathGroupHeader(ByteWriter& out, BYTE flags, DWORD count) {
    const BYTE flagBit = flags != 0 ? 1 : 0;
    if (count <= 31) {
        out(static_cast<BYTE>(flagBit | (count << 3)));
    } else {
        const BYTE sizeClass = count <= 0xFF ? 1 : count <= 0xFFFF ? 2 : 3;
        out(static_cast<BYTE>(flagBit | (sizeClass << 1)));
    }
    if (flagBit) out(flags);
    if (count > 31) {
        if (count <= 0xFF) out(static_cast<BYTE>(count));
        else if (count <= 0xFFFF) out(static_cast<WORD>(count));
        else out(count);
    }
}

bool pathSegmentCount(const PathRecord& record, DWORD& stored) {
    return pathSegmentCount(record.flags, record.points.size(), stored);
}

bool pathSegmentCount(BYTE flags, std::size_t pointCount, DWORD& stored) {
    const bool begins = (flags & kPathBeginSubpath) != 0;
    std::size_t segments = pointCount;
    if (begins) {
        if (segments == 0) return false;
        --segments;
    }
    if (flags & kPathBeziers) {
        if (segments % 3 != 0) return false;
        segments /= 3;
    }
    if (segments == 0 && !begins) return false;
    if (segments > 0x100000000ull) return false;
    stored = static_cast<DWORD>(segments - 1);  // 0 segments: 0xFFFFFFFF
    return true;
}

bool writePathGroups(ByteWriter& out, const std::vector<PathRecord>& records) {
    PathPoint previous{};
    for (const PathRecord& record : records)
        if (!writePathGroup(out, record.flags, std::span<const PathPoint>(record.points), previous)) return false;
    return out.ok();
}

bool writePathCode(ByteWriter& out, const std::vector<PathRecord>& records) {
    ByteWriter counter;
    if (!writePathGroups(counter, records) || counter.position() > 0xFFFFFFFFu) return false;
    out(static_cast<DWORD>(counter.position()));
    return writePathGroups(out, records);
}

bool readPathGroups(std::span<const BYTE> groups, std::vector<PathRecord>& records) {
    records.clear();
    ByteReader in(groups);
    PathPoint previous{};
    while (!in.atEnd()) {
        PathRecord record;
        if (!readGroup(in, previous, record)) return false;
        records.push_back(std::move(record));
    }
    return in.ok();
}

bool readPathCode(ByteReader& in, std::vector<PathRecord>& records) {
    const DWORD length = in.read<DWORD>();
    const std::span<const BYTE> groups = in.bytes(length);
    return in.ok() && readPathGroups(groups, records);
}

}  // namespace journal
