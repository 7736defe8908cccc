// Render queries, the model action, the host query escapes and hook points,
// on a PDEV's live settings.
#include "pdev_test_support.h"

#include "extra_char_table.h"
#include "hook_points.h"
#include "host_escapes.h"
#include "render_queries.h"

#include <settings/driver_query_blocks.h>

#include <settings/setting_codes.h>
#include <win/lmserver.h>

#include <cstring>

using namespace rk_test;

namespace {

// Gives each test an enabled PDEV together with its host object and a view of its settings. The
// queries read those same settings, so a write through live_ changes the next answer without
// enabling the PDEV again.
class RenderQueries : public PdevTest {
protected:
    void SetUp() override {
        PdevTest::SetUp();
        pdev_ = enable(2);
        ASSERT_NE(pdev_, nullptr);
        host_ = pdev_->pHostObject;
        live_ = ds::hostView(*host_, pdev_->pDevmode);
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at a failed assertion, so pdev_ may still be null.
        // The PDEV is disabled before the base class takes its own parts down.
        if (pdev_) DrvDisablePDEV(dh(pdev_));
        PdevTest::TearDown();
    }
    // Passes the vector's real size as the block length, so a test can offer blocks that are too
    // short. hostRenderQuery would derive the length from the block's content instead.
    LONG query(LONG kind, std::vector<BYTE>& block) {
        return rk::renderQuery(host_, pdev_, pdev_->pDevmode, kind, block);
    }
    template <class T>
    static T at(const std::vector<BYTE>& b, std::size_t offset) {
        // Copying the bytes allows odd offsets, such as 79 in the escape's output.
        T v{};
        std::memcpy(&v, b.data() + offset, sizeof v);
        return v;
    }
    // Lays out the face that starts both substitution blocks: the name from byte 0, then weight at
    // 64, italic at 68 and character set at 72. The size must be at least 76, and the name at most
    // 31 units if a terminator is to remain from the zero fill. The count or capacity byte at 76
    // is left for the test to set.
    static std::vector<BYTE> faceBlock(std::u16string_view face, LONG a, LONG b, LONG cs, std::size_t size) {
        std::vector<BYTE> block(size, 0);
        std::memcpy(block.data(), face.data(), face.size() * 2);
        std::memcpy(block.data() + 64, &a, 4);
        std::memcpy(block.data() + 68, &b, 4);
        std::memcpy(block.data() + 72, &cs, 4);
        return block;
    }
    pscore::PdlPdevPrefix* pdev_ = nullptr;
    ds::HostObject* host_ = nullptr;
    ds::SettingsView live_;
};

// Runs the two calls a client makes: the first with count 0 to learn the number of pages, the
// second with that number to get the list.
TEST_F(RenderQueries, PageSelectionOfOddAndEvenPages) {
    struct Case {
        LONG order;
        DWORD pages;
        LONG answer;
        std::vector<DWORD> list;
    } cases[] = {
        {2, 7, 1, {1, 3, 5, 7}},
        {3, 7, 1, {2, 4, 6}},
        {3, 1, 1, {}},
        {0, 7, 0, {}},
    };
    for (const Case& c : cases) {
        live_.write32(ds::devmodeCode("iPrnOrder"), c.order);
        // Eight bytes are just the head, pages and count, with the count at 0.
        std::vector<BYTE> block(8, 0);
        std::memcpy(block.data(), &c.pages, 4);
        ASSERT_EQ(query(rk::kQueryPageSelect, block), c.answer) << c.order;
        // Order 0 selects no odd or even pages, so there is no count to read.
        if (!c.answer) continue;
        const DWORD n = at<DWORD>(block, 4);
        EXPECT_EQ(n, c.list.size());
        // Resizing keeps the head, so the count from the first answer becomes the request of the
        // second. For 7 odd-order pages the block grows to 8 + 4 * 4 = 24 bytes. A single page in
        // even order has count 0, so its second call merely asks for the count again.
        block.resize(8 + 4 * n);
        ASSERT_EQ(query(rk::kQueryPageSelect, block), 1);
        for (DWORD i = 0; i < n; ++i) EXPECT_EQ(at<DWORD>(block, 8 + 4 * i), c.list[i]);
    }
    // A list never runs past the block, whatever n says.
    live_.write32(ds::devmodeCode("iPrnOrder"), 2);
    // Twelve bytes leave room for one entry although four are asked for.
    std::vector<BYTE> small(12, 0);
    const DWORD pages = 7, n = 4;
    std::memcpy(small.data(), &pages, 4);
    std::memcpy(small.data() + 4, &n, 4);
    EXPECT_EQ(query(rk::kQueryPageSelect, small), 1);
    EXPECT_EQ(at<DWORD>(small, 8), 1u);
}

TEST_F(RenderQueries, BookletAndLayoutDefaults) {
    live_.write32(ds::devmodeCode("iGutter"), 30);
    live_.write32(ds::devmodeCode("iCreep"), 5);
    // Wider than 16 bits on purpose: the answer must keep only 0x2345.
    live_.write32(ds::devmodeCode("iFillSignature"), 0x12345);
    // The pairs are the setting and the size expected for it; 9 lies outside the table and must
    // give the fallback of 8.
    for (auto [signature, size] : {std::pair{0, 4}, {3, 16}, {4, 0}, {9, 8}}) {
        live_.write32(ds::devmodeCode("iSignature"), signature);
        // The 0xEE fill makes an unwanted write visible: bytes 6 and 7 must still hold it
        // afterwards.
        std::vector<BYTE> block(12, 0xEE);
        ASSERT_EQ(query(rk::kQueryBooklet, block), 1);
        EXPECT_EQ(at<WORD>(block, 0), 30);
        EXPECT_EQ(at<WORD>(block, 2), 5);
        EXPECT_EQ(at<WORD>(block, 4), size) << signature;
        EXPECT_EQ(at<WORD>(block, 6), 0xEEEE);
        EXPECT_EQ(at<DWORD>(block, 8), 0x2345u);
    }
    // One byte less than the booklet answer needs.
    std::vector<BYTE> shortBlock(11, 0);
    EXPECT_EQ(query(rk::kQueryBooklet, shortBlock), 0);

    live_.write32(ds::devmodeCode("iRotationRule"), 0);
    // Value 3 is one of those that put 2 before 1 in the words at 4 and 6.
    live_.write32(ds::devmodeCode("iMultiImage"), 3);
    std::vector<BYTE> layout(32, 0);
    ASSERT_EQ(query(rk::kQueryLayoutDefaults, layout), 1);
    EXPECT_EQ(at<DWORD>(layout, 0), 1u);
    EXPECT_EQ(at<WORD>(layout, 4), 2);
    EXPECT_EQ(at<WORD>(layout, 6), 1);
    EXPECT_EQ(at<WORD>(layout, 24), 90);
    EXPECT_EQ(at<DWORD>(layout, 28), 1u);
    // The same block that was just answered is refused once the rotation rule is not 0.
    live_.write32(ds::devmodeCode("iRotationRule"), 1);
    EXPECT_EQ(query(rk::kQueryLayoutDefaults, layout), 0);
}

// The kinds are written as plain numbers here, so the test also notices if one of the named
// constants is given another value.
TEST_F(RenderQueries, FixedAnswersAndUnansweredKinds) {
    std::vector<BYTE> block(12, 0);
    EXPECT_EQ(query(3, block), 1);
    EXPECT_EQ(at<DWORD>(block, 4), 2u);
    EXPECT_EQ(at<DWORD>(block, 8), 2u);
    std::vector<BYTE> five(8, 0);
    EXPECT_EQ(query(5, five), 1);
    // Kind 5 answers 1 but writes nothing, so the zero fill must remain.
    EXPECT_EQ(at<DWORD>(five, 0), 0u);
    std::vector<BYTE> six(4, 0);
    EXPECT_EQ(query(6, six), 1);
    EXPECT_EQ(at<DWORD>(six, 0), 1u);
    for (LONG kind : {2, 4, 9, 21, 23, 24, 25}) {
        // The block is long enough for the fixed kinds, so a refusal is due to the kind and not
        // the length. The fill shows that a refused block is not touched.
        std::vector<BYTE> b(64, 0xAA);
        EXPECT_EQ(query(kind, b), 0) << kind;
        EXPECT_EQ(b, std::vector<BYTE>(64, 0xAA));
    }
    // Through the slot, as the generator asks kind 4 with {1, 1}.
    LONG external[2] = {1, 1};
    // contractSize gives 0 for kind 4, so renderQuery sees an empty span and the caller's two
    // values stay as they were.
    EXPECT_EQ(hostRenderQuery(host_, pdev_, pdev_->pDevmode, 0, 4, external), 0);
    EXPECT_EQ(external[1], 1);
}

// Follows the client's order: first the largest character count, then the list for one face with a
// capacity of that size. The later cases each break one condition of the match or the room.
TEST_F(RenderQueries, CharacterSubstitution) {
    std::vector<BYTE> countBlock(4, 0);
    live_.write32(ds::devmodeCode("fEnableCharSubst"), 0);
    EXPECT_EQ(query(rk::kQuerySubstCount, countBlock), 0);
    live_.write32(ds::devmodeCode("fEnableCharSubst"), 1);
    EXPECT_EQ(query(rk::kQuerySubstCount, countBlock), 1);
    // No face of this model substitutes more than three characters, so a capacity of 3 is enough
    // in the list query below.
    EXPECT_EQ(at<DWORD>(countBlock, 0), 3u);

    // 78 bytes of head and 6 for three characters of two bytes each.
    std::vector<BYTE> list = faceBlock(u"Arial", 400, 0, 0, 78 + 6);
    list[76] = 3;
    ASSERT_EQ(query(rk::kQuerySubstList, list), 1);
    EXPECT_EQ(list[77], 3);
    EXPECT_EQ(at<WORD>(list, 78), 0x20AC);
    EXPECT_EQ(at<WORD>(list, 80), 0x017D);
    EXPECT_EQ(at<WORD>(list, 82), 0x017E);
    // Three characters do not fit a capacity of 2, so the query fails as a whole and the count
    // byte keeps the 0 set here.
    list[76] = 2;
    list[77] = 0;
    EXPECT_EQ(query(rk::kQuerySubstList, list), 0);
    EXPECT_EQ(list[77], 0);
    // One differs from the table only in the case of its first letter, the other only in its
    // character set; either is enough to find no face.
    std::vector<BYTE> lower = faceBlock(u"arial", 400, 0, 0, 84), greek = faceBlock(u"Arial", 400, 0, 2, 84);
    lower[76] = greek[76] = 3;
    EXPECT_EQ(query(rk::kQuerySubstList, lower), 0);
    EXPECT_EQ(query(rk::kQuerySubstList, greek), 0);
    std::vector<BYTE> tooShort = faceBlock(u"Arial", 400, 0, 0, 80);
    tooShort[76] = 3;  // room for one character, capacity 3: refused
    EXPECT_EQ(query(rk::kQuerySubstList, tooShort), 0);
}

// Sends the detail query through DrvEscape, where a two-byte kind precedes the block on the way in
// and out. Offsets in the output are therefore two higher than in the block: the first entry is at
// 2 + 77 = 79.
TEST_F(RenderQueries, SubstitutionDetailThroughTheQueryEscape) {
    live_.write32(ds::devmodeCode("fEnableCharSubst"), 1);
    SURFOBJ so = surfaceOf(pdev_);
    auto escapeFor = [&](std::u16string_view face, BYTE count, std::size_t outSize) {
        std::vector<BYTE> in(2, 0);
        in[0] = 13;
        // Weight and italic of -1 match only faces whose table entry has -1 there, so the faces
        // used below must carry the wildcard.
        std::vector<BYTE> block = faceBlock(face, -1, -1, 0, 77 + 82 * std::size_t{count});
        block[76] = count;
        in.insert(in.end(), block.begin(), block.end());
        std::vector<BYTE> out(outSize, 0);
        const ULONG answer = DrvEscape(&so, rk::HOSTESC_QUERY, static_cast<ULONG>(in.size()), in.data(),
                                       static_cast<ULONG>(out.size()), out.data());
        return std::pair{answer, out};
    };
    auto [answer, out] = escapeFor(u"Times", 3, 79 + 82 * 3);
    ASSERT_EQ(answer, 1u);
    for (int i = 0; i < 3; ++i) {
        // Within an entry, character and code take 4 bytes and the face follows, which puts its
        // character set at 4 + 72 = 76 and the last two bytes at 80 and 81.
        const std::size_t e = 79 + 82 * i;
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out.data() + e + 4), 5), u"Times");
        EXPECT_EQ(at<LONG>(out, e + 76), 204);
        EXPECT_EQ(out[e + 80], 18);
        EXPECT_EQ(out[e + 81], 1);
    }
    EXPECT_EQ(at<WORD>(out, 79), 0x20AC);
    // The block is large enough for two entries, but the face has three characters and the detail
    // query wants the exact count.
    EXPECT_EQ(escapeFor(u"Times", 2, 79 + 82 * 2).first, 0u);
    EXPECT_EQ(escapeFor(u"Times", 3, 79 + 82 * 3 + 2).first, 0u);  // sizes differ
    auto [euro, euroOut] = escapeFor(u"Eurostile", 3, 79 + 82 * 3);
    ASSERT_EQ(euro, 1u);
    // The name returned is the substitute's, not the one asked for; the two differ here in the
    // case of one letter.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(euroOut.data() + 79 + 4), 9), u"EuroStile");
    EXPECT_EQ(euroOut[79 + 80], 34);
    EXPECT_EQ(count(takeLog(), "Escape 15206"), 0);  // nothing reached the generator

    // A page-selection query of 10 bytes in and 12 out is refused.
    BYTE in[10] = {8}, outTwelve[12] = {};
    EXPECT_EQ(DrvEscape(&so, rk::HOSTESC_QUERY, 10, in, 12, outTwelve), 0u);
    // A count byte larger than the block holds is refused.
    auto [over, overOut] = escapeFor(u"Times", 3, 79 + 82 * 3);
    (void)overOut;
    EXPECT_EQ(over, 1u);
    // Holds the kind and the 77-byte head but no entries, while the count byte set below claims
    // three, which would need 77 + 246 = 323 bytes.
    std::vector<BYTE> lying(2 + 77, 0);
    lying[0] = 13;
    std::memcpy(lying.data() + 2, u"Times", 10);
    lying[2 + 76] = 3;
    std::vector<BYTE> lyingOut(lying.size(), 0);
    EXPECT_EQ(DrvEscape(&so, rk::HOSTESC_QUERY, static_cast<ULONG>(lying.size()), lying.data(),
                        static_cast<ULONG>(lyingOut.size()), lyingOut.data()),
              0u);
}

// This escape takes the block without a leading kind, so the page selection head starts at byte 0.
TEST_F(RenderQueries, TheQueryExEscapeAnswersOnlyPageSelection) {
    live_.write32(ds::devmodeCode("iPrnOrder"), 2);
    SURFOBJ so = surfaceOf(pdev_);
    BYTE block[12] = {};
    const DWORD pages = 5;
    std::memcpy(block, &pages, 4);
    block[4] = 8;  // kind in the third u16, which is n's low half: n = 8 asks for the list
    BYTE out[12];
    std::memcpy(out, block, 12);
    // Five pages have three odd ones and the count asks for eight, but 12 bytes hold one entry, so
    // just page 1 comes back.
    EXPECT_EQ(DrvEscape(&so, rk::HOSTESC_QUERYEX, 12, block, 12, out), 1u);
    DWORD first = 0;
    std::memcpy(&first, out + 8, 4);
    EXPECT_EQ(first, 1u);
    // Has the same length as the accepted block, so the value 21 in that place is what gets it
    // refused.
    BYTE kind21[12] = {};
    kind21[4] = 21;
    EXPECT_EQ(DrvEscape(&so, rk::HOSTESC_QUERYEX, 12, kind21, 12, kind21), 0u);
}

TEST_F(RenderQueries, FilePortOnAWorkstation) {
    SERVER_INFO_101 workstation{};
    workstation.sv101_type = SV_TYPE_WORKSTATION;
    dxSetNetServerInfo(0, &workstation);
    // A record with size 12 and kind 22 filled in, as hostSetQueryValue requires. The value starts
    // as all ones, so the 0 expected first can come only from a store.
    BYTE record[12] = {12, 0, 0, 0, 22, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<BYTE> block(record, record + 12);
    EXPECT_EQ(query(rk::kQueryFilePort, block), 1);
    EXPECT_EQ(at<DWORD>(block, 8), 0u);
    // The query itself still answers 1; the failure shows in the stored value, which changes from
    // 0 to 1.
    dxSetNetServerInfo(2, nullptr);  // the call fails: refuse to journal
    EXPECT_EQ(query(rk::kQueryFilePort, block), 1);
    EXPECT_EQ(at<DWORD>(block, 8), 1u);
}

// Three rows store a value, one for each known key. The others spoil one thing at a time: the
// value size, the record kind, the record size, the key or the value pointer.
TEST(QueryValues, EachKeyNeedsItsKindAndSize) {
    const DWORD four = 0x01020304;
    const WORD two = 0x0506;
    struct Case {
        WORD kind;
        DWORD size;
        DWORD key;
        DWORD valueSize;
        const void* value;
        BOOL stored;
    } cases[] = {
        {22, 12, 256, 4, &four, 1}, {22, 12, 256, 2, &four, 0}, {23, 12, 256, 4, &four, 0},
        {22, 16, 256, 4, &four, 0}, {23, 12, 768, 2, &two, 1},  {24, 12, 1024, 4, &four, 1},
        {22, 12, 257, 4, &four, 0}, {22, 12, 256, 4, nullptr, 0},
    };
    for (const Case& c : cases) {
        // Only size and kind are filled in, since those are the fields the function checks before
        // it stores anything.
        BYTE record[12] = {};
        std::memcpy(record, &c.size, 4);
        std::memcpy(record + 4, &c.kind, 2);
        EXPECT_EQ(hostSetQueryValue(record, c.key, c.valueSize, c.value), c.stored) << c.key << " " << c.kind;
    }
}

// Takes the custom size path, where the dimensions come straight from the DEVMODE and the driver
// query is not needed.
TEST_F(RenderQueries, UserPaperSizesBecomePointsForClassFourModels) {
    BYTE* settings = pdev_->pDevmode;
    DEVMODEW dm{};
    std::memcpy(&dm, settings, sizeof dm);
    dm.dmPaperSize = DMPAPER_USER;
    // In tenths of a millimetre: 210 x 297 mm, which gives 595 x 842 points after rounding.
    dm.dmPaperWidth = 2100;
    dm.dmPaperLength = 2970;
    std::memcpy(settings, &dm, sizeof dm);
    const INT modelClass = host_->iModelClass;
    host_->iModelClass = 4;
    hostModelAction(host_, pdev_, settings, 1000, 0, 0);
    EXPECT_EQ(live_.read32(ds::systemCode("iPSPaperWidth")), 595);
    EXPECT_EQ(live_.read32(ds::systemCode("iPSPaperLength")), 842);
    // Zero is a marker: the next three calls have a wrong flag, a wrong code and a wrong class in
    // turn, and none may replace it.
    live_.write32(ds::systemCode("iPSPaperWidth"), 0);
    hostModelAction(host_, pdev_, settings, 1000, 1, 0);
    hostModelAction(host_, pdev_, settings, 999, 0, 0);
    // Picks a class that is certainly not 4, even if the model's own class is 4.
    host_->iModelClass = modelClass == 4 ? 3 : modelClass;
    hostModelAction(host_, pdev_, settings, 1000, 0, 0);
    EXPECT_EQ(live_.read32(ds::systemCode("iPSPaperWidth")), 0);
    host_->iModelClass = modelClass;
    EXPECT_EQ(hostBlitHook(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr),
              0);
}

// A driver query that knows one user paper, 6 x 9 inches, in either orientation.
LONG sixByNine(ds::HostObject*, void*, BYTE*, LONG kind, void* block, LONG) noexcept {
    if (kind != ds::kQueryUserPaperBlock) return 0;
    auto* q = static_cast<ds::UserPaperBlockQuery*>(block);
    DEVMODEW dm{};
    std::memcpy(&dm, q->settings, sizeof dm);
    if (dm.dmPaperSize != 259) return 0;
    // The landscape answer comes already turned, 2700 x 1800 units, so the caller has to swap it
    // to get the portrait size. At 300 units per inch, 1800 is 6 inches and 2700 is 9.
    const bool landscape = dm.dmOrientation == DMORIENT_LANDSCAPE;
    *q->destination = landscape ? ds::SizeBlock{2700, 1800, 2580, 1680, 60, 60} : ds::SizeBlock{1800, 2700, 1680, 2580, 60, 60};
    return 1;
}

TEST_F(RenderQueries, UserDefinedPapersOfThePrinterBecomePortraitPoints) {
    BYTE* settings = pdev_->pDevmode;
    host_->pfnDriverQuery = &sixByNine;
    const INT modelClass = host_->iModelClass;
    host_->iModelClass = 4;
    struct Case {
        SHORT paper, orientation;
        LONG width, length;
    };
    // Both orientations must give the same portrait size: 1800 * 72 / 300 = 432 and 2700 * 72 /
    // 300 = 648. Paper 260 is unknown to sixByNine, so the -1 markers must survive.
    for (const Case& c : {Case{259, DMORIENT_PORTRAIT, 432, 648}, {259, DMORIENT_LANDSCAPE, 432, 648}, {260, 1, -1, -1}}) {
        DEVMODEW dm{};
        std::memcpy(&dm, settings, sizeof dm);
        dm.dmPaperSize = c.paper;
        dm.dmOrientation = c.orientation;
        // The DEVMODE has to be written back first, because both the action and sixByNine read it
        // from the live settings.
        std::memcpy(settings, &dm, sizeof dm);
        live_.write32(ds::systemCode("iPSPaperWidth"), -1);
        live_.write32(ds::systemCode("iPSPaperLength"), -1);
        hostModelAction(host_, pdev_, settings, 1000, 0, 0);
        EXPECT_EQ(live_.read32(ds::systemCode("iPSPaperWidth")), c.width) << c.paper << " " << c.orientation;
        EXPECT_EQ(live_.read32(ds::systemCode("iPSPaperLength")), c.length) << c.paper << " " << c.orientation;
    }
    // Class and query are put back before TearDown disables the PDEV.
    host_->iModelClass = modelClass;
    host_->pfnDriverQuery = nullptr;
}

// A provider that wants BitBlt's point of plain jobs and answers it with
// "result 1, skip the core".
LONG skippingProvider(ds::HostObject*, void*, BYTE*, LONG kind, void* block, LONG) noexcept {
    if (kind == 0) {
        DWORD id = 0;
        std::memcpy(&id, block, 4);
        return id == 8 ? 1 : 0;
    }
    if (kind == 8) {
        static_cast<rk::HookCallBlock*>(block)->flags = 0x0E;
        return 1;
    }
    return 0;
}

TEST_F(RenderQueries, AHookPointCanSkipTheCore) {
    // Has to be set before the second enable, because the wanted points are recorded in the PDEV
    // at that moment. pdev_ was enabled in SetUp and so serves as the counterexample.
    host_->pfnDriverQuery = &skippingProvider;
    pscore::PdlPdevPrefix* hooked = enable(2);
    ASSERT_NE(hooked, nullptr);
    EXPECT_EQ(hooked->pWantedHooks[rk::hookPointIndex(8)], 1u);
    EXPECT_EQ(hooked->pWantedHooks[rk::hookPointIndex(7)], 0u);
    SURFOBJ so = surfaceOf(hooked);
    RECTL r{0, 0, 1, 1};
    // Drops what enabling the second PDEV may have logged, so that the count covers just the
    // BitBlt.
    takeLog();
    // The call must still succeed although the generator is never reached; 0xCC is the 204 in the
    // log line.
    EXPECT_TRUE(DrvBitBlt(&so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, nullptr, 0xCC));
    EXPECT_EQ(count(takeLog(), "BitBlt 204"), 0);
    SURFOBJ plain = surfaceOf(pdev_);  // enabled before the provider: wants nothing
    EXPECT_TRUE(DrvBitBlt(&plain, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, nullptr, 0xCC));
    EXPECT_EQ(count(takeLog(), "BitBlt 204"), 1);
    // Cleared before either PDEV is disabled, so the provider is not asked during teardown.
    host_->pfnDriverQuery = nullptr;
    DrvDisablePDEV(dh(hooked));
}

TEST(ExtraCharTable, EveryModelSharesTheFiftyFourFaces) {
    // Indexes just outside the twenty models on both sides must give an empty span, which the
    // queries rely on to refuse a bad iPrinterIndex.
    EXPECT_TRUE(rk::extraCharFaces(-1).empty());
    EXPECT_TRUE(rk::extraCharFaces(20).empty());
    // A fatal assertion, because faces[53] is read below without a further check.
    for (LONG m = 0; m < 20; ++m) ASSERT_EQ(rk::extraCharFaces(m).size(), 54u);
    auto faces = rk::extraCharFaces(0);
    EXPECT_EQ(std::u16string(faces[0].face.name), u"Albertus MT");
    EXPECT_EQ(std::u16string(faces[53].face.name), u"ZapfChancery");
    EXPECT_EQ(faces[53].entries[0].substitute->pitchAndFamily, 66);
    EXPECT_EQ(faces[18].entries[0].substitute->pitchAndFamily, 50);  // CourierPS
}

}  // namespace
