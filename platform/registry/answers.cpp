/*
 * Copies registry data and names into caller memory. Data is counted in bytes and gets no
 * terminator added; names are counted in characters and do.
 */
#include "answers.h"

#include "win/errors.h"

#include <cstring>

namespace dx::registry {

LONG answerData(DWORD type, std::string_view data, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (lpType) *lpType = type;
    auto size = static_cast<DWORD>(data.size());
    if (lpData) {
        // A buffer must come with a count: lpcbData is read here without a null check.
        if (*lpcbData < size) {
            *lpcbData = size;
            return ERROR_MORE_DATA;
        }
        if (size) std::memcpy(lpData, data.data(), size);
    }
    if (lpcbData) *lpcbData = size;
    return ERROR_SUCCESS;
}

LONG answerName(std::u16string_view name, LPWSTR buffer, LPDWORD capacity) {
    // Equal is too small: a name of 3 characters needs a capacity of 4.
    if (*capacity <= name.size()) return ERROR_MORE_DATA;
    if (!name.empty()) std::memcpy(buffer, name.data(), name.size() * sizeof(WCHAR));
    buffer[name.size()] = u'\0';
    *capacity = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

}  // namespace dx::registry
