// Copying answers into the caller's buffers with the registry's size rules.
#pragma once

#include "win/types.h"

#include <string_view>

namespace dx::registry {

// Data into lpData/lpcbData: with no buffer the size is answered; a buffer
// too small answers ERROR_MORE_DATA with the size needed and copies nothing.
LONG answerData(DWORD type, std::string_view data, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);

// A name into a buffer of *capacity characters, terminated; *capacity
// becomes its length without the terminator. ERROR_MORE_DATA, buffer and
// count untouched, when name and terminator do not fit.
LONG answerName(std::u16string_view name, LPWSTR buffer, LPDWORD capacity);

}  // namespace dx::registry
