// Grouped registry writes: several writes that land together or not at all,
// as the spooler needs for the chunks of one settings area. While a group is
// open on a thread, every Reg* call of that thread joins it, and the calls of
// other threads wait until it ends; other processes see none of it before
// the commit. Groups nest: the outermost commit decides, and an abort at any
// depth makes the whole group fail.
#pragma once

#include "win/errors.h"
#include "win/registry.h"

#include <string>
#include <vector>

// Begins a group (or joins the one open on this thread).
DX_API LSTATUS dxRegBeginGroup() noexcept;
// Begins a group whose commit is not flushed to disk, for records that do
// not outlive the processes that keep them (a job's record, a printer's
// change log): a crash of the machine may lose the whole group, never a
// part of it; a crash of the process loses nothing committed. Writes that
// join it are transient too; joining a group open already, it is as that one.
DX_API LSTATUS dxRegBeginTransientGroup() noexcept;
// Ends one level; the outermost level writes the group. ERROR_CANCELLED when
// an inner level aborted (nothing is written then).
DX_API LSTATUS dxRegCommitGroup() noexcept;
// Ends one level and makes the group write nothing.
DX_API LSTATUS dxRegAbortGroup() noexcept;

namespace dx {

// The host path of the registry database of the current machine root.
std::string registryDatabasePath();

// One value of a key as the store holds it.
struct RegistryValue {
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

// Every value of an open key (KEY_QUERY_VALUE), read in one snapshot of the
// store, in RegEnumValueW's order: a record of many values costs one read
// instead of one a value.
LSTATUS readRegistryValues(HKEY key, std::vector<RegistryValue>& values) noexcept;

// The SQL statements this process has stepped on the store, for the
// benchmark that counts what a job's reads cost.
unsigned long long registryStatementSteps() noexcept;

// A group for one scope: aborted on destruction unless committed.
class RegistryTransaction {
public:
    enum class Durability { Flushed, Transient };
    explicit RegistryTransaction(Durability durability = Durability::Flushed)
        : status_(durability == Durability::Transient ? dxRegBeginTransientGroup() : dxRegBeginGroup()) {}
    ~RegistryTransaction() {
        if (status_ == ERROR_SUCCESS && !ended_) dxRegAbortGroup();
    }
    RegistryTransaction(const RegistryTransaction&) = delete;
    RegistryTransaction& operator=(const RegistryTransaction&) = delete;

    // The answer of the begin: anything else than 0 means no group is open.
    LSTATUS status() const { return status_; }

    // Writes the group; ERROR_INVALID_FUNCTION when it was committed already.
    LSTATUS commit() {
        if (status_ != ERROR_SUCCESS) return status_;
        if (ended_) return ERROR_INVALID_FUNCTION;
        ended_ = true;
        return dxRegCommitGroup();
    }

private:
    LSTATUS status_;
    bool ended_ = false;
};

}  // namespace dx
