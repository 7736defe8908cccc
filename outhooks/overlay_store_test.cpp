// The files a printer's overlay store knows, as the output hooks gather
// them: the paths of its list and the name the property sheets stored for
// the next job to create, read by the sheets' own reader.
#include "overlay_store.h"

#include <dx/spooler.h>
#include <dxtest/root.h>
#include <settings/macro_info.h>
#include <settings/macro_list.h>
#include <win/errors.h>
#include <win/spooler.h>

#include <gtest/gtest.h>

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

}  // namespace
