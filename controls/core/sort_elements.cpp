// SortElements: quicksort with the median of the first, middle and last
// elements as pivot and a three-way partition; recursion goes into the
// smaller side, the loop continues with the bigger one, so the depth stays
// logarithmic.
#include "controls/sort_elements.h"

namespace uic {
namespace {

class Elements {
public:
    Elements(BYTE* base, SIZE_T size, CompareElementsFn compare) : base_(base), size_(size), compare_(compare) {}

    BYTE* at(SIZE_T i) const { return base_ + i * size_; }
    INT compare(SIZE_T i, SIZE_T j) const { return compare_(at(i), at(j)); }
    void swap(SIZE_T i, SIZE_T j) const {
        if (i != j) swapBytes(at(i), at(j), size_);
    }
    // Exchanges the runs of `count` elements starting at i and j.
    void swapRuns(SIZE_T i, SIZE_T j, SIZE_T count) const {
        if (count && i != j) swapBytes(at(i), at(j), count * size_);
    }
    Elements from(SIZE_T i) const { return Elements(at(i), size_, compare_); }

private:
    static void swapBytes(BYTE* a, BYTE* b, SIZE_T n) {
        for (SIZE_T k = 0; k < n; ++k) {
            const BYTE t = a[k];
            a[k] = b[k];
            b[k] = t;
        }
    }

    BYTE* base_;
    SIZE_T size_;
    CompareElementsFn compare_;
};

// Orders the first, middle and last elements so that the middle one is the
// smallest, the first the median and the last the largest.
void medianToFront(const Elements& e, SIZE_T middle, SIZE_T last) {
    if (e.compare(middle, 0) > 0) e.swap(middle, 0);
    if (e.compare(0, last) > 0) e.swap(0, last);
    if (e.compare(middle, 0) > 0) e.swap(middle, 0);
}

void sort(Elements e, SIZE_T count) {
    while (count > 2) {
        medianToFront(e, count / 2, count - 1);
        if (count == 3) {
            e.swap(0, 1);
            return;
        }
        // [0, equalEnd) equal to the pivot, [equalEnd, left) smaller,
        // (right, count) larger.
        SIZE_T equalEnd = 1, left = 1, right = count - 1;
        for (;;) {
            while (left <= right) {
                const INT c = e.compare(left, 0);
                if (c > 0) break;
                if (c == 0) e.swap(equalEnd++, left);
                ++left;
            }
            while (left <= right && e.compare(right, 0) > 0) --right;
            if (left > right) break;
            e.swap(left, right--);
        }
        // The equal elements move next to the meeting point.
        const SIZE_T smaller = left - equalEnd, larger = count - left;
        const SIZE_T moved = equalEnd < smaller ? equalEnd : smaller;
        e.swapRuns(0, left - moved, moved);
        if (smaller < larger) {
            sort(e, smaller);
            e = e.from(left);
            count = larger;
        } else {
            sort(e.from(left), larger);
            count = smaller;
        }
    }
    if (count == 2 && e.compare(0, 1) > 0) e.swap(0, 1);
}

}  // namespace

void SortElements(void* base, SIZE_T count, SIZE_T size, CompareElementsFn compare) noexcept {
    if (!base || size == 0 || !compare) return;
    sort(Elements(static_cast<BYTE*>(base), size, compare), count);
}

}  // namespace uic
