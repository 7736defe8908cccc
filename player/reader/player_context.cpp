/*
 * Sets up and resets the state the player's routines share, and records its first error. The
 * constructor fills in the GDI table and the message map; the other fields take the defaults of
 * their declarations. reset() goes member by member, because the class cannot be copied or
 * assigned, so a new member needs a line there too. It overwrites raw handles without closing
 * them, so they have to be released beforehand.
 */
#include "reader/player_context.h"

#include "imposition/gdi_table.h"

namespace player {

PlayerContext::PlayerContext()
    : gdi(&playerGdi()),
      messages{{{kMessageTitle, 800},
                {kMessageClassName, 801},
                {kMessageError, 802},
                {kMessageDuplexPrompt, 805},
                {kMessagePrintingFile, 803},
                {kMessagePrintingPage, 804}}} {}

PlayerContext::~PlayerContext() = default;

void PlayerContext::reset() {
    instance = nullptr;
    language = nullptr;
    window = nullptr;
    worker = nullptr;
    errorCode = kPlayOk;
    stopFlag = 0;
    playFlags = 0;
    journalPath = nullptr;
    abortProc = nullptr;
    gdi = &playerGdi();
    // A temporary context supplies the default map, which undoes string ids changed by
    // jpLoadJournalString.
    messages = PlayerContext().messages;
    strings.reset();
    journal = INVALID_HANDLE_VALUE;
    journalBase = 0;
    journalBytes = 0;
    trailer = {};
    printerDC = nullptr;
    headerFlags = 0;
    escapeBlockBytes = 0;
    escapeBlockStart = 0;
    header = {};
    headerEnd = 0;
    imposition = {};
    extras = {};
    sizeTable.clear();
    pageOpen = 0;
    pageStarted = false;
    pages = {};
    objects = {};
    rotationPivot = 0;
    pageScaleX = pageScaleY = 1000;
    drawing = {};
    pathNesting = 0;
    currentSide = kNoSide;
    currentPage = 0;
    pageCounter = 0;
    cellsPlayed = 0;
    physicalPagesPrinted = 0;
    pageClip = nullptr;
    outputState = 0;
    transformSupport = kEscapeUntried;
    rectSupport = kEscapeUntried;
    graphicsMode = kGraphicsModeUnknown;
    fonts = {};
    fontDownloadPosition = 0;
}

// The exchange succeeds only while the code is still kPlayOk: fail(1) followed by fail(2) leaves
// 1, and both calls answer 1.
int PlayerContext::fail(int code) {
    int expected = kPlayOk;
    errorCode.compare_exchange_strong(expected, code);
    return errorCode.load();
}

int jpReportError(PlayerContext&, int) { return 1; }

}  // namespace player
