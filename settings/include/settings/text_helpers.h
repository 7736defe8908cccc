// Small text services of the settings core that the property sheets and the
// watermark module use: the file part of a path, and bounded conversions
// between the ANSI code page and UTF-16.
#pragma once

#include <win/types.h>

// The text behind the path's last backslash; the path itself without one
// (null for null).
extern "C" LPCWSTR dsFileNamePart(LPCWSTR path) noexcept;

// Converts `text` with the ANSI code page into `destination`, which holds
// `capacity` units: at most capacity - 1 characters, always terminated. A
// capacity of 0 or less converts nothing and writes nothing. Answers the
// destination.
extern "C" LPWSTR dsAnsiToWide(LPWSTR destination, LPCSTR text, INT capacity) noexcept;
// The reverse: at most capacity - 1 bytes, always terminated.
extern "C" LPSTR dsWideToAnsi(LPSTR destination, LPCWSTR text, INT capacity) noexcept;
