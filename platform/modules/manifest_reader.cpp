// A bounded reader of the XML subset manifests use: a declaration,
// comments, elements with quoted attributes, character references and the
// five named entities. Text between elements is skipped; nothing outside
// the bytes is read, and depth and size are capped.
#include "manifest_reader.h"

#include "dx/text.h"

#include <cctype>
#include <string_view>

namespace dx::modules {
namespace {

// Compared with the raw input, so UTF-8 text converted from UTF-16 may come out longer than this.
constexpr size_t kLargestManifest = 1u << 20;
// The root is depth 0, so 17 levels are accepted. This bounds the recursion of element().
constexpr int kDeepest = 16;

// One parsed element, owning its whole subtree by value. Names keep their prefixes, and text
// content is not stored.
struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<Element> children;
    // Null means the attribute is absent, which differs from a present but empty value. The
    // pointer goes stale once attributes changes.
    const std::string* attribute(std::string_view key) const {
        for (const auto& [k, v] : attributes)
            if (k == key) return &v;
        return nullptr;
    }
};

// A recursive-descent parser with a single cursor, pos_. A false result ends the whole parse: the
// cursor may then stand anywhere, and nothing backtracks. The text is only viewed, so it must
// outlive the parser; the returned tree holds its own copies.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::optional<Element> document() {
        // The result of skipMisc() can be ignored: an unfinished comment leaves the cursor on its
        // '<', and element() then fails because '!' cannot start a name.
        skipProlog();
        Element root;
        if (!element(root, 0)) return std::nullopt;
        skipMisc();
        // Also catches an unfinished comment after the root, since skipMisc() leaves the cursor in
        // front of it.
        if (pos_ != text_.size()) return std::nullopt;  // one root only
        return root;
    }

private:
    // Relies on pos_ never passing the end, where substr would throw. Near the end substr returns
    // fewer characters, so the comparison is simply false.
    bool starts(std::string_view s) const { return text_.substr(pos_, s.size()) == s; }
    bool atEnd() const { return pos_ >= text_.size(); }
    void spaces() {
        while (!atEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n')) ++pos_;
    }
    bool skipPast(std::string_view end) {
        size_t at = text_.find(end, pos_);
        if (at == std::string_view::npos) return false;
        pos_ = at + end.size();
        return true;
    }
    // Comments and processing instructions between the parts of the document.
    bool skipMisc() {
        for (;;) {
            spaces();
            if (starts("<!--")) {
                if (!skipPast("-->")) return false;
            } else if (starts("<?")) {
                if (!skipPast("?>")) return false;
            } else {
                return true;
            }
        }
    }
    void skipProlog() { skipMisc(); }

    // Bytes from 0x80 up are accepted undecoded, so UTF-8 names pass whole. The casts matter
    // because isalnum is undefined for negative values.
    static bool nameChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-' || c == '.' ||
               (static_cast<unsigned char>(c) & 0x80);
    }
    bool name(std::string& out) {
        size_t start = pos_;
        while (!atEnd() && nameChar(text_[pos_])) ++pos_;
        if (pos_ == start) return false;
        out.assign(text_.substr(start, pos_ - start));
        return true;
    }
    // An attribute value with its references resolved.
    bool value(std::string& out) {
        if (atEnd() || (text_[pos_] != '"' && text_[pos_] != '\'')) return false;
        // Only the same kind of quote ends the value, so "it's" may hold an apostrophe.
        char quote = text_[pos_++];
        while (!atEnd() && text_[pos_] != quote) {
            char c = text_[pos_];
            if (c == '<') return false;
            if (c == '&') {
                // reference() moves the cursor past the ';' itself, so the loop continues without
                // the step below.
                if (!reference(out)) return false;
                continue;
            }
            out.push_back(c);
            ++pos_;
        }
        // The text ran out before the closing quote.
        if (atEnd()) return false;
        ++pos_;
        return true;
    }
    // Resolves one reference with the cursor on '&' and appends a single character. For "&#x41;"
    // ref is "#x41" and the digits "41" give 4 * 16 + 1 = 65, which is 'A'.
    bool reference(std::string& out) {
        size_t end = text_.find(';', pos_);
        // Leaves at most nine characters between '&' and ';', so a stray '&' cannot claim a
        // semicolon far away.
        if (end == std::string_view::npos || end - pos_ > 10) return false;
        std::string_view ref = text_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        if (ref == "amp") out += '&';
        else if (ref == "lt") out += '<';
        else if (ref == "gt") out += '>';
        else if (ref == "quot") out += '"';
        else if (ref == "apos") out += '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
            unsigned long code = 0;
            bool hex = ref[1] == 'x';
            std::string_view digits = ref.substr(hex ? 2 : 1);
            if (digits.empty()) return false;
            for (char d : digits) {
                // Letters count as digits only in hexadecimal, where 'f' becomes 5 + 10 = 15; in a
                // decimal reference they give -1 and are refused.
                int v = std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                        : hex && std::isxdigit(static_cast<unsigned char>(d)) ? (std::tolower(static_cast<unsigned char>(d)) - 'a' + 10)
                                                                               : -1;
                if (v < 0) return false;
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(v);
                if (code > 0x10FFFF) return false;
            }
            // Zero must be refused here as well, since readManifest() looks for NUL characters
            // before references are resolved.
            if (code == 0 || code >= 0x80) return false;  // identities are ASCII
            out += static_cast<char>(code);
        } else {
            return false;
        }
        return true;
    }
    // Starts with the cursor on '<' and, on success, leaves it just past the element's final '>'.
    // The caller can therefore carry on with whatever follows.
    bool element(Element& out, int depth) {
        if (depth > kDeepest || atEnd() || text_[pos_] != '<') return false;
        ++pos_;
        if (!name(out.name)) return false;
        for (;;) {
            // Remembered to tell whether any white space was skipped. The two tag endings need
            // none and are tested first, but a="1"b="2" is refused at the second name.
            size_t before = pos_;
            spaces();
            if (atEnd()) return false;
            if (starts("/>")) {
                pos_ += 2;
                return true;
            }
            if (text_[pos_] == '>') {
                ++pos_;
                break;
            }
            if (pos_ == before) return false;  // attributes are apart
            std::string key, v;
            if (!name(key)) return false;
            spaces();
            if (atEnd() || text_[pos_] != '=') return false;
            ++pos_;
            spaces();
            if (!value(v)) return false;
            // Keys are compared with their prefixes, so two different prefixes on the same local
            // name count as two attributes.
            if (out.attribute(key)) return false;  // once each
            out.attributes.emplace_back(std::move(key), std::move(v));
        }
        // Content: children, comments and text, then the end tag.
        for (;;) {
            // Jumping to the next '<' drops the text in between unexamined. Finding none means the
            // element was never closed.
            size_t lt = text_.find('<', pos_);
            if (lt == std::string_view::npos) return false;
            pos_ = lt;
            if (starts("</")) {
                pos_ += 2;
                std::string closing;
                // The end tag must repeat the full name, prefix included.
                if (!name(closing) || closing != out.name) return false;
                spaces();
                if (atEnd() || text_[pos_] != '>') return false;
                ++pos_;
                return true;
            }
            if (starts("<!--")) {
                if (!skipPast("-->")) return false;
                continue;
            }
            // A CDATA section may contain '<', so it has to be skipped as a unit. This test and
            // the comment test must precede the refusal of "<!" below, which would match both.
            if (starts("<![CDATA[")) {
                if (!skipPast("]]>")) return false;
                continue;
            }
            // Refuses document type declarations, so no entities can be defined beyond the
            // built-in five, and processing instructions inside an element.
            if (starts("<?") || starts("<!")) return false;
            // Limits one element's direct children; each child has its own allowance.
            if (out.children.size() >= 256) return false;
            out.children.emplace_back();
            // The reference to back() stays valid during the recursion, because the call adds only
            // to the child's own vector and not to this one.
            if (!element(out.children.back(), depth + 1)) return false;
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
};

// The local part of a name ("asmv1:assembly" is "assembly").
std::string_view local(const std::string& name) {
    size_t colon = name.rfind(':');
    return colon == std::string::npos ? std::string_view(name) : std::string_view(name).substr(colon + 1);
}

// Only name and version are mandatory, and the version must parse. Other attributes that are
// absent stay empty strings.
std::optional<AssemblyIdentity> identityOf(const Element& e) {
    AssemblyIdentity id;
    auto take = [&](const char* key, std::string& into) {
        if (const std::string* v = e.attribute(key)) into = *v;
    };
    take("type", id.type);
    take("name", id.name);
    take("version", id.version);
    take("processorArchitecture", id.processorArchitecture);
    take("publicKeyToken", id.publicKeyToken);
    take("language", id.language);
    if (id.name.empty() || !assemblyVersion(id.version)) return std::nullopt;
    return id;
}

// Returns the first direct child with that local name, whatever its prefix. The pointer is into e
// and lives no longer than it.
const Element* child(const Element& e, std::string_view name) {
    for (const Element& c : e.children)
        if (local(c.name) == name) return &c;
    return nullptr;
}

// The text as UTF-8: a UTF-16LE manifest (with its mark) is converted.
std::optional<std::string> utf8Of(std::span<const BYTE> bytes) {
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        // An odd length would leave half a code unit at the end.
        if (bytes.size() % 2) return std::nullopt;
        std::u16string wide;
        // Starts behind the two mark bytes and puts the low byte first: 41 00 becomes 0x0041.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) wide.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
        return dx::utf16ToUtf8(wide);
    }
    std::string text(bytes.begin(), bytes.end());
    // The mark has to go, because the parser expects markup or white space at the very start.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

}  // namespace

std::optional<std::vector<WORD>> assemblyVersion(const std::string& text) {
    std::vector<WORD> parts;
    size_t at = 0;
    // Reads one number per round: "6.0.2600.5512" gives {6, 0, 2600, 5512}. A missing number, as
    // in "1..2.3" or "1.2.", fails because no digit is consumed.
    while (parts.size() < 4) {
        size_t end = at;
        unsigned long v = 0;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) && end - at < 6) v = v * 10 + static_cast<unsigned long>(text[end++] - '0');
        // Six digits are enough to detect a value above 65535 without overflow. A seventh is left
        // unread and then fails the test for a dot or the end.
        if (end == at || v > 65535) return std::nullopt;
        parts.push_back(static_cast<WORD>(v));
        if (parts.size() == 4) {
            // The fourth number must end the text, so "1.0.0.0.5" and trailing spaces are refused.
            if (end != text.size()) return std::nullopt;
            break;
        }
        if (end >= text.size() || text[end] != '.') return std::nullopt;
        at = end + 1;
    }
    return parts;
}

std::optional<Manifest> readManifest(std::span<const BYTE> bytes) {
    if (bytes.empty() || bytes.size() > kLargestManifest) return std::nullopt;
    auto text = utf8Of(bytes);
    // Tested after conversion, since plain ASCII in UTF-16 is full of zero bytes. UTF-16 text that
    // lacks its mark is turned away here.
    if (!text || text->find('\0') != std::string::npos) return std::nullopt;
    auto root = Parser(*text).document();
    if (!root || local(root->name) != "assembly") return std::nullopt;
    const std::string* version = root->attribute("manifestVersion");
    if (!version || *version != "1.0") return std::nullopt;
    const Element* own = child(*root, "assemblyIdentity");
    if (!own) return std::nullopt;
    auto identity = identityOf(*own);
    if (!identity) return std::nullopt;
    Manifest manifest{*identity, {}};
    // Dependencies are gathered in document order, across any number of dependency elements. One
    // dependentAssembly without a usable identity refuses the entire manifest instead of being
    // left out.
    for (const Element& c : root->children) {
        if (local(c.name) != "dependency") continue;
        for (const Element& d : c.children) {
            if (local(d.name) != "dependentAssembly") continue;
            const Element* named = child(d, "assemblyIdentity");
            auto dependency = named ? identityOf(*named) : std::nullopt;
            if (!dependency) return std::nullopt;
            manifest.dependencies.push_back(*dependency);
        }
    }
    return manifest;
}

}  // namespace dx::modules
