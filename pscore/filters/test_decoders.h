// Decoders of the tests' own, written from the published formats and
// independent of the encoders they check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <zlib.h>

namespace pscore::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline std::string textOf(const Bytes& b) { return std::string(b.begin(), b.end()); }

// ASCII85Decode: white space ignored, "z" for four zeros, "~>" ends.
inline std::optional<Bytes> ascii85Decode(const std::string& text) {
    Bytes out;
    std::uint32_t group = 0;
    int n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '~') {
            if (i + 1 >= text.size() || text[i + 1] != '>') return std::nullopt;
            // One character left over cannot stand for a byte: n characters carry n - 1 bytes.
            if (n == 1) return std::nullopt;
            if (n > 0) {
                // Missing characters count as the highest digit, 84, which makes up for what the
                // encoder cut off. "!!" becomes 0 0 84 84 84, or 614124, whose top byte is the
                // expected 0.
                for (int k = n; k < 5; ++k) group = group * 85 + 84;
                for (int k = 0; k < n - 1; ++k) out.push_back(static_cast<std::uint8_t>(group >> (24 - 8 * k)));
            }
            return out;
        }
        // Inside a group a "z" falls through to the range check and is rejected, as it lies above
        // "u".
        if (c == 'z' && n == 0) {
            out.insert(out.end(), 4, 0);
            continue;
        }
        if (c < '!' || c > 'u') return std::nullopt;
        group = group * 85 + static_cast<std::uint32_t>(c - '!');
        if (++n == 5) {
            for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(group >> (24 - 8 * k)));
            group = 0;
            n = 0;
        }
    }
    return std::nullopt;  // no end mark
}

inline std::optional<Bytes> asciiHexDecode(const std::string& text) {
    Bytes out;
    int high = -1;
    for (char c : text) {
        if (c == '>') {
            // An odd digit count leaves a high half, completed with zero: "7>" gives 0x70.
            if (high >= 0) out.push_back(static_cast<std::uint8_t>(high << 4));
            return out;
        }
        if (c == '\n' || c == ' ') continue;
        // Lower-case digits are rejected, so the encoder is held to upper case.
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) return std::nullopt;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    return std::nullopt;
}

inline std::optional<Bytes> runLengthDecode(const Bytes& in) {
    Bytes out;
    size_t i = 0;
    while (i < in.size()) {
        int length = in[i++];
        // The end mark has to be the last byte; data after it fails the decode.
        if (length == 128) return i == in.size() ? std::optional<Bytes>(out) : std::nullopt;
        if (length < 128) {
            if (i + length + 1 > in.size()) return std::nullopt;
            out.insert(out.end(), in.begin() + i, in.begin() + i + length + 1);
            i += length + 1;
        } else {
            if (i >= in.size()) return std::nullopt;
            // 254 repeats the next byte 3 times, 129 repeats it 128 times.
            out.insert(out.end(), 257 - length, in[i++]);
        }
    }
    return std::nullopt;
}

struct LzwCode {
    int code;
    int width;
};

// LZWDecode with early change 1; also reports every code with its width.
inline std::optional<Bytes> lzwDecode(const Bytes& in, std::vector<LzwCode>* codes = nullptr) {
    // Slots 256 and 257 stay empty; both codes are handled before the table is looked up.
    std::vector<Bytes> table(4096);
    for (int i = 0; i < 256; ++i) table[i] = Bytes{static_cast<std::uint8_t>(i)};
    Bytes out;
    int width = 9, next = 258, prev = -1;
    size_t bit = 0;
    for (;;) {
        if (bit + width > in.size() * 8) return std::nullopt;
        int code = 0;
        for (int k = 0; k < width; ++k, ++bit) code = code << 1 | ((in[bit / 8] >> (7 - bit % 8)) & 1);
        // Recorded before the code is interpreted, so clear and end codes are listed, and so is a
        // code that then fails.
        if (codes) codes->push_back({code, width});
        if (code == 257) return out;
        if (code == 256) {
            width = 9;
            next = 258;
            prev = -1;
            continue;
        }
        Bytes entry;
        // The first code after a clear has no predecessor and adds no entry, which leaves this
        // table one entry behind the encoder's.
        if (prev < 0) {
            if (code > 255) return std::nullopt;
            entry = table[code];
        } else {
            if (code < next) {
                entry = table[code];
            } else if (code == next) {
                // The code names the entry that is only now being made, so its text is the
                // previous string plus that string's first byte. For "aaa" the codes are 97 and
                // 258, and 258 is read as "aa".
                entry = table[prev];
                entry.push_back(table[prev][0]);
            } else {
                return std::nullopt;
            }
            // Once entry 4095 exists, only a clear or end code may follow.
            if (next >= 4096) return std::nullopt;
            Bytes added = table[prev];
            added.push_back(entry[0]);
            table[next++] = added;
            // Widens one code early: adding entry 510 makes next 511, and the following code is
            // read with 10 bits.
            if (next + 1 >= (1 << width) && width < 12) ++width;
        }
        out.insert(out.end(), entry.begin(), entry.end());
        prev = code;
    }
}

inline std::optional<Bytes> inflateAll(const Bytes& in) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    Bytes out;
    std::uint8_t chunk[16384];
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    int result;
    // Input that stops short makes inflate return something other than Z_OK, so the loop ends
    // there too.
    do {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        result = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    } while (result == Z_OK);
    // Bytes left after the end of the stream count as a failure.
    bool whole = result == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole ? std::optional<Bytes>(out) : std::nullopt;
}

// Test data: text with repeats, runs and noise.
inline Bytes sampleData(size_t size, std::uint32_t seed = 1) {
    Bytes out;
    out.reserve(size);
    std::uint32_t x = seed;
    while (out.size() < size) {
        // Unsigned arithmetic wraps, so a seed gives the same bytes on each run.
        x = x * 1103515245u + 12345u;
        // Two bits choose the kind: one value in four gives a run of 1 to 200 equal bytes, one the
        // text, and the other two 37 bytes of noise.
        switch ((x >> 16) % 4) {
            case 0: out.insert(out.end(), 1 + (x >> 8) % 200, static_cast<std::uint8_t>(x >> 24)); break;
            case 1: for (const char* s = "/Helvetica findfont 12 scalefont setfont "; *s; ++s) out.push_back(*s); break;
            default:
                for (int i = 0; i < 37; ++i) {
                    x = x * 1103515245u + 12345u;
                    out.push_back(static_cast<std::uint8_t>(x >> 24));
                }
        }
    }
    // The last piece usually overshoots and is cut to the size asked for.
    out.resize(size);
    return out;
}

// The digest the PostScript reader programs print: Adler-style sums mod 65521.
inline std::string adlerDigest(const Bytes& data) {
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : data) {
        // Reducing at each byte keeps both sums below 65521. The single byte 0x41 gives "1 66 66".
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    return std::to_string(data.size()) + " " + std::to_string(a) + " " + std::to_string(b);
}

}  // namespace pscore::testing
