// WINMM.DLL: the two MCI calls, as a module of the system directory that
// callers load by name and bind with GetProcAddress.
#include "dx/module.h"
#include "dx/multimedia.h"

namespace {

MCIERROR mciSendCommandW(MCIDEVICEID IDDevice, UINT uMsg, DWORD_PTR fdwCommand, DWORD_PTR dwParam) noexcept {
    return dx::mciSendCommand(IDDevice, uMsg, fdwCommand, dwParam);
}

MCIDEVICEID mciGetDeviceIDW(LPCWSTR pszDevice) noexcept { return dx::mciGetDeviceId(pszDevice); }

const dx::ModuleExport kExports[] = {
    {"mciSendCommandW", 0, reinterpret_cast<void*>(&mciSendCommandW)},
    {"mciGetDeviceIDW", 0, reinterpret_cast<void*>(&mciGetDeviceIDW)},
};

}  // namespace

DX_MODULE("WINMM.DLL", nullptr, nullptr, kExports);
