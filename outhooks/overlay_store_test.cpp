// The files a printer's overlay store knows, as the output hooks gather
// them: the paths of its list and the name the property sheets stored for
// the next job to create, read by the sheets' own reader.
#include "overlay_store.h"

#include <dx/debug_text.h>
#include <dx/paths.h>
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
#include <vector>

namespace {

class OverlayStore : public ::testing::Test {
protected:
    void SetUp() override {
        root.installPackageFiles();
        printer = root.addPackagePrinter(name, name, u"C:\\OUTPUT\\PORTS\\overlay.prn");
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
}

// The overlay directory is printer data any user of the printer can change:
// a stored "MacroDefaultDir" rules what a job reads and creates only when it
// is a directory of its own; any other leaves C:\PAGEOVER the directory,
// said once in a debug line.
TEST_F(OverlayStore, TheStoredOverlayDirectoryRulesOnlyWhenItIsADirectoryOfItsOwn) {
    root.linkOutOfTheDrives("c/pageover/lnk");
    ASSERT_TRUE(dxAddLocalPortW(u"C:\\PRINTS\\another printer.prn"));
    const struct {
        std::u16string dir;
        bool own;
    } cases[] = {
        {u"C:\\FORMS", true},
        {u"C:\\FORMS\\", true},
        {u"c:/forms/letters", true},
        {u"C:\\PAGEOVER\\..", false},
        {u"C:\\FORMS\\..\\FORMS", false},
        {u"C:\\FORMS\\.", false},
        {u"C:\\", false},
        {u"D:\\", false},
        {u"FORMS", false},
        {u"\\FORMS", false},
        {u"C:\\WINDOWS", false},
        {u"C:\\WINDOWS\\FORMS", false},
        {u"C:\\WINDOWS\\system32", false},
        {u"C:\\WINDOWS\\system32\\spool\\PRINTERS", false},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3", false},
        {u"C:\\WINDOWS\\TEMP", false},
        {u"C:\\OUTPUT\\PORTS", false},  // the printer's port file is there
        {u"C:\\OUTPUT\\PORTS\\forms", false},
        {u"C:\\OUTPUT", false},
        {u"C:\\OUTPUT\\forms", true},
        {u"C:\\PRINTS", false},  // another printer's port file is there
        {u"C:\\PAGEOVER\\lnk", false},
        {u"C:\\CON", false},
    };
    std::vector<std::u16string> told;
    dx::setDebugTextListener([&](std::u16string_view text) { told.emplace_back(text); });
    for (const auto& c : cases) {
        SCOPED_TRACE(dx::utf16ToUtf8(c.dir));
        told.clear();
        ASSERT_EQ(SetPrinterDataExW(printer, u"MacroInfo", u"MacroDefaultDir", REG_SZ,
                                    reinterpret_cast<BYTE*>(const_cast<char16_t*>(c.dir.c_str())),
                                    static_cast<DWORD>((c.dir.size() + 1) * 2)),
                  DWORD{ERROR_SUCCESS});
        const std::u16string folder = c.dir.back() == u'\\' || c.dir.back() == u'/' ? c.dir : c.dir + u"\\";
        const std::u16string listed = folder + u"listed.eps", pending = folder + u"new.eps";
        ds::MacroList list;
        ASSERT_TRUE(list.add(listed, u"", 1, 0));
        ASSERT_TRUE(list.add(u"C:\\PAGEOVER\\own.eps", u"", 2, 0));
        std::vector<BYTE> bytes = list.bytes();
        ASSERT_EQ(SetPrinterDataExW(printer, u"MacroInfo", u"MacroData", REG_BINARY, bytes.data(),
                                    static_cast<DWORD>(bytes.size())),
                  DWORD{ERROR_SUCCESS});
        ASSERT_TRUE(piWriteMacroCreateName(name.c_str(), pending.c_str(), static_cast<DWORD>(pending.size() * 2)));
        auto store = known();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->knows(listed), c.own) << "read";
        EXPECT_EQ(store->mayCreate(pending), c.own) << "created";
        EXPECT_EQ(store->knows(u"C:\\PAGEOVER\\own.eps"), !c.own) << "C:\\PAGEOVER is the directory then";
        EXPECT_EQ(ds::overlayDirectory(printer), c.own ? *dx::checkedFilePath(c.dir) : u"C:\\PAGEOVER");
        if (!c.own) {
            ASSERT_EQ(told.size(), 1u) << "told once, however often the directory is asked for";
            EXPECT_NE(told[0].find(u"\"MacroDefaultDir\""), std::u16string::npos) << dx::utf16ToUtf8(told[0]);
            EXPECT_NE(told[0].find(u"C:\\PAGEOVER is used"), std::u16string::npos) << dx::utf16ToUtf8(told[0]);
        } else {
            EXPECT_TRUE(told.empty());
        }
    }
    dx::setDebugTextListener({});
}

}  // namespace
