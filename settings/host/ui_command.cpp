/*
 * Routes item commands through one atomically swapped pointer to a handler table, so a running
 * command keeps the table it loaded.
 */
#include "host/ui_command.h"

#include <atomic>

#include <dx/function_table.h>

namespace ds {
namespace {

std::atomic<const UiCommandHandlers*> boundHandlers{nullptr};

}  // namespace

void setUiCommandHandlers(const UiCommandHandlers* handlers) noexcept {
    if (handlers) dx::requireEntries("UI command handlers", *handlers, handlers->macroItemEvent, handlers->itemCommand);
    // Only the pointer is kept, so the table must outlive its binding.
    boundHandlers.store(handlers);
}

}  // namespace ds

extern "C" LONG dsUiCommand(HWND page, void* itemEvent, const ds::HostObject* host, BYTE* settings) noexcept {
    const ds::UiCommandHandlers* h = ds::boundHandlers.load();
    if (h == nullptr) return 0;
    BOOL handled = FALSE;
    const LONG answer = h->macroItemEvent(page, itemEvent, host, settings, &handled);
    // The flag decides, not the answer: a handled 0 is final.
    if (handled) return answer;
    return h->itemCommand(page, itemEvent, host, settings);
}
