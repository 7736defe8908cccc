// The rendering host's private escapes: DrvEscape answers these itself and
// passes every other escape on to the generator. The journal player sends
// them; the interface half answers HOSTESC_QUERYEX at document-event time.
//
// A contract of bytes, not of code: it includes nothing but the platform's
// types and the journal's byte coding, so a sender below the rendering host
// may include it without depending on it. Each layout lists its fields once.
#pragma once

#include <journal/byte_io.h>
#include <win/types.h>

#include <cstddef>

namespace rk {

enum HostEscape : ULONG {
    HOSTESC_KEEPMACRO = 15030,  // the PDEV's macro state survives a reset
    HOSTESC_QUERY = 15206,      // in and out: {u16 kind, query block}
    HOSTESC_QUERYEX = 15212,    // in and out: a block that starts with a QueryExHead
};

// The render query's kinds: the first word of a HOSTESC_QUERY input, the
// kind of a HOSTESC_QUERYEX head, and the kind in-process callers hand the
// host object's render-query slot. The escapes answer page selection and
// substitution details; the slot answers them all.
enum RenderQueryKind : WORD {
    kQueryFixed3 = 3,
    kQueryFixed5 = 5,
    kQueryFixed6 = 6,
    kQueryBooklet = 7,
    kQueryPageSelect = 8,
    kQueryLayoutDefaults = 10,
    kQuerySubstCount = 11,
    kQuerySubstList = 12,
    kQuerySubstDetail = 13,
    kQueryFilePort = 22,
};

// The page-selection block: the pages the job holds and the entries asked
// for, then that many page numbers (u32 each) of the pages to print. Asked
// with no entries, the answer is the count of pages the selection holds.
struct PageSelectHead {
    DWORD pages = 0;
    DWORD count = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.pages), io(s.count);
    }
    bool operator==(const PageSelectHead&) const = default;
};
static_assert(journal::fixedSize<PageSelectHead>() == 8);
inline constexpr std::size_t kPageSelectEntryBytes = sizeof(DWORD);

// HOSTESC_QUERY's whole input for a page selection, before its entries.
struct PageSelectQuery {
    WORD kind = kQueryPageSelect;
    PageSelectHead head;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.kind), PageSelectHead::fields(s.head, io);
    }
    bool operator==(const PageSelectQuery&) const = default;
};
static_assert(journal::fixedSize<PageSelectQuery>() == 10);

// A device font as the substitution queries name it: its face (at most 32
// units, no terminator when full), weight, italic flag and character set.
inline constexpr std::size_t kSubstFaceChars = 32;
struct SubstFace {
    WCHAR name[kSubstFaceChars] = {};
    LONG weight = 0;
    LONG italic = 0;
    LONG charSet = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.name), io(s.weight), io(s.italic), io(s.charSet);
    }
    bool operator==(const SubstFace&) const = default;
};
static_assert(journal::fixedSize<SubstFace>() == 76);

// The substitution-detail block: the font, the count of its substituted
// characters, then one SubstDetailEntry for each.
struct SubstDetailHead {
    SubstFace face;
    BYTE count = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        SubstFace::fields(s.face, io), io(s.count);
    }
    bool operator==(const SubstDetailHead&) const = default;
};
static_assert(journal::fixedSize<SubstDetailHead>() == 77);

// One substituted character: the code drawn in its place and the font that
// draws it (-1 in weight, italic or character set: the device font's own).
struct SubstDetailEntry {
    WORD character = 0;
    WORD code = 0;
    SubstFace face;
    BYTE pitchAndFamily = 0;
    BYTE trueTypeOnly = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.character), io(s.code), SubstFace::fields(s.face, io), io(s.pitchAndFamily), io(s.trueTypeOnly);
    }
    bool operator==(const SubstDetailEntry&) const = default;
};
static_assert(journal::fixedSize<SubstDetailEntry>() == 82);

// HOSTESC_QUERY's whole input for substitution details, before its entries.
struct SubstDetailQuery {
    WORD kind = kQuerySubstDetail;
    SubstDetailHead head;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.kind), SubstDetailHead::fields(s.head, io);
    }
    bool operator==(const SubstDetailQuery&) const = default;
};
static_assert(journal::fixedSize<SubstDetailQuery>() == 79);

// The start of every HOSTESC_QUERYEX block: its length and the render
// query's kind.
struct QueryExHead {
    DWORD length = 0;
    WORD kind = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.length), io(s.kind);
    }
    bool operator==(const QueryExHead&) const = default;
};
static_assert(journal::fixedSize<QueryExHead>() == 6);

// The page-mark query (kind 21), which the interface half answers: after
// the head, the answer cell the answerer sets non-zero to ask for further
// marks; the mark's own fields follow it.
inline constexpr WORD kQueryExPageMarks = 21;
struct PageMarkHead {
    QueryExHead head;
    WORD reserved = 0;
    DWORD answer = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        QueryExHead::fields(s.head, io), io(s.reserved), io(s.answer);
    }
    bool operator==(const PageMarkHead&) const = default;
};
static_assert(journal::fixedSize<PageMarkHead>() == 12);
// Where the answer cell lies: the last field of the mark head.
inline constexpr std::size_t kPageMarkAnswerAt = journal::fixedSize<PageMarkHead>() - sizeof(DWORD);

}  // namespace rk
