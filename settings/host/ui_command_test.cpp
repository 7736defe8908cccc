// Item commands: the form-overlay page's handler answers when it handled the
// command, the general handler otherwise; nothing bound answers 0.
#include "host/ui_command.h"

#include <gtest/gtest.h>

namespace ds {
namespace {

int macroCalls = 0, generalCalls = 0;
BOOL macroHandles = FALSE;

LONG macroHandler(HWND, void*, const HostObject*, BYTE*, BOOL* handled) noexcept {
    ++macroCalls;
    *handled = macroHandles;
    return 11;
}
LONG generalHandler(HWND, void*, const HostObject*, BYTE*) noexcept {
    ++generalCalls;
    return 22;
}
// A build without a form-overlay page, and one whose pages handle no command.
LONG noMacroPage(HWND, void*, const HostObject*, BYTE*, BOOL* handled) noexcept {
    *handled = FALSE;
    return 0;
}
LONG noCommand(HWND, void*, const HostObject*, BYTE*) noexcept { return 0; }

TEST(UiCommand, MacroPageFirstThenTheGeneralHandler) {
    const struct {
        UiCommandHandlers handlers;
        BOOL macroHandles;
        LONG answer;
        int macro, general;
    } cases[] = {
        {{macroHandler, generalHandler}, TRUE, 11, 1, 0},
        {{macroHandler, generalHandler}, FALSE, 22, 1, 1},
        {{noMacroPage, generalHandler}, TRUE, 22, 0, 1},
        {{macroHandler, noCommand}, FALSE, 0, 1, 0},
    };
    for (const auto& c : cases) {
        macroCalls = generalCalls = 0;
        macroHandles = c.macroHandles;
        setUiCommandHandlers(&c.handlers);
        EXPECT_EQ(dsUiCommand(nullptr, nullptr, nullptr, nullptr), c.answer);
        EXPECT_EQ(macroCalls, c.macro);
        EXPECT_EQ(generalCalls, c.general);
    }
    setUiCommandHandlers(nullptr);
    EXPECT_EQ(dsUiCommand(nullptr, nullptr, nullptr, nullptr), 0);
}

}  // namespace
}  // namespace ds
