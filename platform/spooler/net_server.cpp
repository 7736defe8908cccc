// NetServerGetInfo with a settable answer, and NetApiBufferFree.
#include "win/errors.h"
#include "win/lmserver.h"
#include "win/sysinfo.h"

#include "dx/text.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

namespace {

// These defaults stand until dxSetNetServerInfo is first called: success, version 5.1, and the
// workstation, server and NT type bits.
struct Answer {
    NET_API_STATUS status = NERR_Success;
    DWORD platformId = PLATFORM_ID_NT;
    std::optional<std::u16string> name;  // none: the computer name
    DWORD versionMajor = 5;
    DWORD versionMinor = 1;
    DWORD type = SV_TYPE_WORKSTATION | SV_TYPE_SERVER | SV_TYPE_NT;
    std::u16string comment;
};

std::mutex answerMutex;
Answer answer;

std::u16string computerName() {
    WCHAR name[64];
    DWORD size = 64;
    // On success GetComputerNameW sets size to the length without the terminator, so exactly the
    // characters written are taken.
    return GetComputerNameW(name, &size) ? std::u16string(name, size) : std::u16string(u"LOCALHOST");
}

// One allocation holds the record and its strings, so one free releases it.
LPBYTE buildInfo(const Answer& a) {
    std::u16string name = a.name ? *a.name : computerName();
    size_t nameBytes = (name.size() + 1) * sizeof(WCHAR), commentBytes = (a.comment.size() + 1) * sizeof(WCHAR);
    // The layout is record, name, comment, each string with its terminator: a name "PC" takes 6
    // bytes and an empty comment 2.
    auto* block = static_cast<BYTE*>(std::malloc(sizeof(SERVER_INFO_101) + nameBytes + commentBytes));
    if (!block) return nullptr;
    auto* nameAt = reinterpret_cast<LMSTR>(block + sizeof(SERVER_INFO_101));
    auto* commentAt = reinterpret_cast<LMSTR>(block + sizeof(SERVER_INFO_101) + nameBytes);
    std::memcpy(nameAt, name.c_str(), nameBytes);
    std::memcpy(commentAt, a.comment.c_str(), commentBytes);
    SERVER_INFO_101 info{a.platformId, nameAt, a.versionMajor, a.versionMinor, a.type, commentAt};
    std::memcpy(block, &info, sizeof(info));
    return block;
}

}  // namespace

DX_API NET_API_STATUS NetServerGetInfo(LMSTR, DWORD level, LPBYTE* bufptr) noexcept {
    try {
        if (!bufptr) return ERROR_INVALID_PARAMETER;
        *bufptr = nullptr;
        if (level != 101) return ERROR_INVALID_LEVEL;
        // Held while buildInfo runs, so a concurrent dxSetNetServerInfo cannot change the strings
        // between measuring and copying them.
        std::lock_guard lock(answerMutex);
        if (answer.status != NERR_Success) return answer.status;
        *bufptr = buildInfo(answer);
        return *bufptr ? NERR_Success : ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        // *bufptr is still null here, because it is assigned after buildInfo has returned.
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

DX_API NET_API_STATUS NetApiBufferFree(LPVOID Buffer) noexcept {
    // Pairs with the malloc in buildInfo; free ignores a null Buffer.
    std::free(Buffer);
    return NERR_Success;
}

DX_API void dxSetNetServerInfo(NET_API_STATUS status, const SERVER_INFO_101* info) noexcept {
    try {
        // Built in full before the lock is taken, so an exception while copying strings leaves the
        // old answer in place. With a null info the defaults come back and just the status is the
        // caller's.
        Answer next;
        next.status = status;
        if (info) {
            next.platformId = info->sv101_platform_id;
            // Once a record is given, name holds a value, so buildInfo no longer asks
            // computerName, even if that value is empty.
            next.name = std::u16string(dx::wideView(info->sv101_name));
            next.versionMajor = info->sv101_version_major;
            next.versionMinor = info->sv101_version_minor;
            next.type = info->sv101_type;
            next.comment = std::u16string(dx::wideView(info->sv101_comment));
        }
        std::lock_guard lock(answerMutex);
        answer = std::move(next);
    } catch (...) {
    }
}
