// The record a scroll bar or trackbar item keeps on its bar (property
// "DSS"), read once from the bar's template text.
#pragma once

#include <win/types.h>

namespace uic {

struct BarRecord {
    LONG minimum;
    LONG maximum;
    LONG page;
    LONG decimals;       // 1-3: the value text has that many decimals
    LONG suffix;         // written after the value text; 0 is "%"
    LONG tickFrequency;  // trackbars only
    LONG companion[4];   // control ids, 0 none; the first shows the value
};
static_assert(sizeof(BarRecord) == 40);

// "min,max,page,c1,c2,c3,c4,decimals,suffix" (scroll bar) or
// "min,max,page,ticks,c1,c2,c3,c4,decimals,suffix" (trackbar), the last field
// ended by ";" or the end; a field is its digits with an optional leading
// "-". Fields beyond the record are not read, huge numbers are clamped.
BarRecord parseBarText(LPCWSTR text, bool trackbar) noexcept;
// The value text of v: with 1-3 decimals the user's separator between the
// whole and the decimal part, then the suffix.
void formatBarValue(const BarRecord& r, LONG v, LPCWSTR separator, LPWSTR out, int capacity) noexcept;

}  // namespace uic
