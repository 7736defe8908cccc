/*
 * Turns a script into a stream of tokens, pulled on demand. next and peek share a lookahead queue
 * filled by produce, which drains pending macro text first and otherwise asks scan for a token
 * from the innermost open file. Directives act when scan reaches them, so a macro affects only
 * what is read after its definition, and peeking ahead can already run directives. An #include
 * pushes a file on sources_; its end pops it, and the including file goes on where it stopped.
 * conditions_ and conditionBase_ must stay in step with that stack.
 */
#include "lexer.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace rescomp {
namespace {

// Counts the script itself too. A file that includes itself ends in an error here instead of
// recursing without end.
constexpr size_t kMaxIncludeDepth = 32;

// The cast matters: UTF-8 bytes can be negative as char, which the cctype functions do not accept.
bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool equalsIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    // Both must end together, or "ICO" would match "ICON".
    return i == a.size() && !b[i];
}

// Skips blanks and comments within text from pos; answers how many line ends it passed.
int skipBlanks(const std::string& text, size_t& pos, const Location& where, bool stopAtNewline) {
    int lines = 0;
    while (pos < text.size()) {
        char c = text[pos];
        if (c == '\n') {
            // The newline is left unread, and pos stays on it.
            if (stopAtNewline) break;
            ++lines;
            ++pos;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++pos;
        } else if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '/') {
            while (pos < text.size() && text[pos] != '\n') ++pos;
        } else if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
            size_t end = text.find("*/", pos + 2);
            if (end == std::string::npos) throw ScriptError(where, "unterminated comment");
            // Line ends inside the comment count as well, which keeps later locations right and
            // lets a directive follow a multi-line comment.
            lines += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(pos), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
            pos = end + 2;
        } else {
            break;
        }
    }
    return lines;
}

// Reads decimal or 0x numbers; a leading 0 does not mean octal, so 010 is ten.
Token scanNumber(const std::string& text, size_t& pos, const Location& where) {
    Token t;
    t.kind = TokenKind::Number;
    t.where = where;
    size_t start = pos;
    unsigned base = 10;
    if (text[pos] == '0' && pos + 1 < text.size() && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    // Wider than the result, so that 0x100000000 is seen as too large before anything is lost. The
    // test runs after each digit, so value itself cannot overflow.
    std::uint64_t value = 0;
    size_t digits = 0;
    for (; pos < text.size() && std::isxdigit(static_cast<unsigned char>(text[pos])); ++pos) {
        char c = text[pos];
        unsigned digit = std::isdigit(static_cast<unsigned char>(c)) ? unsigned(c - '0') : unsigned(std::tolower(c) - 'a' + 10);
        // A hex letter ends a decimal number; the check after the suffixes then rejects it.
        if (digit >= base) break;
        value = value * base + digit;
        if (value > 0xffffffffULL) throw ScriptError(where, "number does not fit 32 bits: " + text.substr(start, pos - start + 1));
        ++digits;
    }
    // Reached by a bare "0x".
    if (digits == 0) throw ScriptError(where, "malformed number");
    // Suffixes may come in any mix; U is accepted but leaves no trace in the token.
    while (pos < text.size() && (text[pos] == 'L' || text[pos] == 'l' || text[pos] == 'U' || text[pos] == 'u')) {
        if (text[pos] == 'L' || text[pos] == 'l') t.isLong = true;
        ++pos;
    }
    // Keeps "12A" from being read as the two tokens 12 and A.
    if (pos < text.size() && isIdentifierChar(text[pos])) throw ScriptError(where, "malformed number: " + text.substr(start, pos - start + 1));
    t.value = static_cast<std::uint32_t>(value);
    t.text = text.substr(start, pos - start);
    return t;
}

// Finds where the literal ends but decodes nothing: escapes and doubled quotes stay in the token's
// text as written, because text, bytes and file names are decoded by different rules later.
Token scanString(const std::string& text, size_t& pos, const Location& where) {
    Token t;
    t.kind = TokenKind::String;
    t.where = where;
    if (text[pos] == 'L') {
        t.wide = true;
        ++pos;
    }
    ++pos;  // the opening quote
    std::string body;
    for (;;) {
        if (pos >= text.size() || text[pos] == '\n') throw ScriptError(where, "unterminated string");
        char c = text[pos];
        if (c == '"') {
            if (pos + 1 < text.size() && text[pos + 1] == '"') {
                // Both quotes are kept, and the decoders rely on that by skipping two characters
                // for each one they meet.
                body += "\"\"";
                pos += 2;
                continue;
            }
            ++pos;
            break;
        }
        if (c == '\\' && pos + 1 < text.size() && text[pos + 1] != '\n') {
            body += text.substr(pos, 2);
            pos += 2;
            continue;
        }
        body += c;
        ++pos;
    }
    t.text = std::move(body);
    return t;
}

}  // namespace

bool Token::isWord(const char* keyword) const { return kind == TokenKind::Identifier && equalsIgnoringCase(text, keyword); }

// Expects pos on a character that is neither blank nor the start of a comment; callers run
// skipBlanks first and check for the end of the text.
Token scanToken(const std::string& text, size_t& pos, const Location& where) {
    char c = text[pos];
    if (std::isdigit(static_cast<unsigned char>(c))) return scanNumber(text, pos, where);
    // Must come before the identifier test, which would take the L of L"..." as a name.
    if (c == '"' || (c == 'L' && pos + 1 < text.size() && text[pos + 1] == '"')) return scanString(text, pos, where);
    Token t;
    t.where = where;
    if (isIdentifierStart(c)) {
        size_t start = pos;
        while (pos < text.size() && isIdentifierChar(text[pos])) ++pos;
        t.kind = TokenKind::Identifier;
        t.text = text.substr(start, pos - start);
        return t;
    }
    static const std::string punctuation = ",(){}|&+-~*/";
    if (punctuation.find(c) == std::string::npos) throw ScriptError(where, std::string("unexpected character '") + c + "'");
    ++pos;
    t.kind = TokenKind::Punct;
    t.text = std::string(1, c);
    return t;
}

Lexer::Lexer(const fs::path& script) { open(script, nullptr); }

void Lexer::open(const fs::path& path, const Location* from) {
    Location here = from ? *from : Location{path.string(), 0};
    if (sources_.size() >= kMaxIncludeDepth) throw ScriptError(here, "#include nested too deeply");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScriptError(here, "cannot open " + path.string());
    std::ostringstream content;
    content << in.rdbuf();
    Source source;
    source.path = fs::absolute(path).lexically_normal();
    source.text = content.str();
    // Skips a UTF-8 byte order mark.
    if (source.text.rfind("\xEF\xBB\xBF", 0) == 0) source.pos = 3;
    // Added on every opening, so a file included twice is listed twice.
    filesRead_.push_back(source.path);
    lastDirectory_ = source.path.parent_path();
    sources_.push_back(std::move(source));
    // Marks which conditions belong to the files outside, so that #else and #endif in this file
    // cannot touch them.
    conditionBase_.push_back(conditions_.size());
}

fs::path Lexer::currentDirectory() const { return lastDirectory_; }

// The reference holds until next() takes that token; filling the queue further does not move it.
const Token& Lexer::peek(size_t ahead) {
    while (lookahead_.size() <= ahead) lookahead_.push_back(produce());
    return lookahead_[ahead];
}

Token Lexer::next() {
    if (!lookahead_.empty()) {
        Token t = std::move(lookahead_.front());
        lookahead_.pop_front();
        return t;
    }
    return produce();
}

// Loops until a token survives the conditions and macro replacement. Macro text goes back through
// the same loop, so names inside it are replaced in turn.
Token Lexer::produce() {
    for (;;) {
        Token t;
        if (!expansion_.empty()) {
            t = std::move(expansion_.front());
            expansion_.pop_front();
        } else {
            // After the script's end each further call gives another end token at the last
            // location.
            if (sources_.empty()) {
                t.where = lastLocation_;
                return t;
            }
            std::optional<Token> scanned = scan();
            if (!scanned) continue;  // a directive, or the end of an included file
            // Skipped text is still scanned, so a malformed token there is an error too.
            if (!active()) continue;
            t = std::move(*scanned);
        }
        if (t.kind == TokenKind::Identifier) {
            auto macro = macros_.find(t.text);
            // A name is not replaced inside its own expansion. With A defined as B and B as A, A
            // becomes B, then A again, which is now returned as it is.
            if (macro != macros_.end() && std::find(t.expandedFrom.begin(), t.expandedFrom.end(), t.text) == t.expandedFrom.end()) {
                std::vector<std::string> origin = t.expandedFrom;
                origin.push_back(t.text);
                // Pushing to the front in reverse keeps the body in order and ahead of text
                // already waiting. An empty body makes the name vanish.
                for (auto body = macro->second.rbegin(); body != macro->second.rend(); ++body) {
                    Token copy = *body;
                    // Errors should point at the use of the macro, not at its definition.
                    copy.where = t.where;
                    copy.expandedFrom = origin;
                    expansion_.push_front(std::move(copy));
                }
                continue;
            }
        }
        lastLocation_ = t.where;
        return t;
    }
}

std::optional<Token> Lexer::scan() {
    Source& source = sources_.back();
    // Taken before the blanks are skipped, so an unterminated comment is reported at the line
    // where the skipping began.
    Location where{source.path.string(), source.line};
    int lines = skipBlanks(source.text, source.pos, where, false);
    if (lines > 0) {
        source.line += lines;
        source.lineStart = true;
    }
    where.line = source.line;
    if (source.pos >= source.text.size()) {
        // Conditions must close in the file that opened them.
        if (conditions_.size() > conditionBase_.back()) throw ScriptError(where, "#ifdef without #endif");
        conditionBase_.pop_back();
        lastLocation_ = where;
        // Destroys the object that source refers to; only the copy in where may be used from here
        // on.
        sources_.pop_back();
        if (!sources_.empty()) lastDirectory_ = sources_.back().path.parent_path();
        if (sources_.empty()) {
            // Only the script's own end becomes a token. An included file ends silently, so a
            // statement can run on across it.
            Token end;
            end.where = where;
            return end;
        }
        return std::nullopt;
    }
    // A # further along a line is left to scanToken, which rejects it.
    if (source.lineStart && source.text[source.pos] == '#') {
        directive();
        return std::nullopt;
    }
    source.lineStart = false;
    lastDirectory_ = source.path.parent_path();
    return scanToken(source.text, source.pos, where);
}

std::vector<Token> Lexer::tokenizeLine(const std::string& text, const Location& where) {
    std::vector<Token> tokens;
    size_t pos = 0;
    for (;;) {
        skipBlanks(text, pos, where, true);
        if (pos >= text.size()) break;
        tokens.push_back(scanToken(text, pos, where));
    }
    return tokens;
}

void Lexer::directive() {
    Source& source = sources_.back();
    // Keeps the directive's first line for errors, even when continuations move source.line on.
    Location where{source.path.string(), source.line};
    // The directive's line, with backslash-newline continuations joined.
    std::string line;
    ++source.pos;  // '#'
    while (source.pos < source.text.size() && source.text[source.pos] != '\n') {
        char c = source.text[source.pos];
        if (c == '\\' && source.pos + 1 < source.text.size() && (source.text[source.pos + 1] == '\n' || source.text.compare(source.pos + 1, 2, "\r\n") == 0)) {
            // Two characters for backslash and LF, three with a CR between. The LF that ends the
            // directive is not consumed, so skipBlanks counts it later.
            source.pos += source.text[source.pos + 1] == '\n' ? 2 : 3;
            ++source.line;
            line += ' ';
            continue;
        }
        line += c;
        ++source.pos;
    }
    source.lineStart = true;

    size_t pos = 0;
    skipBlanks(line, pos, where, true);
    size_t nameStart = pos;
    while (pos < line.size() && isIdentifierChar(line[pos])) ++pos;
    std::string name = line.substr(nameStart, pos - nameStart);
    std::string rest = line.substr(pos);

    auto singleName = [&](const char* what) {
        std::vector<Token> args = tokenizeLine(rest, where);
        if (args.size() != 1 || args[0].kind != TokenKind::Identifier) throw ScriptError(where, std::string("#") + what + " needs one name");
        return args[0].text;
    };

    if (name == "ifdef" || name == "ifndef") {
        bool parent = active();
        // In a skipped region the name is not even looked at, but the condition is still pushed so
        // that its #endif finds a match.
        bool defined = parent && macros_.count(singleName(name.c_str())) > 0;
        conditions_.push_back({parent && (name == "ifdef" ? defined : !defined), parent, false});
        return;
    }
    if (name == "else") {
        if (conditions_.size() <= conditionBase_.back() || conditions_.back().sawElse) throw ScriptError(where, "#else without #ifdef");
        Condition& c = conditions_.back();
        // The second branch is active only if the surroundings are and the first branch was not.
        c.active = c.parentActive && !c.active;
        c.sawElse = true;
        return;
    }
    if (name == "endif") {
        if (conditions_.size() <= conditionBase_.back()) throw ScriptError(where, "#endif without #ifdef");
        conditions_.pop_back();
        return;
    }
    // Refused even in skipped regions, since the #endif belonging to it would otherwise close the
    // wrong condition.
    if (name == "if" || name == "elif") {
        throw ScriptError(where, "#" + name + " is not supported; use #ifdef or #ifndef");
    }
    // The conditionals above must run in skipped regions to keep the nesting right; everything
    // below, unknown names included, is ignored there.
    if (!active()) return;

    if (name == "define") {
        size_t p = 0;
        skipBlanks(rest, p, where, true);
        size_t start = p;
        while (p < rest.size() && isIdentifierChar(rest[p])) ++p;
        if (p == start || !isIdentifierStart(rest[start])) throw ScriptError(where, "#define needs a name");
        // Only a parenthesis directly after the name counts: "#define X (1)" is fine.
        if (p < rest.size() && rest[p] == '(') throw ScriptError(where, "#define with parameters is not supported");
        std::string macro = rest.substr(start, p - start);
        // The body is stored unexpanded, so it may use names defined later. A second #define
        // replaces the first.
        macros_[macro] = tokenizeLine(rest.substr(p), where);
        return;
    }
    if (name == "undef") {
        macros_.erase(singleName("undef"));
        return;
    }
    if (name == "include") {
        size_t p = 0;
        skipBlanks(rest, p, where, true);
        // Read by hand, because < is not a character scanToken knows.
        if (p < rest.size() && rest[p] == '<') {
            size_t end = rest.find('>', p);
            std::string header = end == std::string::npos ? std::string() : rest.substr(p + 1, end - p - 1);
            // The system headers' constants this compiler knows are predefined.
            static const char* const known[] = {"windows.h", "winver.h", "winres.h", "winresrc.h", "winuser.h", "winnt.h"};
            for (const char* k : known)
                if (equalsIgnoringCase(header, k)) return;
            throw ScriptError(where, "#include <" + header + "> is not available; include files by \"name\"");
        }
        std::vector<Token> args = tokenizeLine(rest, where);
        if (args.size() != 1 || args[0].kind != TokenKind::String || args[0].wide) throw ScriptError(where, "#include needs one \"file name\"");
        fs::path file = args[0].text;
        fs::path resolved = file.is_absolute() ? file : source.path.parent_path() / file;
        // Must be the last step: open adds to sources_, which can move its elements and leave
        // source dangling. The directive's line is already consumed, so this file later resumes
        // after it.
        open(resolved, &where);
        return;
    }
    if (name == "pragma") return;  // code_page and the like: scripts are always UTF-8
    throw ScriptError(where, "unknown directive #" + name);
}

}  // namespace rescomp
