// Every GDI call the player makes goes through one table: the system's
// functions in the program, a recording table in tests.
#pragma once

#include <win/devmode.h>
#include <win/gdi.h>

namespace player {

struct PlayerGdi {
    HDC (*createDC)(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* devmode) noexcept;
    HDC (*createIC)(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* devmode) noexcept;
    HDC (*resetDC)(HDC dc, const DEVMODEW* devmode) noexcept;
    BOOL (*deleteDC)(HDC dc) noexcept;
    int (*setAbortProc)(HDC dc, ABORTPROC proc) noexcept;
    int (*startDoc)(HDC dc, const DOCINFOW* info) noexcept;
    int (*startPage)(HDC dc) noexcept;
    int (*endPage)(HDC dc) noexcept;
    int (*endDoc)(HDC dc) noexcept;
    int (*extEscape)(HDC dc, int escape, int inBytes, LPCSTR in, int outBytes, LPSTR out) noexcept;
    int (*setICMMode)(HDC dc, int mode) noexcept;
    int (*getDeviceCaps)(HDC dc, int index) noexcept;
};

// The system's GDI.
const PlayerGdi& systemGdi();
// The table a new PlayerContext calls: the system's, unless a test gave another.
const PlayerGdi& playerGdi();
void jpUseGdi(const PlayerGdi* table);

}  // namespace player
