// The class table's parts that window creation and the system's controls use.
#pragma once

#include "window_state.h"

namespace dx::user {

// Registers the system's classes (dialogs, controls) once; call without the lock.
void ensureSystemClasses();
// A class by name or atom as CreateWindowExW finds it; with the lock held.
std::shared_ptr<WindowClass> findClassLocked(LPCWSTR name, HINSTANCE instance);
// Registers one of the system's classes; call without the lock.
ATOM registerSystemClass(const WNDCLASSEXW& wc);

}  // namespace dx::user
