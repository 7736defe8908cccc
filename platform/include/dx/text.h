// Text helpers shared by the whole platform: UTF-8/UTF-16 conversion and the
// one case-folding rule used wherever a comparison is case-insensitive.
#pragma once

#include "win/types.h"

#include <string>
#include <string_view>

namespace dx {

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

// The converters behind both, and behind MultiByteToWideChar and
// WideCharToMultiByte: an ill-formed sequence becomes one U+FFFD, or fails
// the whole conversion when strict. They append to out.
bool decodeUtf8(const BYTE* text, size_t length, bool strict, std::u16string& out);
bool encodeUtf8(const char16_t* text, size_t length, bool strict, std::string& out);

// The ANSI code page, for the platform's A forms and ANSI files: 1252, one
// byte per character, unless the process runs with 932 (Shift-JIS, one or
// two bytes). The five bytes 1252 leaves undefined stand for the C1
// controls of the same value, so every byte round-trips. A character the
// code page lacks becomes one '?' (a surrogate pair is one character); no
// best fit is made.
std::u16string ansiToWide(std::string_view text);
std::string wideToAnsi(std::u16string_view text);

// The process's ANSI code page: 1252, or 932 (DORVAX_ACP=932 at the first
// use). GetACP, IsDBCSLeadByte and every CP_ACP conversion follow it. false
// for any other page (nothing changes).
bool setAnsiCodePage(UINT codePage) noexcept;

// Case folding of one UTF-16 unit: ASCII, Latin-1, Latin Extended-A, Greek
// and Cyrillic, as Windows' CharUpperW/CharLowerW fold them.
WCHAR foldUpper(WCHAR c);
WCHAR foldLower(WCHAR c);
std::u16string toLower(std::u16string_view text);
std::u16string toUpper(std::u16string_view text);

// Case-insensitive comparison by the folding above: <0, 0, >0.
int compareNoCase(std::u16string_view a, std::u16string_view b);
inline bool equalsNoCase(std::u16string_view a, std::u16string_view b) { return compareNoCase(a, b) == 0; }

// Length of a terminated UTF-16 string; 0 for null.
size_t wideLength(const WCHAR* text);
// A terminated UTF-16 string as a view; empty for null.
inline std::u16string_view wideView(const WCHAR* text) { return text ? std::u16string_view(text, wideLength(text)) : std::u16string_view(); }

}  // namespace dx
