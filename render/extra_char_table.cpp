/*
 * Builds, on first use, one constant table that links each device face to a substitute face for
 * three characters. The constructor turns the compact face rows into three parallel arrays, where
 * a face points to its entry and the entry points to its substitute. The lookup checks the model
 * index and returns a view of the same list for each valid model. The table lives until the
 * process ends, so the views and the pointers in them stay valid.
 */
#include "extra_char_table.h"

#include <settings/model.h>

#include <array>
#include <string_view>

namespace rk {
namespace {

// Serves as both the character list and the code list of an entry, so each character is paired
// with its own value. The length 3 is repeated as a literal where the entries are built and must
// change with it.
constexpr WORD kEuroAndZcaron[3] = {0x20AC, 0x017D, 0x017E};

// Compact source form of a row. `name` is the device face and `substitute` the face to draw from;
// they can differ, as in Eurostile and EuroStile.
struct FaceRow {
    std::u16string_view name;
    std::u16string_view substitute;
    BYTE pitchAndFamily;
};

// Table order. Pitch and family of the substitute: 66 script, 50 fixed
// pitch, 18 roman, 34 the others.
constexpr FaceRow kFaceRows[kExtraCharFaces] = {
    {u"Albertus MT", u"Albertus MT", 34},
    {u"Albertus MT Lt", u"Albertus MT Lt", 34},
    {u"Antique Olive CompactPS", u"Antique Olive CompactPS", 34},
    {u"Antique Olive Roman", u"Antique Olive Roman", 34},
    {u"Apple Chancery", u"Apple Chancery", 66},
    {u"Arial", u"Arial", 34},
    {u"AvantGarde", u"AvantGarde", 34},
    {u"BodoniPS", u"BodoniPS", 18},
    {u"Bodoni Poster", u"Bodoni Poster", 18},
    {u"Bodoni Poster Compressed", u"Bodoni Poster Compressed", 18},
    {u"Bookman", u"Bookman", 34},
    {u"Chicago", u"Chicago", 34},
    {u"ClarendonPS", u"ClarendonPS", 18},
    {u"Clarendon Light", u"Clarendon Light", 18},
    {u"Cooper Black", u"Cooper Black", 18},
    {u"Copperplate32bc", u"Copperplate32bc", 34},
    {u"Copperplate33bc", u"Copperplate33bc", 34},
    {u"CoronetPS", u"CoronetPS", 66},
    {u"CourierPS", u"CourierPS", 50},
    {u"Eurostile", u"EuroStile", 34},
    {u"Eurostile Bold", u"EuroStile Bold", 34},
    {u"Eurostile ExtendedTwo", u"EuroStile ExtendedTwo", 34},
    {u"Geneva", u"Geneva", 34},
    {u"GillSans", u"GillSans", 34},
    {u"GillSans Condensed", u"GillSans Condensed", 34},
    {u"GillSans ExtraBold", u"GillSans ExtraBold", 34},
    {u"GillSans Light", u"GillSans Light", 34},
    {u"Goudy", u"Goudy", 18},
    {u"Goudy ExtraBold", u"Goudy ExtraBold", 18},
    {u"Helvetica", u"Helvetica", 34},
    {u"Helvetica Condensed", u"Helvetica Condensed", 34},
    {u"Helvetica-Narrow", u"Helvetica-Narrow", 34},
    {u"Hoefler Text Regular", u"Hoefler Text Regular", 18},
    {u"Hoefler Text Black", u"Hoefler Text Black", 18},
    {u"Joanna MT", u"Joanna MT", 34},
    {u"Letter GothicPS", u"Letter GothicPS", 50},
    {u"Lubalin Graph", u"Lubalin Graph", 34},
    {u"MarigoldPS", u"MarigoldPS", 66},
    {u"Monaco", u"Monaco", 50},
    {u"Mona Lisa Recut", u"Mona Lisa Recut", 34},
    {u"NewCenturySchlbk", u"NewCenturySchlbk", 18},
    {u"New York", u"New York", 18},
    {u"Optima", u"Optima", 34},
    {u"Oxford", u"Oxford", 18},
    {u"Palatino", u"Palatino", 18},
    {u"StempelGaramond Roman", u"StempelGaramond Roman", 18},
    {u"Taffy", u"Taffy", 34},
    {u"Times", u"Times", 18},
    {u"Times New Roman", u"Times New Roman", 18},
    {u"Univers 45 Light", u"Univers 45 Light", 34},
    {u"Univers 55", u"Univers 55", 34},
    {u"Univers 57 Condensed", u"Univers 57 Condensed", 34},
    {u"Univers ExtendedPS", u"Univers ExtendedPS", 34},
    {u"ZapfChancery", u"ZapfChancery", 66},
};

// Both attributes are set to -1, the value that matches anything.
constexpr FaceRecord faceRecord(std::u16string_view name, LONG charSet, BYTE pitch, BYTE flag) {
    FaceRecord r{{}, -1, -1, charSet, pitch, flag};
    // Copies at most 31 characters into the zeroed 32-element array, so the last element stays
    // zero and the name is always terminated; a longer name would be cut.
    for (std::size_t i = 0; i < name.size() && i < 31; ++i) r.name[i] = name[i];
    return r;
}

// The arrays point into one another within the same object. A copied Table would still point into
// the original, so it must be used in place.
struct Table {
    std::array<FaceRecord, kExtraCharFaces> substitutes{};
    std::array<SubstEntry, kExtraCharFaces> entries{};
    std::array<FaceListEntry, kExtraCharFaces> faces{};

    Table() {
        for (int i = 0; i < kExtraCharFaces; ++i) {
            const FaceRow& row = kFaceRows[i];
            // The substitute carries charSet 204 and flag 1, while the device face below has 0 for
            // charSet, pitch and flag.
            substitutes[i] = faceRecord(row.substitute, 204, row.pitchAndFamily, 1);
            entries[i] = SubstEntry{kEuroAndZcaron, 3, &substitutes[i], kEuroAndZcaron, 3};
            // Each face gets exactly one entry, at its own index; a second one would need entries
            // that lie next to each other, since the list is a pointer and a count.
            faces[i] = FaceListEntry{faceRecord(row.name, 0, 0, 0), 1, &entries[i]};
        }
    }
};

// Constructed once, on the first call; the language makes concurrent first calls wait for it.
const Table& table() {
    static const Table t;
    return t;
}

}  // namespace

// The index is only checked for range and does not select a list. A negative or too large index
// gives an empty span.
std::span<const FaceListEntry> extraCharFaces(LONG modelIndex) noexcept {
    if (modelIndex < 0 || modelIndex >= static_cast<LONG>(ds::kModelCount)) return {};
    return table().faces;
}

}  // namespace rk
