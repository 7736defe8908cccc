// Reads a resource script as tokens: comments removed, #include followed,
// #define names replaced by their text, #ifdef/#ifndef/#else/#endif obeyed.
#pragma once

#include "token.h"

#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rescomp {

class Lexer {
public:
    explicit Lexer(const std::filesystem::path& script);

    Token next();
    const Token& peek(size_t ahead = 0);

    // The directory of the file the last token came from: relative file names resolve there.
    std::filesystem::path currentDirectory() const;
    // Every file read so far (the script and its includes), for the depfile.
    const std::vector<std::filesystem::path>& filesRead() const { return filesRead_; }

    void define(const std::string& name, std::vector<Token> body) { macros_[name] = std::move(body); }

private:
    struct Source {
        std::filesystem::path path;
        std::string text;
        size_t pos = 0;
        int line = 1;
        bool lineStart = true;
    };
    struct Condition {
        bool active;
        bool parentActive;
        bool sawElse;
    };

    void open(const std::filesystem::path& path, const Location* from);
    Token produce();
    std::optional<Token> scan();  // nothing after a directive or the end of an included file
    void directive();
    std::vector<Token> tokenizeLine(const std::string& text, const Location& where);
    bool active() const { return conditions_.empty() || conditions_.back().active; }

    std::vector<Source> sources_;
    std::deque<Token> expansion_;
    std::deque<Token> lookahead_;
    std::map<std::string, std::vector<Token>> macros_;
    std::vector<Condition> conditions_;
    std::vector<size_t> conditionBase_;  // conditions_ depth at each open file
    Location lastLocation_;
    std::vector<std::filesystem::path> filesRead_;
    std::filesystem::path lastDirectory_;
};

// Scans one token from text at pos (no preprocessing); used for directive lines too.
Token scanToken(const std::string& text, size_t& pos, const Location& where);

}  // namespace rescomp
