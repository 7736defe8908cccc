// ExtraCharTable: the characters of each device face that are drawn from a
// substitute face, per model. Every model shares one list of 54 faces.
#pragma once

#include <win/types.h>

#include <span>

namespace rk {

struct FaceRecord {
    WCHAR name[32];
    LONG attributeA;  // -1 matches any value
    LONG attributeB;  // -1 matches any value
    LONG charSet;
    BYTE pitchAndFamily;
    BYTE flag;
};

struct SubstEntry {
    const WORD* characters;
    DWORD characterCount;
    const FaceRecord* substitute;
    const WORD* codes;
    DWORD codeCount;
};

struct FaceListEntry {
    FaceRecord face;
    DWORD entryCount;
    const SubstEntry* entries;
};

struct ExtraCharRow {
    const FaceListEntry* faces;
    DWORD faceCount;
};

inline constexpr int kExtraCharFaces = 54;

// The row of a model index 0-19; empty for any other index.
std::span<const FaceListEntry> extraCharFaces(LONG modelIndex) noexcept;

}  // namespace rk
