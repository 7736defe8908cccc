// The interface DLL's own resources, read from the real DORVAXU.DLL: its
// string table (aliases, lengths, zones), its bitmaps and its icon group,
// the aliases resolved through the items' text lookup against the real
// language library, and a picture of the printer with every zone on it.
#include <controls/list_items.h>
#include <controls/page_data.h>
#include <controls/pool.h>
#include <controlstest/sheet_fixture.h>

#include <dx/window_system.h>
#include <dxtest/root.h>
#include <win/bitmaps.h>
#include <win/errors.h>
#include <win/gdi_blits.h>
#include <win/gdi_drawing.h>
#include <win/modules.h>
#include <win/resources.h>
#include <win/user_windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// These are paths inside the test's machine root, where installPackageFiles puts the driver files.
constexpr char16_t kUiPath[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXU.DLL";
constexpr char16_t kLanguagePath[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL";
constexpr int kPictureWidth = 133, kPictureHeight = 313;

// A run of ids in the interface DLL whose texts are the numbers of language strings, counted up
// together from the target. For {6027, 6031, 7016}, string 6029 reads "7018".
struct Alias {
    UINT first, last, target;
};
// The ranges must not overlap: the string table test counts 152 different ids in them.
constexpr Alias kAliases[] = {
    {6020, 6021, 7013}, {6023, 6023, 7035}, {6027, 6031, 7016}, {6034, 6036, 7026}, {6038, 6040, 7030},
    {6113, 6121, 7045}, {6122, 6131, 7055}, {6132, 6133, 7069}, {6134, 6134, 7072}, {6135, 6136, 7074},
    {6137, 6138, 7077}, {6139, 6140, 7080}, {6141, 6141, 7084}, {6142, 6144, 7086}, {6145, 6151, 7090},
    {6155, 6174, 7102}, {6180, 6187, 7127}, {6189, 6200, 7136}, {6201, 6201, 7150}, {6204, 6216, 7156},
    {6228, 6232, 7198}, {6234, 6238, 7204}, {6246, 6249, 7192}, {6252, 6252, 7333}, {6272, 6276, 7238},
    {6281, 6288, 7246}, {6334, 6334, 7065}, {6335, 6335, 7071}, {6336, 6336, 7073}, {6337, 6337, 7076},
    {6338, 6338, 7079}, {6339, 6339, 7082}, {6340, 6340, 7085}, {6341, 6341, 7089}, {6342, 6343, 7097},
    {6356, 6356, 7259}, {6357, 6357, 7258}, {6359, 6361, 7265}, {6378, 6379, 7177},
};
// Plain numbers kept as strings; unlike the aliases, their text is the value itself.
const std::map<UINT, std::u16string> kLengths = {{6293, u"20"}, {6370, u"3"},  {6371, u"5"},
                                                 {6372, u"80"}, {6373, u"25"}, {6374, u"15"},
                                                 {6375, u"33"}, {6376, u"54"}, {6377, u"1"}};

struct Size {
    int width, height, bits;
};
// The table of bitmap sizes: ranges of ids with their width, height and depth.
std::map<int, Size> bitmapSizes() {
    // The rows are grouped by size, not sorted by id. Together they cover 1000 to 1143 without a
    // gap or an overlap, and the bitmap test checks that the ids on either side do not exist.
    const struct {
        int first, last;
        Size size;
    } table[] = {{1000, 1003, {596, 28, 8}},  {1004, 1004, {133, 313, 4}}, {1005, 1021, {256, 112, 4}},
                 {1024, 1034, {256, 112, 4}}, {1036, 1040, {256, 112, 4}}, {1042, 1042, {256, 112, 4}},
                 {1022, 1023, {254, 112, 4}}, {1035, 1035, {254, 112, 4}}, {1041, 1041, {254, 112, 4}},
                 {1045, 1066, {156, 78, 4}},  {1082, 1084, {156, 78, 4}},  {1086, 1139, {156, 78, 4}},
                 {1043, 1044, {64, 32, 4}},   {1067, 1067, {92, 52, 4}},   {1068, 1068, {104, 45, 4}},
                 {1069, 1070, {98, 33, 4}},   {1071, 1072, {124, 26, 4}},  {1073, 1073, {54, 60, 4}},
                 {1074, 1074, {66, 47, 4}},   {1075, 1076, {64, 39, 4}},   {1077, 1077, {78, 32, 4}},
                 {1078, 1078, {32, 30, 4}},   {1079, 1079, {32, 27, 4}},   {1080, 1080, {50, 45, 4}},
                 {1081, 1081, {56, 45, 4}},   {1085, 1085, {502, 321, 8}}, {1140, 1143, {52, 22, 4}}};
    std::map<int, Size> sizes;
    for (const auto& row : table)
        for (int n = row.first; n <= row.last; ++n) sizes[n] = row.size;
    return sizes;
}

// One zone string taken apart; the last member counts how many of the six numbers were present.
struct Zone {
    UINT id;
    DWORD value, list, x, y, bitmap, frames;
    int fields;
};

// Loads both DLLs as data, so their resources can be read without running their code. The tests
// compare these resources with the tables above.
class InterfaceResources : public ::testing::Test {
protected:
    // The files must be installed before they can be loaded. A failed assertion here still leads
    // to TearDown, which is why that checks each handle.
    void SetUp() override {
        root.installPackageFiles();
        ui = LoadLibraryExW(kUiPath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(ui, nullptr) << GetLastError();
        language = LoadLibraryExW(kLanguagePath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(language, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (language) FreeLibrary(language);
        if (ui) FreeLibrary(ui);
    }
    static std::u16string text(HMODULE m, UINT id) {
        WCHAR buffer[uic::kTextBufferLength];
        const INT n = LoadStringW(m, id, buffer, uic::kTextBufferLength);
        // A missing id loads nothing and gives an empty string, which the table test uses to tell
        // which ids exist.
        return std::u16string(buffer, n > 0 ? n : 0);
    }
    // Reads up to six numbers and stops early where the text ends. "1,7,3,195,1007,0" gives value
    // 1, list 7, x 3, y 195, bitmap 1007 and frames 0, with fields at 6.
    Zone zone(UINT id) {
        const std::u16string t = text(ui, id);
        Zone z{id, 0, 0, 0, 0, 0, 0, 0};
        LPCWSTR at = t.c_str();
        DWORD* fields[] = {&z.value, &z.list, &z.x, &z.y, &z.bitmap, &z.frames};
        // parseNumber moves the pointer on past what it read. The first five numbers end at a
        // comma and the last at a semicolon or the end of the text.
        for (int f = 0; f < 6 && *at; ++f, ++z.fields) *fields[f] = uic::parseNumber(&at, f < 5 ? u',' : u';');
        return z;
    }
    // 66 ids in the first run and 72 in the second, 138 in all.
    static std::vector<UINT> zoneIds() {
        std::vector<UINT> ids;
        for (UINT n = 6046; n <= 6111; ++n) ids.push_back(n);
        for (UINT n = 6380; n <= 6451; ++n) ids.push_back(n);
        return ids;
    }
    // Puts pictures beside the build's binary folder when the environment names one, else in the
    // temporary folder. The folder is created if needed.
    static std::filesystem::path outputDir() {
        const char* bin = std::getenv("DORVAX_BIN_DIR");
        auto dir = bin ? std::filesystem::path(bin).parent_path() / "test-output"
                       : std::filesystem::temp_directory_path() / "propsheets-test-output";
        std::filesystem::create_directories(dir);
        return dir;
    }

    // Outlives both modules, since TearDown frees them before the fixture's members are destroyed.
    dxtest::MachineRoot root;
    HMODULE ui = nullptr;
    HMODULE language = nullptr;
};

// Builds the expected set of ids from the tables and compares it with a scan of all 65536 possible
// ids, so an extra string fails the test just as a missing one does.
TEST_F(InterfaceResources, TheStringTableHoldsExactlyItsIds) {
    std::set<UINT> expected;
    for (const Alias& a : kAliases)
        for (UINT n = a.first; n <= a.last; ++n) expected.insert(n);
    // A set drops duplicates, so two alias ranges that overlapped would make this count too small.
    ASSERT_EQ(expected.size(), 152u);
    for (const auto& [id, value] : kLengths) expected.insert(id);
    for (UINT id : zoneIds()) expected.insert(id);
    // 152 aliases, 9 lengths and 138 zones; a smaller total would mean that the groups share an
    // id.
    ASSERT_EQ(expected.size(), 299u);
    std::set<UINT> found;
    for (UINT id = 0; id < 65536; ++id)
        if (!text(ui, id).empty()) found.insert(id);
    EXPECT_EQ(found, expected);
    for (const auto& [id, value] : kLengths) EXPECT_EQ(text(ui, id), value) << id;
    for (const Alias& a : kAliases)
        for (UINT n = a.first; n <= a.last; ++n) {
            // The offset within the range carries over to the target: 6121 in {6113, 6121, 7045}
            // must read "7053".
            const std::string target = std::to_string(a.target + n - a.first);
            EXPECT_EQ(text(ui, n), std::u16string(target.begin(), target.end())) << n;
        }
}

TEST_F(InterfaceResources, AliasesResolveToLanguageStrings) {
    // The pool has to exist before any text is looked up. The inner block destroys the sheet
    // before the pool is released.
    uic::InitPool();
    {
        uic::test::FixtureSheet sheet(64);
        for (const Alias& a : kAliases)
            for (UINT n = a.first; n <= a.last; ++n) {
                LPCWSTR t = uic::lookupSheetText(sheet.data(), ui, language, n, 0);
                ASSERT_NE(t, nullptr);
                const std::u16string want = text(language, a.target + n - a.first);
                // Without this check, a string missing from the language library would go
                // unnoticed if the lookup gave an empty text too.
                EXPECT_FALSE(want.empty()) << "language string " << a.target + n - a.first;
                EXPECT_EQ(std::u16string(t), want) << n;
            }
        // The looked-up texts are released together here, after the last comparison has used them.
        uic::freeTextPool(sheet.data());
    }
    uic::ReleasePool();
}

// Checks four zones word for word, then the form of all of them, and that each zone on the picture
// fits inside its 133 by 313 pixels.
TEST_F(InterfaceResources, ZonesLieOnThePrinterPicture) {
    const auto sizes = bitmapSizes();
    EXPECT_EQ(text(ui, 6091), u"0,62,29,13,1116,0");
    EXPECT_EQ(text(ui, 6380), u"1,7,3,195,1007,0");
    EXPECT_EQ(text(ui, 6450), u"0,0,0,0,1140,0");
    EXPECT_EQ(text(ui, 6451), u"1,0,0,0,1141,0");
    std::set<std::pair<DWORD, DWORD>> keys;
    for (UINT id : zoneIds()) {
        SCOPED_TRACE(id);
        const Zone z = zone(id);
        EXPECT_EQ(z.fields, 6);
        EXPECT_EQ(z.frames, 0u);
        ASSERT_TRUE(sizes.count(static_cast<int>(z.bitmap))) << z.bitmap;
        // The insert comes first in the condition, so each key is recorded. The last two ids may
        // repeat a pair, as their bitmaps are not placed on the picture.
        EXPECT_TRUE(keys.insert({z.value, z.list}).second || id >= 6450) << "one zone per value and list";
        if (id >= 6450) continue;
        // The range takes in every zone strip; 1085 lies within it but is a 502 by 321 bitmap of 8
        // bits.
        EXPECT_TRUE(z.bitmap >= 1005 && z.bitmap <= 1139 && z.bitmap != 1085);
        const Size s = sizes.at(static_cast<int>(z.bitmap));
        // Half the width counts because a strip holds two frames side by side. Zone 6380 at 3,195
        // with a strip of 256 by 112 ends at 131 and 307, within 133 and 313.
        EXPECT_LE(static_cast<int>(z.x) + s.width / 2, kPictureWidth);
        EXPECT_LE(static_cast<int>(z.y) + s.height, kPictureHeight);
    }
}

// Compares each bitmap's header with the size table, then looks at single pixels of three strips
// of different sizes.
TEST_F(InterfaceResources, BitmapsHaveTheirSizesAndDepths) {
    for (const auto& [id, size] : bitmapSizes()) {
        SCOPED_TRACE(id);
        HRSRC found = FindResourceW(ui, MAKEINTRESOURCEW(id), RT_BITMAP);
        ASSERT_NE(found, nullptr);
        // A bitmap resource starts directly with its info header, without the file header of a
        // .bmp. The pointer belongs to the module and is not freed.
        const auto* info = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(ui, found)));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->biWidth, size.width);
        EXPECT_EQ(info->biHeight, size.height) << "bottom-up";
        EXPECT_EQ(info->biBitCount, size.bits);
        EXPECT_EQ(info->biCompression, 0u);
    }
    // One id past each end of the table must be absent, so a bitmap added there has to be entered
    // in the table as well.
    EXPECT_EQ(FindResourceW(ui, MAKEINTRESOURCEW(1144), RT_BITMAP), nullptr);
    EXPECT_EQ(FindResourceW(ui, MAKEINTRESOURCEW(999), RT_BITMAP), nullptr);
    // Two-frame strips: the mask frame is black outside the zone, and the
    // picture frame transparent green there.
    HDC dc = CreateCompatibleDC(nullptr);
    for (int id : {1007, 1116, 1140}) {
        HBITMAP strip = LoadBitmapW(ui, MAKEINTRESOURCEW(id));
        ASSERT_NE(strip, nullptr);
        BITMAP bm{};
        GetObjectW(strip, sizeof bm, &bm);
        HGDIOBJ old = SelectObject(dc, strip);
        // The picture frame is the left half and the mask the right. In strip 1007, 256 wide, the
        // mask starts at x 128, and the pixel tested inside the zone is at 192,109.
        const int half = bm.bmWidth / 2;
        EXPECT_EQ(GetPixel(dc, half, 0), RGB(0, 0, 0)) << id;
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 128, 0)) << id;
        EXPECT_NE(GetPixel(dc, half + half / 2, bm.bmHeight - 3), RGB(0, 0, 0)) << id << " inside the zone";
        // A bitmap can't be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(strip);
    }
    DeleteDC(dc);
}

// The Configuration page's banner spells its subject in capitals of one
// height: the Ó of "CONFIGURACIÓN" is a capital O as tall as the others,
// its accent in the rows above them, not a small o under the accent.
TEST_F(InterfaceResources, TheBannerSubjectsAccentedCapitalIsACapital) {
    // Finds the letters by scanning columns for the subject's colour, then compares the top and
    // bottom rows of each with those of the first letter.
    HBITMAP banner = LoadBitmapW(ui, MAKEINTRESOURCEW(1003));
    ASSERT_NE(banner, nullptr);
    BITMAP bm{};
    GetObjectW(banner, sizeof bm, &bm);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, banner);
    // The subject's colour, and each letter's ink rows: letters lie apart
    // by columns without ink.
    const COLORREF subject = RGB(153, 255, 255);
    struct Letter {
        // An empty span: any ink row lowers the top and raises the bottom, and a bottom still
        // below 0 means that no ink was found.
        int top = 1 << 20, bottom = -1;
    };
    std::vector<Letter> letters;
    bool inLetter = false;
    for (int x = 0; x < bm.bmWidth; ++x) {
        Letter column;
        for (int y = 0; y < bm.bmHeight; ++y)
            if (GetPixel(dc, x, y) == subject) column = {std::min(column.top, y), std::max(column.bottom, y)};
        if (column.bottom < 0) {
            // A column without ink ends the current letter, so the next one with ink starts a new
            // entry.
            inLetter = false;
            continue;
        }
        if (!inLetter) letters.push_back(column);
        inLetter = true;
        // Widens the letter by this column's rows; for the column that has just started a letter
        // it changes nothing.
        letters.back() = {std::min(letters.back().top, column.top), std::max(letters.back().bottom, column.bottom)};
    }
    // The GDI objects are released before the assertions, so a failed count can't leave them
    // behind.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(banner);
    ASSERT_EQ(letters.size(), 13u) << "C O N F I G U R A C I Ó N";
    const Letter capital = letters[0];
    for (size_t i = 0; i < letters.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(letters[i].bottom, capital.bottom) << "on one line";
        // Counting from 0, the accented letter is number 11 of the 13.
        if (i == 11) EXPECT_LT(letters[i].top, capital.top) << "the accent above the capital";
        else EXPECT_EQ(letters[i].top, capital.top);
    }
    // The Ó's body: its widest ink rows begin where the other capitals' do.
    EXPECT_EQ(letters[11].bottom - letters[11].top, capital.bottom - capital.top + 4);
}

// Reads the icon directory by its byte layout: a header of 6 bytes with the count at offset 4,
// then entries of 14 bytes that begin with width, height and number of colours.
TEST_F(InterfaceResources, IconGroupHasTwoSixteenColourImages) {
    HRSRC group = FindResourceW(ui, MAKEINTRESOURCEW(1000), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(ui, group)));
    ASSERT_NE(bytes, nullptr);
    WORD count = 0;
    // Copied as bytes, so the read needs no cast or alignment of the resource data.
    std::memcpy(&count, bytes + 4, 2);
    ASSERT_EQ(count, 2);
    std::set<int> sides;
    for (int i = 0; i < count; ++i) {
        const BYTE* entry = bytes + 6 + 14 * i;
        sides.insert(entry[0]);
        EXPECT_EQ(entry[0], entry[1]);
        EXPECT_EQ(entry[2], 16) << "colours";
    }
    // With exactly two entries, this set also proves that there is one image of each size.
    EXPECT_EQ(sides, (std::set<int>{16, 32}));
}

// Draws a picture for people to look at. The test itself checks only that the strips load, that
// the background draws and that the file is saved.
TEST_F(InterfaceResources, PrinterPictureWithEveryZone) {
    HBITMAP background = LoadBitmapW(ui, MAKEINTRESOURCEW(1004));
    ASSERT_NE(background, nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // Two printers of 133 pixels with margins of 4 at the left, between them and at the right: 278
    // in all.
    info.bmiHeader.biWidth = 2 * kPictureWidth + 12;
    // A negative height makes the rows run from the top down; the 8 extra rows are the margins
    // above and below.
    info.bmiHeader.biHeight = -(kPictureHeight + 8);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    RECT all{0, 0, info.bmiHeader.biWidth, kPictureHeight + 8};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    // Left the bare printer, right the printer with every zone selected.
    for (int side = 0; side < 2; ++side) {
        // The left printer starts at x 4 and the right one at 141.
        const int ox = 4 + side * (kPictureWidth + 4), oy = 4;
        EXPECT_EQ(uic::drawMaskedBitmap(dc, background, 0, kPictureWidth, kPictureHeight, ox, oy, 0), 1);
        if (side == 0) continue;
        for (UINT id : zoneIds()) {
            // The last two zones have no place on the printer, so they are left out here as well.
            if (id >= 6450) continue;
            const Zone z = zone(id);
            HBITMAP strip = LoadBitmapW(ui, MAKEINTRESOURCEW(z.bitmap));
            ASSERT_NE(strip, nullptr) << z.bitmap;
            BITMAP bm{};
            GetObjectW(strip, sizeof bm, &bm);
            // Passes the width of one frame, half the strip, and moves the zone's position by the
            // origin of the right printer.
            uic::drawMaskedBitmap(dc, strip, 0, bm.bmWidth / 2, bm.bmHeight, ox + static_cast<int>(z.x),
                                  oy + static_cast<int>(z.y), 0);
            DeleteObject(strip);
        }
    }
    // Frees the picture from the DC before it is saved and deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(background);
    EXPECT_TRUE(dx::saveBitmapPng(picture, (outputDir() / "propsheets_printer_picture_zones.png").string()));
    DeleteObject(picture);
}

}  // namespace
