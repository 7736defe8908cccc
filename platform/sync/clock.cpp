// The settable wall clock and time zone, first taken from the environment.
#include "dx/clock.h"

#include <time.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace dx {
namespace {

constexpr FileTimeValue kUnixEpoch = 116'444'736'000'000'000ull;  // 1970-01-01 as a FILETIME value

enum class Mode { Host, Fixed, Offset };

struct Clocks {
    std::mutex lock;
    Mode mode = Mode::Host;
    FileTimeValue fixed = 0;
    LONGLONG offset = 0;
    TIME_ZONE_INFORMATION zone{};
};

void copyName(WCHAR (&target)[32], std::u16string_view name) {
    std::memset(target, 0, sizeof target);
    std::memcpy(target, name.data(), std::min<size_t>(name.size(), 31) * sizeof(WCHAR));
}

TIME_ZONE_INFORMATION fixedZone(LONG minutesEast) {
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = -minutesEast;
    std::u16string name = u"Coordinated Universal Time";
    if (minutesEast != 0) {
        LONG magnitude = minutesEast < 0 ? -minutesEast : minutesEast;
        char text[16];
        std::snprintf(text, sizeof text, "UTC%c%02d:%02d", minutesEast < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
        name.assign(text, text + std::strlen(text));
    }
    copyName(zone.StandardName, name);
    copyName(zone.DaylightName, name);
    return zone;
}

void loadEnvironment(Clocks& c) {
    c.mode = Mode::Host;
    c.zone = fixedZone(0);
    if (const char* fixed = std::getenv("DORVAX_FIXED_TIME")) {
        if (auto value = parseFixedTime(fixed)) {
            c.mode = Mode::Fixed;
            c.fixed = *value;
        }
    }
    if (const char* tz = std::getenv("DORVAX_TZ")) {
        if (auto minutes = parseTimeZoneOffset(tz)) c.zone = fixedZone(*minutes);
    }
}

Clocks& clocks() {
    static Clocks* instance = [] {
        auto* c = new Clocks;  // outlives static destructors that may ask the time
        loadEnvironment(*c);
        return c;
    }();
    return *instance;
}

FileTimeValue hostTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return kUnixEpoch + static_cast<FileTimeValue>(now.tv_sec) * 10'000'000ull +
           static_cast<FileTimeValue>(now.tv_nsec) / 100;
}

// Reads `count` digits at `pos`; false if any is not a digit.
bool digits(std::string_view text, size_t pos, size_t count, int& value) {
    if (pos + count > text.size()) return false;
    value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

FileTimeValue systemTimeNow() noexcept {
    Clocks& c = clocks();
    std::lock_guard guard(c.lock);
    switch (c.mode) {
    case Mode::Fixed: return c.fixed;
    case Mode::Offset: return hostTime() + static_cast<FileTimeValue>(c.offset);
    case Mode::Host: break;
    }
    return hostTime();
}

void setFixedTime(FileTimeValue time) noexcept {
    Clocks& c = clocks();
    std::lock_guard guard(c.lock);
    c.mode = Mode::Fixed;
    c.fixed = time;
}

void setTimeOffset(LONGLONG offset) noexcept {
    Clocks& c = clocks();
    std::lock_guard guard(c.lock);
    c.mode = Mode::Offset;
    c.offset = offset;
}

void useHostTime() noexcept {
    Clocks& c = clocks();
    std::lock_guard guard(c.lock);
    c.mode = Mode::Host;
}

TIME_ZONE_INFORMATION currentTimeZone() noexcept {
    Clocks& c = clocks();
    std::lock_guard guard(c.lock);
    return c.zone;
}

void setTimeZone(const TIME_ZONE_INFORMATION& zone) noexcept {
    Clocks& c = clocks();
    std::lock_guard guard(c.lock);
    c.zone = zone;
}

void setTimeZoneOffset(LONG minutesEastOfUtc) noexcept { setTimeZone(fixedZone(minutesEastOfUtc)); }

void resetClocksFromEnvironment() noexcept {
    Clocks& c = clocks();
    std::lock_guard guard(c.lock);
    loadEnvironment(c);
}

std::optional<FileTimeValue> parseFixedTime(std::string_view text) noexcept {
    if (!text.empty() && (text.back() == 'Z' || text.back() == 'z')) text.remove_suffix(1);
    int year, month, day, hour, minute, second, fraction = 0;
    if (text.size() < 19 || !digits(text, 0, 4, year) || text[4] != '-' || !digits(text, 5, 2, month) ||
        text[7] != '-' || !digits(text, 8, 2, day) || text[10] != 'T' || !digits(text, 11, 2, hour) ||
        text[13] != ':' || !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second)) {
        return std::nullopt;
    }
    if (text.size() > 19) {
        size_t count = text.size() - 20;
        if (text[19] != '.' || count < 1 || count > 3 || !digits(text, 20, count, fraction)) return std::nullopt;
        for (; count < 3; ++count) fraction *= 10;
    }
    SYSTEMTIME t{static_cast<WORD>(year), static_cast<WORD>(month), 0, static_cast<WORD>(day),
                 static_cast<WORD>(hour), static_cast<WORD>(minute), static_cast<WORD>(second),
                 static_cast<WORD>(fraction)};
    FileTimeValue value;
    if (!systemTimeToFileTime(t, value)) return std::nullopt;
    return value;
}

std::optional<LONG> parseTimeZoneOffset(std::string_view text) noexcept {
    if (!text.starts_with("UTC")) return std::nullopt;
    text.remove_prefix(3);
    if (text.empty()) return 0;
    const LONG sign = text[0] == '+' ? 1 : text[0] == '-' ? -1 : 0;
    if (sign == 0) return std::nullopt;
    text.remove_prefix(1);
    int hours = 0, minutes = 0;
    size_t hourDigits = text.size() >= 2 && text[1] != ':' ? 2 : 1;
    if (!digits(text, 0, hourDigits, hours)) return std::nullopt;
    text.remove_prefix(hourDigits);
    if (!text.empty()) {
        if (text.size() != 3 || text[0] != ':' || !digits(text, 1, 2, minutes) || minutes > 59) return std::nullopt;
    }
    const LONG total = hours * 60 + minutes;
    if (total > 14 * 60) return std::nullopt;
    return sign * total;
}

}  // namespace dx
