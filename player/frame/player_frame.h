// The program's frame: the command line, the window, the worker thread, the
// abort procedure, the messages of the language library and the shutdown.
#pragma once

#include "reader/abort_procedure.h"
#include "reader/player_context.h"
#include "reader/player_strings.h"

namespace player {

// Reads -j (journal path, may be quoted), -l (the language library's file
// name), -d (delete the journal at shutdown) and -p (ignored) from an 8-bit
// command line, terminating the values inside it. True when both -j and -l
// were seen and every value is acceptable.
bool jpParseCommandLine(PlayerContext& ctx, LPSTR line, LPSTR* journalPath, LPSTR* libraryName);
// Loads the language library, a bare file name, as data from the program's own folder.
HMODULE jpLoadLanguageLibrary(PlayerContext& ctx, LPCSTR name);

bool jpRegisterWindowClass(PlayerContext& ctx);
LRESULT jpWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The worker: its argument points to a slot holding the PlayerContext pointer.
DWORD jpPlaybackThread(LPVOID slot);
// Ends the document, frees everything and, with -d, deletes the journal
// when it is one of the driver's own in the temporary folder.
void jpShutdownPlayer(PlayerContext& ctx, bool unload);
void jpEndDocument(PlayerContext& ctx);
// Deletes the printer DC with what was realised for it: the cached brushes,
// pens and fonts and the page clip. The job on it is already ended or never began.
void jpDeletePrinterDc(PlayerContext& ctx);
// The journal is a TQK*.TMP file directly in the temporary folder.
bool jpIsOwnJournalPath(LPCSTR path);

}  // namespace player

// The program's entry.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
