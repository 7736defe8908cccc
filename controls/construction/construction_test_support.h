// A host for the sheet construction tests: a services table whose slots
// answer one Host's values and record what the core tells them, and a reader
// that runs a sheet's pages and notes each tab as the user would see it.
#pragma once

#include "controls/module_frame.h"
#include "controls/pool.h"
#include "controls/sheet_construction.h"

#include <dx/window_system.h>
#include <settings/services_table.h>
#include <win/prsht.h>
#include <win/user.h>

#include <functional>
#include <string>
#include <vector>

namespace uic::test {

struct Host {
    HMODULE driver = nullptr;     // slot 67
    HMODULE language = nullptr;   // slot 66
    std::vector<PageDescription> pages;
    ds::PageList list{};
    bool hasList = true;          // slot 59 answers null without
    PageRecord* added = nullptr;  // slots 74, 86
    LONG addedCount = 0;          // slots 75, 87
    LONG document = 1, device = 0, variant = 0, documentMode = 0, rtl = 0;
    LONG comPropSheet = 1;        // slot 88
    bool acceptPages = true;      // what slot 57 answers
    std::vector<HPROPSHEETPAGE> handed;
    LONG pageCount = -1;          // slot 114
    HMODULE toldModule = nullptr; // slot 84
    std::u16string caption = u"Sheet";
    std::function<LONG(const ds::RuleProgram*)> rule;  // slot 1; unset: 0
    BYTE working[16] = {};
    BYTE defaults[16] = {};

    // The page list over `pages`.
    const ds::PageList* pageList();
};

// The table whose slots answer `host`.
ds::DriverServicesTable hostServices(Host& host);

// What a sheet showed: per tab its text, the page id of its record, the
// context its dialog was made in; the frame's caption and buttons.
struct ShownTab {
    std::u16string text;
    LONG pageId = -1;
    HANDLE context = nullptr;
};
struct ShownSheet {
    bool ran = false;
    std::vector<ShownTab> tabs;
    std::u16string caption;
    bool apply = false;
    bool help = false;
    std::string picture;  // saved when a name is given
};

// Reads the sheet the next modal loop shows, then leaves it (cancelled).
class SheetReader {
public:
    explicit SheetReader(ShownSheet& shown, std::string picture = {});
    ~SheetReader();
    SheetReader(const SheetReader&) = delete;
    SheetReader& operator=(const SheetReader&) = delete;

private:
    dx::ModalIdleHook before_;
};

// Runs the handles in a plain sheet and reads it.
ShownSheet showHandles(const std::vector<HPROPSHEETPAGE>& handles);

// A page description over template `id` of the program's resources.
PageDescription describedPage(LONG templateId, DWORD kind = 0, LONG number = 0, LONG helpContext = 5);

std::string pictureFile(const std::string& name);

}  // namespace uic::test
