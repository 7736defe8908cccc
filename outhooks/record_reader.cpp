// The record reader: acts on each record of a buffer in place. Every header,
// payload length and stream number is checked against what is there before
// it is used; a record that does not fit ends the document with an error.
#include "session_files.h"
#include "dwords.h"
#include "spool_session.h"

#include <dx/byte_reader.h>

#include <pscore/spool_record.h>

#include <win/errors.h>
#include <win/files.h>
#include <win/handleapi.h>

#include <algorithm>
#include <optional>
#include <string>

namespace outhooks {

namespace {

struct Record {
    DWORD type;
    DWORD argument;
    const BYTE* payload;
    DWORD available;  // bytes of the buffer behind the header

    // The payload the argument gives the length of, once payloadFits said it is there.
    dx::ByteReader payloadBytes() const { return dx::ByteReader({payload, argument}); }
};

using Consumed = std::optional<DWORD>;  // nothing: a bad record

// A payload the record's length says is there, and that is.
bool payloadFits(const Record& r) { return static_cast<LONG>(r.argument) >= 0 && r.argument <= r.available; }

struct StreamPick {
    enum Kind { None, One, All, Bad } kind;
    DWORD index;
};

StreamPick pickStream(const SpoolSession* s, DWORD argument, bool allowAll) {
    const auto n = static_cast<LONG>(argument);
    if (s->streamCount == 0) return {StreamPick::None, 0};
    if (n == pscore::kSpoolLastStream) return {StreamPick::One, s->streamCount - 1};
    if (n == pscore::kSpoolAllStreams && allowAll) return {StreamPick::All, 0};
    if (n >= 1 && static_cast<DWORD>(n) <= s->streamCount) return {StreamPick::One, static_cast<DWORD>(n) - 1};
    return {StreamPick::Bad, 0};
}

LONGLONG sizeOf(HANDLE file) {
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    return static_cast<LONGLONG>((static_cast<ULONGLONG>(high) << 32) | low);
}

Consumed setNameRecord(SpoolSession* s, const Record& r) {
    if (static_cast<LONG>(r.argument) <= 0) {
        if (s->name) s->name[0] = 0;
        return 0;
    }
    if (!payloadFits(r)) return std::nullopt;
    if (!setName(s, r.payloadBytes().readText16())) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        s->lastResult = FALSE;
    }
    return r.argument;
}

Consumed dropRecord(SpoolSession* s, const Record& r) {
    const StreamPick pick = pickStream(s, r.argument, true);
    if (pick.kind == StreamPick::Bad) return std::nullopt;
    if (pick.kind == StreamPick::All)
        while (s->streamCount > 0) dropStream(s, s->streamCount - 1);
    if (pick.kind == StreamPick::One) dropStream(s, pick.index);
    return 0;
}

Consumed replayRecord(SpoolSession* s, const Record& r) {
    const StreamPick pick = pickStream(s, r.argument, false);
    if (pick.kind == StreamPick::Bad) return std::nullopt;
    if (pick.kind == StreamPick::One) {
        s->capturing = FALSE;
        copyFile(s, s->streams[pick.index], true);
    }
    return 0;
}

Consumed streamSizeRecord(SpoolSession* s, const Record& r) {
    const StreamPick pick = pickStream(s, r.argument, false);
    if (pick.kind == StreamPick::Bad) return std::nullopt;
    if (pick.kind == StreamPick::One) writeSizeText(s, sizeOf(s->streams[pick.index]));
    return 0;
}

// The records that name a file: replay, insert and the three sizes.
Consumed fileRecord(SpoolSession* s, const Record& r) {
    if (!payloadFits(r)) return std::nullopt;
    dx::ByteReader name = r.payloadBytes();
    LONG adjustment = 0;
    if (r.type == pscore::kSpoolFileSizeTextAdjusted) {
        // The name is followed by a signed 32-bit adjustment; read, not patched.
        if (r.argument < 6) return std::nullopt;
        const DWORD nameBytes = r.argument - 4;
        name = name.window(0, nameBytes);
        adjustment = r.payloadBytes().at(nameBytes).read<LONG>();
    }
    HANDLE file = openNamedFile(s, name.readText16());
    if (file == INVALID_HANDLE_VALUE) return r.argument;
    switch (r.type) {
        case pscore::kSpoolFileReplay:
            s->capturing = FALSE;
            copyFile(s, file, true);
            break;
        case pscore::kSpoolFileInsert:
            copyFile(s, file, false);
            break;
        case pscore::kSpoolFileSizeText:
        case pscore::kSpoolFileSizeTextAdjusted:
            writeSizeText(s, sizeOf(file) + adjustment);
            break;
        case pscore::kSpoolFileSizeBinary: {
            BYTE value[4];
            writeU32(value, static_cast<DWORD>(sizeOf(file)));
            writeData(s, value, sizeof value);
            break;
        }
        default:
            break;
    }
    CloseHandle(file);
    return r.argument;
}

// Data whose header ends the buffer arrives at the start of the next one.
Consumed dataRecord(SpoolSession* s, const Record& r) {
    if (r.available == 0) {
        s->pendingType = r.type;
        s->pendingCount = r.argument;
        return 0;
    }
    if (r.argument > r.available) return std::nullopt;
    const bool ok = r.type == pscore::kSpoolDirectData ? writeToPrinter(s, r.payload, r.argument)
                                              : writeData(s, r.payload, r.argument);
    return ok ? r.argument : 0;
}

// Payload: value name, printer name (both UTF-16 with their NUL), then the
// data. Both names must end inside the payload, so the data size cannot
// come out negative.
Consumed printerDataRecord(SpoolSession* s, const Record& r) {
    if (!payloadFits(r)) return std::nullopt;
    dx::ByteReader in = r.payloadBytes();
    const std::u16string value = in.readText16();
    const std::u16string printer = in.readText16();
    if (!in.ok()) return std::nullopt;
    const std::span<const BYTE> data = in.rest();
    s->services.setPrinterData(printer.c_str(), value.c_str(), data.data(), static_cast<DWORD>(data.size()));
    return r.argument;
}

Consumed act(SpoolSession* s, const Record& r) {
    switch (r.type) {
        case pscore::kSpoolSetName:
            return setNameRecord(s, r);
        case pscore::kSpoolCaptureBegin:
            beginCapture(s);
            return 0;
        case pscore::kSpoolCaptureEnd:
            endCapture(s);
            return 0;
        case pscore::kSpoolStreamDrop:
            return dropRecord(s, r);
        case pscore::kSpoolStreamReplay:
            return replayRecord(s, r);
        case pscore::kSpoolFileReplay:
        case pscore::kSpoolFileSizeText:
        case pscore::kSpoolFileSizeTextAdjusted:
        case pscore::kSpoolFileSizeBinary:
        case pscore::kSpoolFileInsert:
            return fileRecord(s, r);
        case pscore::kSpoolStreamSizeText:
            return streamSizeRecord(s, r);
        case pscore::kSpoolData:
        case pscore::kSpoolDirectData:
            return dataRecord(s, r);
        case pscore::kSpoolSetPrinterData:
            return printerDataRecord(s, r);
        default:
            return 0;  // no such record: ignored
    }
}

void failBadRecord(SpoolSession* s) {
    s->lastResult = FALSE;
    s->pendingCount = 0;
    SetLastError(ERROR_INVALID_DATA);
}

// The rest of a data record whose header ended an earlier buffer.
DWORD writePending(SpoolSession* s, const BYTE* buffer, DWORD count) {
    const DWORD n = std::min(s->pendingCount, count);
    const bool ok = s->pendingType == pscore::kSpoolDirectData ? writeToPrinter(s, buffer, n) : writeData(s, buffer, n);
    s->pendingCount = ok ? s->pendingCount - n : 0;
    return ok ? n : 0;
}

}  // namespace

BOOL writeSpoolBuffer(SpoolSession* s, const BYTE* buffer, DWORD count, DWORD* written) noexcept {
    DWORD ignored = 0;
    if (!written) written = &ignored;
    *written = 0;
    if (!s || (count > 0 && !buffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::span<const BYTE> bytes(buffer, count);
    if (!s->firstBufferSeen) {
        s->firstBufferSeen = TRUE;
        dx::ByteReader first(bytes);
        s->passThrough = pscore::readSpoolHeader(first).tag != pscore::kSpoolTag || !first.ok();
    }
    if (s->passThrough) {
        const BOOL ok = s->services.writePrinter(s->output, const_cast<BYTE*>(buffer), count, written);
        s->lastResult = ok;
        return ok;
    }
    DWORD at = s->pendingCount > 0 ? writePending(s, buffer, count) : 0;
    while (at < count && s->lastResult) {
        dx::ByteReader in = dx::ByteReader(bytes).at(at);
        const pscore::SpoolHeader header = pscore::readSpoolHeader(in);
        if (!in.ok() || header.tag != pscore::kSpoolTag) {
            failBadRecord(s);
            break;
        }
        const std::span<const BYTE> rest = in.rest();
        const Record record{header.type, static_cast<DWORD>(header.length), rest.data(), static_cast<DWORD>(rest.size())};
        const Consumed used = act(s, record);
        if (!used) {
            failBadRecord(s);
            break;
        }
        at += pscore::kSpoolHeaderSize + *used;
    }
    *written = at;
    return s->lastResult;
}

}  // namespace outhooks
