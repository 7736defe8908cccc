/*
 * Filters or checks settings text before it goes into PJL lines. Every public function first cuts
 * its span at the first NUL through untilNul; the two string builders then drop or unescape bytes,
 * while the two line checks only answer yes or no and leave the text unchanged.
 */
#include "templates/pjl_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace pscore {
namespace {

std::string_view untilNul(std::span<const char> text) {
    if (text.empty()) return {};
    const void* nul = std::memchr(text.data(), 0, text.size());
    std::size_t n = nul ? static_cast<const char*>(nul) - text.data() : text.size();
    return {text.data(), n};
}

// Bytes from 0x80 up are not controls, so accented letters in a job name pass.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

bool digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}
bool letters(std::string_view s) {
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

}  // namespace

std::string pjlQuotedValue(std::span<const char> text) {
    std::string out;
    for (char c : untilNul(text))
        if (c != '"' && !isControl(static_cast<unsigned char>(c))) out.push_back(c);
    return out;
}

std::string unescapedStringText(std::span<const char> text) {
    std::string out;
    std::string_view s = untilNul(text);
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The byte after a backslash is taken as it is, so a doubled backslash gives one. A lone
        // backslash at the end has nothing to escape and is kept.
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        out.push_back(s[i]);
    }
    return out;
}

bool isSpoolTimeLine(std::span<const char> text) {
    constexpr std::string_view kHead = "@PJL SET SPOOLTIME=\"";
    constexpr std::string_view kTail = "\"\r\n";
    // "ddd, dd MMM yyyy HH:mm:ss +hhmm"
    constexpr std::size_t kStampLength = 31;
    std::string_view line = untilNul(text);
    // 20 + 31 + 3 = 54 bytes. The exact length keeps the fixed positions read below within the
    // line.
    if (line.size() != kHead.size() + kStampLength + kTail.size()) return false;
    if (!line.starts_with(kHead) || !line.ends_with(kTail)) return false;
    std::string_view s = line.substr(kHead.size(), kStampLength);
    return letters(s.substr(0, 3)) && s.substr(3, 2) == ", " && digits(s.substr(5, 2)) && s[7] == ' ' &&
           letters(s.substr(8, 3)) && s[11] == ' ' && digits(s.substr(12, 4)) && s[16] == ' ' &&
           digits(s.substr(17, 2)) && s[19] == ':' && digits(s.substr(20, 2)) && s[22] == ':' &&
           digits(s.substr(23, 2)) && s[25] == ' ' && (s[26] == '+' || s[26] == '-') && digits(s.substr(27, 4));
}

namespace {

// The commands a line from the settings may not give: they change the
// printer language, start or end a job.
bool jobCommand(std::string_view line) {
    // Starts at the blank after @PJL, which the caller has checked. In "@PJL   enter LANGUAGE" the
    // word starts at 7 and ends before 12, and the upper-casing makes it ENTER.
    std::size_t at = line.find_first_not_of(' ', 4);
    const std::size_t end = std::min(line.find(' ', at == std::string_view::npos ? line.size() : at), line.size());
    std::string word(at == std::string_view::npos ? std::string_view() : line.substr(at, end - at));
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word == "ENTER" || word == "JOB" || word == "EOJ";
}

}  // namespace

bool isEmptyOrOnePjlLine(std::span<const char> text) {
    std::string_view line = untilNul(text);
    if (line.empty()) return true;
    if (!line.starts_with("@PJL ") || !line.ends_with("\r\n")) return false;
    // Taken off first, since CR and LF would fail the control test themselves.
    line.remove_suffix(2);
    // No control byte: no second line, no ESC of a UEL.
    for (char c : line)
        if (isControl(static_cast<unsigned char>(c))) return false;
    return !jobCommand(line);
}

}  // namespace pscore
