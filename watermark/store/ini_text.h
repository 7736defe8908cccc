// Whether a watermark file's bytes are still INI text as the profile
// functions read it: UTF-16LE after its byte-order mark, UTF-8 after its,
// else one byte a character, with no NUL or other control character but
// tab, carriage return and line feed.
#pragma once

#include <win/types.h>

#include <cstddef>

namespace wm {

bool isIniText(const BYTE* bytes, std::size_t size);

}  // namespace wm
