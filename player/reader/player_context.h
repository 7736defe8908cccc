// The player's whole state: one PlayerContext per process, made fresh by
// WinMain and handed to every player routine. The main thread owns the
// window; the worker owns everything the playback touches (the journal's file
// position, the printer DC, the tables read from the journal). Only the stop
// flag and the error code are shared while both run.
#pragma once

#include "reader/drawing_state.h"
#include "reader/object_tables.h"
#include "imposition/page_table.h"

#include <journal/record_parts.h>
#include <win/devmode.h>
#include <win/gdi.h>
#include <win/handleapi.h>
#include <win/user.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace player {

struct PlayerGdi;

// The error code every record handler returns.
enum PlayError : int {
    kPlayOk = 0,
    kPlayFailed = 1,
    kPlayCancelled = 2,  // by the spooler or the user
};

inline constexpr std::size_t kNoSide = static_cast<std::size_t>(-1);
// Whether an escape the driver may refuse has been answered.
enum EscapeSupport : int { kEscapeUnsupported = -1, kEscapeUntried = 0, kEscapeSupported = 1 };
// The DC's graphics mode as the player last set it.
enum GraphicsModeState : int { kGraphicsModeUnknown = 0, kGraphicsModeCompatible = 1, kGraphicsModeAdvanced = 2 };
// Output state bits: the driver prints instruction pages.
inline constexpr DWORD kOutputInstructionMode = 0x2;

// Play flags.
inline constexpr DWORD kPlayDeleteJournal = 0x80;  // -d
inline constexpr DWORD kPlayNoPageMarks = 0x40;
inline constexpr DWORD kPlayPlacementFlags = 0x1F;

// The document header's strings and DEVMODE, each string terminated.
struct HeaderStrings {
    std::u16string first;
    std::u16string device;
    std::u16string port;
    std::u16string output;  // used only when hasOutput
    std::u16string document;
    bool hasOutput = false;
    std::vector<BYTE> devmode;  // dmSize + dmDriverExtra bytes at least

    LPCWSTR outputName() const { return hasOutput ? output.c_str() : nullptr; }
    const DEVMODEW* devmodeW() const { return reinterpret_cast<const DEVMODEW*>(devmode.data()); }
};

// What the document settings carry besides what the imposition takes.
struct DocumentExtras {
    DWORD duplexTextId = 0;
    bool hasDuplexText = false;
    std::u16string duplexText;
};

// Message numbers of the player's strings.
enum PlayerMessage : int {
    kMessageTitle = 16385,
    kMessageClassName = 16386,
    kMessageError = 1,
    kMessageDuplexPrompt = 203,
    kMessagePrintingFile = 201,
    kMessagePrintingPage = 202,
    kMessageFreeStrings = -1,
};
inline constexpr int kStringSlotChars = 512;
inline constexpr int kStringSlots = 2;

struct MessageEntry {
    int message;
    UINT stringId;
};

// What the text of one journal needs besides the fonts and font files of
// the object tables. Everything here is played on the worker thread.
struct PlayerFonts {
    // Slots for one string's substitute fonts: slot 0 the font itself, one
    // for each substitution character after it.
    std::vector<HFONT> substitutionFonts = std::vector<HFONT>(3);
    std::string privateFolder;  // made on the first install
};

struct PlayerContext {
    PlayerContext();
    ~PlayerContext();
    PlayerContext(const PlayerContext&) = delete;
    PlayerContext& operator=(const PlayerContext&) = delete;

    // The frame.
    HINSTANCE instance = nullptr;
    HMODULE language = nullptr;
    HWND window = nullptr;
    HANDLE worker = nullptr;  // the playback thread, once started
    std::atomic<int> errorCode{kPlayOk};
    std::atomic<int> stopFlag{0};
    DWORD playFlags = 0;
    LPSTR journalPath = nullptr;  // points into the command line
    ABORTPROC abortProc = nullptr;
    const PlayerGdi* gdi = nullptr;  // every GDI call goes through this table

    // Strings loaded from the language library.
    std::array<MessageEntry, 6> messages;
    std::unique_ptr<char16_t[]> strings;  // kStringSlots x kStringSlotChars, zero-filled

    // The journal file: offset 0 of the journal lies at journalBase of the
    // file; the journal runs to the file's end (journalBytes, trailer included).
    HANDLE journal = INVALID_HANDLE_VALUE;
    std::uint64_t journalBase = 0;
    std::uint64_t journalBytes = 0;
    journal::Trailer trailer;

    // Read from the document header and the tail.
    HDC printerDC = nullptr;
    WORD headerFlags = 0;
    DWORD escapeBlockBytes = 0;
    DWORD escapeBlockStart = 0;
    std::uint64_t headerEnd = 0;  // journal offset past the header's DEVMODE
    HeaderStrings header;
    ImpositionSettings imposition;  // the configuration, set count, repeat count, order tables
    DocumentExtras extras;
    std::vector<DWORD> sizeTable;
    int pageOpen = 0;  // 1 while a page of the stream is being played
    bool pageStarted = false;  // StartPage called on the DC, EndPage not yet
    PageTable pages;
    // The journal's brushes, pens, fonts and font files, and the realised ones.
    PlayerObjects objects;

    // The current page's turn and scale on its side (play flags bits 0-4
    // hold its placement flags): the rotation pivot of a turned page, the
    // scale in 1/1000.
    LONG rotationPivot = 0;
    LONG pageScaleX = 1000, pageScaleY = 1000;
    // What the drawing records keep between records.
    DrawingState drawing;
    int pathNesting = 0;  // BEGIN_PATH escapes played less END_PATH ones
    // Sheet output: the side and page being played, indices into pages.
    std::size_t currentSide = kNoSide;
    std::size_t currentPage = 0;
    LONG pageCounter = 0;              // every page step; -1 once the document ends a page open
    WORD cellsPlayed = 0;              // 1-based cell of the page on its side
    DWORD physicalPagesPrinted = 0;    // for the manual duplex prompt
    HRGN pageClip = nullptr;           // the clip of the page being played
    DWORD outputState = 0;             // kOutputInstructionMode
    int transformSupport = kEscapeUntried;  // of the page transform escape
    int rectSupport = kEscapeUntried;       // of the page rectangle escape
    int graphicsMode = kGraphicsModeUnknown;

    // Fonts, text and escapes.
    PlayerFonts fonts;
    DWORD fontDownloadPosition = 0;  // added to font references while a DOWNLOADFACE replays

    // Back to the state WinMain starts from.
    void reset();
    // Sets the error code (the first failure stays) and answers it.
    int fail(int code = kPlayFailed);
    int error() const { return errorCode.load(); }
};

// Every failure path reports its code here; nothing is shown. Answers 1.
int jpReportError(PlayerContext& ctx, int code);

}  // namespace player
