// The interface half's DEVMODE and capability entry points bound to the
// cached host objects, the printers' stored settings and their user papers,
// and the item commands of its sheets bound to the property sheets' handlers.
#pragma once

namespace ds {

// Binds the services once the module is attached; unbinding leaves the
// entry points answering as with no printer.
void bindInterfaceServices() noexcept;
void unbindInterfaceServices() noexcept;

}  // namespace ds
