// Font names as the generator writes and compares them.
#pragma once

#include <win/winddi.h>

namespace pscore {

// The longest name written into PostScript, in bytes.
inline constexpr DWORD kMaxPsFontName = 79;

// Makes a NUL-ended name safe as a PostScript name token, in place: a name
// from a font file or the font database can neither end the token nor add
// an operator. Bytes below 0x20, 0x7F and above become 'a' + byte mod 26;
// blank, ",", ".", "/", backslash, "%", "[", "]", "{", "}", "<" and ">"
// become "_"; "(" and ")" become "*". A longer name is cut to 79 bytes.
void pdlSanitizeFontName(char* name) noexcept;

// A name copied into a name buffer, cut to 79 bytes, always terminated.
void pdlCopyFontName(char (&out)[kMaxPsFontName + 1], const char* name) noexcept;

// An IFIMETRICS name (at offset from the record) in the ANSI code page,
// cut to 79 characters and terminated; empty when the offset is 0 or does
// not lie inside the record.
void pdlIfiAnsiName(const IFIMETRICS* ifi, PTRDIFF offset, char (&out)[kMaxPsFontName + 1]) noexcept;
// The same name as it is stored, cut to the buffer; empty when the offset lies outside.
void pdlIfiWideName(const IFIMETRICS* ifi, PTRDIFF offset, WCHAR (&out)[kMaxPsFontName + 1]) noexcept;

// Drops the maker's suffixes for comparison, in place: while the name is
// longer than two characters a final "MT", then "PS", then "MT" (any case,
// each at most once); then trailing blanks (never the first character).
void pdlNormalizeFontName(char* name) noexcept;

}  // namespace pscore
