/*
 * Splits INI text into classified lines, answers lookups on them, edits them in place and joins
 * them again. parse hands each raw line to parseLine, which keeps the trimmed text beside the name
 * and value cut from it; text() writes only the kept text, so comments and the spacing inside a
 * line survive edits elsewhere. Lookups and edits by section start with find, whose range begins
 * at the header line, and findKey then searches the lines after it. The ranges are plain indexes
 * into lines_, so an insert or erase makes them stale.
 */
#include "ini_document.h"

#include "dx/text.h"

namespace dx::files {
namespace {

std::u16string_view trim(std::u16string_view s) {
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
    return s;
}

std::u16string_view unquote(std::u16string_view s) {
    // Only a matching pair of quotes comes off, one layer deep; a lone quote, or a value that
    // opens with one kind and closes with the other, stays as it is. Blanks inside the quotes
    // survive.
    if (s.size() >= 2 && (s.front() == u'"' || s.front() == u'\'') && s.back() == s.front()) return s.substr(1, s.size() - 2);
    return s;
}

}  // namespace

IniDocument::Line IniDocument::parseLine(std::u16string_view raw) {
    Line line;
    std::u16string_view text = trim(raw);
    line.text = std::u16string(text);
    // Blank lines and comments stay Kind::Other with an empty name, so lookups pass over them
    // while text() still writes them back.
    if (text.empty() || text.front() == u';') return line;
    if (text.front() == u'[') {
        size_t close = text.find(u']');
        line.kind = Kind::Section;
        // For "[Fonts]" close is 6, so five characters from index 1 are taken. Without a closing
        // bracket the rest of the line is the name.
        line.name = std::u16string(trim(text.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1)));
        return line;
    }
    size_t equals = text.find(u'=');
    line.kind = Kind::Entry;
    line.name = std::u16string(trim(text.substr(0, equals)));
    // The first '=' divides: "a=b=c" has key a and value b=c. A line without '=' is still an
    // entry, named by the whole line, with an empty value.
    if (equals != std::u16string_view::npos) line.value = std::u16string(trim(text.substr(equals + 1)));
    return line;
}

IniDocument IniDocument::parse(std::u16string_view text) {
    IniDocument document;
    while (!text.empty()) {
        size_t end = text.find_first_of(u"\r\n");
        document.lines_.push_back(parseLine(text.substr(0, end)));
        if (end == std::u16string_view::npos) break;
        size_t next = end + 1;
        // CR LF is one line end, as is a lone CR or LF. Without this step every CR LF would add a
        // blank line.
        if (text[end] == u'\r' && next < text.size() && text[next] == u'\n') ++next;
        text.remove_prefix(next);
    }
    return document;
}

std::u16string IniDocument::text() const {
    std::u16string out;
    for (const auto& line : lines_) out += line.text + u"\r\n";
    return out;
}

std::pair<size_t, size_t> IniDocument::find(std::u16string_view section) const {
    size_t begin = std::u16string_view::npos;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != Kind::Section) continue;
        if (begin != std::u16string_view::npos) return {begin, i};
        if (equalsNoCase(lines_[i].name, section)) begin = i;
    }
    return {begin, lines_.size()};
}

size_t IniDocument::findKey(size_t begin, size_t end, std::u16string_view key) const {
    for (size_t i = begin + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Entry && equalsNoCase(lines_[i].name, key)) return i;
    return std::u16string_view::npos;
}

std::vector<std::u16string> IniDocument::sectionNames() const {
    std::vector<std::u16string> names;
    // A name that heads two sections is listed twice.
    for (const auto& line : lines_)
        if (line.kind == Kind::Section) names.push_back(line.name);
    return names;
}

std::optional<std::vector<std::u16string>> IniDocument::keyNames(std::u16string_view section) const {
    auto [begin, end] = find(section);
    if (begin == std::u16string_view::npos) return std::nullopt;
    std::vector<std::u16string> names;
    for (size_t i = begin + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Entry) names.push_back(lines_[i].name);
    return names;
}

std::optional<std::vector<std::u16string>> IniDocument::entries(std::u16string_view section) const {
    auto [begin, end] = find(section);
    if (begin == std::u16string_view::npos) return std::nullopt;
    std::vector<std::u16string> out;
    for (size_t i = begin + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Entry) out.push_back(lines_[i].text);
    return out;
}

std::optional<std::u16string> IniDocument::value(std::u16string_view section, std::u16string_view key) const {
    auto [begin, end] = find(section);
    if (begin == std::u16string_view::npos) return std::nullopt;
    size_t at = findKey(begin, end, key);
    if (at == std::u16string_view::npos) return std::nullopt;
    return std::u16string(unquote(lines_[at].value));
}

bool IniDocument::setValue(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    // Going through parseLine trims key and value just as if the line had been read from a file.
    Line entry = parseLine(std::u16string(key) + u"=" + std::u16string(value));
    auto [begin, end] = find(section);
    if (begin == std::u16string_view::npos) {
        lines_.push_back(parseLine(u"[" + std::u16string(section) + u"]"));
        lines_.push_back(std::move(entry));
        return true;
    }
    size_t at = findKey(begin, end, key);
    if (at != std::u16string_view::npos) {
        // This comparison is case-sensitive although the key search is not: writing COUNT=42 over
        // Count=42 is a change, and the new spelling replaces the old.
        if (lines_[at].text == entry.text) return false;
        lines_[at] = std::move(entry);
        return true;
    }
    // After the section's last non-blank line.
    size_t insert = end;
    while (insert > begin + 1 && lines_[insert - 1].text.empty()) --insert;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert), std::move(entry));
    return true;
}

bool IniDocument::deleteKey(std::u16string_view section, std::u16string_view key) {
    auto [begin, end] = find(section);
    if (begin == std::u16string_view::npos) return false;
    size_t at = findKey(begin, end, key);
    if (at == std::u16string_view::npos) return false;
    // Only the first match goes; a duplicate of the key further down the section becomes the one
    // value() finds.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

bool IniDocument::deleteSection(std::u16string_view section) {
    bool changed = false;
    // Each erase shifts the indexes, so the search starts again, and it goes on until no section
    // of that name is left.
    for (auto range = find(section); range.first != std::u16string_view::npos; range = find(section)) {
        auto [begin, end] = range;
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(begin), lines_.begin() + static_cast<std::ptrdiff_t>(end));
        changed = true;
    }
    return changed;
}

bool IniDocument::replaceSection(std::u16string_view section, const std::vector<std::u16string>& entries) {
    std::vector<Line> replacement;
    for (const auto& text : entries) {
        Line line = parseLine(text);
        // A header among the entries would start a new section in the middle of this one, so it is
        // dropped, as are blank lines. Comment lines are kept.
        if (line.kind != Kind::Section && !line.text.empty()) replacement.push_back(std::move(line));
    }
    auto [begin, end] = find(section);
    if (begin == std::u16string_view::npos) {
        lines_.push_back(parseLine(u"[" + std::u16string(section) + u"]"));
        for (auto& line : replacement) lines_.push_back(std::move(line));
        return true;
    }
    // Keep the blank lines that end the section.
    size_t last = end;
    while (last > begin + 1 && lines_[last - 1].text.empty()) --last;
    // Erasing from begin + 1 leaves the existing header with its own spelling.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(begin + 1), lines_.begin() + static_cast<std::ptrdiff_t>(last));
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(begin + 1), replacement.begin(), replacement.end());
    return true;
}

}  // namespace dx::files
