// GDI reads a raster operation by its index (bits 16-23); the operation code
// in the low word spells the same function for drivers that parse it instead.
// The code is the one the system publishes for each index: the spelling is a
// choice among equivalent ones, so it cannot be derived from the index and is
// kept as a table, which the compiler checks against the indexes below.
#include "drawing/raster_operations.h"

#include <array>
#include <string_view>

namespace player {
namespace {

// The operation codes by index, eight a row.
constexpr std::array<WORD, 256> kOperationCodes = {
    0x0042, 0x0289, 0x0C89, 0x00AA, 0x0C88, 0x00A9, 0x0865, 0x02C5,  // 00
    0x0F08, 0x0245, 0x0329, 0x0B2A, 0x0324, 0x0B25, 0x08A5, 0x0001,  // 08
    0x0C85, 0x00A6, 0x0868, 0x02C8, 0x0869, 0x02C9, 0x5CCA, 0x1D54,  // 10
    0x0D59, 0x1CC8, 0x06C5, 0x0768, 0x06CA, 0x0766, 0x01A5, 0x0385,  // 18
    0x0F09, 0x0248, 0x0326, 0x0B24, 0x0D55, 0x1CC5, 0x06C8, 0x1868,  // 20
    0x0369, 0x16CA, 0x0CC9, 0x1D58, 0x0784, 0x060A, 0x064A, 0x0E2A,  // 28
    0x032A, 0x0B28, 0x0688, 0x0008, 0x06C4, 0x1864, 0x01A8, 0x0388,  // 30
    0x078A, 0x0604, 0x0644, 0x0E24, 0x004A, 0x18A4, 0x1B24, 0x00EA,  // 38
    0x0F0A, 0x0249, 0x0D5D, 0x1CC4, 0x0328, 0x0B29, 0x06C6, 0x076A,  // 40
    0x0368, 0x16C5, 0x0789, 0x0605, 0x0CC8, 0x1954, 0x0645, 0x0E25,  // 48
    0x0325, 0x0B26, 0x06C9, 0x0764, 0x08A9, 0x0009, 0x01A9, 0x0389,  // 50
    0x0785, 0x0609, 0x0049, 0x18A9, 0x0649, 0x0E29, 0x1B29, 0x00E9,  // 58
    0x0365, 0x16C6, 0x0786, 0x0608, 0x0788, 0x0606, 0x0046, 0x18A8,  // 60
    0x58A6, 0x0145, 0x01E9, 0x178A, 0x01E8, 0x1785, 0x1E28, 0x0C65,  // 68
    0x0CC5, 0x1D5C, 0x0648, 0x0E28, 0x0646, 0x0E26, 0x1B28, 0x00E6,  // 70
    0x01E5, 0x1786, 0x1E29, 0x0C68, 0x1E24, 0x0C69, 0x0955, 0x03C9,  // 78
    0x03E9, 0x0975, 0x0C49, 0x1E04, 0x0C48, 0x1E05, 0x17A6, 0x01C5,  // 80
    0x00C6, 0x1B08, 0x0E06, 0x0666, 0x0E08, 0x0668, 0x1D7C, 0x0CE5,  // 88
    0x0C45, 0x1E08, 0x17A9, 0x01C4, 0x17AA, 0x01C9, 0x0169, 0x588A,  // 90
    0x1888, 0x0066, 0x0709, 0x07A8, 0x0704, 0x07A6, 0x16E6, 0x0345,  // 98
    0x00C9, 0x1B05, 0x0E09, 0x0669, 0x1885, 0x0065, 0x0706, 0x07A5,  // A0
    0x03A9, 0x0189, 0x0029, 0x0889, 0x0744, 0x06E9, 0x0B06, 0x0229,  // A8
    0x0E05, 0x0665, 0x1974, 0x0CE8, 0x070A, 0x07A9, 0x16E9, 0x0348,  // B0
    0x074A, 0x06E6, 0x0B09, 0x0226, 0x1CE4, 0x0D7D, 0x0269, 0x08C9,  // B8
    0x00CA, 0x1B04, 0x1884, 0x006A, 0x0E04, 0x0664, 0x0708, 0x07AA,  // C0
    0x03A8, 0x0184, 0x0749, 0x06E4, 0x0020, 0x0888, 0x0B08, 0x0224,  // C8
    0x0E0A, 0x066A, 0x0705, 0x07A4, 0x1D78, 0x0CE9, 0x16EA, 0x0349,  // D0
    0x0745, 0x06E8, 0x1CE9, 0x0D75, 0x0B04, 0x0228, 0x0268, 0x08C8,  // D8
    0x03A5, 0x0185, 0x0746, 0x06EA, 0x0748, 0x06E5, 0x1CE8, 0x0D79,  // E0
    0x1D74, 0x5CE6, 0x02E9, 0x0849, 0x02E8, 0x0848, 0x0086, 0x0A08,  // E8
    0x0021, 0x0885, 0x0B05, 0x022A, 0x0B0A, 0x0225, 0x0265, 0x08C5,  // F0
    0x02E5, 0x0845, 0x0089, 0x0A09, 0x008A, 0x0A0A, 0x02A9, 0x0062,  // F8
};

// An operation code is a program for a stack machine. Bits 0-1 (bias) and
// 2-4 (template) choose where in a template the operands start; each '*'
// in a template applies the next operator before the operands after it are
// pushed. Bits 6-15 hold five operators, two bits each from the low end
// (0 NOT, 1 XOR, 2 OR, 3 AND), and bit 5 a final NOT. The operands pushed
// are one more than the binary operators; the operators left are applied
// after the last operand.
constexpr std::string_view kTemplates[8] = {"SPDD", "SPD", "SDP", "", "", "SSP*DS", "SSP*PDS", "SSD*PDS"};

// The truth-table columns of the operands: bit 4P + 2S + D of an index.
constexpr unsigned kPattern = 0xF0, kSource = 0xCC, kDestination = 0xAA;

struct Machine {
    std::array<unsigned, 8> stack{};
    unsigned depth = 0;

    constexpr bool apply(unsigned op) {
        if (op == 0) {
            if (depth == 0) return false;
            stack[depth - 1] = ~stack[depth - 1] & 0xFF;
            return true;
        }
        if (depth < 2) return false;
        const unsigned right = stack[--depth];
        unsigned& left = stack[depth - 1];
        left = op == 1 ? left ^ right : op == 2 ? left | right : left & right;
        return true;
    }

    constexpr void push(char operand) {
        stack[depth++] = operand == 'P' ? kPattern : operand == 'S' ? kSource : kDestination;
    }
};

// The index an operation code computes, or -1 when it is not a program.
constexpr int evaluate(WORD code) {
    const std::string_view pattern = kTemplates[(code >> 2) & 7];
    if (pattern.empty()) return -1;
    unsigned ops[5] = {};
    unsigned binary = 0;
    for (unsigned i = 0; i < 5; ++i) {
        ops[i] = (code >> (6 + 2 * i)) & 3;
        if (ops[i] != 0) ++binary;
    }
    Machine m;
    unsigned next = 0;
    for (unsigned pushed = 0, at = code & 3; pushed <= binary; ++at) {
        const char c = pattern[at % pattern.size()];
        if (c == '*') {
            if (next == 5 || !m.apply(ops[next++])) return -1;
        } else {
            if (m.depth == m.stack.size()) return -1;
            m.push(c);
            ++pushed;
        }
    }
    while (next < 5)
        if (!m.apply(ops[next++])) return -1;
    if (code & 0x20) m.apply(0);
    return m.depth == 1 ? static_cast<int>(m.stack[0]) : -1;
}

constexpr bool everyCodeComputesItsIndex() {
    for (unsigned i = 0; i < kOperationCodes.size(); ++i)
        if (evaluate(kOperationCodes[i]) != static_cast<int>(i)) return false;
    return true;
}
static_assert(everyCodeComputesItsIndex());

constexpr std::array<DWORD, 256> kOperations = [] {
    std::array<DWORD, 256> table{};
    for (DWORD i = 0; i < table.size(); ++i) table[i] = i << 16 | kOperationCodes[i];
    return table;
}();

}  // namespace

DWORD jpRasterOperation(BYTE rop3) { return kOperations[rop3]; }

DWORD jpBlitRasterOperation(WORD rop4) {
    const unsigned back = rop4 >> 8;
    return jpRasterOperation(static_cast<BYTE>((((back ^ rop4) & 0x0Fu) ^ back) & 0xFFu));
}

}  // namespace player
