// Apply of the editor run as a dialog of its own: the working copy reaches
// the caller's DEVMODE only when the caller's buffer holds the whole
// DEVMODE part; a page of a sheet leaves Apply to the sheet.
#include "editor/editor_state.h"

#include <propsheets/sheet_session.h>
#include <win/devmode.h>
#include <win/user_windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace wm {
namespace {

ps::SheetSession g_session{};
UINT_PTR g_attached = 0;

UINT_PTR sessionSlot(const ds::HostObject*, UINT_PTR) { return reinterpret_cast<UINT_PTR>(&g_session); }
UINT_PTR attachedSlot(const ds::HostObject*, UINT_PTR) { return g_attached; }

struct ApplyCase {
    const char* name;
    UINT_PTR attached;
    WORD mode;
    DWORD capacity;
    LONG_PTR answer;
    bool copied;
};

TEST(WatermarkEditorApply, CopiesTheWorkingCopyOnlyIntoABufferThatHoldsIt) {
    ds::DriverServicesTable table{};
    table.slots[static_cast<int>(ds::ServicesSlot::piGetAddOnSession)] = reinterpret_cast<void*>(&sessionSlot);
    table.slots[static_cast<int>(ds::ServicesSlot::piIsAddOnAttached)] = reinterpret_cast<void*>(&attachedSlot);
    ds::HostObject host{};
    host.pServicesTable = &table;
    // The AddOnBlock's HostObject word, then the module's part.
    struct Block {
        const ds::HostObject* host;
        WatermarkEditorState state;
    };
    auto block = std::make_unique<Block>();
    block->host = &host;
    HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SetPropW(window, kStateProperty, &block->state);

    const ApplyCase cases[] = {
        {"a page of a sheet", 1, DM_COPY, 64, 1, false},
        {"a buffer that holds it", 0, DM_COPY, 64, 1, true},
        {"DM_UPDATE alone", 0, DM_UPDATE, 64, 1, true},
        {"a buffer too small", 0, DM_COPY, 63, 0, false},
        {"no output asked", 0, 0, 64, 1, false},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> working(64, 0x5a), out(64, 0);
        g_session = ps::SheetSession{};
        g_session.pWorking = working.data();
        g_session.iDevmodeSize = 64;
        g_session.pdmOut = reinterpret_cast<DEVMODEW*>(out.data());
        g_session.cbOut = c.capacity;
        g_session.fMode = c.mode;
        g_attached = c.attached;
        EXPECT_EQ(wmEditorApply(window, nullptr, 0), c.answer);
        EXPECT_EQ(out[0], c.copied ? 0x5a : 0);
        EXPECT_EQ(out[63], c.copied ? 0x5a : 0);
    }
    EXPECT_EQ(wmEditorApply(nullptr, nullptr, 0), 0) << "no state";
    RemovePropW(window, kStateProperty);
    DestroyWindow(window);
}

}  // namespace
}  // namespace wm
