/*
 * Tests the chunked storage of printer settings, the checks on stored blocks, and the loads that
 * fall back to defaults. The storage tests write through the exported functions or writeChunked,
 * then damage the fake store's values or DEVMODE directly and compare the loaded buffer with the
 * host's defaults. The functions under test are not handed the store, so these tests rely on the
 * fake being what printerDataStore() returns. The tests of the checks and of DEVMODE comparison
 * need no store and work on byte buffers built in place.
 */
#include "settings/printer_settings.h"

#include <dx/handles.h>
#include "settings/bytes.h"
#include "settings/defaults.h"
#include "settingstest/fake_store.h"
#include "settings/field_layout.h"
#include "settingstest/test_host.h"
#include "storage/chunked_value.h"
#include "settings/devmode_identity.h"
#include "settings/setting_codes.h"
#include "settings/stored_checks.h"

#include <win/devmode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace ds {
namespace {

using test::FakeStore;
using test::TestHost;

// The fields not set here stay zero from the braces. The table is a constant with static storage,
// so the pointers given to the hosts stay good for the whole run.
constexpr ModuleFuncTable watermarkTable() {
    ModuleFuncTable t{};
    t.iTag = 0x4d3;
    t.iModuleId = 6969;
    t.iDevmodeBlockSize = 28;
    return t;
}
constexpr ModuleFuncTable kWatermark = watermarkTable();
// No language library strings and no country.
INT noString(HMODULE, UINT, LPWSTR, INT) noexcept { return 0; }
INT noCountry(LPWSTR, INT) noexcept { return 0; }
// With both services answering 0, the defaults take no text and no country from the machine that
// runs the tests.
constexpr DefaultsServices kNoServices = {noString, noCountry};

// Seed 3 gives 3, 10, 17 and so on, modulo 256. Two patterns with different seeds below 256 differ
// at each index, so one byte left over from the other pattern shows up in a comparison.
std::vector<BYTE> pattern(std::size_t n, BYTE seed) {
    std::vector<BYTE> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<BYTE>(seed + i * 7);
    return v;
}

// A new fixture is made for each test, so values and damage do not carry over from one to the
// next. The store is declared before the host and is therefore destroyed after it.
class StorageTest : public ::testing::Test {
protected:
    // A printer area the checks take: the defaults' with installed options
    // and a memory size the printer properties offer, told apart by seed.
    std::vector<BYTE> validArea(BYTE seed) {
        // The area is cut out of the defaults, so field offsets count from its own first byte,
        // without iPrinterBlockOffset.
        const DWORD ps = h().iPrinterBlockOffset;
        std::vector<BYTE> area(h().pDefaults + ps, h().pDefaults + ps + printerAreaSize(h()));
        // The remainders keep the seed inside the choices: 0 to 7 for the memory size and 0 to 3
        // for the drawer unit. Seed 11 gives memory 3, drawer 3 and timeout 11; seed 8 gives 0, 0
        // and 8.
        storeAt<LONG>(area.data(), printerField("iPrinterMemory").offset, seed % 8);
        storeAt<LONG>(area.data(), printerField("iDuplexUnit").offset, 1);
        storeAt<LONG>(area.data(), printerField("iDrawerUnit").offset, seed % 4);
        storeAt<LONG>(area.data(), printerField("iJobTimeout").offset, seed);
        return area;
    }
    // The model number must be the same in both calls, or the defaults would not be those of the
    // host's model. EXPECT is used because the ASSERT macros return from the function, which a
    // constructor does not allow.
    StorageTest() : host(2, {&kWatermark}) { EXPECT_TRUE(setDefaults(host.host(), 2, kNoServices)); }
    HostObject& h() { return host.host(); }
    std::vector<BYTE> defaults() { return std::vector<BYTE>(h().pDefaults, h().pDefaults + h().iSettingsSize); }
    // Reads the slot as stored, a DWORD in the system block, so tests compare it with handleToSlot
    // and not with the handle itself.
    DWORD handleAt(const std::vector<BYTE>& settings) {
        return loadAt<DWORD>(settings.data(), h().iSystemBlockOffset + systemField("hPrinter").offset);
    }

    FakeStore store;
    TestHost host;
};

// Chunk 0 carries the bare name, so an area of one chunk has no numbered value at all.
TEST(ChunkNames, NumberedInDecimalWithoutLeadingZeros) {
    const std::pair<DWORD, std::u16string> cases[] = {
        {0, u"PrinterData"}, {1, u"PrinterData_1"}, {9, u"PrinterData_9"}, {10, u"PrinterData_10"}, {99, u"PrinterData_99"}};
    for (const auto& [index, name] : cases) EXPECT_EQ(chunkName(u"PrinterData", index), name);
    EXPECT_EQ(sizeName(u"DefaultDSData"), u"DefaultDSDataSize");
}

// Every model's own defaults pass the checks a stored block passes, and one
// field out of its list or range fails them.
TEST(StoredChecks, EveryModelsDefaultsPassAndOneFieldOutOfItsListFails) {
    for (INT model = 0; model < static_cast<INT>(kModelTable.count); ++model) {
        SCOPED_TRACE(model);
        // A host is made for each model, so the defaults set for one cannot hide a gap in the
        // next.
        TestHost host(model, {&kWatermark});
        ASSERT_TRUE(setDefaults(host.host(), model, kNoServices));
        const HostObject& h = host.host();
        EXPECT_TRUE(storedDevmodePasses(h, h.pDefaults));
        EXPECT_TRUE(storedPrinterAreaPasses(h, h.pDefaults));
        const struct {
            const char* field;
            DWORD code;
            WORD value;
        } faults[] = {{"dmPaperSize", devmodeCode("dmPaperSize"), 9999},
                      {"dmPrintQuality", devmodeCode("dmPrintQuality"), 1234},
                      {"dmDuplex", devmodeCode("dmDuplex"), 7},
                      {"dmScale", devmodeCode("dmScale"), 0},
                      {"dmCopies", devmodeCode("dmCopies"), 0},
                      {"dmOrientation", devmodeCode("dmOrientation"), 9},
                      {"dmColor", devmodeCode("dmColor"), 5},
                      {"dmCollate", devmodeCode("dmCollate"), 4}};
        for (const auto& f : faults) {
            // A fresh copy for each fault, so a refusal can come only from the one field changed.
            std::vector<BYTE> settings(h.pDefaults, h.pDefaults + h.iSettingsSize);
            // These are 16-bit fields; storing a LONG would change the neighbouring field as well
            // and blur which one was refused.
            storeAt<WORD>(settings.data(), codeOffset(f.code), f.value);
            EXPECT_FALSE(storedDevmodePasses(h, settings.data())) << f.field;
        }
        // Values just outside a range, such as 2 where 1 is the top, 4 where 3 is, and -1 below 0.
        // The memory size of 32 has to be refused for each model in the table.
        const struct {
            const char* field;
            DWORD offset;
            LONG value;
        } areaFaults[] = {{"iDuplexUnit", printerField("iDuplexUnit").offset, 2},
                          {"iPrinterMemory", printerField("iPrinterMemory").offset, 32},
                          {"iDrawerUnit", printerField("iDrawerUnit").offset, 4},
                          {"fHideJFPlayer", printerField("fHideJFPlayer").offset, 2},
                          {"iEnvFeed", printerField("iEnvFeed").offset, -1}};
        for (const auto& f : areaFaults) {
            std::vector<BYTE> settings(h.pDefaults, h.pDefaults + h.iSettingsSize);
            storeAt<LONG>(settings.data(), h.iPrinterBlockOffset + f.offset, f.value);
            EXPECT_FALSE(storedPrinterAreaPasses(h, settings.data())) << f.field;
        }
    }
}

// Rows generated from the table of checked fields: both bounds of every
// number pass and one past each fails; every character a path may not hold
// fails at its start and its end; copies past 9999 fail whether or not
// the DEVMODE says it carries them.
TEST(StoredChecks, EveryCheckedFieldsBoundsAndEveryRefusedPathCharacter) {
    TestHost host(0, {&kWatermark});
    ASSERT_TRUE(setDefaults(host.host(), 0, kNoServices));
    const HostObject& h = host.host();
    // Changes one field in a fresh copy of the defaults and returns the verdict of the area
    // checks. The callback gets the field's address and its size in bytes, which the path cases
    // need to stay inside it.
    const auto withArea = [&](const char* name, auto change) {
        std::vector<BYTE> settings(h.pDefaults, h.pDefaults + h.iSettingsSize);
        const PlacedField f = layout_detail::find(kPrinterLayout, name);
        change(settings.data() + h.iPrinterBlockOffset + f.offset, f.size);
        return storedPrinterAreaPasses(h, settings.data());
    };
    // The printer properties' choices for each checked field: its range's
    // top (the bottom is 0 throughout), or a path.
    const std::map<std::string, LONG> choices = {
        {"iDuplexUnit", 1}, {"iCollateUnit", 1}, {"szDefaultDir", kStoredPath}, {"iDownloadFontFmt", 2},
        {"fUsePrinterFonts", 1}, {"fSubstituteFonts", 1}, {"iHeaderDestination", 1}, {"szHeaderFilename", kStoredPath},
        {"fUseSystemHalftoning", 1}, {"fSlowFonts", 1}, {"fJobControl", 1}, {"iDrawerUnit", 3}, {"fBypassUnit", 1},
        {"iFinisherUnit", 2}, {"fSaddleUnit", 1}, {"fCopierUnit", 1}, {"fPunchUnit", 4}, {"fScannerUnit", 1},
        {"iHiCapFeeder", 1}, {"iEnvFeed", 1}, {"fHideJFPlayer", 1}};
    // With equal counts and the lookup of each rule's name below, a rule added or dropped on one
    // side alone fails here; a new checked field needs its row in choices.
    ASSERT_EQ(storedAreaRules().size(), choices.size());
    for (const StoredAreaRule& rule : storedAreaRules()) {
        SCOPED_TRACE(rule.name);
        ASSERT_TRUE(choices.count(rule.name));
        EXPECT_EQ(rule.high, choices.at(rule.name));
        EXPECT_EQ(rule.low, 0);
        if (rule.high != kStoredPath) {
            const LONG high = choices.at(rule.name);
            // For a top of 3 the values tried are -1, 0, 3 and 4, of which 0 and 3 pass. The value
            // is captured under a new name because C++17 lambdas cannot capture a structured
            // binding.
            for (const auto& [value, passes] : {std::pair{-1, false}, {0, true}, {high, true}, {high + 1, false}}) {
                EXPECT_EQ(withArea(rule.name, [v = value](BYTE* at, DWORD) { storeAt<LONG>(at, 0, v); }), passes)
                    << value;
            }
            continue;
        }
        const auto path = [&](const std::u16string& text) {
            return withArea(rule.name, [&](BYTE* at, DWORD size) {
                // Clearing the field first terminates a shorter text. The smaller of the two sizes
                // keeps a long text from running into the next field.
                std::memset(at, 0, size);
                std::memcpy(at, text.data(), std::min<std::size_t>(size, text.size() * 2));
            });
        };
        EXPECT_TRUE(path(u"C:\\PAGEOVER\\a b.prn"));
        // Fills the field to its last unit, leaving no room for the terminating NUL.
        EXPECT_FALSE(path(std::u16string(layout_detail::find(kPrinterLayout, rule.name).size / 2, u'a')))
            << "not terminated";
        // The characters no Windows file name holds, and the control characters.
        std::u16string refused = u"\"<>|?*";
        // Starts at 1, because a zero unit would end the text instead of standing in it.
        for (char16_t c = 1; c < 0x20; ++c) refused += c;
        refused += u'\x7f';
        for (char16_t c : refused) {
            // The character is tried in front and at the end, so a check that skips either end of
            // the path is caught.
            EXPECT_FALSE(path(std::u16string(1, c) + u"C:\\x")) << static_cast<int>(c);
            EXPECT_FALSE(path(u"C:\\x" + std::u16string(1, c))) << static_cast<int>(c);
        }
    }
    for (const DWORD fields : {DWORD{DM_COPIES}, DWORD{0}}) {
        std::vector<BYTE> settings(h.pDefaults, h.pDefaults + h.iSettingsSize);
        // Takes the copies bit out and puts back the one under test, leaving the other bits of
        // dmFields as the defaults have them.
        storeAt<DWORD>(settings.data(), codeOffset(devmodeCode("dmFields")),
                       (loadAt<DWORD>(settings.data(), codeOffset(devmodeCode("dmFields"))) & ~DWORD{DM_COPIES}) | fields);
        // One copy must pass first; otherwise the refusal of 10000 could come from the changed
        // dmFields.
        storeAt<WORD>(settings.data(), codeOffset(devmodeCode("dmCopies")), 1);
        EXPECT_TRUE(storedDevmodePasses(h, settings.data())) << fields;
        storeAt<WORD>(settings.data(), codeOffset(devmodeCode("dmCopies")), 10000);
        EXPECT_FALSE(storedDevmodePasses(h, settings.data())) << fields;
    }
}

TEST_F(StorageTest, AreaIsStoredInChunksAndReadsBack) {
    // The sizes below rest on this: 0x534 is 1332 bytes, one full chunk of 1024 and one of 308.
    // With the size value that makes three values.
    ASSERT_EQ(printerAreaSize(h()), 0x534u);
    const std::vector<BYTE> area = pattern(0x534, 3);
    ASSERT_TRUE(dsWritePrinterSettings(store.handle, area.data(), 0x534));
    ASSERT_EQ(store.values.size(), 3u);
    EXPECT_EQ(store.values[u"PrinterDataSize"].type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(loadAt<DWORD>(store.values[u"PrinterDataSize"].bytes.data(), 0), 1332u);
    EXPECT_EQ(store.values[u"PrinterData"].bytes.size(), 1024u);
    EXPECT_EQ(store.values[u"PrinterData_1"].bytes.size(), 308u);

    DWORD size = 0;
    // Null data asks for the size alone, so a capacity of 0 is no obstacle.
    EXPECT_TRUE(dsReadPrinterSettings(store.handle, &size, nullptr, 0));
    EXPECT_EQ(size, 1332u);
    std::vector<BYTE> back(0x534);
    ASSERT_TRUE(dsReadPrinterSettings(store.handle, &size, back.data(), 0x534));
    EXPECT_EQ(back, area);
}

TEST_F(StorageTest, ElevenKilobytesAndOneUseTwelveNames) {
    // 11265 bytes fill the chunks 0 to 10 and leave one byte for chunk 11. The twelve chunks and
    // the size value make 13.
    const std::vector<BYTE> area = pattern(11 * 1024 + 1, 1);
    ASSERT_TRUE(dsWritePrinterSettings(store.handle, area.data(), static_cast<DWORD>(area.size())));
    EXPECT_EQ(store.values.size(), 13u);
    for (DWORD i = 0; i <= 11; ++i) EXPECT_TRUE(store.values.count(chunkName(u"PrinterData", i))) << i;
    EXPECT_EQ(store.values[u"PrinterData_11"].bytes.size(), 1u);
}

TEST_F(StorageTest, FailedWriteLeavesTheOldAreaWhole) {
    const std::vector<BYTE> oldArea = pattern(0x534, 5), newArea = pattern(0x534, 9);
    ASSERT_TRUE(dsWritePrinterSettings(store.handle, oldArea.data(), 0x534));
    // These are the three values an area of this size is written as. Whichever write fails, those
    // made before it must be undone, or the read would return a mix of both patterns.
    for (const char16_t* failing : {u"PrinterDataSize", u"PrinterData", u"PrinterData_1"}) {
        store.failWriteOf = failing;
        EXPECT_FALSE(dsWritePrinterSettings(store.handle, newArea.data(), 0x534));
        std::vector<BYTE> back(0x534);
        DWORD size = 0;
        ASSERT_TRUE(dsReadPrinterSettings(store.handle, &size, back.data(), 0x534));
        EXPECT_EQ(back, oldArea);
    }
}

TEST_F(StorageTest, ReadersNeverPassTheirCapacity) {
    const std::vector<BYTE> area = pattern(3000, 2);
    ASSERT_TRUE(dsWritePrinterSettings(store.handle, area.data(), 3000));
    // Holds 16 bytes more than the stated capacity, filled with a marker, so a write inside the
    // capacity or just past it is noticed.
    std::vector<BYTE> small(0x534 + 16, 0xee);
    DWORD size = 0;
    EXPECT_FALSE(dsReadPrinterSettings(store.handle, &size, small.data(), 0x534));
    // The refused read still reports the full size, so the caller can come back with a large
    // enough buffer.
    EXPECT_EQ(size, 3000u);
    for (std::size_t i = 0; i < small.size(); ++i) ASSERT_EQ(small[i], 0xee) << i;  // a refused read touches nothing
    store.setDword(u"PrinterDataSize", 0xffffffff);  // a size no area can have
    EXPECT_FALSE(dsReadPrinterSettings(store.handle, &size, nullptr, 0));
    EXPECT_EQ(size, 0u);
}

TEST_F(StorageTest, ShortOrMissingChunkFailsTheRead) {
    const std::vector<BYTE> area = pattern(0x534, 4);
    ASSERT_TRUE(dsWritePrinterSettings(store.handle, area.data(), 0x534));
    std::vector<BYTE> back(0x534);
    DWORD size = 0;
    // The size value still says 1332, so the second chunk must hold exactly 308 bytes: 300 is too
    // few, and 400 is refused as well, not cut.
    store.values[u"PrinterData_1"].bytes.resize(300);
    EXPECT_FALSE(dsReadPrinterSettings(store.handle, &size, back.data(), 0x534));
    store.values[u"PrinterData_1"].bytes.resize(400);  // longer than expected
    EXPECT_FALSE(dsReadPrinterSettings(store.handle, &size, back.data(), 0x534));
    store.values.erase(u"PrinterData_1");
    EXPECT_FALSE(dsReadPrinterSettings(store.handle, &size, back.data(), 0x534));

    std::vector<BYTE> settings(h().iSettingsSize);
    // The load itself succeeds, because an unreadable area is a reason to stay on the defaults and
    // not an error.
    ASSERT_TRUE(dsLoadPrinterSettings(&h(), store.handle, settings.data()));
    const DWORD ps = h().iPrinterBlockOffset;
    EXPECT_TRUE(std::equal(settings.begin() + ps, settings.begin() + h().iSystemBlockOffset, h().pDefaults + ps))
        << "a partial area is never installed";
}

TEST_F(StorageTest, LoadTakesAStoredAreaOfTheCurrentSizeOnly) {
    const DWORD ps = h().iPrinterBlockOffset, ss = h().iSystemBlockOffset;
    std::vector<BYTE> settings(h().iSettingsSize);

    // 1000 bytes read back without trouble, but the current layout needs 1332. The area is
    // therefore refused for its size before its contents matter.
    const std::vector<BYTE> wrong = pattern(1000, 6);
    ASSERT_TRUE(dsWritePrinterSettings(store.handle, wrong.data(), 1000));
    ASSERT_TRUE(dsLoadPrinterSettings(&h(), store.handle, settings.data()));
    EXPECT_TRUE(std::equal(settings.begin() + ps, settings.begin() + ss, h().pDefaults + ps));

    const std::vector<BYTE> area = validArea(8);
    ASSERT_TRUE(dsWritePrinterSettings(store.handle, area.data(), 0x534));
    ASSERT_TRUE(dsLoadPrinterSettings(&h(), store.handle, settings.data()));
    // The same buffer is used again: the stored area must now replace the defaults left by the
    // first load.
    EXPECT_TRUE(std::equal(area.begin(), area.end(), settings.begin() + ps));
    EXPECT_TRUE(std::equal(settings.begin(), settings.begin() + ps, h().pDefaults)) << "no DEVMODE: defaults";
    EXPECT_EQ(handleAt(settings), dx::handleToSlot(store.handle));
}

TEST_F(StorageTest, PrinterDevmodeIsTakenOnlyWhenItIsThisModels) {
    const DWORD part = h().iPrinterBlockOffset;
    std::vector<BYTE> settings(h().iSettingsSize);
    const DWORD copiesAt = devmodeField("dmCopies").offset;

    std::vector<BYTE> own(h().pDefaults, h().pDefaults + part);
    storeAt<SHORT>(own.data(), copiesAt, 7);
    // An offset this large would point far outside the buffer if it were taken over. The rest of
    // this DEVMODE is accepted, so the test can tell that the host's own offset was put back.
    storeAt<LONG>(own.data(), devmodeField("iOffsetSS").offset, 0x7fffffff);  // a layout it must not bring

    // Copied after the 7 copies were set, so if this DEVMODE were taken by mistake, the copies
    // would show it.
    std::vector<BYTE> foreign = own;
    storeAt<WORD>(foreign.data(), 66, loadAt<WORD>(own.data(), 66) + 1);  // another driver version
    store.devmode = foreign;
    ASSERT_TRUE(dsLoadPrinterSettings(&h(), store.handle, settings.data()));
    EXPECT_EQ(loadAt<SHORT>(settings.data(), copiesAt), loadAt<SHORT>(h().pDefaults, copiesAt));

    store.devmode = own;
    ASSERT_TRUE(dsLoadPrinterSettings(&h(), store.handle, settings.data()));
    EXPECT_EQ(loadAt<SHORT>(settings.data(), copiesAt), 7);
    EXPECT_EQ(loadAt<LONG>(settings.data(), devmodeField("iOffsetSS").offset), static_cast<LONG>(h().iSystemBlockOffset));

    // The bytes are cut, but the header still claims the full size. The buffer holds 7 copies from
    // the load before, so finding the default again also shows that a load starts from the
    // defaults.
    store.devmode.resize(part - 4);  // a DEVMODE of another size
    ASSERT_TRUE(dsLoadPrinterSettings(&h(), store.handle, settings.data()));
    EXPECT_EQ(loadAt<SHORT>(settings.data(), copiesAt), loadAt<SHORT>(h().pDefaults, copiesAt));
}

// The load tells what the printer has stored but the checks refused, so
// that a sheet opened on the defaults can say why; what is not stored at
// all is no refusal.
TEST_F(StorageTest, LoadTellsWhatItRefused) {
    const DWORD part = h().iPrinterBlockOffset, area = printerAreaSize(h());
    std::vector<BYTE> own(h().pDefaults, h().pDefaults + part), foreign = own;
    storeAt<WORD>(foreign.data(), 66, loadAt<WORD>(own.data(), 66) + 1);
    const std::vector<BYTE> good = validArea(3);
    // Starts from an area that passes and changes one field, so the refusal can be traced to that
    // field.
    auto withArea = [&](const char* field, LONG value) {
        std::vector<BYTE> bytes = good;
        storeAt<LONG>(bytes.data(), layout_detail::find(kPrinterLayout, field).offset, value);
        return bytes;
    };
    // The word flag is for the 16-bit public fields such as dmCopies; written as a LONG they would
    // spill into the field after them.
    auto withDevmode = [&](const char* field, LONG value, bool word = false) {
        std::vector<BYTE> bytes = own;
        const PlacedField f = layout_detail::find(kDevmodeLayout, field);
        if (word) storeAt<WORD>(bytes.data(), f.offset, static_cast<WORD>(value));
        else storeAt<LONG>(bytes.data(), f.offset, value);
        return bytes;
    };
    std::vector<BYTE> unterminated = good;
    // Fills the path with bytes of 'a' to its end, so no 16-bit unit in it is zero.
    std::fill_n(unterminated.begin() + printerField("szDefaultDir").offset, printerField("szDefaultDir").size, BYTE{'a'});
    const struct {
        const char* what;
        DWORD areaSize;  // 0: none stored
        bool shortChunk;
        std::vector<BYTE> devmode;
        bool areaRefused, devmodeRefused;
        std::vector<BYTE> areaBytes = {};  // empty: a pattern of areaSize bytes
    } cases[] = {
        {"nothing stored", 0, false, {}, false, false},
        {"an area of this layout", area, false, {}, false, false, good},
        {"random bytes of this layout's size", area, false, {}, true, false},
        {"an area of another size", 1000, false, {}, true, false},
        {"an area with a short chunk", area, true, {}, true, false, good},
        {"a duplex unit of no choice", area, false, {}, true, false, withArea("iDuplexUnit", 2)},
        {"a memory size of no choice", area, false, {}, true, false, withArea("iPrinterMemory", 8)},
        {"a negative drawer unit", area, false, {}, true, false, withArea("iDrawerUnit", -1)},
        {"a flag of 7", area, false, {}, true, false, withArea("fSlowFonts", 7)},
        {"a directory without its end", area, false, {}, true, false, unterminated},
        {"this model's DEVMODE", 0, false, own, false, false},
        {"another driver version's DEVMODE", 0, false, foreign, false, true},
        {"a DEVMODE of another size", 0, false, std::vector<BYTE>(own.begin(), own.end() - 4), false, true},
        {"a layout choice of no map", 0, false, withDevmode("iDuplex", 999999999), false, true},
        {"copies of 0", 0, false, withDevmode("dmCopies", 0, true), false, true},
        {"an orientation of 9", 0, false, withDevmode("dmOrientation", 9, true), false, true},
        {"an overlay mode of 7", 0, false, withDevmode("iMacroMode", 7), false, true},
        {"both refused", 1000, false, foreign, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both stores of data are reset, since a value left by the case before would count as
        // stored.
        store.values.clear();
        store.devmode = c.devmode;
        if (c.areaSize != 0) {
            // The random-bytes case has the right size, 1332, so its refusal must come from the
            // checks on the fields.
            const std::vector<BYTE> bytes = c.areaBytes.empty() ? pattern(c.areaSize, 3) : c.areaBytes;
            ASSERT_TRUE(dsWritePrinterSettings(store.handle, bytes.data(), c.areaSize));
        }
        // Cuts the chunk from 308 bytes to 10 after a complete write; the size value still
        // promises the whole area.
        if (c.shortChunk) store.values[u"PrinterData_1"].bytes.resize(10);
        std::vector<BYTE> settings(h().iSettingsSize);
        RefusedSettings refused;
        refused.printerArea = refused.devmode = true;  // every field is set by the load
        ASSERT_TRUE(loadPrinterSettings(&h(), store.handle, settings.data(), refused));
        EXPECT_EQ(refused.printerArea, c.areaRefused);
        EXPECT_EQ(refused.devmode, c.devmodeRefused);
        EXPECT_EQ(refused.any(), c.areaRefused || c.devmodeRefused);
        // A refused part must be the defaults to the last byte, with nothing of the stored block
        // mixed in. The two parts are compared separately, as one may be refused without the
        // other.
        if (c.areaRefused) {
            EXPECT_TRUE(std::equal(settings.begin() + part, settings.begin() + h().iSystemBlockOffset, h().pDefaults + part));
        }
        if (c.devmodeRefused) {
            EXPECT_TRUE(std::equal(settings.begin(), settings.begin() + part, h().pDefaults));
        }
    }
}

TEST_F(StorageTest, FetchByNameClosesThePrinterAndKeepsNoHandle) {
    const std::vector<BYTE> area = validArea(8);
    ASSERT_TRUE(dsWritePrinterSettings(store.handle, area.data(), 0x534));
    std::vector<BYTE> settings(h().iSettingsSize);
    // With no handle given, the fetch opens the printer by name, and the count must be back at 0
    // afterwards. The slot must hold 0, because the handle it held during the load is closed.
    ASSERT_TRUE(dsFetchSettings(&h(), nullptr, settings.data(), u"Office", nullptr));
    EXPECT_EQ(store.openCount, 0);
    EXPECT_TRUE(std::equal(area.begin(), area.end(), settings.begin() + h().iPrinterBlockOffset));
    EXPECT_EQ(handleAt(settings), 0u);
    ASSERT_TRUE(dsFetchSettings(&h(), store.handle, settings.data(), nullptr, nullptr));
    EXPECT_EQ(handleAt(settings), dx::handleToSlot(store.handle)) << "the caller's handle stays open";
}

TEST_F(StorageTest, StoredDefaultsNeedBothPartsOfTheirSizes) {
    const DWORD part = h().iPrinterBlockOffset;
    const DWORD copiesAt = devmodeField("dmCopies").offset;
    std::vector<BYTE> devmode(h().pDefaults, h().pDefaults + part);
    storeAt<SHORT>(devmode.data(), copiesAt, 3);
    const std::vector<BYTE> area = validArea(11);
    // The value names are written out here instead of taken from the reader's constants, so a
    // changed name there makes this test fail.
    ASSERT_TRUE(writeChunked(*printerDataStore(), store.handle, u"DefaultDSData", devmode.data(), part));
    ASSERT_TRUE(writeChunked(*printerDataStore(), store.handle, u"DefaultPSData", area.data(), 0x534));

    std::vector<BYTE> settings = defaults();
    // A printer that cannot be opened ends the load before settings is touched.
    EXPECT_FALSE(dsLoadStoredDefaults(&h(), u"Nowhere", settings.data()));
    ASSERT_TRUE(dsLoadStoredDefaults(&h(), u"Office", settings.data()));
    EXPECT_EQ(store.openCount, 0);
    EXPECT_EQ(loadAt<SHORT>(settings.data(), copiesAt), 3);
    EXPECT_TRUE(std::equal(area.begin(), area.end(), settings.begin() + part));

    // Two bytes short of the DEVMODE part, so its size no longer matches. The stored area is still
    // good, yet it must not be loaded alone: settings has to equal the defaults throughout.
    const std::vector<BYTE> shortDevmode(devmode.begin(), devmode.end() - 2);
    ASSERT_TRUE(writeChunked(*printerDataStore(), store.handle, u"DefaultDSData", shortDevmode.data(), part - 2));
    settings = defaults();
    EXPECT_FALSE(dsLoadStoredDefaults(&h(), u"Office", settings.data()));
    EXPECT_EQ(settings, defaults());
}

// DEVMODE headers: name, spec and driver version, size, extra, private name.
std::vector<BYTE> devmodeOf(const std::u16string& name, WORD extra, const std::u16string& privateName = u"") {
    // 220 bytes of public DEVMODE and extra private bytes, zeroed by the vector, so a short name
    // ends in a NUL. The name must stay below 32 characters, as the version words begin at offset
    // 64.
    std::vector<BYTE> dm(220 + extra);
    std::memcpy(dm.data(), name.data(), name.size() * 2);
    storeAt<WORD>(dm.data(), 64, 0x401);
    storeAt<WORD>(dm.data(), 66, 0x100);
    storeAt<WORD>(dm.data(), 68, 220);
    storeAt<WORD>(dm.data(), 70, extra);
    // A private name needs extra to be large enough to hold the field; the callers that pass a
    // name use 400.
    if (!privateName.empty()) std::memcpy(dm.data() + devmodeField("szDeviceName").offset, privateName.data(), privateName.size() * 2);
    return dm;
}

TEST(SameDevmode, NamesAndVersions) {
    // Public names match without regard to case, and a different extra size is enough to tell two
    // DEVMODEs apart. Where both hold the same private name, the public names may differ, but the
    // private name must match in case too.
    struct Case {
        std::vector<BYTE> a, b;
        BOOL same;
    } cases[] = {
        {devmodeOf(u"Office", 0), devmodeOf(u"OFFICE", 0), TRUE},
        {devmodeOf(u"Office", 0), devmodeOf(u"Lobby", 0), FALSE},  // public only: no private name read
        {devmodeOf(u"Office", 0), devmodeOf(u"Office", 4), FALSE},
        {devmodeOf(u"Office", 400, u"NORVA"), devmodeOf(u"Lobby", 400, u"NORVA"), TRUE},
        {devmodeOf(u"Office", 400, u"NORVA"), devmodeOf(u"Lobby", 400, u"norva"), FALSE},
        {devmodeOf(u"Office", 20, u""), devmodeOf(u"Lobby", 20, u""), FALSE},  // too short to hold it
    };
    for (const Case& c : cases) EXPECT_EQ(dsIsSameDevmode(c.a.data(), c.b.data()), c.same);
    std::vector<BYTE> other = devmodeOf(u"Office", 0);
    // The names and sizes are equal here, so the specification version alone must make the two
    // differ.
    storeAt<WORD>(other.data(), 64, 0x400);
    EXPECT_FALSE(dsIsSameDevmode(devmodeOf(u"Office", 0).data(), other.data()));
}

TEST(CopySettingsIfValid, OnlySameDevmodesOfTheirClaimedSize) {
    std::vector<BYTE> dest = devmodeOf(u"Office", 400, u"NORVA");
    std::vector<BYTE> src = devmodeOf(u"office", 400, u"NORVA");
    // A marker in the private part, beyond the 220 public bytes, so the final comparison shows
    // that the private bytes were copied too.
    src[300] = 0x5a;
    // Both headers claim 220 + 400 = 620 bytes. First the two sizes passed in differ; then they
    // agree at 600 but fall short of the claim.
    EXPECT_FALSE(dsCopySettingsIfValid(nullptr, nullptr, dest.data(), 620, src.data(), 600));
    EXPECT_FALSE(dsCopySettingsIfValid(nullptr, nullptr, dest.data(), 600, src.data(), 600)) << "claims 620";
    ASSERT_TRUE(dsCopySettingsIfValid(nullptr, nullptr, dest.data(), 620, src.data(), 620));
    // The destination now has the source's lower-case public name as well, so the copy replaces
    // the whole block and does not merge into it.
    EXPECT_EQ(dest, src);
}

}  // namespace
}  // namespace ds
