// Loading TrueType files into faces, and device fonts from their IFIMETRICS.
#include "font_face.h"

#include "dx/byte_reader.h"
#include "dx/text.h"
#include "win/sysinfo.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace dx::gdi {

// Builds FontFace descriptions from TrueType bytes, from host files and from the IFIMETRICS of
// device fonts. For a file, the table directories are checked first, then FreeType opens each
// face, then describe copies out names, charsets and metrics; one face refused refuses the whole
// file. Each described face shares ownership of its FontFile, which holds the bytes and the
// FreeType faces reading them. A deferred file is mapped and opened only when its data or a face
// is first asked for. This lock guards the FreeType work and is recursive, so a thread holding it
// can still call FontFile's methods.
std::recursive_mutex& freetypeLock() {
    static std::recursive_mutex lock;
    return lock;
}

namespace {

FileStamp stampOfStat(const struct stat& st) {
    // Seconds and nanoseconds become one number: 5 s and 7 ns give 5000000007. The change time is
    // kept beside the modification time because a program can set the latter back but not the
    // former.
    auto ns = [](const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return FileStamp{true, static_cast<std::int64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}

}  // namespace

FileStamp stampOf(const std::string& host) {
    struct stat st{};
    // A failure of any kind, not just a missing file, gives the empty stamp. stat follows symbolic
    // links, so the stamp is that of the link's target.
    return ::stat(host.c_str(), &st) == 0 ? stampOfStat(st) : FileStamp{};
}

namespace {

FT_Library library() {
    // Made at first use and kept; if FreeType cannot start, the null is kept too, and loading then
    // yields no faces.
    static FT_Library lib = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return lib;
}

// Both counters hold the next number to give out. They are atomic because numbers are also taken
// without freetypeLock(), as in facesOf.
std::atomic<ULONG> g_nextFileId{1};

// A file a driver is handed whole: its size must fit a ULONG.
constexpr unsigned long long kMaxFontFile = 0xFFFFFFFFull;
std::atomic<ULONG> g_nextTtUniq{1};

// Packs four letters the way a big-endian read of the file gives them, so the two compare as plain
// integers: "ttcf" is 0x74746366. The casts to BYTE keep a char with its high bit set from
// spreading into the other bytes.
constexpr uint32_t tag(const char (&t)[5]) { return uint32_t(BYTE(t[0])) << 24 | uint32_t(BYTE(t[1])) << 16 | uint32_t(BYTE(t[2])) << 8 | BYTE(t[3]); }

// The file offsets of its faces: one for a plain file, each member of a
// collection; none when the header or an offset is outside the file.
std::vector<uint32_t> faceOffsets(std::span<const BYTE> b) {
    ByteReader in(b);
    const uint32_t version = in.readBigEndian<uint32_t>();
    in.skip(4);  // the collection's version
    const uint32_t count = in.readBigEndian<uint32_t>();
    if (!in.ok()) return {};
    // Twelve bytes have been read by now whichever kind of file it is; in a plain file the count
    // is just other header bytes and is ignored. The single offset 0 means the table directory
    // starts the file.
    if (version != tag("ttcf")) return {0};
    // The limit bounds the loop below before a count from the file is acted on.
    if (count == 0 || count > 256) return {};
    std::vector<uint32_t> offsets;
    // The offsets follow the twelve header bytes directly, so those of a collection of two are
    // read from bytes 12 and 16. Whether they lead to a directory is left to directorySound.
    for (uint32_t i = 0; i < count; ++i) offsets.push_back(in.readBigEndian<uint32_t>());
    if (!in.ok()) return {};
    return offsets;
}

// A face's table directory lies in the file, every table inside it, and
// the tables of TrueType outlines are there.
bool directorySound(std::span<const BYTE> b, uint32_t offset) {
    const ByteReader file(b);
    // Two readers are used because d walks the directory from the face's offset, while the table
    // positions it reads count from the start of the file and are checked against the whole of it.
    ByteReader d = file.at(offset);
    const uint32_t version = d.readBigEndian<uint32_t>();
    const uint16_t tables = d.readBigEndian<uint16_t>();
    d.skip(6);  // the binary search fields
    if (!d.ok()) return false;
    // Other outline formats, such as the CFF fonts that start with OTTO, are turned away here.
    if (version != 0x00010000u && version != tag("true")) return false;
    if (tables == 0) return false;
    const uint32_t required[] = {tag("head"), tag("hhea"), tag("hmtx"), tag("maxp"), tag("cmap"), tag("loca"), tag("glyf")};
    size_t found = 0;
    for (uint16_t i = 0; i < tables; ++i) {
        const uint32_t name = d.readBigEndian<uint32_t>();
        d.skip(4);  // the checksum
        const uint32_t start = d.readBigEndian<uint32_t>(), length = d.readBigEndian<uint32_t>();
        // Applies to each table listed, needed or not: one that reaches past the end of the file
        // refuses the face.
        if (!d.ok() || !file.holds(start, length)) return false;
        if (std::find(std::begin(required), std::end(required), name) != std::end(required)) ++found;
    }
    return found >= std::size(required);
}

// A name of the face from its Windows (Unicode) name records, US English first.
std::u16string sfntName(FT_Face face, FT_UShort id) {
    std::u16string best;
    // Rank 0 is nothing found, 1 another language, 2 US English. A record replaces the best only
    // with a higher rank, so a German name followed by an English one yields the English, and of
    // two German names the first stays.
    int bestRank = 0;
    FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName n;
        if (FT_Get_Sfnt_Name(face, i, &n) || n.name_id != id || n.platform_id != TT_PLATFORM_MICROSOFT) continue;
        if (n.encoding_id != TT_MS_ID_UNICODE_CS && n.encoding_id != TT_MS_ID_SYMBOL_CS) continue;
        int rank = n.language_id == 0x409 ? 2 : 1;
        if (rank <= bestRank) continue;
        std::u16string s;
        // The record holds big-endian UTF-16 without a terminator: the bytes 00 41 give the letter
        // A. The test on k + 1 drops an odd last byte.
        for (FT_UInt k = 0; k + 1 < n.string_len; k += 2) s.push_back(static_cast<char16_t>(n.string[k] << 8 | n.string[k + 1]));
        best = s;
        bestRank = rank;
    }
    return best;
}

std::u16string fromLatin(const char* s) { return s ? utf8ToUtf16(s) : std::u16string(); }

BYTE familyOf(const TT_OS2* os2, bool fixed) {
    if (fixed) return FF_MODERN;
    // FreeType marks a missing OS/2 table by version 0xFFFF, so both a null pointer and that value
    // mean there is nothing to classify by.
    if (!os2 || os2->version == 0xFFFF) return FF_DONTCARE;
    const BYTE* p = os2->panose;
    // PANOSE is asked before the family class. The bytes 2, 11, x, 4 give FF_SWISS: the fourth is
    // not 9, and the second lies within 11 to 13. With 9 as the fourth the face counts as
    // FF_MODERN even when it is not flagged as fixed pitch.
    if (p[0] == 2) {
        if (p[3] == 9) return FF_MODERN;
        return p[1] >= 11 && p[1] <= 13 ? FF_SWISS : FF_ROMAN;
    }
    if (p[0] == 3) return FF_SCRIPT;
    if (p[0] == 4 || p[0] == 5) return FF_DECORATIVE;
    // Reached only when the first PANOSE byte is not 2 to 5. The class is the high byte: 0x0805
    // gives 8 and so FF_SWISS.
    switch (os2->sFamilyClass >> 8) {
        case 1: case 2: case 3: case 4: case 5: case 7: return FF_ROMAN;
        case 8: return FF_SWISS;
        case 10: return FF_SCRIPT;
        case 9: case 12: return FF_DECORATIVE;
        default: return FF_DONTCARE;
    }
}

void readMetrics(FT_Face face, const TT_OS2* os2, FontFace& f) {
    FaceMetrics& m = f.metrics;
    m.unitsPerEm = face->units_per_EM;
    m.xMin = static_cast<int>(face->bbox.xMin);
    m.yMin = static_cast<int>(face->bbox.yMin);
    m.xMax = static_cast<int>(face->bbox.xMax);
    m.yMax = static_cast<int>(face->bbox.yMax);
    // The table pointers FreeType returns belong to the face and are null for an absent table, so
    // the values are copied out and each pointer is tested.
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (hhea) {
        m.hheaAscender = hhea->Ascender;
        m.hheaDescender = hhea->Descender;
        m.hheaLineGap = hhea->Line_Gap;
        m.maxAdvance = hhea->advance_Width_Max;
        m.caretRise = hhea->caret_Slope_Rise;
        m.caretRun = hhea->caret_Slope_Run;
    }
    m.macAscender = m.hheaAscender;
    m.macDescender = m.hheaDescender;
    m.macLineGap = m.hheaLineGap;
    if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST))) {
        m.underlinePosition = post->underlinePosition;
        m.underlineSize = post->underlineThickness;
        // The angle is 16.16 fixed point: -786432 becomes -12.0 degrees.
        m.italicAngle = static_cast<double>(post->italicAngle) / 65536.0;
    }
    if (auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD))) m.lowestPpem = head->Lowest_Rec_PPEM;
    if (os2 && os2->version != 0xFFFF) {
        m.winAscent = os2->usWinAscent;
        m.winDescent = os2->usWinDescent;
        m.typoAscender = os2->sTypoAscender;
        m.typoDescender = os2->sTypoDescender;
        m.typoLineGap = os2->sTypoLineGap;
        m.avgCharWidth = os2->xAvgCharWidth;
        m.strikeoutPosition = os2->yStrikeoutPosition;
        m.strikeoutSize = os2->yStrikeoutSize;
        m.subscriptXSize = os2->ySubscriptXSize;
        m.subscriptYSize = os2->ySubscriptYSize;
        m.subscriptXOffset = os2->ySubscriptXOffset;
        m.subscriptYOffset = os2->ySubscriptYOffset;
        m.superscriptXSize = os2->ySuperscriptXSize;
        m.superscriptYSize = os2->ySuperscriptYSize;
        m.superscriptXOffset = os2->ySuperscriptXOffset;
        m.superscriptYOffset = os2->ySuperscriptYOffset;
        m.firstChar = os2->usFirstCharIndex;
        m.lastChar = os2->usLastCharIndex;
        // The first character serves as the default until a version 2 table names another; a
        // default of 0 there leaves it in place.
        m.defaultChar = m.firstChar;
        if (os2->version >= 2) {
            m.capHeight = os2->sCapHeight;
            m.xHeight = os2->sxHeight;
            if (os2->usDefaultChar) m.defaultChar = os2->usDefaultChar;
            m.breakChar = os2->usBreakChar;
        }
    }
    // Faces without the Windows metrics take them from the other tables.
    if (m.winAscent + m.winDescent <= 0) {
        m.winAscent = std::max(m.hheaAscender, m.yMax);
        // The hhea descender and yMin are negative below the baseline, while winDescent counts
        // downward as positive. A descender of -400 and a yMin of -450 give 450.
        m.winDescent = std::max(-m.hheaDescender, -m.yMin);
    }
    if (m.winAscent + m.winDescent <= 0) m.winAscent = m.unitsPerEm;
    // From here the order matters, since each gap is filled from values settled before it: the
    // typographic ascender feeds the cap height and x-height, and the x-height feeds the strikeout
    // position. An ascender of 1500 with the rest zero gives an x-height of 750 and a strikeout at
    // 375.
    if (m.typoAscender == 0 && m.typoDescender == 0) {
        m.typoAscender = m.hheaAscender;
        m.typoDescender = m.hheaDescender;
    }
    // The average is settled before the maximum, which may borrow it. When both are missing, each
    // ends as 1, so neither width is left at zero.
    if (m.avgCharWidth <= 0) m.avgCharWidth = std::max(1, m.maxAdvance / 2);
    if (m.maxAdvance <= 0) m.maxAdvance = m.avgCharWidth;
    if (m.capHeight == 0) m.capHeight = m.typoAscender;
    if (m.xHeight == 0) m.xHeight = m.typoAscender / 2;
    // An em of 2048 gives a stroke of 102. For an em of 16 the division gives 0, and max raises it
    // to 1.
    if (m.strikeoutSize == 0) m.strikeoutSize = std::max(1, m.unitsPerEm / 20);
    if (m.strikeoutPosition == 0) m.strikeoutPosition = m.xHeight / 2;
    if (m.underlineSize == 0) m.underlineSize = std::max(1, m.unitsPerEm / 20);
}

std::shared_ptr<FontFace> describe(FT_Face face, const std::shared_ptr<FontFile>& file, int index) {
    // Refuses what the rest relies on: sfnt tables, scalable outlines and an em within 16 to
    // 16384, which readMetrics divides and falls back on.
    if (!FT_IS_SFNT(face) || !FT_IS_SCALABLE(face) || face->units_per_EM < 16 || face->units_per_EM > 16384) return nullptr;
    if (face->num_glyphs <= 0) return nullptr;
    auto f = std::make_shared<FontFace>();
    // Selecting a character map also leaves it active on the FreeType face. Unicode is tried first
    // and the symbol map second; openDeferred repeats this same order, so change both together.
    bool unicode = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
    if (!unicode) {
        if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) != 0) return nullptr;
        f->symbol = true;
    }
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    f->family = sfntName(face, TT_NAME_ID_FONT_FAMILY);
    if (f->family.empty()) f->family = fromLatin(face->family_name);
    f->style = sfntName(face, TT_NAME_ID_FONT_SUBFAMILY);
    if (f->style.empty()) f->style = fromLatin(face->style_name);
    f->full = sfntName(face, TT_NAME_ID_FULL_NAME);
    // Built before the family is cut short below, so a long family name survives whole here. A
    // family "Foo" with the style "Bold" gives "Foo Bold".
    if (f->full.empty()) f->full = f->family + (f->style.empty() ? u"" : u" " + f->style);
    f->unique = sfntName(face, TT_NAME_ID_UNIQUE_ID);
    if (f->unique.empty()) f->unique = f->full;
    if (f->family.empty()) return nullptr;
    // Leaves room for the terminating NUL in a LOGFONT's face name of LF_FACESIZE units.
    f->family = f->family.substr(0, LF_FACESIZE - 1);
    bool bold = face->style_flags & FT_STYLE_FLAG_BOLD;
    f->italic = face->style_flags & FT_STYLE_FLAG_ITALIC;
    // The style flags are only a first answer; an OS/2 table replaces the italic flag, and the
    // weight too if it lies within 1 to 1000.
    f->weight = bold ? FW_BOLD : FW_NORMAL;
    if (os2 && os2->version != 0xFFFF) {
        if (os2->usWeightClass >= 1 && os2->usWeightClass <= 1000) f->weight = os2->usWeightClass;
        f->italic = os2->fsSelection & 1;
        std::memcpy(f->panose.data(), os2->panose, 10);
        std::memcpy(f->vendor.data(), os2->achVendID, 4);
        f->fsType = os2->fsType;
        f->unicodeRanges = {static_cast<DWORD>(os2->ulUnicodeRange1), static_cast<DWORD>(os2->ulUnicodeRange2),
                            static_cast<DWORD>(os2->ulUnicodeRange3), static_cast<DWORD>(os2->ulUnicodeRange4)};
        if (os2->version >= 1) {
            f->codePageRanges = {static_cast<DWORD>(os2->ulCodePageRange1), static_cast<DWORD>(os2->ulCodePageRange2)};
        }
    }
    f->fixedPitch = FT_IS_FIXED_WIDTH(face);
    f->pitchAndFamily = static_cast<BYTE>((f->fixedPitch ? FIXED_PITCH : VARIABLE_PITCH) | familyOf(os2, f->fixedPitch));
    // The three steps go from general to particular: the code page bits, then the symbol charset
    // instead of them for a symbol face, then ANSI when nothing was found. The list therefore ends
    // with at least one entry, which parseCatalogue also demands of a stored face.
    f->charsets = charsetsOfCodePages(f->codePageRanges[0]);
    if (f->symbol) f->charsets = {SYMBOL_CHARSET};
    if (f->charsets.empty()) f->charsets = {ANSI_CHARSET};
    // Worked out from the final italic and weight instead of being copied from the file, so the
    // three agree. Weight 700 italic sets both bits; weight 600 upright sets only FM_SEL_REGULAR.
    f->fsSelection = static_cast<USHORT>((f->italic ? FM_SEL_ITALIC : 0) | (f->weight >= FW_BOLD ? FM_SEL_BOLD : 0) |
                                         (!f->italic && f->weight < FW_BOLD ? FM_SEL_REGULAR : 0));
    f->glyphCount = static_cast<ULONG>(face->num_glyphs);
    readMetrics(face, os2, *f);
    f->file = file;
    f->index = index;
    // Taken after the last possible refusal, so a face that is turned down uses up no number.
    f->ttUniq = g_nextTtUniq++;
    return f;
}

}  // namespace

// FreeType's faces read straight from the file's bytes, so they are closed before the mapping is
// removed; the owned bytes, being a member, go after this body. A file that was not mapped has a
// null pointer here.
FontFile::~FontFile() {
    {
        std::lock_guard guard(freetypeLock());
        for (FT_Face face : faces) FT_Done_Face(face);
    }
    if (mapped) ::munmap(mapped, mappedSize);
}

bool FontFace::covers(BYTE charset) const {
    // DEFAULT_CHARSET is a request for any charset, so each face satisfies it.
    return charset == DEFAULT_CHARSET || std::find(charsets.begin(), charsets.end(), charset) != charsets.end();
}

std::vector<BYTE> charsetsOfCodePages(DWORD codePages1) {
    static constexpr struct {
        int bit;
        BYTE charset;
    } kBits[] = {{0, ANSI_CHARSET},        {1, EASTEUROPE_CHARSET}, {2, RUSSIAN_CHARSET},     {3, GREEK_CHARSET},
                 {4, TURKISH_CHARSET},     {5, HEBREW_CHARSET},     {6, ARABIC_CHARSET},      {7, BALTIC_CHARSET},
                 {8, VIETNAMESE_CHARSET},  {16, THAI_CHARSET},      {17, SHIFTJIS_CHARSET},   {18, GB2312_CHARSET},
                 {19, HANGUL_CHARSET},     {20, CHINESEBIG5_CHARSET}, {21, JOHAB_CHARSET},    {29, MAC_CHARSET},
                 {31, SYMBOL_CHARSET}};
    std::vector<BYTE> out;
    for (auto [bit, charset] : kBits) {
        // The result follows the table's order, lowest bit first: 0x00000005 gives ANSI_CHARSET,
        // then RUSSIAN_CHARSET. Bits the table does not list add nothing.
        if (codePages1 & (1u << bit)) out.push_back(charset);
    }
    return out;
}

namespace {

// The offsets of a file's faces, each with a sound table directory; none
// when any is not.
std::vector<uint32_t> soundFaceOffsets(std::span<const BYTE> bytes) {
    std::vector<uint32_t> offsets = faceOffsets(bytes);
    for (uint32_t offset : offsets) {
        if (!directorySound(bytes, offset)) return {};
    }
    return offsets;
}

// Opens the FreeType face of the file's next face; null when it does not
// open. The caller holds freetypeLock().
FT_Face openNextFace(FontFile& file) {
    FT_Library lib = library();
    FT_Face face = nullptr;
    // The index asked for is the number of faces open already, so faces must be opened in order
    // and entry i of the list is face i of the file. FreeType does not copy the bytes; they must
    // outlive the face.
    if (!lib || FT_New_Memory_Face(lib, file.bytes.data(), static_cast<FT_Long>(file.bytes.size()),
                                   static_cast<FT_Long>(file.faces.size()), &face)) {
        return nullptr;  // the faces opened so far close with the file
    }
    file.faces.push_back(face);
    return face;
}

// The faces of a file whose bytes it holds already.
FaceList facesOf(std::shared_ptr<FontFile> file) {
    // The directories are checked before FreeType is given the bytes, and a file that fails here
    // uses up no id.
    std::vector<uint32_t> offsets = soundFaceOffsets(file->bytes);
    if (offsets.empty()) return {};
    // Taken before any face is opened, so a file that FreeType or describe then refuses has still
    // used up its id.
    file->id = g_nextFileId++;
    FaceList faces;
    std::lock_guard guard(freetypeLock());
    if (!library()) return {};
    for (size_t i = 0; i < offsets.size(); ++i) {
        FT_Face face = openNextFace(*file);
        // Leaving here drops the last references to the file, whose destructor closes the faces
        // opened so far.
        if (!face) return {};
        auto described = describe(face, file, static_cast<int>(i));
        if (!described) return {};
        faces.push_back(std::move(described));
    }
    return faces;
}

// Maps a host file read-only; false (and `error` set to errno) when it
// cannot be opened or mapped. `st` is what fstat said of it.
bool mapHostFile(const std::string& host, FontFile& file, struct stat& st, int& error) {
    error = 0;
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved at each failure because the calls that follow, close among them, may
        // change it.
        error = errno;
        return false;
    }
    void* mapped = MAP_FAILED;
    // The open descriptor is asked, not the path, so the size and times are those of the very file
    // that gets mapped even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode) || st.st_size <= 0 || static_cast<unsigned long long>(st.st_size) > kMaxFontFile) {
        error = S_ISREG(st.st_mode) ? EFBIG : EINVAL;
    } else {
        // The mapping outlives the descriptor, which is closed right after.
        mapped = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped == MAP_FAILED) error = errno;
    }
    ::close(fd);
    if (mapped == MAP_FAILED) return false;
    // The fields are set only on success, so after a failure the destructor finds nothing to
    // unmap.
    file.mapped = mapped;
    file.mappedSize = static_cast<size_t>(st.st_size);
    file.bytes = std::span<const BYTE>(static_cast<const BYTE*>(mapped), file.mappedSize);
    return true;
}

void debugLine(const std::string& utf8) { OutputDebugStringW(utf8ToUtf16(utf8 + "\n").c_str()); }

// Opens a deferred file as it was described: the same stamp, as many faces,
// each with the character map describing it chose. The caller holds
// freetypeLock(). A file that changed meanwhile stays empty: this process
// prints nothing from it; the next one reads the catalogue afresh.
void openDeferred(FontFile& file) {
    // Cleared before the attempt, so the file is tried once: after a failure later calls find no
    // bytes and no faces, and do not touch the disk or repeat the message.
    file.deferred = false;
    struct stat st{};
    int error = 0;
    if (!mapHostFile(file.deferredHost, file, st, error)) {
        debugLine("font table: " + file.deferredHost + " cannot be read (" + std::strerror(error) + ")");
        return;
    }
    // The stamp is compared first; when it differs the directories are not read at all.
    bool sound = stampOfStat(st) == file.deferredStamp && soundFaceOffsets(file.bytes).size() == file.deferredFaces;
    while (sound && file.faces.size() < file.deferredFaces) {
        FT_Face face = openNextFace(file);
        // The map chosen is part of the face's state in FreeType, and a freshly opened face has
        // not been through describe, so the choice is made again here.
        sound = face && (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 || FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0);
    }
    if (sound) return;
    debugLine("font table: " + file.deferredHost + " changed since the font catalogue described it, skipped");
    for (FT_Face face : file.faces) FT_Done_Face(face);
    // The list is emptied after the faces are closed, or the destructor would close them a second
    // time. The mapping itself stays until then.
    file.faces.clear();
    file.bytes = {};
}

}  // namespace

FaceList loadFontFile(std::vector<BYTE> bytes, const std::u16string& name) {
    auto file = std::make_shared<FontFile>();
    file->name = name;
    file->owned = std::move(bytes);
    // A view into the vector just moved in, so owned must not grow or be replaced while the file
    // is in use.
    file->bytes = file->owned;
    return facesOf(std::move(file));
}

FaceList loadFontFile(const std::string& host, const std::u16string& name, int& error) {
    auto file = std::make_shared<FontFile>();
    file->name = name;
    struct stat st{};
    // An empty list with error 0 means the file was mapped but its contents were refused; any
    // other error is the errno of reaching it.
    if (!mapHostFile(host, *file, st, error)) return {};
    return facesOf(std::move(file));
}

std::shared_ptr<FontFile> deferredFontFile(const std::string& host, const std::u16string& name, const FileStamp& stamp, size_t faceCount) {
    // Nothing is read from disk and no file id is taken here. The host path, stamp and face count
    // are kept for openDeferred to hold the real file against.
    auto file = std::make_shared<FontFile>();
    file->name = name;
    file->deferred = true;
    file->deferredHost = host;
    file->deferredStamp = stamp;
    file->deferredFaces = faceCount;
    return file;
}

// Returns the next number, not a total, so the difference between two readings is how many were
// given out: 5 before and 8 after mean three. The take functions below advance the same counters
// without loading anything.
ULONG fontFileIdsUsed() { return g_nextFileId; }
ULONG trueTypeUniqsUsed() { return g_nextTtUniq; }
ULONG takeFontFileId() { return g_nextFileId++; }
ULONG takeTrueTypeUniq() { return g_nextTtUniq++; }

std::string fontEngineVersion() {
    FT_Int major = 0, minor = 0, patch = 0;
    std::lock_guard guard(freetypeLock());
    // When FreeType cannot start the numbers stay at zero and the text reads 0.0.0.
    if (FT_Library lib = library()) FT_Library_Version(lib, &major, &minor, &patch);
    return "FreeType " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) + ", faces 1";
}

std::span<const BYTE> FontFile::data() {
    std::lock_guard guard(freetypeLock());
    // The flag is tested under the lock, so of two threads asking at once one opens the file and
    // the other finds it done. The span returned is valid only as long as this FontFile lives.
    if (deferred) openDeferred(*this);
    return bytes;
}

FT_FaceRec_* FontFile::face(size_t index) {
    std::lock_guard guard(freetypeLock());
    if (deferred) openDeferred(*this);
    // An index past the end gives null, and so does each index of a deferred file that could not
    // be opened or had changed.
    return index < faces.size() ? faces[index] : nullptr;
}

namespace {

// A NUL-terminated UTF-16 string at a byte offset inside the record.
bool stringInside(const IFIMETRICS* ifi, PTRDIFF dp, std::u16string& out) {
    // The offset must lie past the fixed record, before its stated end, and be even. A negative
    // one fails the first comparison and so does not reach the cast to unsigned.
    if (dp < static_cast<PTRDIFF>(sizeof(IFIMETRICS)) || static_cast<ULONG>(dp) >= ifi->cjThis || (dp & 1)) return false;
    const BYTE* base = reinterpret_cast<const BYTE*>(ifi);
    out.clear();
    // Both bytes of a unit must lie inside: with cjThis 400, an offset of 396 leaves room for two
    // units, and if neither is zero the string is refused. The text gathered until then stays in
    // out, so callers must replace it after a failure.
    for (ULONG at = static_cast<ULONG>(dp); at + 1 < ifi->cjThis; at += 2) {
        char16_t c;
        std::memcpy(&c, base + at, 2);
        if (c == 0) return true;
        out.push_back(c);
    }
    return false;
}

}  // namespace

std::shared_ptr<const FontFace> deviceFace(const IFIMETRICS* ifi, ULONG index) {
    // The size is checked first because each later bound is measured against cjThis; the upper
    // limit of 1 MiB also bounds the copy kept at the end.
    if (!ifi || ifi->cjThis < sizeof(IFIMETRICS) || ifi->cjThis > (1u << 20)) return nullptr;
    auto f = std::make_shared<FontFace>();
    if (!stringInside(ifi, ifi->dpwszFamilyName, f->family) || !stringInside(ifi, ifi->dpwszFaceName, f->full)) return nullptr;
    // The family and face names are required, while the style may be missing and the unique name
    // falls back to the full one. Both assignments also discard a partial string.
    if (!stringInside(ifi, ifi->dpwszStyleName, f->style)) f->style.clear();
    if (!stringInside(ifi, ifi->dpwszUniqueName, f->unique)) f->unique = f->full;
    // An offset of zero means the font has no simulations. Any other must leave room for a whole
    // FONTSIM between the fixed part and the record's end.
    if (ifi->dpFontSim && (ifi->dpFontSim < static_cast<PTRDIFF>(sizeof(IFIMETRICS)) ||
                           static_cast<ULONG>(ifi->dpFontSim) + sizeof(FONTSIM) > ifi->cjThis)) {
        return nullptr;
    }
    if (ifi->fwdUnitsPerEm <= 0 || f->family.empty()) return nullptr;
    f->family = f->family.substr(0, LF_FACESIZE - 1);
    f->weight = ifi->usWinWeight ? ifi->usWinWeight : FW_NORMAL;
    f->italic = ifi->fsSelection & FM_SEL_ITALIC;
    f->fixedPitch = (ifi->jWinPitchAndFamily & 3) == FIXED_PITCH;
    f->pitchAndFamily = ifi->jWinPitchAndFamily;
    // A device font carries exactly one charset, the one its record names.
    f->charsets = {ifi->jWinCharSet};
    f->fsSelection = ifi->fsSelection;
    f->fsType = ifi->fsType;
    std::memcpy(f->panose.data(), &ifi->panose, 10);
    std::memcpy(f->vendor.data(), ifi->achVendId, 4);
    FaceMetrics& m = f->metrics;
    m.unitsPerEm = ifi->fwdUnitsPerEm;
    m.winAscent = ifi->fwdWinAscender;
    m.winDescent = ifi->fwdWinDescender;
    // Device fonts have no other tables to borrow a height from, as readMetrics does, so one
    // without a height is refused.
    if (m.winAscent + m.winDescent <= 0) return nullptr;
    m.typoAscender = ifi->fwdTypoAscender;
    m.typoDescender = ifi->fwdTypoDescender;
    m.typoLineGap = ifi->fwdTypoLineGap;
    // The record has a single set of these values, which fills both the hhea and the mac fields.
    m.hheaAscender = m.macAscender = ifi->fwdMacAscender;
    m.hheaDescender = m.macDescender = ifi->fwdMacDescender;
    m.hheaLineGap = m.macLineGap = ifi->fwdMacLineGap;
    // The average is at least 1 and the maximum at least the average: an average of 0 and a
    // maximum of 0 both become 1.
    m.avgCharWidth = std::max<int>(1, ifi->fwdAveCharWidth);
    m.maxAdvance = std::max<int>(m.avgCharWidth, ifi->fwdMaxCharInc);
    m.capHeight = ifi->fwdCapHeight;
    m.xHeight = ifi->fwdXHeight;
    m.underlinePosition = ifi->fwdUnderscorePosition;
    m.underlineSize = ifi->fwdUnderscoreSize;
    m.strikeoutPosition = ifi->fwdStrikeoutPosition;
    m.strikeoutSize = ifi->fwdStrikeoutSize;
    m.subscriptXSize = ifi->fwdSubscriptXSize;
    m.subscriptYSize = ifi->fwdSubscriptYSize;
    m.subscriptXOffset = ifi->fwdSubscriptXOffset;
    m.subscriptYOffset = ifi->fwdSubscriptYOffset;
    m.superscriptXSize = ifi->fwdSuperscriptXSize;
    m.superscriptYSize = ifi->fwdSuperscriptYSize;
    m.superscriptXOffset = ifi->fwdSuperscriptXOffset;
    m.superscriptYOffset = ifi->fwdSuperscriptYOffset;
    // The caret is a vector in the record: its y is the rise and its x the run.
    m.caretRise = ifi->ptlCaret.y;
    m.caretRun = ifi->ptlCaret.x;
    m.xMin = ifi->rclFontBox.left;
    // The font box has y pointing up, so its top is the largest y and its bottom the smallest.
    m.yMax = ifi->rclFontBox.top;
    m.xMax = ifi->rclFontBox.right;
    m.yMin = ifi->rclFontBox.bottom;
    m.firstChar = ifi->wcFirstChar;
    m.lastChar = ifi->wcLastChar;
    m.defaultChar = ifi->wcDefaultChar;
    m.breakChar = ifi->wcBreakChar;
    f->deviceIndex = index;
    const BYTE* record = reinterpret_cast<const BYTE*>(ifi);
    // Keeps the face's own copy of the whole record, strings and simulations included, so the face
    // does not depend on the caller's memory. The offsets count from the record's start and hold
    // in the copy as well.
    f->deviceRecord.assign(record, record + ifi->cjThis);
    return f;
}

}  // namespace dx::gdi
