// What WINMM.DLL's MCI devices were asked, in order: no video plays on
// Linux, so the commands and their answers are what tests check.
#pragma once

#include "win/mmsystem.h"

#include <string>
#include <vector>

namespace dx {

struct MciRecord {
    MCIDEVICEID device;
    UINT command;
    DWORD flags;
    std::u16string name;  // MCI_OPEN: the device type or the element
    DWORD from = 0, to = 0;  // MCI_PLAY: the frames played (reverse in flags)
    MCIERROR answer;
};

std::vector<MciRecord> mciRecords();
void clearMciRecords();

// WINMM.DLL's two calls, which the module exports.
MCIERROR mciSendCommand(MCIDEVICEID device, UINT command, DWORD_PTR flags, DWORD_PTR parameters) noexcept;
MCIDEVICEID mciGetDeviceId(LPCWSTR name) noexcept;

}  // namespace dx
