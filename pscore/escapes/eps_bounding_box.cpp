/*
 * Searches raw bytes for a bounding box comment and returns the first one followed by four
 * readable numbers. The search finds each candidate, and a reader starting just behind it takes
 * the numbers in turn, keeping its position between calls. A candidate that can't be read is
 * passed over and the search goes on.
 */
#include "escapes/eps_bounding_box.h"

#include <algorithm>
#include <string_view>

namespace pscore {
namespace {

constexpr std::string_view kComment = "%%BoundingBox:";
constexpr int kDecimalsCounted = 5;
constexpr int kLongestInteger = 9;  // no page is a billion points wide

bool isDigit(BYTE b) { return b >= '0' && b <= '9'; }
bool isBlank(BYTE b) { return b == ' ' || b == '\t'; }

class NumberReader {
public:
    NumberReader(std::span<const BYTE> data, std::size_t at) : data_(data), at_(at) {}

    // Line ends aren't skipped as blanks, so a number missing from the line fails instead of
    // coming from the next one. "-12.5" gives -12.5, "5." and ".5" are accepted, and a sign or
    // point without digits is not.
    std::optional<double> next() {
        while (at_ < data_.size() && isBlank(data_[at_])) ++at_;
        const bool negative = at_ < data_.size() && data_[at_] == '-';
        if (negative) ++at_;
        bool anyDigit = false;
        int digits = 0;
        double value = 0;
        for (; at_ < data_.size() && isDigit(data_[at_]); ++at_, ++digits, anyDigit = true) {
            value = value * 10 + (data_[at_] - '0');
        }
        // Leading zeros count towards this limit, decimals don't.
        if (digits > kLongestInteger) return std::nullopt;
        if (at_ < data_.size() && data_[at_] == '.') {
            ++at_;
            double scale = 0.1;
            for (int n = 0; at_ < data_.size() && isDigit(data_[at_]); ++at_, ++n, anyDigit = true) {
                // Further decimals are consumed but ignored: 1.1234567 reads as 1.12345.
                if (n < kDecimalsCounted) value += (data_[at_] - '0') * scale;
                scale /= 10;
            }
        }
        // The number ends at a blank or the line end.
        if (!anyDigit || (at_ < data_.size() && !isBlank(data_[at_]) && data_[at_] != '\r' && data_[at_] != '\n'))
            return std::nullopt;
        return negative ? -value : value;
    }

private:
    std::span<const BYTE> data_;
    std::size_t at_;
};

}  // namespace

std::optional<EpsBoundingBox> findEpsBoundingBox(std::span<const BYTE> data) noexcept {
    auto from = data.begin();
    while (true) {
        auto found = std::search(from, data.end(), kComment.begin(), kComment.end(),
                                 [](BYTE a, char b) { return a == static_cast<BYTE>(b); });
        if (found == data.end()) return std::nullopt;
        const auto at = static_cast<std::size_t>(found - data.begin()) + kComment.size();
        NumberReader numbers(data, at);
        std::optional<double> v[4];
        for (auto& n : v) n = numbers.next();
        if (v[0] && v[1] && v[2] && v[3]) return EpsBoundingBox{*v[0], *v[1], *v[2], *v[3]};
        // Moving one byte past the match guarantees progress. A value such as "(atend)" ends up
        // here, so a later comment can supply the numbers.
        from = found + 1;
    }
}

}  // namespace pscore
