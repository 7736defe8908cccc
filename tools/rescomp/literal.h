// The text of a string literal: escapes \n \r \t \\ \" \0 \a \xH..., and ""
// for one quote. Source text is UTF-8.
#pragma once

#include "token.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

// As UTF-16; \x takes up to four hex digits and stands for one UTF-16 unit.
std::u16string wideText(const Token& literal);

// As bytes: a plain literal keeps its UTF-8 bytes and \x takes up to two hex
// digits (one byte); an L"..." literal becomes UTF-16LE.
std::vector<std::uint8_t> literalBytes(const Token& literal);

// A file name: only \\ and "" are escapes, other backslashes separate
// directories, so "res\logo.bmp" and "res\\logo.bmp" both work.
std::string fileNameText(const Token& literal);

// ASCII and Latin letters upper-cased, as resource names and types are stored.
std::u16string upperName(std::u16string name);

}  // namespace rescomp
