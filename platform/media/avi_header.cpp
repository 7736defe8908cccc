#include "avi_header.h"

#include "dx/byte_reader.h"

namespace dx::media {
namespace {

constexpr DWORD fourCc(const char (&c)[5]) {
    return static_cast<DWORD>(static_cast<BYTE>(c[0])) | static_cast<DWORD>(static_cast<BYTE>(c[1])) << 8 |
           static_cast<DWORD>(static_cast<BYTE>(c[2])) << 16 | static_cast<DWORD>(static_cast<BYTE>(c[3])) << 24;
}

constexpr DWORD kMaxDimension = 16384;  // no video window is larger; a header claiming more is hostile

std::optional<AviHeader> mainHeader(ByteReader chunk) {
    AviHeader header;
    chunk(header.microSecondsPerFrame);
    chunk.skip(12);  // max bytes per second, padding, flags
    chunk(header.totalFrames);
    chunk.skip(12);  // initial frames, streams, suggested buffer size
    chunk(header.width);
    chunk(header.height);
    if (!chunk.ok() || header.width == 0 || header.height == 0 || header.width > kMaxDimension || header.height > kMaxDimension) return std::nullopt;
    return header;
}

}  // namespace

std::optional<AviHeader> readAviHeader(std::span<const BYTE> file) {
    ByteReader riff(file);
    if (riff.read<DWORD>() != fourCc("RIFF")) return std::nullopt;
    DWORD riffSize = riff.read<DWORD>();
    if (riff.read<DWORD>() != fourCc("AVI ") || !riff.ok() || riffSize < 4) return std::nullopt;
    // The chunks of the RIFF body, bounded by the body's claimed size and the file.
    ByteReader body = riff.window(12, std::min<std::uint64_t>(riffSize - 4, file.size() - 12));
    while (body.ok() && !body.atEnd()) {
        DWORD id = body.read<DWORD>(), size = body.read<DWORD>();
        std::span<const BYTE> content = body.bytes(size);
        if (!body.ok()) return std::nullopt;
        if (size % 2) body.skip(1);  // chunks are word aligned; a missing pad byte at the end is tolerated
        if (id != fourCc("LIST")) continue;
        ByteReader list(content);
        if (list.read<DWORD>() != fourCc("hdrl")) continue;
        // The first chunk of the header list is the main header.
        if (list.read<DWORD>() != fourCc("avih")) return std::nullopt;
        DWORD headerSize = list.read<DWORD>();
        std::span<const BYTE> header = list.bytes(headerSize);
        if (!list.ok() || headerSize < 40) return std::nullopt;
        return mainHeader(ByteReader(header));
    }
    return std::nullopt;
}

}  // namespace dx::media
