// Object names: one namespace per process for events, mutexes and semaphores.
#pragma once

#include "dx/waitable.h"

#include <functional>
#include <string>

namespace dx {

// Makes a new object when `name` is null or empty, else finds the named one or
// makes and names it. Answers a new handle to it, with last error
// ERROR_ALREADY_EXISTS when the name was taken by an object of this kind
// (0 otherwise); null with the last error on failure (a name of another kind:
// ERROR_INVALID_HANDLE; a bad name). `make` answers null when the
// arguments are invalid, having set the error.
HANDLE createObject(LPCWSTR name, HandleKind kind, const std::function<std::shared_ptr<WaitableObject>()>& make) noexcept;

// A new handle to the named object of this kind, or null with last error
// ERROR_FILE_NOT_FOUND (no such name), ERROR_INVALID_HANDLE (another kind),
// ERROR_INVALID_PARAMETER (no name).
HANDLE openObject(LPCWSTR name, HandleKind kind) noexcept;

// An ANSI (code page 1252) name in UTF-16; null stays null.
class AnsiName {
public:
    explicit AnsiName(LPCSTR name);
    LPCWSTR get() const { return null_ ? nullptr : text_.c_str(); }

private:
    bool null_;
    std::u16string text_;
};

}  // namespace dx
