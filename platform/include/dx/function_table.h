// Tables of functions that one part binds for another. A table is bound
// whole: an entry left unset is a wiring fault of the build, and it stops the
// process where the table is bound, naming the table, instead of turning into
// a call that silently does nothing later. A table used before anything was
// bound stops the process the same way.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace dx {

[[noreturn]] inline void functionTableFault(const char* table, const char* fault) noexcept {
    std::fprintf(stderr, "%s: %s\n", table, fault);
    std::fflush(stderr);
    std::abort();
}

// Every entry of `table` is listed in `entries` (the size check keeps the
// list whole when the table grows) and every one is set.
template <class Table, class... Entries>
void requireEntries(const char* name, const Table&, Entries... entries) noexcept {
    static_assert(sizeof(Table) == sizeof...(Entries) * sizeof(void (*)()), "every entry of the table is listed");
    if (!(... && (entries != nullptr))) functionTableFault(name, "bound with an entry missing");
}

// A process-wide table that its owner binds before any use (and may bind
// again); used unbound, it stops the process.
template <class Table>
class BoundTable {
public:
    explicit constexpr BoundTable(const char* name) noexcept : name_(name) {}

    const char* name() const noexcept { return name_; }
    void set(const Table& table) noexcept {
        table_ = table;
        bound_ = true;
    }
    const Table& get() const noexcept {
        if (!bound_) functionTableFault(name_, "used before it was bound");
        return table_;
    }

private:
    const char* name_;
    Table table_{};
    bool bound_ = false;
};

}  // namespace dx
