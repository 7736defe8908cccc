#include "gdi_table.h"

#include <win/gdi.h>

#include <atomic>

namespace player {

const PlayerGdi& systemGdi() {
    static constexpr PlayerGdi table{
        CreateDCW, CreateICW, ResetDCW, DeleteDC, SetAbortProc, StartDocW, StartPage, EndPage, EndDoc, ExtEscape,
        SetICMMode, GetDeviceCaps,
    };
    return table;
}

namespace {
std::atomic<const PlayerGdi*> chosen{nullptr};
}  // namespace

const PlayerGdi& playerGdi() {
    const PlayerGdi* table = chosen.load();
    return table ? *table : systemGdi();
}

void jpUseGdi(const PlayerGdi* table) { chosen.store(table); }

}  // namespace player
