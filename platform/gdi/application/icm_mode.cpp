// SetICMMode: colours reach the driver as the application gave them; there is
// no colour management to switch on.
#include "dc_state.h"

#include "win/errors.h"
#include "win/gdi.h"

using namespace dx::gdi;

DX_API int SetICMMode(HDC hdc, int mode) noexcept {
    if (!dcGet(hdc)) return 0;
    switch (mode) {
    case ICM_OFF: return 1;
    case ICM_QUERY: return ICM_OFF;
    case ICM_ON:
    case ICM_DONE_OUTSIDEDC: SetLastError(ERROR_NOT_SUPPORTED); return 0;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
}
