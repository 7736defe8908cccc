/*
 * Records printer and server changes as sequence numbers in the registry and wakes the threads of
 * this process that wait for them. A writer calls noteChange, which updates the log and then
 * raises a wake count. A waiter takes a mark with readChanges and the count with changeWakeCount,
 * sleeps in waitForWake, and compares a fresh mark with changesBetween. The count must be read
 * before the logs are checked, or a change in between could be slept through.
 */
#include "printer_changes.h"

#include "dx/registry.h"
#include "dx/spooler.h"
#include "registry_key.h"

#include <condition_variable>
#include <cstring>
#include <mutex>

namespace dx::spooler {

namespace {

std::u16string logKey(std::u16string_view printer) {
    std::u16string key = std::u16string(kPrintKey) + u"\\Queues";
    return printer.empty() ? key : joinKey(key, printer);
}

ChangeLog readLog(std::u16string_view printer) {
    ChangeLog log{};
    RegistryKey key;
    if (key.open(logKey(printer)) != ERROR_SUCCESS) return log;
    auto bytes = key.readBinary(u"Changes");
    // A missing log or one of another size reads as all zeros.
    if (bytes && bytes->size() == sizeof log) std::memcpy(log.data(), bytes->data(), sizeof log);
    return log;
}

struct Wakes {
    std::mutex mutex;
    std::condition_variable changed;
    unsigned long long count = 0;
};

Wakes& wakes() {
    static Wakes* w = new Wakes;  // lives until exit: waiters may run during static destruction
    return *w;
}

}  // namespace

void noteChange(std::u16string_view printer, DWORD bits) {
    if (bits) {
        // The log only wakes the waiters of running processes: not flushed.
        dx::RegistryTransaction group(dx::RegistryTransaction::Durability::Transient);
        RegistryKey key;
        if (group.status() == ERROR_SUCCESS && key.create(logKey(printer)) == ERROR_SUCCESS) {
            ChangeLog log = readLog(printer);
            // Each bit noted in one call gets the same new sequence: if log[0] was 6, their
            // entries become 7.
            DWORD sequence = ++log[0];
            for (int bit = 0; bit < 32; ++bit)
                if (bits & (1u << bit)) log[1 + bit] = sequence;
            if (key.writeBinary(u"Changes", log.data(), sizeof log) == ERROR_SUCCESS) group.commit();
        }
    }
    // Runs even when bits is 0 or the log could not be written.
    wakeChangeWaiters();
}

ChangeMark readChanges(std::u16string_view printer) { return {readLog(printer), readLog({})}; }

DWORD changesBetween(const ChangeMark& before, const ChangeMark& after) {
    DWORD bits = 0;
    for (int bit = 0; bit < 32; ++bit) {
        if (after.printer[1 + bit] != before.printer[1 + bit]) bits |= 1u << bit;
        if (after.server[1 + bit] != before.server[1 + bit]) bits |= 1u << bit;
    }
    return bits;
}

void wakeChangeWaiters() {
    Wakes& w = wakes();
    {
        std::lock_guard lock(w.mutex);
        ++w.count;
    }
    w.changed.notify_all();
}

unsigned long long changeWakeCount() {
    Wakes& w = wakes();
    std::lock_guard lock(w.mutex);
    return w.count;
}

void waitForWake(unsigned long long seen, std::chrono::milliseconds most) {
    Wakes& w = wakes();
    std::unique_lock lock(w.mutex);
    // Returns at once if the count has already moved past seen.
    w.changed.wait_for(lock, most, [&] { return w.count != seen; });
}

}  // namespace dx::spooler
