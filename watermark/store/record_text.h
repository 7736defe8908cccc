// The stored form of a watermark: twelve comma-separated fields x, y, R, G,
// B, angle, weight, italic, charset, size, face, text. The text is
// everything behind the eleventh comma, commas included.
#pragma once

#include <watermark/watermark_module.h>

namespace wm {

// A language string's number: its leading digits, saturating; 0 without.
LONG wmParseNumber(const WCHAR* digits) noexcept;

inline constexpr int kValueChars = 256;  // a value as the profile functions read it

// The built-in watermark: centred, black, upright, charset 1, 72 points, no text.
WatermarkRecord wmBuiltInRecord(const WCHAR* face) noexcept;

// Parses a stored value into `out`, field by field, each within its range
// (x and y within `halfExtent`); a field that is not a number of its range
// keeps `out`'s value for it. False, with `out` untouched, when the value
// has fewer than eleven commas: it is no watermark.
bool wmParseRecord(const WCHAR* value, LONG halfExtent, LONG sizeLimit, WatermarkRecord& out) noexcept;

// The stored form of a record into `out` (kValueChars characters).
void wmFormatRecord(const WatermarkRecord& record, WCHAR* out) noexcept;

// The text field of a stored value (behind its eleventh comma), or an empty
// text for a value that is no watermark; at most kTextChars characters.
void wmRecordText(const WCHAR* value, WCHAR* text) noexcept;

// The editor's record part to and from the parsed form.
WatermarkRecord wmRecordOfEditor(const WatermarkEditorRecord& editor) noexcept;
void wmRecordIntoEditor(const WatermarkRecord& record, WatermarkEditorRecord& editor) noexcept;

}  // namespace wm
