// The bounded reader of bytes that came from outside: journals, spool
// records, dialog templates, bitmaps, font files, stored settings. Every read
// is checked against the span where it happens; a read past its end sets the
// failure state, yields zeros and fails every later read, so a parser reads
// its fields plainly and checks ok() once where it decides. Offsets are
// checked without wrap-around, whatever the counts a file claims.
//
// Reads are little-endian, as the package's own records are; the
// big-endian ones serve font files. at() and window() reach into the bytes
// by offset (a table a directory points to) with the same checks.
// Usable in constant expressions.
#pragma once

#include "win/types.h"

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

namespace dx {

template <class T>
concept ByteScalar = std::is_integral_v<T> || std::is_enum_v<T> || std::is_same_v<T, float>;

class ByteReader {
public:
    constexpr ByteReader() = default;
    constexpr explicit ByteReader(std::span<const BYTE> in) : in_(in) {}

    // Little-endian scalars, a float by its bits, an enum by its underlying type.
    template <ByteScalar T>
    constexpr void operator()(T& value) {
        if constexpr (std::is_same_v<T, float>) {
            value = std::bit_cast<float>(read<DWORD>());
        } else if constexpr (std::is_enum_v<T>) {
            value = static_cast<T>(read<std::underlying_type_t<T>>());
        } else {
            value = load<T>(false);
        }
    }
    template <ByteScalar T, std::size_t N>
    constexpr void operator()(T (&values)[N]) {
        for (T& v : values) (*this)(v);
    }
    template <ByteScalar T>
    constexpr T read() {
        T value{};
        (*this)(value);
        return value;
    }
    // A big-endian integer (font files).
    template <std::integral T>
    constexpr T readBigEndian() {
        return load<T>(true);
    }
    // UTF-16 text up to its NUL, which is read too. Text that runs to the
    // end without one fails the reader; what was read is returned.
    std::u16string readText16() {
        std::u16string text;
        for (char16_t unit = read<char16_t>(); ok() && unit != 0; unit = read<char16_t>()) text.push_back(unit);
        return text;
    }
    // The next count bytes, or an empty span and the failure state.
    constexpr std::span<const BYTE> bytes(std::size_t count) {
        if (!take(count)) return {};
        return in_.subspan(position_ - count, count);
    }
    // The bytes of count items of itemSize each: the product is checked for
    // overflow and against the bytes left.
    constexpr std::span<const BYTE> array(std::uint64_t count, std::size_t itemSize) {
        if (itemSize != 0 && count > remaining() / itemSize) {
            failed_ = true;
            return {};
        }
        return bytes(static_cast<std::size_t>(count) * itemSize);
    }
    constexpr void skip(std::size_t count) { (void)take(count); }
    // On to the next multiple of unit counted from the start of the bytes.
    constexpr void align(std::size_t unit) {
        const std::size_t over = position_ % unit;
        if (over != 0) skip(unit - over);
    }
    constexpr void fail() { failed_ = true; }

    // A reader of the same bytes from offset on (positions stay counted from
    // the start); a failed one when offset lies beyond the end.
    constexpr ByteReader at(std::uint64_t offset) const {
        ByteReader from(in_);
        from.failed_ = failed_;
        from.skip(fits(offset) ? static_cast<std::size_t>(offset) : in_.size() + 1);
        return from;
    }
    // A reader of exactly the length bytes at offset (positions counted from
    // offset); a failed one when they do not all lie inside.
    constexpr ByteReader window(std::uint64_t offset, std::uint64_t length) const {
        if (failed_ || !holds(offset, length)) return failedReader();
        return ByteReader(in_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length)));
    }
    // The length bytes at offset lie inside the bytes.
    constexpr bool holds(std::uint64_t offset, std::uint64_t length) const {
        return fits(offset) && length <= in_.size() - offset;
    }

    constexpr std::size_t position() const { return position_; }
    constexpr std::size_t size() const { return in_.size(); }
    constexpr std::size_t remaining() const { return failed_ ? 0 : in_.size() - position_; }
    constexpr bool ok() const { return !failed_; }
    constexpr bool atEnd() const { return failed_ || position_ == in_.size(); }
    constexpr std::span<const BYTE> rest() const { return failed_ ? std::span<const BYTE>{} : in_.subspan(position_); }

private:
    static constexpr ByteReader failedReader() {
        ByteReader r;
        r.failed_ = true;
        return r;
    }
    constexpr bool fits(std::uint64_t offset) const { return offset <= in_.size(); }
    constexpr bool take(std::size_t count) {
        if (failed_ || count > in_.size() - position_) {
            failed_ = true;
            return false;
        }
        position_ += count;
        return true;
    }
    template <std::integral T>
    constexpr T load(bool bigEndian) {
        using U = std::make_unsigned_t<T>;
        U bits = 0;
        if (take(sizeof(T))) {
            const std::size_t first = position_ - sizeof(T);
            for (std::size_t i = 0; i < sizeof(T); ++i) {
                const BYTE b = in_[first + (bigEndian ? i : sizeof(T) - 1 - i)];
                if constexpr (sizeof(T) > 1) bits = static_cast<U>(bits << 8);
                bits = static_cast<U>(bits | b);
            }
        }
        return static_cast<T>(bits);
    }

    std::span<const BYTE> in_;
    std::size_t position_ = 0;
    bool failed_ = false;
};

}  // namespace dx
