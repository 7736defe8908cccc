// The two PostScript texts of DORVAXL.DLL (type 259) as the generator reads
// them: the packed procset files, a length word of the size less 3, CR LF
// lines and a NUL.
#include "library_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using langres::test::LanguageLibrary;

// An integer id, wrapped by MAKEINTRESOURCEW wherever the tests look up a text, so the type is
// matched by number and not by name.
constexpr WORD kPostScriptTextType = 259;

// What one text must look like. The size is that of the whole resource, with the length word and
// the NUL, while lines counts the LF characters of the text alone.
struct Text {
    WORD id;
    const char* file;
    size_t size;
    size_t lines;
};
// The error handler closes its own %%EndResource, one line of 15 bytes more
// than a text without it.
constexpr Text kTexts[] = {{6, "err_handler", 5335, 67}, {20, "pagedevice_query", 983, 14}};

class PostScriptTexts : public LanguageLibrary {};

TEST_F(PostScriptTexts, AreThePackedProcsetsByteForByte) {
    for (const Text& t : kTexts) {
        SCOPED_TRACE(t.id);
        auto bytes = resource(MAKEINTRESOURCEW(t.id), MAKEINTRESOURCEW(kPostScriptTextType));
        ASSERT_TRUE(bytes);
        std::ifstream in(std::string(PROCSET_BIN_DIR) + "/" + t.file + ".bin", std::ios::binary);
        std::vector<BYTE> packed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The form with four iterators compares the lengths too. A packed file that cannot be
        // opened reads as an empty vector, so it fails here against a resource that has bytes.
        EXPECT_TRUE(std::equal(bytes->begin(), bytes->end(), packed.begin(), packed.end()));
    }
}

TEST_F(PostScriptTexts, HaveTheirLengthWordLinesAndNul) {
    for (const Text& t : kTexts) {
        SCOPED_TRACE(t.id);
        auto bytes = resource(MAKEINTRESOURCEW(t.id), MAKEINTRESOURCEW(kPostScriptTextType));
        ASSERT_TRUE(bytes);
        // An ASSERT, as the length word and the last byte read below need a resource that is not
        // too short.
        ASSERT_EQ(bytes->size(), t.size);
        WORD length;
        std::memcpy(&length, bytes->data(), 2);
        // The 3 bytes are the length word itself and the closing NUL: the 983 bytes of id 20 must
        // hold the word 980.
        EXPECT_EQ(length, bytes->size() - 3);
        EXPECT_EQ(bytes->back(), 0);
        std::string text(reinterpret_cast<const char*>(bytes->data()) + 2, length);
        EXPECT_EQ(text.find('\0'), std::string::npos);
        EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), t.lines);
        EXPECT_TRUE(text.ends_with("\r\n"));
        // Both directions are checked, since counting LFs alone would let a stray CR pass.
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "a bare LF at " << i;
            }
            if (text[i] == '\r') {
                EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "a bare CR at " << i;
            }
        }
    }
}

TEST_F(PostScriptTexts, ThePageDeviceQueryRunsInTheMainDictionary) {
    auto bytes = resource(MAKEINTRESOURCEW(20), MAKEINTRESOURCEW(kPostScriptTextType));
    ASSERT_TRUE(bytes);
    // Skips the length word in front and leaves out the NUL at the end, so that ends_with sees the
    // last CR LF.
    std::string text(reinterpret_cast<const char*>(bytes->data()) + 2, bytes->size() - 3);
    EXPECT_TRUE(text.starts_with("ZEL_PS_97 begin"));
    EXPECT_TRUE(text.ends_with(" end\r\n"));
    EXPECT_NE(text.find("(STR_PS_HEADERDOWN)"), std::string::npos);
}

TEST_F(PostScriptTexts, TheErrorHandlerIsAClosedResource) {
    auto bytes = resource(MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(kPostScriptTextType));
    ASSERT_TRUE(bytes);
    std::string text(reinterpret_cast<const char*>(bytes->data()) + 2, bytes->size() - 3);
    EXPECT_NE(text.find("/ErrHandler"), std::string::npos);
    EXPECT_TRUE(text.starts_with("%%BeginResource:"));
    EXPECT_TRUE(text.ends_with("%%EndResource\r\n"));
}

TEST_F(PostScriptTexts, NoOtherIdsOfTheType) {
    for (WORD id = 0; id < 100; ++id) {
        // An id that is missing must give an empty optional, so a text added below id 100 fails
        // here until it is listed.
        bool expected = id == 6 || id == 20;
        EXPECT_EQ(resource(MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(kPostScriptTextType)).has_value(), expected) << id;
    }
}

}  // namespace
