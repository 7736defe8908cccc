// The start-up order: command line, language library, window class, window,
// journal, worker; then the message loop until the window is gone.
#include "reader/file_access.h"
#include "reader/journal_reader.h"
#include "frame/player_frame.h"

#include <win/modules.h>
#include <win/process.h>
#include <win/sync.h>

using namespace player;

namespace {

// The failure end: a window shuts down through its own procedure.
int failedStart(PlayerContext& ctx) {
    // Sent, not posted, so the shutdown is finished and the window destroyed before this returns;
    // the message loop may never have run.
    if (ctx.window) SendMessageW(ctx.window, WM_CLOSE, 0, 0);
    else jpShutdownPlayer(ctx, true);
    return 0;
}

bool createWindow(PlayerContext& ctx) {
    LPCWSTR className = jpLoadClassName(ctx);
    LPCWSTR title = jpLoadString(ctx, kMessageTitle, 1);
    ctx.window = CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, nullptr, nullptr, ctx.instance, nullptr);
    return ctx.window != nullptr;
}

int messageLoop() {
    MSG msg{};
    BOOL got;
    // GetMessageW returns -1 on failure, which would otherwise count as true and keep the loop
    // turning on a stale message.
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) != 0 && got != -1) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return got == -1 ? 0 : static_cast<int>(msg.wParam);
}

int run(PlayerContext& ctx, HINSTANCE instance, HINSTANCE previous, LPSTR commandLine) {
    ctx.instance = instance;
    LPSTR journalPath = nullptr, libraryName = nullptr;
    if (!jpParseCommandLine(ctx, commandLine, &journalPath, &libraryName)) {
        jpReportError(ctx, ctx.fail());
        return failedStart(ctx);
    }
    // Points into the command line buffer, which must therefore last until the shutdown has used
    // the path.
    ctx.journalPath = journalPath;
    ctx.language = jpLoadLanguageLibrary(ctx, libraryName);
    // Handles below 32 count as failure, the same limit the shutdown applies before it frees the
    // library.
    if (reinterpret_cast<UINT_PTR>(ctx.language) < 32) {
        ctx.language = nullptr;
        jpReportError(ctx, ctx.fail());
        return failedStart(ctx);
    }
    if (ctx.error() != kPlayOk) return jpReportError(ctx, ctx.error()), failedStart(ctx);
    if (!previous && !jpRegisterWindowClass(ctx)) return failedStart(ctx);
    if (!createWindow(ctx)) {
        jpShutdownPlayer(ctx, true);
        return 0;
    }
    if (!jpOpenJournal(ctx)) return failedStart(ctx);
    // The worker reads the context through this local, which stays valid because every return
    // after the thread starts comes after the wait below.
    PlayerContext* slot = &ctx;
    ctx.worker = CreateThread(nullptr, 0, jpPlaybackThread, &slot, 0, nullptr);
    if (!ctx.worker) return failedStart(ctx);
    const int code = messageLoop();
    ctx.stopFlag = 1;
    // After a normal close the worker has already ended and this returns at once. It matters when
    // the loop ends by failure, as the context must outlive the worker.
    WaitForSingleObject(ctx.worker, INFINITE);
    CloseHandle(ctx.worker);
    ctx.worker = nullptr;
    return code;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int) {
    PlayerContext ctx;
    // Set before the window exists, because the window procedure and the abort procedure find the
    // context only through this pointer.
    jpSetProcessPlayer(&ctx);
    const int code = run(ctx, instance, previous, commandLine);
    jpSetProcessPlayer(nullptr);
    return code;
}
