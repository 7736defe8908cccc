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
