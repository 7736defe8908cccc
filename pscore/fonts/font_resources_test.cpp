// The device fonts and the glyph set of a real auxiliary module (the tests'
// DXAUXFNT.DLL, built by the resource compiler), read through the module
// and resource functions and answered by the font queries.
#include "fonts/font_resources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <dx/paths.h>
#include <dxtest/engine_fonts.h>
#include <dxtest/root.h>
#include <finishing/private_heap.h>
#include "fonts/device_font_record.h"
#include "fonts/font_bits.h"
#include "fontqueries/font_management.h"
#include "fontqueries/font_queries.h"
#include "fonts/font_state.h"
#include "fonts/fonts_test_support.h"
#include "fonts/glyph_sets.h"
#include "modulestate/module_state.h"
#include <settingstest/test_host.h>
#include <win/errors.h>
#include <win/modules.h>

namespace pscore {
namespace {

using namespace pscore::testing;

constexpr DWORD kAllBits = 0xFFFFFFFF;

// The resource fonts of the module, in the order its resources list them.
const std::vector<std::string> kListed = {"Helvetica", "Helvetica-Bold", "Courier", "Ryumin-Light-83pv-RKSJ-H", "Times-Roman"};

// Each test gets a fresh machine root with the module loaded, and a PDEV whose font state exists
// but lists no device fonts yet. A test must therefore call pdlEnumDeviceFonts itself before it
// queries a font.
class AuxiliaryModuleFonts : public ::testing::Test {
protected:
    void SetUp() override {
        root_.installPackageFiles();
        const std::u16string path = std::u16string(dx::kDriverDirectory) + u"\\DXAUXFNT.DLL";
        module_ = LoadLibraryW(path.c_str());
        ASSERT_NE(module_, nullptr);
        jfHeapInit();
        host_.host().hAuxModule = module_;
        pdev_.prefix.pHostObject = &host_.host();
        pdev_.prefix.pDevmode = host_.defaults();
        pdev_.prefix.iSettingsSize = host_.host().iSettingsSize;
        pdev_.prefix.hPdevPrinter = MemoryPrinterData::printer();
        pdev_.iResolution = 600;
        ASSERT_TRUE(pdlFontStateCreate(&pdev_));
    }
    void TearDown() override {
        // The state goes before the module, because its device-font array points at records inside
        // the module's resources. The glyph sets are cached for the process, so they are dropped
        // here to keep one test's sets out of the next.
        pdlFontStateFree(&pdev_);
        pdlFreeGlyphSets(nullptr);
        if (module_) FreeLibrary(module_);
    }
    static std::vector<std::string> listedNames(const PdlPdev& pdev) {
        std::vector<std::string> names;
        // Device fonts are numbered from 1, so the loop includes the count itself.
        for (ULONG i = 1; i <= pdlDeviceFontCount(&pdev); ++i) names.emplace_back(pdlRecordPsName(pdlDeviceFont(&pdev, i)));
        return names;
    }
    std::vector<std::string> listedNames() const { return listedNames(pdev_); }
    DHPDEV dhpdev() { return reinterpret_cast<DHPDEV>(&pdev_); }

    dxtest::MachineRoot root_;
    MemoryPrinterData data_;
    ds::test::TestHost host_{0};
    PdlPdev pdev_{};
    HMODULE module_ = nullptr;
};

TEST_F(AuxiliaryModuleFonts, ResourcesAreListedInIdOrderWithTheirSecondRecords) {
    ASSERT_EQ(pdlEnumDeviceFonts(&pdev_, kAllBits), 5);
    // Id 4 has model bit 0, id 5 a bad offset; id 7 is missing, so id 8 is never read.
    EXPECT_EQ(listedNames(), kListed);
    EXPECT_EQ(pdev_.pFontState->cResourceFonts, 5u);
    EXPECT_EQ(pdev_.pFontState->cDatabaseFonts, 0u);
    EXPECT_EQ(pdlBitsCount(pdev_.pFontState->pNeededFonts), 5u);
}

TEST_F(AuxiliaryModuleFonts, TheModelMaskChoosesTheResources) {
    struct Case {
        DWORD mask;
        std::vector<std::string> names;
    };
    // The first three masks split the five fonts between them, 2 + 2 + 1, in resource order. The
    // last mask matches no font: the count is then 0, not the -1 of a failure, because the empty
    // bit arrays are still created.
    const Case cases[] = {
        {0x1, {"Helvetica", "Helvetica-Bold"}},
        {0x2 | 0x4, {"Courier", "Times-Roman"}},
        {0x8, {"Ryumin-Light-83pv-RKSJ-H"}},
        {0x80000000, {}},
    };
    for (const Case& c : cases) {
        // pdlEnumDeviceFonts allocates its arrays anew on a call, so a mask is tried on a state of
        // its own. The copy's pointer is cleared because the fixture's state still belongs to
        // pdev_ and is freed in TearDown.
        PdlPdev pdev = pdev_;
        pdev.pFontState = nullptr;
        ASSERT_TRUE(pdlFontStateCreate(&pdev));
        EXPECT_EQ(pdlEnumDeviceFonts(&pdev, c.mask), static_cast<LONG>(c.names.size())) << c.mask;
        EXPECT_EQ(listedNames(pdev), c.names) << c.mask;
        pdlFontStateFree(&pdev);
    }
}

TEST_F(AuxiliaryModuleFonts, QueriesAnswerTheResourcesMetricsKerningAndWidths) {
    ASSERT_EQ(pdlEnumDeviceFonts(&pdev_, kAllBits), 5);
    // A value other than 0, so that the check for 0 below shows that the query wrote it.
    ULONG_PTR id = 7;
    // 0 and 6 lie just outside the valid faces 1 to 5. The last error is cleared first, so the
    // code found afterwards comes from this call.
    for (ULONG iFace : {0u, 6u}) {
        SetLastError(0);
        EXPECT_EQ(pdlQueryFont(dhpdev(), 0, iFace, &id), nullptr) << iFace;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    const IFIMETRICS* bold = pdlQueryFont(dhpdev(), 0, 2, &id);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(bold->usWinWeight, 700);
    EXPECT_EQ(bold->fwdUnitsPerEm, 1000);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(bold) + bold->dpwszFaceName)),
              u"Helvetica-Bold");
    EXPECT_EQ(bold->rclFontBox.top, 1070);
    const IFIMETRICS* courier = pdlQueryFont(dhpdev(), 0, 3, &id);
    ASSERT_NE(courier, nullptr);
    EXPECT_EQ(courier->jWinPitchAndFamily & 3, FIXED_PITCH);

    // The kerning of the metrics files, in the resource's order.
    const auto* pairs = static_cast<const DeviceKerningPair*>(pdlQueryFontTree(dhpdev(), 0, 1, QFT_KERNPAIRS, &id));
    ASSERT_NE(pairs, nullptr);
    EXPECT_EQ(pairs[0].wcFirst, u'A');
    EXPECT_EQ(pairs[0].wcSecond, u'T');
    EXPECT_EQ(pairs[0].fwdKern, -93);
    EXPECT_EQ(pairs[7].wcFirst, u'Y');
    EXPECT_EQ(pairs[7].fwdKern, -85);
    EXPECT_EQ(pdlQueryFontTree(dhpdev(), 0, 3, QFT_KERNPAIRS, &id), nullptr) << "Courier has none";

    // 100 pixels an em: each advance is the metrics file's width in whole
    // pixels, 28.4.
    const std::map<ULONG, std::string> metrics = {{1, "NimbusSans-Regular.afm"}, {2, "NimbusSans-Bold.afm"},
                                                  {3, "NimbusMonoPS-Regular.afm"}, {5, "NimbusRoman-Regular.afm"}};
    const std::string text = "Hamburg Ty";
    for (const auto& [iFace, file] : metrics) {
        const std::vector<WORD> widths = afmWidths(kResidentMetrics + file);
        dxtest::EngineFont font(pdlQueryFont(dhpdev(), 0, iFace, &id), iFace, 100);
        ASSERT_NE(font.fo(), nullptr);
        std::vector<HGLYPH> glyphs(text.begin(), text.end());
        std::vector<USHORT> advances(glyphs.size());
        ASSERT_TRUE(pdlQueryAdvanceWidths(dhpdev(), font.fo(), QAW_GETWIDTHS, glyphs.data(), advances.data(),
                                          static_cast<ULONG>(glyphs.size())));
        for (size_t i = 0; i < text.size(); ++i) {
            // Widths are in thousandths of an em, rounded to the nearest pixel: 278 gives (27800 +
            // 500) / 1000 = 28 pixels, or 448 in 28.4. A remainder modulo 16 would be a fraction
            // of a pixel, which the advances must not have; a difference of one pixel is accepted.
            const int expected = (widths[static_cast<unsigned char>(text[i])] * 100 + 500) / 1000;
            EXPECT_EQ(advances[i] % 16, 0) << file << " " << text[i];
            EXPECT_NEAR(advances[i] / 16, expected, 1) << file << " " << text[i];
        }
    }
}

TEST_F(AuxiliaryModuleFonts, TheDoubleByteGlyphSetIsReadFromTheModuleUnderTheSemaphore) {
    ASSERT_EQ(pdlEnumDeviceFonts(&pdev_, kAllBits), 5);
    HSEMAPHORE semaphore = EngCreateSemaphore();
    ASSERT_NE(semaphore, nullptr);
    // The query takes its semaphore from the module state, so the test puts its own there through
    // this reference and restores the earlier one at the end.
    HSEMAPHORE& shared = pdlModuleState().hGlyphSemaphore;
    const HSEMAPHORE before = shared;
    shared = semaphore;

    // Held elsewhere, the semaphore keeps the query from the cache.
    EngAcquireSemaphore(semaphore);
    // Written by the query thread and read by this one. The answer is stored before the flag, so a
    // set flag means the answer is there.
    std::atomic<const FD_GLYPHSET*> answered{nullptr};
    std::atomic<bool> done{false};
    std::thread query([&] {
        ULONG_PTR id = 0;
        answered = static_cast<const FD_GLYPHSET*>(pdlQueryFontTree(dhpdev(), 0, 4, QFT_GLYPHSET, &id));
        done = true;
    });
    // Time for the thread to reach the semaphore. If it starts late the check passes all the same,
    // so a slow machine cannot make it fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done) << "the glyph set was read without the semaphore";
    EngReleaseSemaphore(semaphore);
    query.join();

    const FD_GLYPHSET* set = answered;
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->cRuns, 5u);
    EXPECT_EQ(set->cGlyphsSupported, 101u);
    EXPECT_EQ(set->flAccel, 0u);
    std::map<WCHAR, HGLYPH> map;
    // The runs are flattened into one map. A character covered by two runs would be stored once,
    // so a map of 101 entries also shows that the runs do not overlap.
    for (ULONG r = 0; r < set->cRuns; ++r) {
        for (USHORT i = 0; i < set->awcrun[r].cGlyphs; ++i) map[static_cast<WCHAR>(set->awcrun[r].wcLow + i)] = set->awcrun[r].phg[i];
    }
    EXPECT_EQ(map.size(), 101u);
    EXPECT_EQ(map.at(u'A'), 0x41u);
    // The handles are Shift-JIS codes with the lead byte on top: U+3001 is 81 41, U+65E5 is 93 FA.
    // ASCII keeps its one-byte code.
    EXPECT_EQ(map.at(u'\u3001'), 0x8141u);
    EXPECT_EQ(map.at(u'\u65E5'), 0x93FAu);
    EXPECT_EQ(map.at(u'\u8A9E'), 0x8CEAu);
    EXPECT_EQ(map.count(u'\u00E9'), 0u) << "not the code page's set";
    ULONG_PTR id = 0;
    EXPECT_EQ(pdlQueryFontTree(dhpdev(), 0, 4, QFT_GLYPHSET, &id), set) << "kept in the process's cache";
    const auto* latin = static_cast<const FD_GLYPHSET*>(pdlQueryFontTree(dhpdev(), 0, 1, QFT_GLYPHSET, &id));
    ASSERT_NE(latin, nullptr);
    EXPECT_NE(latin, set) << "a single-byte font has the default set";

    // Double-byte codes are as wide as the font's fixed double-byte width.
    dxtest::EngineFont font(pdlQueryFont(dhpdev(), 0, 4, &id), 4, 100);
    ASSERT_NE(font.fo(), nullptr);
    HGLYPH glyphs[] = {0x93FA, 0x41};
    USHORT advances[2] = {};
    // At 100 pixels an em the double-byte code takes a full em, 100 * 16 = 1600 in 28.4, and the
    // single-byte 'A' half of it, 800.
    ASSERT_TRUE(pdlQueryAdvanceWidths(dhpdev(), font.fo(), QAW_GETWIDTHS, glyphs, advances, 2));
    EXPECT_EQ(advances[0], 100 * 16);
    EXPECT_EQ(advances[1], 50 * 16);

    // The cached sets are freed while the semaphore still exists, and the module state gets its
    // old one back before the deletion, so it does not keep a dead handle.
    pdlFreeGlyphSets(semaphore);
    shared = before;
    EngDeleteSemaphore(semaphore);
}

TEST_F(AuxiliaryModuleFonts, DatabaseFontsFollowAndAreTheOnesNamedForSoftFonts) {
    std::filesystem::create_directories(root_.path() / "c/fonts");
    const ByteVector database = residentFontsDatabase().bytes;
    // The temporary stream closes the file at the end of the statement, so the bytes are written
    // before the enumeration reads them.
    std::ofstream(root_.path() / "c/fonts/resident.db", std::ios::binary)
        .write(reinterpret_cast<const char*>(database.data()), static_cast<std::streamsize>(database.size()));
    data_.setString(u"FontDataBase", u"C:\\fonts\\resident.db");
    ASSERT_EQ(pdlEnumDeviceFonts(&pdev_, kAllBits), 8);
    std::vector<std::string> expected = kListed;
    // Names already listed from the resources are added again: a database font is not dropped as a
    // duplicate, so the list has 5 + 3 = 8 entries.
    for (const char* name : {"Times-Roman", "Helvetica-Bold", "Courier"}) expected.emplace_back(name);
    EXPECT_EQ(listedNames(), expected);
    EXPECT_EQ(pdev_.pFontState->cResourceFonts, 5u);
    EXPECT_EQ(pdev_.pFontState->cDatabaseFonts, 3u);

    // The device-font name mode serves the database fonts, 6 to 8.
    SURFOBJ surface{};
    surface.dhpdev = dhpdev();
    FONTOBJ device{};
    device.flFontType = FO_TYPE_DEVICE;
    device.iFace = 1;
    // 1 and 5 are the first and last resource fonts, 6 and 8 the first and last database fonts,
    // and 9 is past the list.
    for (DWORD index : {1u, 5u, 6u, 8u, 9u}) {
        WCHAR out[kDeviceFontNameChars] = {};
        const ULONG answer = pdlFontManagement(&surface, &device, kFontDeviceFontName, sizeof index, &index, sizeof out, out);
        const std::u16string name(reinterpret_cast<const char16_t*>(out));
        if (index == 6) {
            // Eleven characters and the NUL make 12 units of 2 bytes, 24; Courier below gives 8
            // units, 16.
            EXPECT_EQ(answer, 24u) << "the UTF-16 name's bytes, NUL included";
            EXPECT_EQ(name, u"Times-Roman");
        } else if (index == 8) {
            EXPECT_EQ(answer, 16u);
            EXPECT_EQ(name, u"Courier");
        } else {
            EXPECT_EQ(answer, 0xFFFFFFFFu) << index;
            EXPECT_EQ(name, u"") << index;
        }
    }
}

TEST_F(AuxiliaryModuleFonts, ADeviceFontsSecondRecordMustLieInsideItsResource) {
    ByteVector record = deviceFontRecord("First");
    const ByteVector second = deviceFontRecord("Second");
    put32(record, kRecordModelBitField, 1);
    // The flag announces a second record, and the size field then holds its offset from the first
    // one. The second record is appended directly, so the right offset is the first record's
    // length.
    put32(record, kRecordFlagsField, kDeviceFontSecondRecord);
    const DWORD at = static_cast<DWORD>(record.size());
    ByteVector resource = record;
    resource.insert(resource.end(), second.begin(), second.end());
    struct Case {
        const char* what;
        DWORD offset;
        DWORD size;
        DWORD listed;
    };
    // A wrong offset or a cut resource costs only the second record; the first stays listed.
    // 0xFFFFFFF0 lies near the top of a DWORD, where adding a length wraps: plus 0x20 it becomes
    // 0x10.
    const Case cases[] = {
        {"inside", at, static_cast<DWORD>(resource.size()), 2},
        {"cut short", at, static_cast<DWORD>(resource.size()) - 8, 1},
        {"at the record itself", 0, static_cast<DWORD>(resource.size()), 1},
        {"not on a dword", at + 2, static_cast<DWORD>(resource.size()), 1},
        {"past the end", 0xFFFFFFF0, static_cast<DWORD>(resource.size()), 1},
    };
    for (const Case& c : cases) {
        put32(resource, kRecordSizeField, c.offset);
        const BYTE* records[2] = {};
        EXPECT_EQ(pdlResourceFontRecords(resource.data(), c.size, kAllBits, records), c.listed) << c.what;
        EXPECT_EQ(records[0], resource.data()) << c.what;
        EXPECT_EQ(records[1], c.listed == 2 ? resource.data() + at : nullptr) << c.what;
    }
    const BYTE* records[2] = {};
    EXPECT_EQ(pdlResourceFontRecords(resource.data(), 40, kAllBits, records), 0u) << "a record cut short";
    EXPECT_EQ(pdlResourceFontRecords(nullptr, 0, kAllBits, records), 0u);
}

}  // namespace
}  // namespace pscore
