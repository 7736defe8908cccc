// The spool record stream as the output hooks read it: a chain of records,
// each a 12-byte little-endian header {type, argument, tag} followed by the
// payload of the types that carry one.
#pragma once

#include "win/types.h"

#include <cstring>

namespace outhooks {

inline constexpr DWORD kSpoolRecordTag = 0xADD1;
inline constexpr DWORD kSpoolHeaderSize = 12;

enum SpoolRecordType : DWORD {
    SpoolSetName = 0,
    SpoolCaptureBegin = 1,
    SpoolCaptureEnd = 2,
    SpoolStreamDrop = 3,
    SpoolStreamReplay = 4,
    SpoolFileReplay = 5,
    SpoolFileSizeText = 6,
    SpoolFileSizeTextAdjusted = 7,
    SpoolFileSizeBinary = 8,
    SpoolStreamSizeText = 9,
    SpoolData = 15,
    SpoolDirectData = 16,
    SpoolSetPrinterData = 17,
    SpoolFileInsert = 18,
};

// Stream numbers count from 1; these two stand for "the last" and "all".
inline constexpr LONG kLastStream = -1;
inline constexpr LONG kAllStreams = -2;

struct SpoolRecordHeader {
    DWORD type;
    DWORD argument;  // payload length, or a stream number for the stream types
    DWORD tag;
};

inline DWORD readU32(const BYTE* p) {
    DWORD v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void writeU32(BYTE* p, DWORD v) { std::memcpy(p, &v, sizeof v); }

// The caller has checked that kSpoolHeaderSize bytes are there.
inline SpoolRecordHeader readHeader(const BYTE* p) {
    return {readU32(p), readU32(p + 4), readU32(p + 8)};
}

}  // namespace outhooks
