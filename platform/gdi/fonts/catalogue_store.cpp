// The stored font catalogue's bytes: a marker line, then little-endian
// counts, stamps and face descriptions, strings by their length, and a
// sum of them all.
#include "catalogue_store.h"

#include "dx/byte_reader.h"

#include <cstring>
#include <type_traits>

namespace dx::gdi {
namespace {

// Turns a StoredCatalogue into one run of bytes and back, and tells whether the files it describes
// are unchanged. Writer and Reader hold the byte-level encoding, and writeFace and readFace are
// mirror images built on them, so a field added, dropped or moved in one must be in the other.
// catalogueBytes appends a sum over what it wrote; parseCatalogue checks marker, sum and metrics
// size in that order before it reads a field. Reading relies on a failure staying set in the
// reader, so most reads go unchecked and the verdict comes at the end.
constexpr std::string_view kMarker = "DXFONTCATALOGUE 1\n";
// A face's metrics go as the record they are in this build; the size makes
// a catalogue of a build with other metrics one that does not parse.
static_assert(std::is_trivially_copyable_v<FaceMetrics>);
constexpr std::uint32_t kMetricsSize = sizeof(FaceMetrics);

class Writer {
public:
    template <class T>
        requires std::is_integral_v<T>
    void operator()(T value) {
        // Goes lowest byte first whatever the host's byte order, so the 16-bit value 0x0102 is
        // stored as 02 01. A negative number goes as its two's complement: the 32-bit -2 is FE FF
        // FF FF. A bool has no unsigned counterpart, which is why callers cast flags to BYTE.
        for (size_t i = 0; i < sizeof(T); ++i) out_.push_back(static_cast<BYTE>(static_cast<std::make_unsigned_t<T>>(value) >> (8 * i)));
    }
    void raw(const void* data, size_t size) {
        const auto* p = static_cast<const BYTE*>(data);
        out_.insert(out_.end(), p, p + size);
    }
    void text(std::string_view s) {
        (*this)(static_cast<std::uint32_t>(s.size()));
        raw(s.data(), s.size());
    }
    // The length counts 16-bit units, not bytes: a family of five letters takes 4 + 10 bytes.
    void text(std::u16string_view s) {
        (*this)(static_cast<std::uint32_t>(s.size()));
        for (char16_t c : s) (*this)(static_cast<std::uint16_t>(c));
    }
    void stamp(const FileStamp& s) {
        (*this)(static_cast<BYTE>(s.exists));
        (*this)(s.size);
        (*this)(s.modified);
        (*this)(s.changed);
    }
    // Empties the writer, so it is the last call on one.
    std::vector<BYTE> take() { return std::move(out_); }

private:
    std::vector<BYTE> out_;
};

class Reader {
public:
    explicit Reader(std::span<const BYTE> bytes) : in_(bytes) {}
    template <class T>
    T get() {
        return in_.read<T>();
    }
    bool flag() {
        const BYTE b = in_.read<BYTE>();
        // A flag byte other than 0 or 1 fails the whole parse, so each flag has one stored form.
        if (b > 1) in_.fail();
        return b == 1;
    }
    std::string text8() {
        auto bytes = in_.array(get<std::uint32_t>(), 1);
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    std::u16string text16() {
        const std::uint32_t count = get<std::uint32_t>();
        // The units get a reader of their own over just this string's bytes; a count larger than
        // the bytes left fails in in_, where the final check sees it.
        ByteReader units(in_.array(count, 2));
        std::u16string s;
        for (std::uint32_t i = 0; i < count && units.ok(); ++i) s.push_back(units.read<char16_t>());
        return s;
    }
    FileStamp stamp() {
        FileStamp s;
        s.exists = flag();
        s.size = get<std::int64_t>();
        s.modified = get<std::int64_t>();
        s.changed = get<std::int64_t>();
        return s;
    }
    // A count of items each at least `least` bytes long, checked against the bytes left.
    std::uint32_t count(size_t least) {
        const std::uint32_t n = get<std::uint32_t>();
        // Dividing the bytes left keeps a huge count from overflowing a product. With 84 bytes
        // left and items of at least 42, a count of 2 passes and 3 fails. A failed count comes
        // back as 0, so loops over it do not start.
        if (n > in_.remaining() / least) in_.fail();
        return in_.ok() ? n : 0;
    }
    std::span<const BYTE> raw(size_t size) { return in_.bytes(size); }
    bool ok() const { return in_.ok(); }
    bool atEnd() const { return in_.atEnd(); }
    void fail() { in_.fail(); }

private:
    ByteReader in_;
};

template <size_t N, class T>
void writeArray(Writer& w, const std::array<T, N>& values) {
    for (T v : values) w(v);
}

template <size_t N, class T>
void readArray(Reader& r, std::array<T, N>& values) {
    // The element type comes from the field itself, as in writeArray, so both sides agree on the
    // width without naming it.
    for (T& v : values) v = r.get<T>();
}

void writeFace(Writer& w, const FontFace& f) {
    w.text(f.family);
    w.text(f.style);
    w.text(f.full);
    w.text(f.unique);
    w(static_cast<std::int32_t>(f.weight));
    w(static_cast<BYTE>(f.italic));
    w(static_cast<BYTE>(f.fixedPitch));
    w(f.pitchAndFamily);
    w(static_cast<std::uint32_t>(f.charsets.size()));
    w.raw(f.charsets.data(), f.charsets.size());
    writeArray(w, f.unicodeRanges);
    writeArray(w, f.codePageRanges);
    w(f.fsSelection);
    w(f.fsType);
    writeArray(w, f.panose);
    writeArray(w, f.vendor);
    w.raw(&f.metrics, sizeof f.metrics);
    w(f.glyphCount);
    w(static_cast<BYTE>(f.symbol));
    w(static_cast<std::int32_t>(f.index));
}

FontFace readFace(Reader& r) {
    FontFace f;
    f.family = r.text16();
    f.style = r.text16();
    f.full = r.text16();
    f.unique = r.text16();
    f.weight = r.get<std::int32_t>();
    f.italic = r.flag();
    f.fixedPitch = r.flag();
    f.pitchAndFamily = r.get<BYTE>();
    auto charsets = r.raw(r.count(1));
    f.charsets.assign(charsets.begin(), charsets.end());
    readArray(r, f.unicodeRanges);
    readArray(r, f.codePageRanges);
    f.fsSelection = r.get<USHORT>();
    f.fsType = r.get<USHORT>();
    readArray(r, f.panose);
    readArray(r, f.vendor);
    // A failed read gives a span of another size; the check keeps memcpy from reading past it.
    if (auto metrics = r.raw(sizeof f.metrics); metrics.size() == sizeof f.metrics) std::memcpy(&f.metrics, metrics.data(), sizeof f.metrics);
    f.glyphCount = r.get<ULONG>();
    f.symbol = r.flag();
    f.index = r.get<std::int32_t>();
    return f;
}

constexpr size_t kSumSize = 8;

// The smallest a stored file and a stored face can be, for bounding counts.
constexpr size_t kLeastFile = 4 + 25 + 4 + 1 + 4 + 4;
// The terms follow writeFace's order: four empty strings' lengths are 16, the weight 4, three
// single bytes 3, the charset count 4, and so on, 78 bytes besides the metrics. A field added to
// writeFace needs its size added here.
constexpr size_t kLeastFace = 16 + 4 + 3 + 4 + 16 + 8 + 4 + 10 + 4 + sizeof(FaceMetrics) + 4 + 1 + 4;

}  // namespace

// FNV-1a: a catalogue damaged anywhere is read again rather than believed.
std::uint64_t catalogueSum(std::span<const BYTE> bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (BYTE b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

std::vector<BYTE> catalogueBytes(const StoredCatalogue& catalogue) {
    Writer w;
    w.raw(kMarker.data(), kMarker.size());
    w(kMetricsSize);
    w.text(catalogue.key);
    w(static_cast<std::uint32_t>(catalogue.watched.size()));
    for (const auto& [path, stamp] : catalogue.watched) {
        w.text(path);
        w.stamp(stamp);
    }
    w(static_cast<std::uint32_t>(catalogue.files.size()));
    for (const StoredFontFile& file : catalogue.files) {
        w.text(file.host);
        w.stamp(file.stamp);
        w(file.faceCount);
        w(static_cast<BYTE>(file.usedFileId));
        w(file.uniqsUsed);
        w(static_cast<std::uint32_t>(file.faces.size()));
        for (const FontFace& face : file.faces) writeFace(w, face);
    }
    std::vector<BYTE> bytes = w.take();
    Writer sum;
    // The sum is encoded by a second writer, since it covers the bytes the first one produced and
    // cannot be part of them.
    sum(catalogueSum(bytes));
    std::vector<BYTE> tail = sum.take();
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

std::optional<StoredCatalogue> parseCatalogue(std::span<const BYTE> bytes) {
    // The length test comes first, so that memcmp and the two slices below stay inside the bytes.
    if (bytes.size() < kMarker.size() + kSumSize || std::memcmp(bytes.data(), kMarker.data(), kMarker.size()) != 0) return std::nullopt;
    const auto body = bytes.first(bytes.size() - kSumSize);
    if (ByteReader(bytes.last(kSumSize)).read<std::uint64_t>() != catalogueSum(body)) return std::nullopt;
    Reader r(body.subspan(kMarker.size()));
    if (r.get<std::uint32_t>() != kMetricsSize) return std::nullopt;
    StoredCatalogue catalogue;
    catalogue.key = r.text8();
    for (std::uint32_t n = r.count(4 + 25); n > 0 && r.ok(); --n) {
        // The path is read in its own statement because the order in which a call's arguments are
        // evaluated is not fixed, and the stamp must be read after it.
        std::string path = r.text8();
        catalogue.watched.emplace_back(std::move(path), r.stamp());
    }
    for (std::uint32_t n = r.count(kLeastFile); n > 0 && r.ok(); --n) {
        StoredFontFile file;
        file.host = r.text8();
        file.stamp = r.stamp();
        file.faceCount = r.get<std::uint32_t>();
        file.usedFileId = r.flag();
        file.uniqsUsed = r.get<std::uint32_t>();
        for (std::uint32_t f = r.count(kLeastFace); f > 0 && r.ok(); --f) {
            file.faces.push_back(readFace(r));
            const FontFace& face = file.faces.back();
            // A face is one of the file's, described before any id ran out.
            if (face.index < 0 || static_cast<std::uint32_t>(face.index) >= file.faceCount ||
                static_cast<std::uint32_t>(face.index) >= file.uniqsUsed || face.family.empty() || face.charsets.empty())
                r.fail();
        }
        // Faces come only from a file that took a file id, so faces without one contradict each
        // other.
        if (!file.faces.empty() && !file.usedFileId) r.fail();
        catalogue.files.push_back(std::move(file));
    }
    // Bytes left over after the last file are refused as well as bytes that ran short.
    if (!r.ok() || !r.atEnd()) return std::nullopt;
    return catalogue;
}

bool catalogueCurrent(const StoredCatalogue& catalogue) {
    // A path that could not be examined then and still cannot gives the same empty stamp twice and
    // counts as unchanged; one that has since appeared does not. The key is not compared here.
    for (const auto& [path, stamp] : catalogue.watched)
        if (stampOf(path) != stamp) return false;
    for (const StoredFontFile& file : catalogue.files)
        if (stampOf(file.host) != file.stamp) return false;
    return true;
}

}  // namespace dx::gdi
