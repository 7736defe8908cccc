// The manual duplex instruction pictures of DORVAXL.DLL: found by the name
// rule, read record by record as bytes, converted by libwmf's wmf2svg and
// played by the platform into a memory DC (pictures in test-output/).
#include "library_test_support.h"
#include <langres/instruction_pictures.h>

#include <dx/window_system.h>
#include <dxtest/memory_canvas.h>
#include <win/metafiles.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using langres::instructionPictureName;
using langres::kInstructionPictureType;
using langres::test::outputDir;

// Checks the eight instruction pictures from the name rule down to the pixels they draw. The tests
// take a picture's bytes from the library and compare them with the files in the source directory,
// split them into metafile records, hand them to an external converter or play them into a memory
// bitmap. The record splitter serves both the structural test and the drawing test, where it
// predicts the place of each character. Tests that need python3 or wmf2svg are skipped where the
// tool is not installed.
struct PictureName {
    const WCHAR* stored;
    const char* file;
    bool landscape;
};
constexpr PictureName kPictures[] = {
    {u"PFACEDNLE", "pfacednle", false}, {u"PFACEDNSE", "pfacednse", false}, {u"PFACEUPLE", "pfaceuple", false},
    {u"PFACEUPSE", "pfaceupse", false}, {u"LFACEDNLE", "lfacednle", true},  {u"LFACEDNSE", "lfacednse", true},
    {u"LFACEUPLE", "lfaceuple", true},  {u"LFACEUPSE", "lfaceupse", true},
};

// Changes only a to z, which is enough for the picture names; other characters pass through
// unchanged.
std::u16string upper(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return s;
}

// Reads two bytes, low byte first, whatever the host's byte order. There is no bounds check, so
// the caller has to make sure that at + 1 lies inside the span.
WORD word(std::span<const BYTE> b, size_t at) { return static_cast<WORD>(b[at] | b[at + 1] << 8); }
// The high half is widened to DWORD before the shift, because shifting it as an int could run into
// the sign bit. The bytes D7 CD C6 9A give 0xCDD7 and 0x9AC6, together 0x9AC6CDD7.
DWORD dword(std::span<const BYTE> b, size_t at) { return word(b, at) | DWORD{word(b, at + 2)} << 16; }
// The same two bytes taken as signed, which coordinates and font heights need: FF FF reads as -1.
SHORT value(std::span<const BYTE> b, size_t at) { return static_cast<SHORT>(word(b, at)); }

// One record: its kind and parameter bytes.
struct Record {
    WORD function;
    // A view into the picture's bytes, not a copy, so a record must not outlive the bytes it was
    // cut from.
    std::span<const BYTE> params;
    // The index counts 16-bit words, not bytes: param(3) reads bytes 6 and 7. The caller has to
    // know that the record is long enough.
    SHORT param(size_t i) const { return value(params, 2 * i); }
};

// The records after the header, each checked to lie inside the bytes.
std::vector<Record> recordsOf(std::span<const BYTE> bytes, DWORD& largest) {
    std::vector<Record> out;
    largest = 0;
    // The first record follows the 18-byte header directly.
    size_t at = sizeof(METAHEADER);
    while (at < bytes.size()) {
        EXPECT_LE(at + 6, bytes.size());
        // The expectation above only reports. The break is what stops the read of a size and kind
        // that would run past the end.
        if (at + 6 > bytes.size()) break;
        DWORD words = dword(bytes, at);
        EXPECT_GE(words, 3u) << "record at " << at;
        EXPECT_LE(size_t{words} * 2, bytes.size() - at) << "record at " << at;
        // A record has at least 3 words, 2 for its size and 1 for its kind. A size of 0 would
        // never advance the position, and a size beyond the remaining bytes would make subspan
        // undefined, so both end the walk.
        if (words < 3 || size_t{words} * 2 > bytes.size() - at) break;
        // Counted in words over all records, the closing one included, so it can be compared with
        // the header's mtMaxRecord as it is.
        largest = std::max(largest, words);
        // The parameters start after the 4-byte size and the 2-byte kind. A record of 3 words has
        // none: 3 * 2 - 6 = 0.
        out.push_back({word(bytes, at + 4), bytes.subspan(at + 6, size_t{words} * 2 - 6)});
        at += size_t{words} * 2;
    }
    return out;
}

class InstructionPictures : public langres::test::LanguageLibrary {
protected:
    // Looks the picture up under the shared resource type, so the tests pass only a name. The
    // result has to be tested before it is dereferenced.
    std::optional<std::span<const BYTE>> picture(const WCHAR* name) const { return resource(name, kInstructionPictureType); }
};

TEST(InstructionPictureName, FollowsOrientationTrayAndBindingEdge) {
    // Orientation 1 gives the portrait names; 2 and also 5 give the landscape ones.
    for (int orientation : {1, 2, 5}) {
        for (int faceUp : {0, 1}) {
            for (int duplex : {0, 1, 2, 3}) {
                const WCHAR* name = instructionPictureName(orientation, faceUp, duplex);
                // Only the duplex values 1 and 2 have a picture. For 0 and 3 the rule answers
                // null, so a caller has to check before using the name.
                if (duplex != 1 && duplex != 2) {
                    EXPECT_EQ(name, nullptr) << orientation << faceUp << duplex;
                    continue;
                }
                ASSERT_NE(name, nullptr) << orientation << faceUp << duplex;
                std::u16string expected = std::u16string(orientation == 1 ? u"P" : u"L") + (faceUp ? u"FaceUp" : u"FaceDn") +
                                          (duplex == 1 ? u"LE" : u"SE");
                EXPECT_EQ(std::u16string(name), expected) << orientation << faceUp << duplex;
            }
        }
    }
    EXPECT_EQ(std::u16string(instructionPictureName(2, 0, 2)), u"LFaceDnSE");
}

TEST_F(InstructionPictures, EveryRuleNameFindsItsPictureInAnyCase) {
    std::set<std::u16string> found;
    for (int orientation : {1, 2}) {
        for (int faceUp : {0, 1}) {
            for (int duplex : {1, 2}) {
                std::u16string name = instructionPictureName(orientation, faceUp, duplex);
                auto mixed = picture(name.c_str());
                auto stored = picture(upper(name).c_str());
                ASSERT_TRUE(mixed) << std::string(name.begin(), name.end());
                ASSERT_TRUE(stored);
                // Equal addresses prove that both spellings reach the same resource, which equal
                // contents would not.
                EXPECT_EQ(mixed->data(), stored->data());
                found.insert(upper(name));
            }
        }
    }
    // Two orientations, two facings and two edges make 8. A name returned for two combinations
    // would shrink the set.
    EXPECT_EQ(found.size(), 8u);
    // Under US English, as every resource of the library.
    for (const PictureName& p : kPictures) {
        EXPECT_NE(FindResourceExW(module_, kInstructionPictureType, p.stored, 0x409), nullptr) << p.file;
    }
    EXPECT_TRUE(picture(u"pfaceuple"));
    // The type is a name too, found in any case; a number of the same
    // spelling is no match.
    EXPECT_NE(FindResourceW(module_, u"PFaceUpLE", u"metafile"), nullptr);
    EXPECT_EQ(FindResourceW(module_, u"PFaceUpXE", kInstructionPictureType), nullptr);
}

TEST_F(InstructionPictures, TheLibraryCarriesTheCommittedFiles) {
    for (const PictureName& p : kPictures) {
        auto bytes = picture(p.stored);
        ASSERT_TRUE(bytes) << p.file;
        std::ifstream in(fs::path(LANGRES_DIR) / "resources" / (std::string(p.file) + ".wmf"), std::ios::binary);
        std::vector<BYTE> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The form with four iterators compares the lengths too, so a file that is cut short or
        // cannot be opened does not pass as a matching prefix.
        EXPECT_TRUE(std::equal(bytes->begin(), bytes->end(), file.begin(), file.end())) << p.file;
    }
}

TEST(InstructionPictureFiles, TheScriptWritesTheCommittedFiles) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    // The process id keeps test runs that go on at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("langres-pictures-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path script = fs::path(LANGRES_DIR) / "resources" / "make_instruction_pictures.py";
    // The quotes keep paths with blanks in one piece for the shell.
    ASSERT_EQ(std::system(("python3 '" + script.string() + "' '" + dir.string() + "'").c_str()), 0);
    auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    for (const PictureName& p : kPictures) {
        std::string name = std::string(p.file) + ".wmf";
        // Compared as whole files, so the script's output has to be the same on every run; a time
        // stamp or a changing order in it would fail here.
        EXPECT_EQ(read(dir / name), read(fs::path(LANGRES_DIR) / "resources" / name)) << name << ": run the script again";
    }
    fs::remove_all(dir);
}

// The kinds the platform's player draws with, and the two that end and save.
const std::set<WORD> kPlayedKinds = {META_SAVEDC,         META_RESTOREDC,          META_SETWINDOWORG,      META_SETWINDOWEXT,
                                     META_SETBKMODE,      META_SETTEXTCOLOR,       META_SETTEXTALIGN,      META_CREATEPENINDIRECT,
                                     META_CREATEBRUSHINDIRECT, META_CREATEFONTINDIRECT, META_SELECTOBJECT, META_DELETEOBJECT,
                                     META_POLYGON,        META_TEXTOUT};

TEST_F(InstructionPictures, EachIsAWindowsMetafileWithExactHeaderAndObjects) {
    for (const PictureName& p : kPictures) {
        SCOPED_TRACE(p.file);
        auto bytes = picture(p.stored);
        ASSERT_TRUE(bytes);
        ASSERT_GE(bytes->size(), sizeof(METAHEADER));
        METAHEADER h;
        // Copied out because the resource bytes carry no promise of alignment for the structure.
        std::memcpy(&h, bytes->data(), sizeof h);
        EXPECT_EQ(h.mtType, 1);
        EXPECT_EQ(h.mtHeaderSize, 9);
        EXPECT_EQ(h.mtVersion, 0x0300);
        // mtSize counts 16-bit words and covers the header as well, so twice its value is the
        // whole resource.
        EXPECT_EQ(size_t{h.mtSize} * 2, bytes->size());
        EXPECT_EQ(h.mtNoParameters, 0);
        // No placeable header in front: the first word is the type.
        EXPECT_NE(dword(*bytes, 0), 0x9AC6CDD7u);

        DWORD largest = 0;
        std::vector<Record> records = recordsOf(*bytes, largest);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().function, META_EOF);
        EXPECT_EQ(records.back().params.size(), 0u);
        EXPECT_EQ(h.mtMaxRecord, largest);

        // The object table as GDI keeps it: a new object takes the lowest free index.
        std::vector<bool> slots;
        // peak is the largest number of objects alive at one time, not the number created.
        // Creating two, deleting the first and creating a third leaves it at 2, as the third takes
        // index 0 again.
        size_t peak = 0, characters = 0;
        std::set<SHORT> fontHeights;
        std::optional<std::pair<SHORT, SHORT>> extent;
        // Stops before the last record, which was checked above to be META_EOF and is not among
        // the played kinds.
        for (size_t i = 0; i + 1 < records.size(); ++i) {
            const Record& r = records[i];
            EXPECT_TRUE(kPlayedKinds.count(r.function)) << "record " << i << " kind 0x" << std::hex << r.function;
            switch (r.function) {
                case META_CREATEPENINDIRECT:
                case META_CREATEBRUSHINDIRECT:
                case META_CREATEFONTINDIRECT: {
                    // The lowest free index is reused before the table grows. Select and delete
                    // records name objects by this index, so another order here would make them
                    // point at the wrong object.
                    auto free = std::find(slots.begin(), slots.end(), false);
                    if (free == slots.end()) {
                        slots.push_back(true);
                    } else {
                        *free = true;
                    }
                    peak = std::max<size_t>(peak, static_cast<size_t>(std::count(slots.begin(), slots.end(), true)));
                    if (r.function == META_CREATEFONTINDIRECT) {
                        fontHeights.insert(r.param(0));
                        // The face name follows five 16-bit fields and eight single bytes of the
                        // font record: 5 * 2 + 8 = 18.
                        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.params.data() + 18)), "Arial");
                    }
                    break;
                }
                case META_SELECTOBJECT:
                    // The bound is asserted before the slot is read. A negative index turns into a
                    // huge size_t and fails here too.
                    ASSERT_LT(static_cast<size_t>(r.param(0)), slots.size());
                    EXPECT_TRUE(slots[static_cast<size_t>(r.param(0))]) << "selects a deleted object";
                    break;
                case META_DELETEOBJECT:
                    ASSERT_LT(static_cast<size_t>(r.param(0)), slots.size());
                    EXPECT_TRUE(slots[static_cast<size_t>(r.param(0))]) << "deletes an object twice";
                    slots[static_cast<size_t>(r.param(0))] = false;
                    break;
                case META_TEXTOUT:
                    EXPECT_EQ(r.param(0), 1) << "one character per record";
                    // Four words: the count, the character padded to an even length, then y and x.
                    // A second character would still fit the padding, which is why the count is
                    // checked as well.
                    EXPECT_EQ(r.params.size(), 8u);
                    // Blanks get no record of their own, so the texts compared in the later tests
                    // contain none.
                    EXPECT_GT(r.params[2], ' ');
                    ++characters;
                    break;
                // Metafile records store their parameters in reverse order, y before x. The pair
                // is turned round here so that first is the width.
                case META_SETWINDOWEXT: extent = std::pair{r.param(1), r.param(0)}; break;
                default: break;
            }
        }
        EXPECT_EQ(std::count(slots.begin(), slots.end(), true), 0) << "every object is deleted";
        EXPECT_EQ(h.mtNoObjects, peak);
        EXPECT_EQ(fontHeights.size(), 2u) << "Arial at two sizes";
        EXPECT_GT(characters, 100u);
        ASSERT_TRUE(extent);
        // 3:4 in portrait, 4:3 in landscape.
        if (p.landscape) {
            // Cross multiplication keeps the ratio exact in integers: 4000 by 3000 gives 12000 on
            // both sides.
            EXPECT_EQ(extent->first * 3, extent->second * 4);
        } else {
            EXPECT_EQ(extent->first * 4, extent->second * 3);
        }
    }
}

// Collects the character in front of each closing text tag. That yields the full text only because
// every character of the pictures has its own record and so its own element.
std::string characters(const std::string& svg) {
    std::string out;
    for (size_t at = svg.find("</text>"); at != std::string::npos; at = svg.find("</text>", at + 1))
        if (at > 0) out += svg[at - 1];
    return out;
}

TEST_F(InstructionPictures, LibwmfConvertsEachWithoutAWarning) {
    if (std::system("command -v wmf2svg >/dev/null 2>&1") != 0) GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
    fs::path dir = fs::temp_directory_path() / ("langres-wmf2svg-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const PictureName& p : kPictures) {
        SCOPED_TRACE(p.file);
        auto bytes = picture(p.stored);
        ASSERT_TRUE(bytes);
        fs::path wmf = dir / (std::string(p.file) + ".wmf"), svg = dir / (std::string(p.file) + ".svg"),
                 err = dir / (std::string(p.file) + ".err");
        // The stream is a temporary, closed at the end of this statement. The file is therefore
        // complete before the converter starts.
        std::ofstream(wmf, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        std::string command = "wmf2svg -o '" + svg.string() + "' '" + wmf.string() + "' 2>'" + err.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        // The exit code alone would not show a warning, so the error output goes to a file that
        // has to stay empty.
        EXPECT_EQ(fs::file_size(err), 0u) << "wmf2svg wrote to its error output";
        std::ifstream in(svg);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The words run together because blanks are not drawn; rfind at position 0 asks for the
        // heading at the very start.
        EXPECT_EQ(characters(text).rfind("MANUALDUPLEXINSTRUCTIONPAGE", 0), 0u) << characters(text);
    }
    fs::remove_all(dir);
}

TEST_F(InstructionPictures, RecordsThatLieAboutTheirSizesAreRefused) {
    auto bytes = picture(u"PFACEDNLE");
    ASSERT_TRUE(bytes);
    const size_t first = sizeof(METAHEADER);
    struct Case {
        const char* what;
        // The second case is the smallest size that is too large. With 1000 bytes there are 500
        // words, 491 of them after the header, and the case claims 492.
        DWORD words;
    } cases[] = {{"past the end", 0x7FFFFFFF}, {"one word past the end", static_cast<DWORD>(bytes->size() / 2 - 9 + 1)},
                 {"shorter than a record", 2}, {"empty", 0}};
    for (const Case& c : cases) {
        // Exactly the resource's bytes, so a read past them is a heap overrun.
        std::vector<BYTE> copy(bytes->begin(), bytes->end());
        // Overwrites only the size field of the first record; the header and the other records
        // stay intact.
        std::memcpy(copy.data() + first, &c.words, 4);
        // Cleared in each round, so the error code checked below cannot be left over from the
        // round before.
        SetLastError(0);
        EXPECT_EQ(SetWinMetaFileBits(static_cast<UINT>(copy.size()), copy.data(), nullptr, nullptr), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << c.what;
    }
}

// The box of the page the picture is fitted to, as the instruction page fits
// it: 90 % of the area, keeping the picture's ratio, centred.
RECT fitted(int width, int height, bool landscape) {
    int w, h;
    if (!landscape) {
        // In portrait the width decides. A 600 by 800 page gives w = 540 and h = 720, so the box
        // runs from (30, 40) to (570, 760). The height is not checked against the page.
        w = width * 9 / 10;
        h = w * 4 / 3;
    } else {
        // In landscape the height decides: 800 by 600 gives h = 540 and w = 720, from (40, 30) to
        // (760, 570).
        h = height * 9 / 10;
        w = h * 4 / 3;
    }
    int left = (width - w) / 2, top = (height - h) / 2;
    return RECT{left, top, left + w, top + h};
}

// The rows holding ink in the columns [x0, x1) and rows [y0, y1).
int inkHeight(const dx::test::MemoryCanvas& c, int x0, int x1, int y0, int y1) {
    // Returns the distance from the first to the last row with ink, empty rows between them
    // included: ink in rows 12 and 20 gives 9. The area is clipped to the canvas, and 0 means that
    // no ink was found.
    int first = -1, last = -1;
    for (int y = std::max(y0, 0); y < std::min(y1, c.height()); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, c.width()); ++x)
            if (c.at(x, y) != dx::test::MemoryCanvas::kWhite) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

TEST_F(InstructionPictures, EachPlaysInsideItsRectangleWithTheHeadingOnTop) {
    for (const PictureName& p : kPictures) {
        SCOPED_TRACE(p.file);
        auto bytes = picture(p.stored);
        ASSERT_TRUE(bytes);
        // The page has the picture's own ratio, so the fitted box leaves a margin on all four
        // sides.
        const int width = p.landscape ? 800 : 600, height = p.landscape ? 600 : 800;
        dx::test::MemoryCanvas canvas(width, height);
        ASSERT_TRUE(canvas.ready());
        // The canvas serves as the reference device for the conversion. The size comes from the
        // picture, as no METAFILEPICT is passed.
        HENHMETAFILE emf = SetWinMetaFileBits(static_cast<UINT>(bytes->size()), bytes->data(), canvas.dc(), nullptr);
        ASSERT_NE(emf, nullptr) << GetLastError();
        RECT box = fitted(width, height, p.landscape);
        ASSERT_TRUE(PlayEnhMetaFile(canvas.dc(), emf, &box));
        EXPECT_TRUE(DeleteEnhMetaFile(emf));
        fs::path png = outputDir() / ("langres-instruction-" + std::string(p.file) + ".png");
        EXPECT_TRUE(dx::saveBitmapPng(canvas.bitmap(), png.string())) << GetLastError();

        RECT ink = canvas.ink();
        EXPECT_GE(ink.left, box.left);
        EXPECT_GE(ink.top, box.top);
        EXPECT_LE(ink.right, box.right);
        EXPECT_LE(ink.bottom, box.bottom);
        // The frame reaches near the rectangle's edges.
        EXPECT_LE(ink.left - box.left, 15);
        EXPECT_LE(box.bottom - ink.bottom, 15);

        // The heading's characters, placed by their records: the window's
        // units onto the rectangle's pixels.
        DWORD largest = 0;
        std::vector<Record> records = recordsOf(*bytes, largest);
        double sx = 0, sy = 0;
        // Objects are only appended here and indices are never reused. The list agrees with the
        // player's object table as long as no picture creates an object after deleting one.
        std::vector<SHORT> heights;  // by object index, 0 for what is no font
        SHORT font = 0;
        struct Placed {
            char ch;
            double x, y, em;
        };
        std::vector<Placed> text;
        for (const Record& r : records) {
            if (r.function == META_SETWINDOWEXT) {
                // Pixels per window unit: in a box 540 pixels wide, a window of 5400 units would
                // give 0.1. The extent record has to come before the first text record, or the
                // characters would be placed with a scale of 0.
                sx = double(box.right - box.left) / r.param(1);
                sy = double(box.bottom - box.top) / r.param(0);
            }
            if (r.function == META_CREATEPENINDIRECT || r.function == META_CREATEBRUSHINDIRECT) heights.push_back(0);
            // A negative height in a font record states the em size, so the sign is turned to get
            // a positive one. Pens and brushes put 0 in the list only to keep the indices in step.
            if (r.function == META_CREATEFONTINDIRECT) heights.push_back(static_cast<SHORT>(-r.param(0)));
            // Selecting a pen or a brush leaves the current font as it is, because their entry is
            // 0.
            if (r.function == META_SELECTOBJECT && heights[static_cast<size_t>(r.param(0))]) font = heights[static_cast<size_t>(r.param(0))];
            if (r.function == META_TEXTOUT)
                text.push_back({static_cast<char>(r.params[2]), box.left + r.param(3) * sx, box.top + r.param(2) * sy, font * sy});
        }
        // The heading has 27 letters without blanks, 6 + 6 + 11 + 4, and the loop below reads that
        // many without a further check.
        ASSERT_GE(text.size(), 27u);
        std::string heading;
        for (size_t i = 0; i < 27; ++i) {
            heading += text[i].ch;
            EXPECT_LT(text[i].y, box.top + (box.bottom - box.top) * 0.1) << "the heading in the top band";
        }
        EXPECT_EQ(heading, "MANUALDUPLEXINSTRUCTIONPAGE");
        EXPECT_GT(inkHeight(canvas, box.left + 20, box.right - 20, box.top, box.top + (box.bottom - box.top) / 10), 0);
        // Capital and small capital: 'M' and the 'A' after it, each as tall
        // as its size's capitals (0.69 em in Arial's metric twin).
        for (size_t i : {0, 1}) {
            const Placed& c = text[i];
            // The columns cover about the first half of the em, so the next letter stays out of
            // the measurement. The rows reach from one em above the character's y down to it,
            // which takes y as the baseline.
            int measured = inkHeight(canvas, int(c.x) + 1, int(c.x + c.em * 0.5), int(c.y - c.em), int(c.y) + 1);
            // At an em of 20 pixels the capitals should measure 13.8, so 12 to 15 rows pass. The
            // tolerance takes up rounding to whole pixels.
            EXPECT_NEAR(measured, c.em * 0.69, 2.0) << c.ch;
        }
        // The first letter has to be set clearly larger than the second, so a heading in a single
        // size fails even if both heights fit their own em.
        EXPECT_GT(text[0].em, text[1].em * 1.2);
    }
}

}  // namespace
