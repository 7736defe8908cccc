/*
 * Matches a name against a pattern in one scan that remembers the latest star and, on a mismatch,
 * lets it take one more character. The public function adds the ".*" rules around that scan.
 */
#include "wildcard.h"

#include "dx/text.h"

namespace dx::files {
namespace {

bool matchFrom(std::u16string_view p, std::u16string_view n) {
    size_t pi = 0, ni = 0, starP = std::u16string_view::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == u'?' || foldLower(p[pi]) == foldLower(n[ni]))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == u'*') {
            starP = pi++;
            starN = ni;
        } else if (starP != std::u16string_view::npos) {
            // For *ab against aab, the star first takes nothing, fails at the second a, then takes
            // one a and matches.
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == u'*') ++pi;
    return pi == p.size();
}

}  // namespace

bool matchesPattern(std::u16string_view pattern, std::u16string_view name) {
    if (pattern == u"*.*") return true;
    if (matchFrom(pattern, name)) return true;
    // For readme.* and the name readme, the stem alone is tried.
    return pattern.size() >= 2 && pattern.ends_with(u".*") && name.find(u'.') == std::u16string_view::npos &&
           matchFrom(pattern.substr(0, pattern.size() - 2), name);
}

}  // namespace dx::files
