// The per-document state of the output hooks and the record reader that acts
// on the buffers the generator sends.
#pragma once

#include "known_files.h"
#include <win/types.h>

namespace outhooks {

// What a session needs from its surroundings. The module points these at the
// spooler (or a plug-in) and at the message box; tests at their own. Every
// entry is set: a session opened with one missing stops the process.
struct SpoolServices {
    // Writes to the printer: the plug-in's SPLWritePrinter or WritePrinter.
    BOOL (*writePrinter)(HANDLE output, LPVOID buffer, DWORD count, LPDWORD written) noexcept;
    // Tells the user that a capture file could not be made or read.
    void (*showError)(DWORD error) noexcept;
    // Sets a REG_BINARY value on the named printer; failures are ignored.
    void (*setPrinterData)(LPCWSTR printer, LPCWSTR value, const BYTE* data, DWORD size) noexcept;
};

inline constexpr DWORD kSessionSignature = 0x44525347;  // "GSRD"
inline constexpr DWORD kStateStarted = 0x1;
inline constexpr DWORD kStateEnded = 0x2;
inline constexpr DWORD kStateAborted = 0x4;

struct SpoolSession {
    DWORD signature;
    HANDLE output;
    DWORD jobId;
    DWORD state;
    BOOL lastResult;
    HANDLE heap;
    HANDLE capture;        // INVALID_HANDLE_VALUE when none is open
    BOOL captureIsNamed;   // the open capture is a named file, kept on disk
    WCHAR* name;           // set by SpoolSetName; always terminated
    DWORD nameCapacity;    // bytes
    WCHAR* captureName;    // the named capture file being written
    BOOL capturing;
    BOOL firstBufferSeen;
    BOOL passThrough;
    DWORD streamCount;
    DWORD streamCapacity;
    HANDLE* streams;
    DWORD pendingType;
    DWORD pendingCount;
    SpoolServices services;
    KnownFiles* knownFiles;  // the files records may name; null: none
};

// Allocates a session writing to output; null when memory or its heap cannot
// be had. knownFiles passes to the session, which deletes it at close.
SpoolSession* openSession(HANDLE output, DWORD jobId, const SpoolServices& services, KnownFiles* knownFiles) noexcept;

// Closes the capture and every stored stream, last first, and frees the session.
void closeSession(SpoolSession* session) noexcept;

// The record reader: carries out the records of one buffer, or passes the
// buffer through for a plain stream. A bad record ends the document: the
// answer is FALSE, with ERROR_INVALID_DATA, now and for every later buffer.
BOOL writeSpoolBuffer(SpoolSession* session, const BYTE* buffer, DWORD count, DWORD* written) noexcept;

}  // namespace outhooks
