// The shutdown: the job is ended, everything the playback held is freed and,
// with -d, the journal is deleted when it is the driver's own.
#include "drawing/clip_selection.h"
#include "reader/file_access.h"
#include "text/fonts.h"
#include "imposition/gdi_table.h"
#include "drawing/journal_bitmaps.h"
#include "sheets/page_stepping.h"
#include "imposition/side_order.h"
#include "frame/player_frame.h"

#include <dx/temporary_owners.h>
#include <dx/text.h>
#include <journal/temporary_names.h>
#include <win/files.h>
#include <win/modules.h>
#include <win/strings.h>

#include <cstring>
#include <string>
#include <string_view>

namespace player {
namespace {

void freeJournalTables(PlayerContext& ctx) {
    jpResetRecordClip(ctx);
    jpFreeColorTables(ctx);
    ctx.header = HeaderStrings{};
    jpFreePageTable(ctx.pages);
    ctx.sizeTable.clear();
    ctx.sizeTable.shrink_to_fit();
}

}  // namespace

bool jpIsOwnJournalPath(LPCSTR path) {
    if (!path) return false;
    char folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(MAX_PATH, folder);
    if (length == 0 || length > MAX_PATH || std::strlen(path) <= length) return false;
    if (lstrcmpiA(std::string(path, length).c_str(), folder) != 0) return false;
    const char* name = path + length;
    return !std::strpbrk(name, "\\/:") && journal::isTemporaryFileName(std::string_view(name));
}

void jpEndDocument(PlayerContext& ctx) {
    if (!ctx.printerDC) return;
    if (ctx.pageOpen) {
        ctx.pageCounter = -1;
        jpEndPage(ctx);
    }
    // A side stopped between its pages is still ended.
    if (ctx.pageStarted) ctx.gdi->endPage(ctx.printerDC);
    ctx.pageStarted = false;
    ctx.gdi->endDoc(ctx.printerDC);
    jpDeletePrinterDc(ctx);
}

void jpDeletePrinterDc(PlayerContext& ctx) {
    if (!ctx.printerDC) return;
    jpCacheReleaseAll(ctx);
    if (ctx.pageClip) ctx.gdi->deleteObject(ctx.pageClip);
    ctx.pageClip = nullptr;
    ctx.gdi->deleteDC(ctx.printerDC);
    ctx.printerDC = nullptr;
}

void jpShutdownPlayer(PlayerContext& ctx, bool unload) {
    jpEndDocument(ctx);
    // Objects realised while no DC stood (records played before the job
    // started) are GDI objects all the same.
    jpCacheReleaseAll(ctx);
    jpRemoveInstalledFonts(ctx);
    jpFreeFonts(ctx);
    ctx.imposition.covers.clear();
    jpCloseFile(ctx.journal);
    ctx.journal = INVALID_HANDLE_VALUE;
    // Only a journal the driver made is deleted: never a file the command
    // line names elsewhere.
    // Its owner marks go with it.
    if ((ctx.playFlags & kPlayDeleteJournal) && jpIsOwnJournalPath(ctx.journalPath) && jpDeleteFile(ctx.journalPath))
        dx::dropTemporaryOwner(dx::ansiToWide(ctx.journalPath), 0);
    freeJournalTables(ctx);
    jpObjectTablesFree(ctx);
    ctx.abortProc = nullptr;
    if (unload) {
        jpLoadString(ctx, kMessageFreeStrings, 0);
        if (reinterpret_cast<UINT_PTR>(ctx.language) >= 32) FreeLibrary(ctx.language);
        ctx.language = nullptr;
    }
    ctx.extras = DocumentExtras{};
    if (!unload) {
        // Ready for another journal: only the program, its library, its
        // window and the delete flag stay.
        const HINSTANCE instance = ctx.instance;
        const HMODULE language = ctx.language;
        const HWND window = ctx.window;
        const DWORD deleteFlag = ctx.playFlags & kPlayDeleteJournal;
        const PlayerGdi* gdi = ctx.gdi;
        ctx.reset();
        ctx.instance = instance;
        ctx.language = language;
        ctx.window = window;
        ctx.playFlags = deleteFlag;
        ctx.gdi = gdi;
    }
}

}  // namespace player
