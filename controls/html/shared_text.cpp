// Counted texts of the HTML item. The static empty header is read only: a
// text that holds it never writes through it, and releasing it does nothing.
#include "controls/html_item.h"
#include "controls/pool.h"

#include <win/sync.h>

#include <algorithm>
#include <cstring>

namespace uic {
namespace {

// Keeps strings in pool blocks made of a header followed directly by the characters, and shares a
// block between texts by counting references. Copying takes another reference; assign and append
// write in place only when the block has no other holder and is large enough, and otherwise move
// to a new block. An empty text points at one static header whose negative count marks it as
// neither shared nor freed.
struct EmptyText {
    SharedText::Header header;
    WCHAR nul;
};

const EmptyText kEmpty{{-1, 0, 0}, 0};

WCHAR* emptyChars() { return const_cast<WCHAR*>(&kEmpty.nul); }

size_t lengthOf(LPCWSTR text) {
    size_t n = 0;
    if (text)
        while (text[n]) ++n;
    return n;
}

// Keeps the block size within 32 bits: at two bytes a character, the limit plus the terminator
// takes 0x80000000 bytes, with room left for the header.
constexpr LONG kMaxLength = 0x3FFFFFFF;

}  // namespace

SharedText::SharedText() noexcept : chars_(emptyChars()) {}

SharedText::SharedText(LPCWSTR text) noexcept : chars_(emptyChars()) { assign(text); }

SharedText::SharedText(const SharedText& other) noexcept : chars_(emptyChars()) { *this = other; }

SharedText& SharedText::operator=(const SharedText& other) noexcept {
    if (this == &other || chars_ == other.chars_) return *this;
    if (other.header()->references < 0) {
        // The empty header (or any text marked not to share) is copied.
        assign(other.c_str(), static_cast<size_t>(other.length()));
        return *this;
    }
    release();
    // The other text holds its own reference, so releasing ours first cannot free the block taken
    // here.
    chars_ = other.chars_;
    InterlockedIncrement(&ownHeader()->references);
    return *this;
}

SharedText::~SharedText() { release(); }

void SharedText::release() noexcept {
    if (chars_ == emptyChars()) return;
    Header* h = ownHeader();
    if (h->references >= 0 && InterlockedDecrement(&h->references) <= 0) PoolFree(h);
    // Back to the empty state, so a second release does nothing.
    chars_ = emptyChars();
}

// Makes the buffer writable but does not carry the old characters over: a new block starts empty,
// and a failed allocation leaves the text empty.
bool SharedText::reserve(LONG capacity) noexcept {
    Header* h = chars_ == emptyChars() ? nullptr : ownHeader();
    if (h && h->references <= 1 && h->capacity >= capacity) return true;
    release();
    auto* fresh = static_cast<Header*>(PoolAlloc(sizeof(Header) + (static_cast<size_t>(capacity) + 1) * sizeof(WCHAR)));
    if (fresh == nullptr) return false;
    *fresh = Header{1, 0, capacity};
    chars_ = reinterpret_cast<WCHAR*>(fresh + 1);
    chars_[0] = 0;
    return true;
}

void SharedText::assign(LPCWSTR text, size_t length) noexcept {
    if (text == nullptr || length == 0) {
        release();
        return;
    }
    if (length > static_cast<size_t>(kMaxLength)) length = kMaxLength;
    // A source inside this text's own buffer is kept until copied.
    const bool inside = text >= chars_ && text <= chars_ + this->length();
    SharedText keep;
    // The extra reference raises a count of 1 to 2, so reserve must take a new block and the
    // source survives until keep goes out of scope.
    if (inside) keep = *this;
    if (!reserve(static_cast<LONG>(length))) return;
    std::memmove(chars_, text, length * sizeof(WCHAR));
    chars_[length] = 0;
    ownHeader()->length = static_cast<LONG>(length);
}

void SharedText::assign(LPCWSTR text) noexcept { assign(text, lengthOf(text)); }

void SharedText::append(LPCWSTR text, size_t length) noexcept {
    if (text == nullptr || length == 0) return;
    const size_t old = static_cast<size_t>(this->length());
    if (old + length > static_cast<size_t>(kMaxLength)) return;
    const LONG total = static_cast<LONG>(old + length);
    Header* h = chars_ == emptyChars() ? nullptr : ownHeader();
    if (h && h->references <= 1 && h->capacity >= total) {
        std::memmove(chars_ + old, text, length * sizeof(WCHAR));
    } else {
        // Building aside leaves this text unchanged if allocation fails, and keeps a source within
        // the old buffer readable. After the swap, joined releases the old block. For example,
        // adding 2 characters to 3 in a block of capacity 3 needs a new one of 5.
        SharedText joined;
        if (!joined.reserve(total)) return;
        std::memcpy(joined.chars_, chars_, old * sizeof(WCHAR));
        std::memcpy(joined.chars_ + old, text, length * sizeof(WCHAR));
        std::swap(chars_, joined.chars_);
    }
    chars_[total] = 0;
    ownHeader()->length = total;
}

void SharedText::append(LPCWSTR text) noexcept { append(text, lengthOf(text)); }

bool SharedText::operator==(const SharedText& other) const noexcept {
    return length() == other.length() &&
           std::memcmp(c_str(), other.c_str(), static_cast<size_t>(length()) * sizeof(WCHAR)) == 0;
}

}  // namespace uic
