// NetServerGetInfo at level 101 and the network API's buffer release. No
// network is asked: the answer is this machine's, or the one a test or
// program has set.
#pragma once

#include "win/types.h"

using NET_API_STATUS = DWORD;
using LMSTR = LPWSTR;
using LMCSTR = LPCWSTR;

#define NERR_Success 0u
#define PLATFORM_ID_DOS 300u
#define PLATFORM_ID_OS2 400u
#define PLATFORM_ID_NT 500u
#define PLATFORM_ID_OSF 600u
#define PLATFORM_ID_VMS 700u

#define SV_TYPE_WORKSTATION 0x00000001u
#define SV_TYPE_SERVER 0x00000002u
#define SV_TYPE_DOMAIN_CTRL 0x00000008u
#define SV_TYPE_DOMAIN_BAKCTRL 0x00000010u
#define SV_TYPE_PRINTQ_SERVER 0x00000200u
#define SV_TYPE_NT 0x00001000u
#define SV_TYPE_SERVER_NT 0x00008000u

struct SERVER_INFO_101 {
    DWORD sv101_platform_id;
    LMSTR sv101_name;
    DWORD sv101_version_major;
    DWORD sv101_version_minor;
    DWORD sv101_type;
    LMSTR sv101_comment;
};
using PSERVER_INFO_101 = SERVER_INFO_101*;
using LPSERVER_INFO_101 = SERVER_INFO_101*;
static_assert(sizeof(SERVER_INFO_101) == 40);

// Only level 101 is answered (ERROR_INVALID_LEVEL otherwise). The buffer is
// released with NetApiBufferFree.
DX_API NET_API_STATUS NetServerGetInfo(LMSTR servername, DWORD level, LPBYTE* bufptr) noexcept;
DX_API NET_API_STATUS NetApiBufferFree(LPVOID Buffer) noexcept;

// Sets what NetServerGetInfo answers in this process: a status other than
// NERR_Success is answered as the failure; with success, `info` (copied; null
// restores this machine's own answer: Windows NT 5.1 workstation and server
// under the computer name).
DX_API void dxSetNetServerInfo(NET_API_STATUS status, const SERVER_INFO_101* info) noexcept;
