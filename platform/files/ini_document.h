// The lines of an INI file, kept as they are so that a change rewrites only
// the lines it changes. Section and key names compare case-insensitively;
// the first section of a name is the one read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dx::files {

class IniDocument {
public:
    static IniDocument parse(std::u16string_view text);
    // The file's text, lines ended by CR LF.
    std::u16string text() const;

    std::vector<std::u16string> sectionNames() const;
    // Nothing when the section is absent.
    std::optional<std::vector<std::u16string>> keyNames(std::u16string_view section) const;
    // The entries of a section as "key=value" lines.
    std::optional<std::vector<std::u16string>> entries(std::u16string_view section) const;
    // A key's value, quotes around it removed; nothing when absent.
    std::optional<std::u16string> value(std::u16string_view section, std::u16string_view key) const;

    // Changes answer whether the text changed.
    bool setValue(std::u16string_view section, std::u16string_view key, std::u16string_view value);
    bool deleteKey(std::u16string_view section, std::u16string_view key);
    bool deleteSection(std::u16string_view section);
    bool replaceSection(std::u16string_view section, const std::vector<std::u16string>& entries);

private:
    enum class Kind { Other, Section, Entry };
    struct Line {
        Kind kind = Kind::Other;
        std::u16string text;  // as read, trimmed
        std::u16string name;  // the section's or the key's
        std::u16string value;
    };
    static Line parseLine(std::u16string_view text);
    // [begin, end) of the lines of the first section of the name, header included; begin npos when absent.
    std::pair<size_t, size_t> find(std::u16string_view section) const;
    size_t findKey(size_t begin, size_t end, std::u16string_view key) const;

    std::vector<Line> lines_;
};

}  // namespace dx::files
