// Bounded little-endian byte writing and reading over a span: every journal
// record goes through these, field by field, never through a struct cast.
//
// Both are usable in constant expressions, so that a record's fixed part can
// state its size by being written: `fixedSize<T>()` counts the bytes its
// field list produces.
#pragma once

#include <dx/byte_reader.h>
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
concept JournalScalar = dx::ByteScalar<T>;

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

// Reads from a span: the platform's bounded reader, whose failure state a
// parser checks once at its end.
using ByteReader = dx::ByteReader;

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
