// The Media Control Interface of WINMM.DLL, which callers bind at run time:
// the "avivideo" device plays AVI clips of the machine root into a child
// video window. Linux shows no video here: each command is recorded (see
// dx/multimedia.h) and answered as the device would answer it.
#pragma once

#include "win/types.h"

using MCIDEVICEID = UINT;
using MCIERROR = DWORD;

#define MCI_OPEN 0x0803u
#define MCI_CLOSE 0x0804u
#define MCI_PLAY 0x0806u
#define MCI_STOP 0x0808u
#define MCI_STATUS 0x0814u
#define MCI_WINDOW 0x0841u
#define MCI_WHERE 0x0843u

#define MCI_NOTIFY 0x00000001u
#define MCI_WAIT 0x00000002u
#define MCI_FROM 0x00000004u
#define MCI_TO 0x00000008u
#define MCI_OPEN_SHAREABLE 0x00000100u
#define MCI_OPEN_ELEMENT 0x00000200u
#define MCI_OPEN_ALIAS 0x00000400u
#define MCI_OPEN_TYPE 0x00002000u
#define MCI_STATUS_ITEM 0x00000100u
#define MCI_STATUS_LENGTH 0x00000001u
#define MCI_STATUS_POSITION 0x00000002u
#define MCI_ANIM_OPEN_WS 0x00010000u
#define MCI_ANIM_OPEN_PARENT 0x00020000u
#define MCI_ANIM_PLAY_REVERSE 0x00020000u
#define MCI_ANIM_WINDOW_HWND 0x00010000u
#define MCI_ANIM_WINDOW_STATE 0x00040000u
#define MCI_ANIM_STATUS_HWND 0x00004003u
#define MCI_ANIM_WHERE_SOURCE 0x00020000u
#define MCI_ANIM_WHERE_DESTINATION 0x00040000u

#define MCIERR_BASE 256u
#define MCIERR_INVALID_DEVICE_ID (MCIERR_BASE + 1)
#define MCIERR_UNRECOGNIZED_COMMAND (MCIERR_BASE + 5)
#define MCIERR_INVALID_DEVICE_NAME (MCIERR_BASE + 7)
#define MCIERR_DEVICE_OPEN (MCIERR_BASE + 9)
#define MCIERR_MISSING_PARAMETER (MCIERR_BASE + 17)
#define MCIERR_UNSUPPORTED_FUNCTION (MCIERR_BASE + 18)
#define MCIERR_FILE_NOT_FOUND (MCIERR_BASE + 19)
#define MCIERR_DEVICE_NOT_READY (MCIERR_BASE + 20)
#define MCIERR_OUTOFRANGE (MCIERR_BASE + 26)
#define MCIERR_FLAGS_NOT_COMPATIBLE (MCIERR_BASE + 28)
#define MCIERR_INVALID_FILE (MCIERR_BASE + 40)
#define MCIERR_NULL_PARAMETER_BLOCK (MCIERR_BASE + 41)

struct MCI_GENERIC_PARMS {
    DWORD_PTR dwCallback;
};
struct MCI_OPEN_PARMSW {
    DWORD_PTR dwCallback;
    MCIDEVICEID wDeviceID;
    LPCWSTR lpstrDeviceType;
    LPCWSTR lpstrElementName;
    LPCWSTR lpstrAlias;
};
struct MCI_ANIM_OPEN_PARMSW {
    DWORD_PTR dwCallback;
    MCIDEVICEID wDeviceID;
    LPCWSTR lpstrDeviceType;
    LPCWSTR lpstrElementName;
    LPCWSTR lpstrAlias;
    DWORD dwStyle;
    HWND hWndParent;
};
struct MCI_PLAY_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwFrom;
    DWORD dwTo;
};
struct MCI_STATUS_PARMS {
    DWORD_PTR dwCallback;
    DWORD_PTR dwReturn;
    DWORD dwItem;
    DWORD dwTrack;
};
struct MCI_ANIM_WINDOW_PARMSW {
    DWORD_PTR dwCallback;
    HWND hWnd;
    UINT nCmdShow;
    LPCWSTR lpstrText;
};
// MCI_WHERE answers left and top, then width and height (not right and bottom).
struct MCI_ANIM_RECT_PARMS {
    DWORD_PTR dwCallback;
    RECT rc;
};

using MciSendCommandWFunction = MCIERROR (*)(MCIDEVICEID IDDevice, UINT uMsg, DWORD_PTR fdwCommand, DWORD_PTR dwParam) noexcept;
using MciGetDeviceIDWFunction = MCIDEVICEID (*)(LPCWSTR pszDevice) noexcept;
