/*
 * Gathers strings in a map ordered by language and id, then packs them into blocks of 16 slots in
 * a single walk. That walk relies on the map's order.
 */
#include "string_table.h"

namespace rescomp {

void StringTables::add(std::uint16_t language, std::uint16_t id, std::u16string text, const Location& where) {
    // The length is written as one 16-bit word, so a longer string could not be described.
    if (text.size() > 0xffff) throw ScriptError(where, "string " + std::to_string(id) + " is longer than 65535 characters");
    // try_emplace leaves an existing entry alone, so on a duplicate the iterator gives the first
    // definition's line.
    auto [it, inserted] = strings_.try_emplace({language, id}, Entry{std::move(text), where});
    if (!inserted) throw ScriptError(where, "string id " + std::to_string(id) + " is defined twice (first at line " + std::to_string(it->second.where.line) + ")");
}

std::vector<Resource> StringTables::blocks() const {
    std::vector<Resource> out;
    for (auto it = strings_.begin(); it != strings_.end();) {
        std::uint16_t language = it->first.first;
        // Id 35 falls in block 2, slot 3, and its resource is named 3.
        std::uint16_t block = static_cast<std::uint16_t>(it->first.second / 16);
        Resource r;
        r.type = ResourceId::number(kTypeString);
        r.name = ResourceId::number(static_cast<std::uint16_t>(block + 1));
        r.language = language;
        r.where = it->second.where;
        for (unsigned slot = 0; slot < 16; ++slot) {
            std::uint16_t id = static_cast<std::uint16_t>(block * 16 + slot);
            const std::u16string* text = nullptr;
            // The iterator advances only on a match. Ids are sorted, so after 16 slots it stands
            // at the next block or language.
            if (it != strings_.end() && it->first == std::make_pair(language, id)) {
                text = &it->second.text;
                ++it;
            }
            std::size_t length = text ? text->size() : 0;
            r.data.push_back(static_cast<std::uint8_t>(length & 0xff));
            r.data.push_back(static_cast<std::uint8_t>(length >> 8));
            if (text)
                for (char16_t unit : *text) {
                    r.data.push_back(static_cast<std::uint8_t>(unit & 0xff));
                    r.data.push_back(static_cast<std::uint8_t>(unit >> 8));
                }
        }
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace rescomp
