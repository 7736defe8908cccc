/*
 * Checks the byte forms of charstring numbers and commands, the growth and freeing of their
 * buffer, and the encryption of both Type 1 layers. Expected bytes are written out by hand for the
 * encodings. For the encrypted results, an outside reader reached through type1Oracle has to
 * recover the plain input. The charstring cases build up state in one PDEV's buffer, so the order
 * of their calls is the order of the bytes.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "download/download_test_support.h"
#include "download/type1_encoding.h"
#include "fonts/font_state.h"

namespace pscore {
namespace {

using testing::GstatePdev;

struct NumberCase {
    LONG value;
    std::vector<BYTE> bytes;
};

TEST(CharstringNumber, EachRangeHasItsForm) {
    // The values sit on both sides of each change of length. One byte holds value + 139 from -107
    // to 107. Two bytes reach 1131 either way: 1131 - 108 = 1023 = 3 * 256 + 255, giving 247 + 3
    // and 255. Beyond that comes 255 and the 32-bit value, high byte first: 1132 is 4 * 256 + 108.
    const NumberCase cases[] = {
        {0, {139}},           {107, {246}},          {-107, {32}},        {108, {247, 0}},
        {1131, {250, 255}},   {-108, {251, 0}},      {-1131, {254, 255}}, {1132, {255, 0, 0, 4, 108}},
        {-1132, {255, 255, 255, 251, 148}}, {100000, {255, 0, 1, 134, 160}},
    };
    for (const NumberCase& c : cases) {
        BYTE out[5] = {};
        const DWORD n = pdlEncodeCharstringNumber(c.value, out);
        EXPECT_EQ(std::vector<BYTE>(out, out + n), c.bytes) << c.value;
    }
}

TEST(CharstringNumber, DividesBySixteenRoundingUpFromNine) {
    GstatePdev t;
    // 8 and 24 are exact halves and go down, to 0 and 1; 9 and 25 are the first to go up. Negative
    // halves go down too, so -24 gives -2. Every result fits the one-byte form, value + 139.
    const LONG values[] = {16, 8, 9, 24, 25, -8, -9, -24};
    for (LONG v : values) EXPECT_TRUE(pdlCharstringNumber(&t.pdev, v, TRUE));
    DWORD count = 0;
    const BYTE* bytes = pdlCharstringBytes(&t.pdev, &count);
    // (v + 7) >> 4, shifted arithmetically: 1, 0, 1, 1, 2, -1, -1, -2.
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + count), (std::vector<BYTE>{140, 139, 140, 140, 141, 138, 138, 137}));
    pdlCharstringFree(&t.pdev);
    // After the free, the count must be reset along with the pointer, not left at 8.
    EXPECT_EQ(pdlCharstringBytes(&t.pdev, &count), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST(CharstringOp, OperandsThenCommandOneOrTwoBytes) {
    GstatePdev t;
    // Each operand is spelled as a LONG because variable arguments are not converted to the type
    // the callee reads.
    EXPECT_TRUE(pdlCharstringOp(&t.pdev, FALSE, kCsHsbw, 2, LONG{50}, LONG{500}));
    EXPECT_TRUE(pdlCharstringOp(&t.pdev, TRUE, kCsSbw, 4, LONG{160}, LONG{-160}, LONG{0}, LONG{1600}));
    EXPECT_TRUE(pdlCharstringOp(&t.pdev, FALSE, kCsEndchar, 0));
    DWORD count = 0;
    const BYTE* bytes = pdlCharstringBytes(&t.pdev, &count);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + count),
              (std::vector<BYTE>{189, 248, 136, 13, 149, 129, 139, 239, 12, 7, 14}));
}

TEST(CharstringOp, TheBufferGrowsPastItsFirstSize) {
    GstatePdev t;
    // Each pass adds 11 bytes: two five-byte numbers and a one-byte command. The last one
    // therefore starts at 10989 and its command lies at 10999.
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(pdlCharstringOp(&t.pdev, FALSE, kCsRlineto, 2, LONG{100000}, LONG{-100000}));
    DWORD count = 0;
    const BYTE* bytes = pdlCharstringBytes(&t.pdev, &count);
    ASSERT_EQ(count, 11000u);
    EXPECT_EQ(bytes[10989], 255);
    EXPECT_EQ(bytes[10999], kCsRlineto);
    EXPECT_GE(t.pdev.pFontState->cbCharstring, 11000u);
}

TEST(Eexec, EncryptionIsTheFormatsCipher) {
    // The first plain bytes of a Type 1 section under key 55665, and the key after them.
    BYTE bytes[4] = {71, 36, 181, 202};
    WORD key = pdlEncryptBytes(bytes, 4, kEexecKey);
    BYTE again[4] = {71, 36, 181, 202};
    WORD stepped = kEexecKey;
    // Encrypting byte by byte, with each returned key passed on, must match one call over the
    // whole block. Callers rely on this when they write a section in pieces.
    for (BYTE& b : again) stepped = pdlEncryptBytes(&b, 1, stepped);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 4), std::vector<BYTE>(again, again + 4));
    EXPECT_EQ(key, stepped);
    // r = (c + r) x 52845 + 22719, c = p ^ (r >> 8).
    BYTE one = 0;
    // A zero byte encrypts to the key's high byte, here 16. The next key is (16 + 4330) * 52845 +
    // 22719, cut to 16 bits: 48945.
    EXPECT_EQ(pdlEncryptBytes(&one, 1, 4330), static_cast<WORD>(((4330 >> 8) + 4330) * 52845 + 22719));
    EXPECT_EQ(one, 4330 >> 8);
}

TEST(Eexec, HexLinesOf64BytesDecryptWithFontTools) {
    GstatePdev t;
    t.text();
    ASSERT_TRUE(pdlBeginEexecSection(&t.pdev));
    std::string plain = "dup/Private 8 dict dup begin";
    for (int i = 0; i < 20; ++i) plain += " /G" + std::to_string(i) + " 1 RD x ND\n";
    // The text is split between the two writers in the middle, so both the cipher key and the
    // position in the hex line have to carry over from one call to the next.
    ASSERT_TRUE(pdlWriteEexecBytes(&t.pdev, plain.data(), static_cast<DWORD>(plain.size() / 2)));
    ASSERT_TRUE(pdlWriteEexecFormat(&t.pdev, "%s", plain.c_str() + plain.size() / 2));
    const std::string hex = t.text();
    std::istringstream lines(hex);
    std::string line;
    size_t total = 0;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 128u);
        // Every line but the last must be full. total counts the characters of the lines already
        // read with their line ends, so the sum reaches hex.size() - 1 on the last line, which may
        // be shorter.
        if (total + line.size() < hex.size() - 1) {
            EXPECT_EQ(line.size(), 128u);
        }
        EXPECT_EQ(line.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        total += line.size() + 1;
    }
    // The recovered text equals plain alone: the four starting bytes are gone after decryption.
    EXPECT_EQ(testing::type1Oracle("eexec " + testing::tempFile("eexec.hex", hex)), plain);
}

TEST(Eexec, Ascii85OutputWritesTheBytesThemselves) {
    GstatePdev t;
    t.pdev.iOutputProtocol = 1;
    t.text();
    ASSERT_TRUE(pdlBeginEexecSection(&t.pdev));
    ASSERT_TRUE(pdlWriteEexecFormat(&t.pdev, "/%s %d RD ", "G7", 12));
    const std::string raw = t.text();
    // Four starting bytes and the ten characters of the formatted text. No ASCII85 stage is pushed
    // here, as openEexec would do, so the encrypted bytes appear raw, without hex digits or line
    // ends.
    BYTE expected[14] = {71, 36, 181, 202, '/', 'G', '7', ' ', '1', '2', ' ', 'R', 'D', ' '};
    pdlEncryptBytes(expected, sizeof expected, kEexecKey);
    EXPECT_EQ(raw, std::string(reinterpret_cast<char*>(expected), sizeof expected));
}

TEST(Charstring, EncryptedProgramDecompilesWithFontTools) {
    GstatePdev t;
    ASSERT_TRUE(pdlCharstringOp(&t.pdev, FALSE, kCsHsbw, 2, LONG{40}, LONG{600}));
    // -2000 lies outside the two-byte range, so the program also carries a five-byte number
    // through the decoder.
    ASSERT_TRUE(pdlCharstringOp(&t.pdev, FALSE, kCsRmoveto, 2, LONG{10}, LONG{-2000}));
    ASSERT_TRUE(pdlCharstringOp(&t.pdev, FALSE, kCsHvcurveto, 4, LONG{300}, LONG{20}, LONG{30}, LONG{400}));
    ASSERT_TRUE(pdlCharstringOp(&t.pdev, FALSE, kCsClosepath, 0));
    ASSERT_TRUE(pdlCharstringOp(&t.pdev, FALSE, kCsEndchar, 0));
    DWORD count = 0;
    const BYTE* program = pdlCharstringBytes(&t.pdev, &count);
    // The starting bytes go in front before encryption because the cipher's key runs on from them
    // into the program. writeCharstring gets the same bytes from two calls by passing the key
    // along.
    std::vector<BYTE> bytes(kLenIvBytes, kLenIvBytes + 4);
    bytes.insert(bytes.end(), program, program + count);
    pdlEncryptBytes(bytes.data(), static_cast<DWORD>(bytes.size()), kCharstringKey);
    std::string hex;
    // Two digits and the terminating null.
    char digits[3];
    for (BYTE b : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", b);
        hex += digits;
    }
    EXPECT_EQ(testing::type1Oracle("charstring " + hex),
              "40\n600\nhsbw\n10\n-2000\nrmoveto\n300\n20\n30\n400\nhvcurveto\nclosepath\nendchar\n");
}

}  // namespace
}  // namespace pscore
