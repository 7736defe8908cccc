#include "fonts/font_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <dxtest/root.h>
#include <finishing/private_heap.h>
#include "fonts/font_bits.h"
#include "fontqueries/font_queries.h"
#include "fonts/font_state.h"
#include "fonts/fonts_test_support.h"
#include <settingstest/test_host.h>

namespace pscore {
namespace {

using namespace pscore::testing;

struct Walked {
    std::vector<std::string> names;
};

BOOL collect(void* context, const BYTE* record, DWORD size) noexcept {
    auto& walked = *static_cast<Walked*>(context);
    DWORD nameAt = 0;
    std::memcpy(&nameAt, record + 12, 4);
    walked.names.push_back(pdlDeviceFontRecordValid(record, size) ? reinterpret_cast<const char*>(record + nameAt) : "?");
    return TRUE;
}

// The names the walk reaches; the bytes are exactly as large as the file, so
// a read past them is an overrun that the sanitizer reports.
std::vector<std::string> walk(const ByteVector& file) {
    Walked walked;
    std::unique_ptr<BYTE[]> exact(new BYTE[file.size() ? file.size() : 1]);
    if (!file.empty()) std::memcpy(exact.get(), file.data(), file.size());
    pdlWalkFontDatabaseBytes(exact.get(), static_cast<DWORD>(file.size()), &walked, collect);
    return walked.names;
}

using Names = std::vector<std::string>;

TEST(FontDatabase, AWellFormedFileListsEveryEntry) {
    DatabaseFile db;
    db.add(deviceFontRecord("Courier"));
    db.add(deviceFontRecord("Helvetica-Bold"));
    EXPECT_EQ(walk(db.bytes), (Names{"Courier", "Helvetica-Bold"}));
}

TEST(FontDatabase, FilesThatLieEndTheWalkWithoutReadingOutside) {
    struct Case {
        const char* what;
        void (*spoil)(DatabaseFile& db);
        Names names;
    };
    const Case cases[] = {
        {"second entry of size 0", [](DatabaseFile& db) { put32(db.bytes, db.entries[1] + 4, 0); }, {"A"}},
        {"next offset past the end", [](DatabaseFile& db) { put32(db.bytes, db.entries[1], 0x7FFFFFF0); }, {"A", "B"}},
        {"next offset back to the first entry", [](DatabaseFile& db) { put32(db.bytes, db.entries[1], db.entries[0]); }, {"A", "B"}},
        {"entry pointing at itself", [](DatabaseFile& db) { put32(db.bytes, db.entries[0], db.entries[0]); }, {"A"}},
        {"size past the end", [](DatabaseFile& db) { put32(db.bytes, db.entries[1] + 4, 0xFFFFFFF0); }, {"A"}},
        {"first entry inside the header", [](DatabaseFile& db) { put32(db.bytes, 12, 8); }, {}},
        {"first entry misaligned", [](DatabaseFile& db) { put32(db.bytes, 12, db.entries[0] + 1); }, {}},
        {"no FONT tag", [](DatabaseFile& db) { db.bytes[16] = 'X'; }, {}},
        {"record without SQVT", [](DatabaseFile& db) { db.bytes[db.entries[1] + kFontEntryHeaderSize] = 'X'; }, {"A"}},
        {"file cut inside the second record", [](DatabaseFile& db) { db.bytes.resize(db.entries[1] + 300); }, {"A"}},
        {"file cut inside the second entry header", [](DatabaseFile& db) { db.bytes.resize(db.entries[1] + 6); }, {"A"}},
        {"header only", [](DatabaseFile& db) { db.bytes.resize(19); }, {}},
        {"no entries", [](DatabaseFile& db) { put32(db.bytes, 12, 0); }, {}},
    };
    for (const Case& c : cases) {
        DatabaseFile db;
        db.add(deviceFontRecord("A"));
        db.add(deviceFontRecord("B"));
        db.add(deviceFontRecord("C"));
        c.spoil(db);
        EXPECT_EQ(walk(db.bytes), c.names) << c.what;
    }
}

TEST(FontDatabase, ARecordWithABadOffsetIsRejectedAndTheWalkGoesOn) {
    struct Case {
        const char* what;
        void (*spoil)(ByteVector& record);
    };
    const Case cases[] = {
        {"name past the end", [](ByteVector& r) { put32(r, 12, static_cast<DWORD>(r.size())); }},
        {"name without its NUL", [](ByteVector& r) { put32(r, 12, static_cast<DWORD>(r.size() - 1)); }},
        {"IFIMETRICS past the end", [](ByteVector& r) { put32(r, 16, static_cast<DWORD>(r.size() - 8)); }},
        {"IFIMETRICS size too large", [](ByteVector& r) {
             DWORD at;
             std::memcpy(&at, r.data() + 16, 4);
             put32(r, at, 0x10000);
         }},
        {"face name outside the IFIMETRICS", [](ByteVector& r) {
             DWORD at;
             std::memcpy(&at, r.data() + 16, 4);
             put32(r, at + offsetof(IFIMETRICS, dpwszFaceName), 0x7FFFFFF0);
         }},
        {"kerning pairs past the end", [](ByteVector& r) { put32(r, 20, 0x40000000); put32(r, 24, 92); }},
        {"width table past the end", [](ByteVector& r) { put32(r, 28, 0x7FFFFFFF); }},
    };
    for (const Case& c : cases) {
        ByteVector bad = deviceFontRecord("B");
        c.spoil(bad);
        EXPECT_FALSE(pdlDeviceFontRecordValid(bad.data(), static_cast<DWORD>(bad.size()))) << c.what;
        DatabaseFile db;
        db.add(deviceFontRecord("A"));
        db.add(bad);
        db.add(deviceFontRecord("C"));
        EXPECT_EQ(walk(db.bytes), (Names{"A", "?", "C"})) << c.what;
    }
    ByteVector good = deviceFontRecord("B");
    EXPECT_TRUE(pdlDeviceFontRecordValid(good.data(), static_cast<DWORD>(good.size())));
    EXPECT_FALSE(pdlDeviceFontRecordValid(good.data(), kDeviceFontRecordHead - 1));
}

// A PDEV with a font state over printer data in memory and files in a machine root.
struct DatabasePdev {
    dxtest::MachineRoot root;
    MemoryPrinterData data;
    ds::test::TestHost host{0};
    PdlPdev pdev{};

    DatabasePdev() {
        pdev.prefix.hPdevPrinter = MemoryPrinterData::printer();
        pdev.prefix.pHostObject = &host.host();
        pdev.prefix.pDevmode = host.defaults();
        pdev.prefix.iSettingsSize = host.host().iSettingsSize;
        jfHeapInit();
    }
    ~DatabasePdev() { pdlFontStateFree(&pdev); }
    void writeFile(const ByteVector& bytes) {
        std::filesystem::create_directories(root.path() / "c/fonts");
        std::ofstream(root.path() / "c/fonts/fonts.db", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        data.setString(u"FontDataBase", u"C:\\fonts\\fonts.db");
    }
};

TEST(FontDatabase, TheNamedFileGivesTheDeviceFonts) {
    DatabasePdev t;
    DatabaseFile db;
    db.add(deviceFontRecord("Courier"));
    db.add(deviceFontRecord("Symbol"));
    t.writeFile(db.bytes);
    ASSERT_TRUE(pdlFontStateCreate(&t.pdev));
    EXPECT_EQ(pdlEnumDeviceFonts(&t.pdev, 0xFFFFFFFF), 2);
    const PdlFontState& fonts = *t.pdev.pFontState;
    EXPECT_EQ(fonts.cDatabaseFonts, 2u);
    EXPECT_EQ(fonts.cResourceFonts, 0u);
    EXPECT_EQ(fonts.cbFontDatabase, db.bytes.size());
    ASSERT_NE(fonts.ppDeviceFonts, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(fonts.ppDeviceFonts[1] + kDeviceFontRecordHead), "Symbol");
    EXPECT_EQ(pdlBitsCount(fonts.pNeededFonts), 2u);
    EXPECT_EQ(pdlBitsCount(fonts.pIncludedFonts), 2u);
    EXPECT_TRUE(pdlLoadFontDatabase(&t.pdev)) << "the copy stays loaded";
}

TEST(FontDatabase, NoValueNoFileOrAnEmptyFileGiveNoFonts) {
    for (int kind = 0; kind < 4; ++kind) {
        DatabasePdev t;
        if (kind == 1) t.data.setString(u"FontDataBase", u"C:\\fonts\\missing.db");
        if (kind == 2) t.writeFile({});
        if (kind == 3) t.data.setString(u"FontDataBase", u"");
        ASSERT_TRUE(pdlFontStateCreate(&t.pdev));
        EXPECT_FALSE(pdlLoadFontDatabase(&t.pdev)) << kind;
        EXPECT_EQ(pdlEnumDeviceFonts(&t.pdev, 0xFFFFFFFF), 0) << kind;
        EXPECT_EQ(t.pdev.pFontState->ppDeviceFonts, nullptr);
        // Neither database nor auxiliary module: no face GDI may ask for.
        for (ULONG iFace : {0u, 1u}) {
            SetLastError(0);
            ULONG_PTR id = 0;
            EXPECT_EQ(pdlQueryFont(reinterpret_cast<DHPDEV>(&t.pdev), 0, iFace, &id), nullptr) << kind;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << kind;
        }
    }
}

TEST(FontDatabase, AFontDownloadDocumentReadsNoDatabase) {
    DatabasePdev t;
    DatabaseFile db;
    db.add(deviceFontRecord("Courier"));
    t.writeFile(db.bytes);
    t.host.view().write32(dsGetSettingCode(1033), 1);
    ASSERT_TRUE(pdlFontStateCreate(&t.pdev));
    EXPECT_EQ(pdlEnumDeviceFonts(&t.pdev, 0xFFFFFFFF), 0);
}

}  // namespace
}  // namespace pscore
