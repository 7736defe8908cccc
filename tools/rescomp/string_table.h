// String tables as Windows stores them: RT_STRING block n (n = id/16 + 1)
// holds strings id (n-1)*16 .. (n-1)*16+15, each a WORD length followed by
// that many UTF-16 units, no terminator; an absent string has length 0.
#pragma once

#include "resource.h"

#include <map>

namespace rescomp {

class StringTables {
public:
    // Throws on an id given twice in one language, or a string over 65535 units.
    void add(std::uint16_t language, std::uint16_t id, std::u16string text, const Location& where);
    // One RT_STRING resource per (language, block) that has strings.
    std::vector<Resource> blocks() const;

private:
    struct Entry {
        std::u16string text;
        Location where;
    };
    std::map<std::pair<std::uint16_t, std::uint16_t>, Entry> strings_;  // (language, id)
};

}  // namespace rescomp
