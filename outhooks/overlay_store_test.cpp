// The files a printer's overlay store knows, as the output hooks gather
// them: the paths of its list and the name the property sheets stored for
// the next job to create, read by the sheets' own reader.
#include "overlay_store.h"

#include <dx/spooler.h>
#include <dx/text.h>
#include <dxtest/root.h>
#include <settings/macro_info.h>
#include <settings/macro_list.h>
#include <win/errors.h>
#include <win/spooler.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

class OverlayStore : public ::testing::Test {
protected:
    void SetUp() override {
        root.installPackageFiles();
        printer = root.addPackagePrinter(name, name);
        ASSERT_NE(printer, nullptr);
    }
    void TearDown() override {
        if (printer) ClosePrinter(printer);
    }
    std::unique_ptr<outhooks::KnownFiles> known() {
        return std::unique_ptr<outhooks::KnownFiles>(outhooks::overlayStore(printer));
    }

    dxtest::MachineRoot root;
    std::u16string name = u"Overlay printer";
    HANDLE printer = nullptr;
};

TEST_F(OverlayStore, KnowsTheListedFilesAndThePendingOneTheSheetsStored) {
    const std::u16string listed = u"C:\\PAGEOVER\\letterhead.eps", pending = u"C:\\PAGEOVER\\new.eps";
    auto store = known();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->empty());

    ds::MacroList list;
    ASSERT_TRUE(list.add(listed, u"", 1, 0));
    std::vector<BYTE> bytes = list.bytes();
    ASSERT_EQ(SetPrinterDataExW(printer, u"MacroInfo", u"MacroData", REG_BINARY, bytes.data(),
                                static_cast<DWORD>(bytes.size())),
              DWORD{ERROR_SUCCESS});
    ASSERT_TRUE(piWriteMacroCreateName(name.c_str(), pending.c_str(), static_cast<DWORD>(pending.size() * 2)));
    store = known();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->knows(listed));
    EXPECT_TRUE(store->knows(pending));
    EXPECT_FALSE(store->knows(u"C:\\PAGEOVER\\other.eps"));

    // An empty name is no creation pending.
    ASSERT_TRUE(piWriteMacroCreateName(name.c_str(), u"", 0));
    store = known();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->knows(listed));
    EXPECT_FALSE(store->knows(pending));
}

// The pending creation is shared registry data: a capture may create it
// only below the printer's overlay directory, through no link, and under
// no device name.
TEST_F(OverlayStore, APendingCreationIsCreatableOnlyBelowTheOverlayDirectory) {
    root.linkOutOfTheDrives("c/pageover/lnk");
    struct Case {
        std::u16string pending;
        bool creatable;
    } cases[] = {
        {u"C:\\PAGEOVER\\new.eps", true},
        {u"C:\\PAGEOVER\\..\\WINDOWS\\nuevo.ini", false},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\x.dll", false},
        {u"C:\\PAGEOVER\\lnk\\new.eps", false},
        {u"C:\\PAGEOVER\\CON", false},
        {u"CON", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(piWriteMacroCreateName(name.c_str(), c.pending.c_str(), static_cast<DWORD>(c.pending.size() * 2)));
        auto store = known();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->mayCreate(c.pending), c.creatable) << dx::utf16ToUtf8(c.pending);
    }
    // The directory the sheets stored rules.
    const std::u16string dir = u"C:\\FORMS";
    ASSERT_EQ(SetPrinterDataExW(printer, u"MacroInfo", u"MacroDefaultDir", REG_SZ,
                                reinterpret_cast<BYTE*>(const_cast<char16_t*>(dir.c_str())),
                                static_cast<DWORD>((dir.size() + 1) * 2)),
              DWORD{ERROR_SUCCESS});
    for (const auto& [pending, creatable] : {std::pair{u"C:\\FORMS\\a.eps", true}, {u"C:\\PAGEOVER\\a.eps", false}}) {
        const std::u16string p(pending);
        ASSERT_TRUE(piWriteMacroCreateName(name.c_str(), p.c_str(), static_cast<DWORD>(p.size() * 2)));
        auto store = known();
        EXPECT_EQ(store->mayCreate(p), creatable) << dx::utf16ToUtf8(p);
    }
}

}  // namespace
