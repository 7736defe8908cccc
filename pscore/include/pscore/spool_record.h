// The spool record stream between the generator, which writes it into the
// spool file, and the output hooks, which read it back: every byte of the
// job travels inside records, each a 12-byte little-endian header {type,
// length or argument, tag 0xADD1} followed by the payload of the types
// that carry one.
#pragma once

#include <dx/byte_reader.h>
#include <win/types.h>

#include <cstring>

namespace pscore {

enum SpoolRecordType : DWORD {
    kSpoolSetName = 0,
    kSpoolCaptureBegin = 1,
    kSpoolCaptureEnd = 2,
    kSpoolStreamDrop = 3,
    kSpoolStreamReplay = 4,
    kSpoolFileReplay = 5,
    kSpoolFileSizeText = 6,
    kSpoolFileSizeTextAdjusted = 7,
    kSpoolFileSizeBinary = 8,
    kSpoolStreamSizeText = 9,
    kSpoolData = 15,
    kSpoolDirectData = 16,
    kSpoolSetPrinterData = 17,
    kSpoolFileInsert = 18,
};

inline constexpr DWORD kSpoolTag = 0xADD1;
inline constexpr DWORD kSpoolHeaderSize = 12;
// The writer's record buffer: a data record holds at most this less a header.
inline constexpr DWORD kSpoolBufferSize = 32768;

// Stream numbers count from 1; these two stand for "the last" and "all".
inline constexpr LONG kSpoolLastStream = -1;
inline constexpr LONG kSpoolAllStreams = -2;

struct SpoolHeader {
    DWORD type;
    LONG length;  // payload bytes, or the argument of a type without payload
    DWORD tag;
};

inline void putSpoolHeader(BYTE* at, const SpoolHeader& h) {
    std::memcpy(at + 0, &h.type, 4);
    std::memcpy(at + 4, &h.length, 4);
    std::memcpy(at + 8, &h.tag, 4);
}

// The caller has checked that kSpoolHeaderSize bytes are there.
inline SpoolHeader getSpoolHeader(const BYTE* at) {
    SpoolHeader h;
    std::memcpy(&h.type, at + 0, 4);
    std::memcpy(&h.length, at + 4, 4);
    std::memcpy(&h.tag, at + 8, 4);
    return h;
}
// A header read from outside bytes (the output hooks' buffer): a header
// that ends early fails the reader.
inline SpoolHeader readSpoolHeader(dx::ByteReader& in) {
    SpoolHeader h;
    in(h.type);
    in(h.length);
    in(h.tag);
    return h;
}

static_assert(sizeof(DWORD) * 3 == kSpoolHeaderSize);

}  // namespace pscore
