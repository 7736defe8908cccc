// Grouped writes and the database's place, for the spooler and for tests.
#include "database.h"
#include "dx/registry.h"

DX_API LSTATUS dxRegBeginGroup() noexcept { return dx::registry::beginGroup(); }
DX_API LSTATUS dxRegBeginTransientGroup() noexcept { return dx::registry::beginGroup(true); }
DX_API LSTATUS dxRegCommitGroup() noexcept { return dx::registry::commitGroup(); }
DX_API LSTATUS dxRegAbortGroup() noexcept { return dx::registry::abortGroup(); }

namespace dx {

std::string registryDatabasePath() { return registry::databasePath(); }

unsigned long long registryStatementSteps() noexcept { return registry::statementSteps(); }

}  // namespace dx
