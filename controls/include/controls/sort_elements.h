// The core's sort: a quicksort with a three-way partition over elements of
// any size, exchanged byte by byte. Equal elements keep no particular order.
#pragma once

#include <win/types.h>

namespace uic {

using CompareElementsFn = INT (*)(const void* a, const void* b) noexcept;

void SortElements(void* base, SIZE_T count, SIZE_T size, CompareElementsFn compare) noexcept;

}  // namespace uic
