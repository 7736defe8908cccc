// Reading the journal: opening it by its trailer, the tail (document
// settings and size table), the record dispatcher the worker calls in a loop,
// and the document header that starts the job. Every read is bounded by the
// journal's end and parsed by the journal library's bounded reader.
#pragma once

#include "reader/player_context.h"

#include <journal/byte_io.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace player {

// The bytes left from the file position to the journal's end; 0 when the
// position is unknown.
std::uint64_t jpBytesLeft(PlayerContext& ctx);
// count bytes at the file position into out; error 1 when they would run
// past the journal's end or cannot be read (nothing is allocated then).
bool jpReadBytes(PlayerContext& ctx, std::uint64_t count, std::vector<BYTE>& out);
// Moves the file position count bytes on; error 1 past the journal's end.
bool jpSkipBytes(PlayerContext& ctx, std::uint64_t count);

// UTF-16 text stored as bytes, terminated; an odd last byte is dropped.
std::u16string jpTextOf(std::span<const BYTE> bytes);

// A fixed part of a record at the file position.
template <journal::FixedPart T>
bool jpReadPart(PlayerContext& ctx, T& part) {
    constexpr std::size_t size = journal::fixedSize<T>();
    std::vector<BYTE> bytes;
    if (!jpReadBytes(ctx, size, bytes)) return false;
    journal::ByteReader in(bytes);
    journal::readFixed(in, part);
    return in.ok();
}
// One scalar at the file position.
template <journal::JournalScalar T>
bool jpReadValue(PlayerContext& ctx, T& value) {
    std::vector<BYTE> bytes;
    if (!jpReadBytes(ctx, sizeof(T), bytes)) return false;
    journal::ByteReader in(bytes);
    in(value);
    return in.ok();
}

// The last 24 bytes of the file as a trailer; false when they cannot be read.
bool jpReadFileTrailer(PlayerContext& ctx, journal::Trailer& trailer);

// Opens the -j journal, checks its trailer, finds its base and shows the
// window as the document header asks. False when the journal cannot be played.
bool jpOpenJournal(PlayerContext& ctx);
// The document header asks for a hidden player.
bool jpQueryHiddenFlag(PlayerContext& ctx);

// The tail: trailer, document settings, size table, page table. Answers the error code.
int jpReadJournalTrailer(PlayerContext& ctx);
int jpReadDocumentSettings(const journal::Trailer& trailer, PlayerContext& ctx);
int jpReadSizeTable(const journal::Trailer& trailer, PlayerContext& ctx);

// Plays one record. Answers the error code.
int jpPlayNextRecord(PlayerContext& ctx);
// The handler that plays a record's body after its type byte, as the
// dispatcher calls it; an unknown type's handler fails.
using RecordHandler = int (*)(PlayerContext&);
RecordHandler jpRecordHandler(BYTE type);
int jpSkipDebugText(PlayerContext& ctx);
int jpPlayDocumentHeader(PlayerContext& ctx);
int jpStartJob(PlayerContext& ctx);
// A DEVMODE of the journal, for the imposition: length bytes at offset, or a
// u16 length there and then the DEVMODE. The file position is kept; empty
// on a failed read.
journal::Bytes jpReadJournalDevmode(PlayerContext& ctx, DWORD offset, WORD length);
// The DEVMODE's own size lies within the bytes stored and covers a public DEVMODE.
bool jpDevmodeHolds(std::span<const BYTE> devmode);
// The first sheet's orientation, copies and paper size into the DEVMODE.
void jpPatchStartDevmode(PlayerContext& ctx, std::vector<BYTE>& devmode);

}  // namespace player
