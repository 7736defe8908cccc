// The two run-length codes of bitmap chunks, both directions.
#include <journal/bitmap_code.h>

namespace journal {
namespace {

// The control byte is a signed char. Literals store n - 1, so 0..127 means 1 to 128 bytes; repeats
// store 1 - n, so -128 means 129.
constexpr std::size_t kMaxLiteralRun = 128;
constexpr std::size_t kMaxRepeatRun = 129;

// False when fewer than three bytes are left, so an equal pair at the end is written as literals.
bool threeEqualAt(std::span<const BYTE> c, std::size_t i) {
    return i + 2 < c.size() && c[i] == c[i + 1] && c[i] == c[i + 2];
}

// A byte whose signed value lies in -8..7: it packs into a nibble.
bool isSmall(BYTE b) {
    const auto v = static_cast<signed char>(b);
    return v >= -8 && v <= 7;
}
// A run cut off by the end of the chunk does not count, even if all the bytes left are zero.
bool zeroRunAt(std::span<const BYTE> c, std::size_t i, std::size_t zeros) {
    if (i + zeros > c.size()) return false;
    for (std::size_t k = 0; k < zeros; ++k)
        if (c[i + k] != 0) return false;
    return true;
}
bool fourSmallAt(std::span<const BYTE> c, std::size_t i) {
    if (i + 4 > c.size()) return false;
    for (std::size_t k = 0; k < 4; ++k)
        if (!isSmall(c[i + k])) return false;
    return true;
}

// The low six bits of a control byte hold the count less one, hence at most 64; the top two bits
// choose the kind.
constexpr std::size_t kNibbleRun = 64;

// Needs at least one zero. The loop stops at 64 or fewer, so the last byte always has a count to
// store: 130 zeros give 0xFF, 0xFF, 0xC1.
void writeZeroRun(std::size_t zeros, ByteWriter& out) {
    for (; zeros > kNibbleRun; zeros -= kNibbleRun) out(BYTE{0xFF});
    out(static_cast<BYTE>(0xC0 | (zeros - 1)));
}

// Returns where the packed run stopped.
std::size_t writePackedRun(std::span<const BYTE> c, std::size_t i, ByteWriter& out) {
    std::size_t end = i;
    while (end < c.size() && end - i < kNibbleRun && isSmall(c[end]) && !zeroRunAt(c, end, 3)) ++end;
    const std::size_t count = end - i;
    // A lone value fits in the control byte itself. At the very end of the chunk it takes the
    // packed form below instead.
    if (count == 1 && end < c.size()) {
        out(static_cast<BYTE>(0x80 | (c[i] & 0x0F)));
        return end;
    }
    out(static_cast<BYTE>(0x40 | (count - 1)));
    // The first value of each pair goes in the low nibble, and an odd count leaves the last high
    // nibble 0: 1, -2, 3 become 0x42, 0xE1, 0x03.
    for (std::size_t k = i; k < end; k += 2) {
        const BYTE high = k + 1 < end ? static_cast<BYTE>(c[k + 1] << 4) : 0;
        out(static_cast<BYTE>(high | (c[k] & 0x0F)));
    }
    return end;
}

std::size_t writeLiteralRun(std::span<const BYTE> c, std::size_t i, ByteWriter& out) {
    std::size_t end = i + 1;  // the byte that began it is not small
    while (end < c.size() && end - i < kNibbleRun && !zeroRunAt(c, end, 2) && !fourSmallAt(c, end)) ++end;
    // The run stops before two zeros, which cost one byte as a zero run, or four small values,
    // which pack into three bytes. Fewer small values gain nothing and stay literal.
    out(static_cast<BYTE>(end - i - 1));
    out.bytes(c.subspan(i, end - i));
    return end;
}

// The signed low nibble of a byte.
BYTE nibbleValue(BYTE b) { return static_cast<BYTE>(static_cast<signed char>(static_cast<BYTE>(b << 4)) >> 4); }

}  // namespace

// Splits greedily into repeats of three or more and literals between them. Four bytes A and one B
// become 0xFD, A, 0x00, B.
void encodeByteRuns(std::span<const BYTE> chunk, ByteWriter& out) {
    std::size_t i = 0;
    while (i < chunk.size()) {
        if (threeEqualAt(chunk, i)) {
            std::size_t end = i + 3;
            while (end < chunk.size() && end - i < kMaxRepeatRun && chunk[end] == chunk[i]) ++end;
            out(static_cast<signed char>(1 - static_cast<int>(end - i)));
            out(chunk[i]);
            i = end;
            continue;
        }
        std::size_t end = i + 1;
        while (end < chunk.size() && end - i < kMaxLiteralRun && !threeEqualAt(chunk, end)) ++end;
        out(static_cast<BYTE>(end - i - 1));
        out.bytes(chunk.subspan(i, end - i));
        i = end;
    }
}

// XORs the decoded bytes into what `row` already holds, so the caller must supply the row to build
// on. Runs must fill it exactly. On failure the runs before the bad one have already been applied.
bool decodeXorRuns(ByteReader& in, std::span<BYTE> row) {
    std::size_t done = 0;
    while (done < row.size()) {
        const auto c = in.read<signed char>();
        if (!in.ok()) return false;
        if (c >= 0) {
            const std::size_t n = static_cast<std::size_t>(c) + 1;
            const std::span<const BYTE> data = in.bytes(n);
            if (!in.ok() || n > row.size() - done) return false;
            for (std::size_t k = 0; k < n; ++k) row[done + k] ^= data[k];
            done += n;
        } else {
            const std::size_t n = static_cast<std::size_t>(1 - c);
            const BYTE v = in.read<BYTE>();
            if (!in.ok() || n > row.size() - done) return false;
            for (std::size_t k = 0; k < n; ++k) row[done + k] ^= v;
            done += n;
        }
    }
    return true;
}

void encodeNibbleRuns(std::span<const BYTE> chunk, ByteWriter& out) {
    std::size_t i = 0;
    while (i < chunk.size()) {
        const BYTE b = chunk[i];
        // Tested before isSmall, since zero is small too. A single zero before a nonzero byte
        // falls through to the packed run, while a single zero at the end becomes 0xC0.
        if (b == 0 && (i + 1 == chunk.size() || chunk[i + 1] == 0)) {
            std::size_t end = i;
            while (end < chunk.size() && chunk[end] == 0) ++end;
            writeZeroRun(end - i, out);
            i = end;
        } else if (isSmall(b)) {
            i = writePackedRun(chunk, i, out);
        } else {
            i = writeLiteralRun(chunk, i, out);
        }
    }
}

// The coded values change the step `s`, and `s` is added to each row byte, both modulo 256. On a
// zero row, 0x82 then 0xC2 gives 2, 2, 2, 2: the zero run keeps the step at 2.
bool decodeNibbleDelta(ByteReader& in, std::span<BYTE> row) {
    BYTE s = 0;
    std::size_t done = 0;
    // Has no bounds check of its own, so each case must make sure its whole run fits before
    // calling it.
    auto add = [&](BYTE delta) {
        s = static_cast<BYTE>(s + delta);
        row[done] = static_cast<BYTE>(row[done] + s);
        ++done;
    };
    while (done < row.size()) {
        const BYTE c = in.read<BYTE>();
        if (!in.ok()) return false;
        const std::size_t n = (c & 0x3Fu) + 1u;
        switch (c >> 6) {
        case 0: {
            const std::span<const BYTE> data = in.bytes(n);
            if (!in.ok() || n > row.size() - done) return false;
            for (BYTE d : data) add(d);
            break;
        }
        case 1: {
            const std::span<const BYTE> packed = in.bytes((n + 1) / 2);
            if (!in.ok() || n > row.size() - done) return false;
            for (std::size_t k = 0; k < n; ++k) add(nibbleValue(static_cast<BYTE>(packed[k / 2] >> (k % 2 ? 4 : 0))));
            break;
        }
        // The low bits are the value here, not a count, so `n` is unused; the loop condition
        // already leaves room for one byte.
        case 2: add(nibbleValue(c)); break;
        default:
            if (n > row.size() - done) return false;
            for (std::size_t k = 0; k < n; ++k) add(0);
            break;
        }
    }
    return true;
}

}  // namespace journal
