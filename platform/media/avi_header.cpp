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

constexpr DWORD kUncompressed = 0;  // BI_RGB

// The chunks of a RIFF body or list, each with its place in the file; false
// when a chunk's size runs past what holds it.
template <class Visit>
bool eachChunk(std::span<const BYTE> file, std::size_t start, std::size_t length, Visit visit) {
    ByteReader body = ByteReader(file).window(start, length);
    std::size_t at = start;
    while (body.ok() && !body.atEnd()) {
        DWORD id = body.read<DWORD>(), size = body.read<DWORD>();
        std::span<const BYTE> content = body.bytes(size);
        if (!body.ok()) return false;
        if (!visit(id, content, at + 8)) return true;
        at += 8 + size;
        if (size % 2) {
            body.skip(1);
            ++at;
        }
    }
    return true;
}

// The format of the first "vids" stream list of the header list.
std::optional<AviFrames> videoFormat(std::span<const BYTE> file, std::size_t hdrl, std::size_t length) {
    std::optional<AviFrames> format;
    eachChunk(file, hdrl + 4, length - 4, [&](DWORD id, std::span<const BYTE> list, std::size_t at) {
        if (id != fourCc("LIST") || list.size() < 4 || ByteReader(list).read<DWORD>() != fourCc("strl")) return true;
        bool video = false;
        eachChunk(file, at + 4, list.size() - 4, [&](DWORD part, std::span<const BYTE> content, std::size_t) {
            ByteReader r(content);
            if (part == fourCc("strh")) video = r.read<DWORD>() == fourCc("vids");
            if (part != fourCc("strf") || !video) return true;
            r.skip(4);  // header size
            AviFrames f;
            f.width = r.read<LONG>();
            f.height = r.read<LONG>();
            r.skip(2);  // planes
            f.bitCount = r.read<WORD>();
            const DWORD compression = r.read<DWORD>();
            if (r.ok() && compression == kUncompressed && (f.bitCount == 24 || f.bitCount == 32) && f.width > 0 &&
                f.width <= static_cast<LONG>(kMaxDimension) && f.height != 0 &&
                f.height >= -static_cast<LONG>(kMaxDimension) && f.height <= static_cast<LONG>(kMaxDimension))
                format = f;
            return false;
        });
        return !video;  // the first video stream decides
    });
    return format;
}

}  // namespace

std::optional<AviFrames> readAviFrames(std::span<const BYTE> file) {
    ByteReader riff(file);
    if (riff.read<DWORD>() != fourCc("RIFF")) return std::nullopt;
    DWORD riffSize = riff.read<DWORD>();
    if (riff.read<DWORD>() != fourCc("AVI ") || !riff.ok() || riffSize < 4) return std::nullopt;
    const std::size_t body = std::min<std::uint64_t>(riffSize - 4, file.size() - 12);
    std::optional<AviFrames> format;
    std::size_t movie = 0, movieLength = 0;
    eachChunk(file, 12, body, [&](DWORD id, std::span<const BYTE> content, std::size_t at) {
        if (id != fourCc("LIST") || content.size() < 4) return true;
        const DWORD kind = ByteReader(content).read<DWORD>();
        if (kind == fourCc("hdrl") && !format) format = videoFormat(file, at, content.size());
        if (kind == fourCc("movi") && movieLength == 0) {
            movie = at;
            movieLength = content.size();
        }
        return true;
    });
    if (!format || movieLength == 0) return std::nullopt;
    const std::uint64_t stride = (static_cast<std::uint64_t>(format->width) * format->bitCount + 31) / 32 * 4;
    const std::uint64_t rows = static_cast<std::uint64_t>(format->height < 0 ? -static_cast<std::int64_t>(format->height)
                                                                             : format->height);
    const std::uint64_t picture = stride * rows;
    eachChunk(file, movie + 4, movieLength - 4, [&](DWORD id, std::span<const BYTE> content, std::size_t at) {
        // Stream 0's frames: "00db" (uncompressed) or "00dc".
        const bool frame = (id & 0xFFFFu) == (fourCc("00db") & 0xFFFFu) &&
                           ((id >> 16) == (fourCc("00db") >> 16) || (id >> 16) == (fourCc("00dc") >> 16));
        // A frame too short to hold a picture keeps its place, with no bits.
        if (frame) format->frames.push_back({at, content.size() >= picture ? static_cast<std::size_t>(picture) : 0});
        return true;
    });
    return format;
}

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
