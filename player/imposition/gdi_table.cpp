/*
 * Supplies the table of GDI functions that the player calls. A table set through jpUseGdi is
 * handed out by playerGdi, and while none is set the system's table takes its place. The choice is
 * one atomic pointer shared by the whole process.
 */
#include "imposition/gdi_table.h"

#include <win/gdi.h>
#include <win/gdi_drawing.h>
#include <win/regions.h>

#include <atomic>

namespace player {

// The rows not named here keep the defaults of their declaration, which are the system's calls
// too.
const PlayerGdi& systemGdi() {
    static constexpr PlayerGdi table{
        .createDC = CreateDCW,
        .createIC = CreateICW,
        .resetDC = ResetDCW,
        .deleteDC = DeleteDC,
        .setAbortProc = SetAbortProc,
        .startDoc = StartDocW,
        .startPage = StartPage,
        .endPage = EndPage,
        .endDoc = EndDoc,
        .extEscape = ExtEscape,
        .setICMMode = SetICMMode,
        .getDeviceCaps = GetDeviceCaps,
        .setMapMode = SetMapMode,
        .setWindowOrgEx = SetWindowOrgEx,
        .setWindowExtEx = SetWindowExtEx,
        .setViewportOrgEx = SetViewportOrgEx,
        .setViewportExtEx = SetViewportExtEx,
        .setGraphicsMode = SetGraphicsMode,
        .setWorldTransform = SetWorldTransform,
        .modifyWorldTransform = ModifyWorldTransform,
        .saveDC = SaveDC,
        .restoreDC = RestoreDC,
        .createRectRgn = CreateRectRgn,
        .selectClipRgn = SelectClipRgn,
        .selectObject = SelectObject,
        .deleteObject = DeleteObject,
        .extCreatePen = ExtCreatePen,
        .setROP2 = SetROP2,
        .moveToEx = MoveToEx,
        .lineTo = LineTo,
    };
    return table;
}

namespace {
// Not owned: a table set here must outlive its use.
std::atomic<const PlayerGdi*> chosen{nullptr};
}  // namespace

const PlayerGdi& playerGdi() {
    const PlayerGdi* table = chosen.load();
    return table ? *table : systemGdi();
}

void jpUseGdi(const PlayerGdi* table) { chosen.store(table); }

}  // namespace player
