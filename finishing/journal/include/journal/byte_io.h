// Bounded little-endian byte writing and reading over a span: every journal
// record goes through these, field by field, never through a struct cast.
//
// Both are usable in constant expressions, so that a record's fixed part can
// state its size by being written: `fixedSize<T>()` counts the bytes its
// field list produces.
#pragma once

#include <win/types.h>

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace journal {

template <class T>
concept JournalScalar = std::is_integral_v<T> || std::is_enum_v<T> || std::is_same_v<T, float>;

// Writes into a span; a write that does not fit sets the overflow state,
// writes nothing and stops all later writes. A writer made without a span
// only counts.
class ByteWriter {
public:
    constexpr ByteWriter() = default;
    constexpr explicit ByteWriter(std::span<BYTE> out) : out_(out.data()), capacity_(out.size()) {}

    template <JournalScalar T>
    constexpr void operator()(const T& value) {
        if constexpr (std::is_same_v<T, float>) {
            (*this)(std::bit_cast<DWORD>(value));
        } else if constexpr (std::is_enum_v<T>) {
            (*this)(static_cast<std::underlying_type_t<T>>(value));
        } else {
            using U = std::make_unsigned_t<T>;
            U bits = static_cast<U>(value);
            if (!reserve(sizeof(T))) return;
            for (std::size_t i = 0; i < sizeof(T); ++i) {
                if (out_ != nullptr) out_[position_ + i] = static_cast<BYTE>(bits & 0xFFu);
                if constexpr (sizeof(T) > 1) bits = static_cast<U>(bits >> 8);
            }
            position_ += sizeof(T);
        }
    }
    template <JournalScalar T, std::size_t N>
    constexpr void operator()(const T (&values)[N]) {
        for (const T& v : values) (*this)(v);
    }
    constexpr void bytes(std::span<const BYTE> data) {
        if (!reserve(data.size())) return;
        if (out_ != nullptr)
            for (std::size_t i = 0; i < data.size(); ++i) out_[position_ + i] = data[i];
        position_ += data.size();
    }
    constexpr void fill(BYTE value, std::size_t count) {
        if (!reserve(count)) return;
        if (out_ != nullptr)
            for (std::size_t i = 0; i < count; ++i) out_[position_ + i] = value;
        position_ += count;
    }
    // Overwrites a byte already written (a run's control byte, decided after its data).
    constexpr void patch(std::size_t at, BYTE value) {
        if (out_ != nullptr && at < position_) out_[at] = value;
    }

    constexpr std::size_t position() const { return position_; }
    constexpr bool ok() const { return !overflow_; }
    constexpr bool counting() const { return out_ == nullptr; }

private:
    constexpr bool reserve(std::size_t count) {
        if (overflow_) return false;
        if (out_ != nullptr && count > capacity_ - position_) {
            overflow_ = true;
            return false;
        }
        return true;
    }

    BYTE* out_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t position_ = 0;
    bool overflow_ = false;
};

// Reads from a span; a read past its end sets the failure state, yields
// zeros and fails every later read, so a parser checks once at its end.
class ByteReader {
public:
    constexpr ByteReader() = default;
    constexpr explicit ByteReader(std::span<const BYTE> in) : in_(in) {}

    template <JournalScalar T>
    constexpr void operator()(T& value) {
        if constexpr (std::is_same_v<T, float>) {
            DWORD bits = 0;
            (*this)(bits);
            value = std::bit_cast<float>(bits);
        } else if constexpr (std::is_enum_v<T>) {
            std::underlying_type_t<T> raw{};
            (*this)(raw);
            value = static_cast<T>(raw);
        } else {
            using U = std::make_unsigned_t<T>;
            U bits = 0;
            if (take(sizeof(T))) {
                for (std::size_t i = sizeof(T); i-- > 0;) {
                    if constexpr (sizeof(T) > 1) bits = static_cast<U>(bits << 8);
                    bits = static_cast<U>(bits | in_[position_ - sizeof(T) + i]);
                }
            }
            value = static_cast<T>(bits);
        }
    }
    template <JournalScalar T, std::size_t N>
    constexpr void operator()(T (&values)[N]) {
        for (T& v : values) (*this)(v);
    }
    template <JournalScalar T>
    constexpr T read() {
        T value{};
        (*this)(value);
        return value;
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
    constexpr void fail() { failed_ = true; }

    constexpr std::size_t position() const { return position_; }
    constexpr std::size_t remaining() const { return failed_ ? 0 : in_.size() - position_; }
    constexpr bool ok() const { return !failed_; }
    constexpr bool atEnd() const { return failed_ || position_ == in_.size(); }
    constexpr std::span<const BYTE> rest() const { return failed_ ? std::span<const BYTE>{} : in_.subspan(position_); }

private:
    constexpr bool take(std::size_t count) {
        if (failed_ || count > in_.size() - position_) {
            failed_ = true;
            return false;
        }
        position_ += count;
        return true;
    }

    std::span<const BYTE> in_;
    std::size_t position_ = 0;
    bool failed_ = false;
};

// A fixed record part declares its fields once, in order, as
//   template <class Self, class IO> static constexpr void fields(Self& s, IO& io) { io(s.a); io(s.b); }
// which serves writing (Self const) and reading alike.
template <class T>
concept FixedPart = requires(const T& c, T& m, ByteWriter& w, ByteReader& r) {
    T::fields(c, w);
    T::fields(m, r);
};

template <FixedPart T>
constexpr void writeFixed(ByteWriter& w, const T& part) {
    T::fields(part, w);
}
template <FixedPart T>
constexpr void readFixed(ByteReader& r, T& part) {
    T::fields(part, r);
}
// The bytes a fixed part serialises to.
template <FixedPart T>
constexpr std::size_t fixedSize() {
    ByteWriter counter;
    writeFixed(counter, T{});
    return counter.position();
}
// A fixed part as the bytes it serialises to (an escape's input, say).
template <FixedPart T>
constexpr std::array<BYTE, fixedSize<T>()> fixedBytes(const T& part) {
    std::array<BYTE, fixedSize<T>()> bytes{};
    ByteWriter writer(bytes);
    writeFixed(writer, part);
    return bytes;
}

}  // namespace journal
