#include "win/errors.h"

namespace {
thread_local DWORD lastError = ERROR_SUCCESS;
}

DX_API void SetLastError(DWORD dwErrCode) noexcept { lastError = dwErrCode; }

DX_API DWORD GetLastError() noexcept { return lastError; }
