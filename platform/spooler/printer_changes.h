// Change notification across processes: each printer (and the server, for
// forms) keeps in the registry a sequence number and, for every
// PRINTER_CHANGE_* bit, the sequence at which that kind last happened. A
// waiter remembers the log it started from and answers the bits that moved.
// Changes made in this process also wake its waiters at once.
#pragma once

#include "win/types.h"

#include <array>
#include <chrono>
#include <string_view>

namespace dx::spooler {

// The sequence number, then the sequence of each of the 32 bits.
using ChangeLog = std::array<DWORD, 33>;

// Notes changes of a printer, or of the server when `printer` is empty.
// Joins the thread's open registry group, if any.
void noteChange(std::u16string_view printer, DWORD bits);

// The logs of a printer and of the server.
struct ChangeMark {
    ChangeLog printer{};
    ChangeLog server{};
};
ChangeMark readChanges(std::u16string_view printer);

// The bits that happened between two marks.
DWORD changesBetween(const ChangeMark& before, const ChangeMark& after);

// Wakes this process's waiters (a change, a closed handle).
void wakeChangeWaiters();
// Sleeps until woken or the time passes; answers the wake count seen before.
unsigned long long changeWakeCount();
void waitForWake(unsigned long long seen, std::chrono::milliseconds most);

}  // namespace dx::spooler
