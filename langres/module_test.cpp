// DORVAXL.DLL opened as the ELF object it is: its descriptor, its two exports
// and the bytes its resource table carries.
#include "expected_strings.h"
#include <dx/module_info.h>
#include "resource_reader.h"

#include <dx/module.h>
#include <dxtest/root.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace langres;
using dx::ModuleInfoFunction;
using dx::ModuleInfoRecord;
using langres::reader::findResource;
using langres::reader::stringFromTable;

// Opens the built library with dlopen and inspects its descriptor and resource table directly,
// without the platform's loader or string functions. One handle is opened for the whole suite and
// shared by its tests, which only read from it. SetUp checks before each test that both exported
// symbols exist, and the accessors rely on that when they dereference them. Strings and the
// version block are then decoded by the resource reader and compared with the expected tables.
class DorvaxlModule : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string path = (dxtest::packageBuildDirectory() / "DORVAXL.DLL").string();
        // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test;
        // RTLD_LOCAL keeps the library's symbols out of the lookups of other modules.
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
    }
    static void TearDownTestSuite() {
        if (handle_) dlclose(handle_);
        // Cleared so that no stale handle is left in the static member after the close.
        handle_ = nullptr;
    }

    // Dereferences the symbol without a check of its own, so it may be called only after SetUp has
    // passed. The same holds for resources().
    static const dx::ModuleDescriptor& descriptor() {
        return *static_cast<const dx::ModuleDescriptor*>(dlsym(handle_, "dxModuleDescriptor"));
    }
    static const dx::ResourceTable& resources() {
        return *static_cast<const dx::ResourceTable*>(dlsym(handle_, "dxModuleResources"));
    }
    // Walks the export array and compares names exactly, case included. Entries without a name are
    // skipped, because building a std::string from null is undefined. Null means that no export
    // has the name.
    static void* exportNamed(const char* name) {
        const dx::ModuleDescriptor& d = descriptor();
        for (DWORD i = 0; i < d.exportCount; ++i)
            if (d.exports[i].name && std::string(d.exports[i].name) == name) return d.exports[i].address;
        return nullptr;
    }

    // A fatal failure here keeps the test body from running, which is what protects the
    // dereferences in descriptor() and resources().
    void SetUp() override {
        ASSERT_NE(dlsym(handle_, "dxModuleDescriptor"), nullptr);
        ASSERT_NE(dlsym(handle_, "dxModuleResources"), nullptr);
    }

    static void* handle_;
};

void* DorvaxlModule::handle_ = nullptr;

TEST_F(DorvaxlModule, DescriptorNamesTheFileAndItsEntryPoint) {
    const dx::ModuleDescriptor& d = descriptor();
    EXPECT_EQ(d.magic, dx::kModuleDescriptorMagic);
    EXPECT_STREQ(d.fileName, "DORVAXL.DLL");
    EXPECT_STREQ(d.entryPointName, "DllInitialize");
    // The entry point is reachable in two ways, as a descriptor field and as a named export, and
    // both have to give the same address.
    EXPECT_EQ(reinterpret_cast<void*>(d.entryPoint), exportNamed("DllInitialize"));
}

TEST_F(DorvaxlModule, ExportsExactlyModuleInfoAndDllInitializeWithTheirOrdinals) {
    const dx::ModuleDescriptor& d = descriptor();
    ASSERT_EQ(d.exportCount, 2u);
    // A set makes the comparison independent of the order in which the exports are listed. With
    // the count fixed at 2 above, a repeated entry would leave one element and fail.
    std::set<std::pair<std::string, WORD>> exports;
    for (DWORD i = 0; i < d.exportCount; ++i) {
        ASSERT_NE(d.exports[i].name, nullptr);
        EXPECT_NE(d.exports[i].address, nullptr);
        exports.emplace(d.exports[i].name, d.exports[i].ordinal);
    }
    EXPECT_EQ(exports, (std::set<std::pair<std::string, WORD>>{{"ModuleInfo", 2000}, {"DllInitialize", 2001}}));
}

TEST_F(DorvaxlModule, EntryPointAnswersTrueForEveryReason) {
    dx::ModuleEntryPoint entry = descriptor().entryPoint;
    ASSERT_NE(entry, nullptr);
    // No module stands behind this handle value, so the call passes only if the entry point gets
    // along without a real one.
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(0x1234));
    // 1, 2, 3 and 0 are process attach, thread attach, thread detach and process detach. 99 is no
    // defined reason and must be answered with TRUE as well.
    for (DWORD reason : {1u, 2u, 3u, 0u, 99u}) EXPECT_EQ(entry(instance, reason, nullptr), TRUE) << "reason " << reason;
}

TEST_F(DorvaxlModule, ModuleInfoIsOneStaticRecordWithTheIdentificationLines) {
    auto moduleInfo = reinterpret_cast<ModuleInfoFunction>(exportNamed("ModuleInfo"));
    ASSERT_NE(moduleInfo, nullptr);
    const ModuleInfoRecord* record = moduleInfo();
    ASSERT_NE(record, nullptr);
    // The same address on a second call shows that the record is not built anew for each caller.
    EXPECT_EQ(moduleInfo(), record);
    EXPECT_EQ(record->moduleLine, expected::kModuleLine);
    EXPECT_EQ(record->versionLine, expected::kVersionLine);
    for (const char* banner : record->bannerLines) {
        ASSERT_NE(banner, nullptr);
        EXPECT_NE(std::string(banner), "");
    }
    EXPECT_EQ(record->data, nullptr);
}

TEST_F(DorvaxlModule, StringTableHoldsExactlyThePackageIds) {
    std::set<WORD> want;
    for (WORD id : expected::presentIds()) want.insert(id);
    // Checks the expected list itself: an id listed twice would collapse in the set and make it
    // smaller than the count.
    ASSERT_EQ(want.size(), expected::kPresentCount);
    std::set<WORD> have;
    // The counter is unsigned and not WORD, since a 16-bit value could never exceed 0xffff and the
    // loop would not end.
    for (unsigned id = 0; id <= 0xffff; ++id)
        if (auto text = stringFromTable(resources(), static_cast<WORD>(id))) {
            have.insert(static_cast<WORD>(id));
            EXPECT_FALSE(text->empty()) << id;
        }
    EXPECT_EQ(have, want);
    for (WORD id : expected::kAbsentIds) EXPECT_FALSE(stringFromTable(resources(), id).has_value()) << id;
}

TEST_F(DorvaxlModule, FixedTextsAreStoredExactly) {
    for (const auto& [id, text] : expected::kFixedTexts) {
        auto stored = stringFromTable(resources(), id);
        ASSERT_TRUE(stored.has_value()) << id;
        EXPECT_EQ(*stored, text) << id;
    }
}

TEST_F(DorvaxlModule, MessageTextsCarryTheirLineFeeds) {
    for (WORD id : expected::kTextsWithLineFeeds) {
        auto stored = stringFromTable(resources(), id);
        ASSERT_TRUE(stored.has_value()) << id;
        EXPECT_NE(stored->find(u'\n'), std::u16string::npos) << id;
    }
}

// Readers load these into fixed buffers (terminator included); a longer
// text would reach them cut.
TEST_F(DorvaxlModule, TextsFitTheirReadersBuffers) {
    // Both ends of the range are included, and buffer counts characters with the terminator. The
    // comparison is therefore strict: a buffer of 21 takes a text of at most 20.
    struct Bound {
        WORD first, last;
        std::size_t buffer;
    };
    const Bound bounds[] = {
        {7069, 7096, 32},    // paper names into dmFormName
        {7127, 7134, 24},    // tray names for capability answers
        {7425, 7444, 32},    // model names of the banner
        {7379, 7379, 21},    // message box caption
        {19049, 19049, 260}, // watermark INI file name
        {19050, 19050, 20},  // watermark help file name
        {19059, 19059, 20},  // angle unit
    };
    for (const Bound& b : bounds)
        for (unsigned id = b.first; id <= b.last; ++id) {
            // A missing id counts as an empty text and passes here; whether the ids are present is
            // settled by StringTableHoldsExactlyThePackageIds.
            std::u16string text = stringFromTable(resources(), static_cast<WORD>(id)).value_or(u"");
            EXPECT_LT(text.size(), b.buffer) << id;
        }
    // Messages, two-part ones joined, within the 512 characters of the message text.
    for (unsigned id = 7380; id <= 7424; ++id) {
        std::u16string text = stringFromTable(resources(), static_cast<WORD>(id)).value_or(u"");
        // Every text is joined with its successor, so the test needs no list of which messages
        // come in two parts. The last round reaches one id past the range, 7425.
        text += stringFromTable(resources(), static_cast<WORD>(id + 1)).value_or(u"");
        EXPECT_LT(text.size(), 512u) << id;
    }
}

TEST_F(DorvaxlModule, NoTextIsAPlaceholder) {
    for (WORD id : expected::presentIds()) {
        std::u16string text = stringFromTable(resources(), id).value_or(u"");
        EXPECT_EQ(text.find(u"TODO"), std::u16string::npos) << id;
        // rfind with position 0 can match only at the start, so this rejects the prefix and not
        // the word further inside a text.
        EXPECT_NE(text.rfind(u"String ", 0), 0u) << id;
        // A zero inside the text would end it early for a reader that treats it as a terminated
        // string.
        EXPECT_EQ(text.find(u'\0'), std::u16string::npos) << id;
    }
}

TEST_F(DorvaxlModule, EveryResourceIsUsEnglish) {
    const dx::ResourceTable& table = resources();
    ASSERT_GT(table.count, 0u);
    for (DWORD i = 0; i < table.count; ++i) EXPECT_EQ(table.entries[i].language, reader::kLanguageUsEnglish) << i;
}

TEST_F(DorvaxlModule, VersionBlockIdentifiesTheLibrary) {
    const dx::ResourceEntry* entry = findResource(resources(), reader::kTypeVersion, 1, reader::kLanguageUsEnglish);
    ASSERT_NE(entry, nullptr);
    reader::VersionBlock block = reader::parseVersionBlock({entry->data, entry->size});
    EXPECT_EQ(block.fixed.signature, 0xfeef04bdu);
    EXPECT_EQ(block.fixed.fileVersionMS, 0x00000003u);  // 0.3
    EXPECT_EQ(block.fixed.fileVersionLS, 0x00000000u);  // .0.0
    EXPECT_EQ(block.fixed.productVersionMS, 0x00040000u);  // 4.0
    EXPECT_EQ(block.fixed.productVersionLS, 0x0001000du);  // .1.13
    EXPECT_EQ(block.fixed.fileFlags, 0x8u);                // VS_FF_PRIVATEBUILD
    EXPECT_EQ(block.fixed.fileOS, 0x40004u);               // VOS_NT_WINDOWS32
    EXPECT_EQ(block.fixed.fileType, 3u);                   // VFT_DRV
    EXPECT_EQ(block.fixed.fileSubtype, 0u);
    ASSERT_EQ(block.stringTables.size(), 1u);
    ASSERT_TRUE(block.stringTables.contains(u"040904E4"));
    const auto& texts = block.stringTables.at(u"040904E4");
    for (const auto& [name, text] : expected::kVersionTexts) {
        // The assertion comes before at(), which would throw for a missing name and end the test
        // without saying which check failed.
        ASSERT_TRUE(texts.contains(std::u16string(name)));
        EXPECT_EQ(texts.at(std::u16string(name)), text);
    }
    for (const char16_t* legal : {u"LegalCopyright", u"LegalTrademarks"}) {
        ASSERT_TRUE(texts.contains(legal));
        EXPECT_FALSE(texts.at(legal).empty());
    }
    // The translation pair has to agree with the string table's name: 0x0409 and 0x04E4 together
    // spell 040904E4.
    EXPECT_EQ(block.translation, (std::vector<std::uint16_t>{0x0409, 0x04E4}));
}

}  // namespace
