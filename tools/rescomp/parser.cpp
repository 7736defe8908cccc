/*
 * Turns a resource script into binary resources by recursive descent, looking one token ahead. A
 * top-level statement sets the current language, adds strings to a table, or builds a resource
 * from a name, a type and a body, and the builders append to one shared list. A LANGUAGE statement
 * at top level holds for what follows it, while one among a statement's options holds for that
 * statement alone. Strings become resources after the last statement, since a later table may
 * still add to them, and sorting follows that. A fault throws ScriptError, so no partial result is
 * handed back.
 */
#include "parser.h"

#include "dialog_template.h"
#include "expression.h"
#include "file_resources.h"
#include "lexer.h"
#include "literal.h"
#include "menu_template.h"
#include "predefined.h"
#include "string_table.h"
#include "version_info.h"

#include <dx/text.h>

namespace fs = std::filesystem;

namespace rescomp {
namespace {

// Resource types a script names by keyword.
struct TypeKeyword {
    const char* keyword;
    std::uint16_t type;
};
// VERSIONINFO, DIALOG and MENU are absent because resource() hands each to a parser of its own.
// The types here share one form: options, then a file name or a BEGIN block.
constexpr TypeKeyword kTypeKeywords[] = {
    {"CURSOR", kTypeCursor}, {"BITMAP", kTypeBitmap}, {"ICON", kTypeIcon},         {"RCDATA", kTypeRcdata},
    {"HTML", kTypeHtml},     {"MANIFEST", kTypeManifest}, {"MESSAGETABLE", 11}, {"FONT", 8},
};

// Statements a script may hold that this compiler does not build.
constexpr const char* kUnsupported[] = {"DIALOGEX", "MENUEX", "ACCELERATORS", "TOOLBAR", "DLGINIT", "TEXTINCLUDE"};

// Memory flags of 16-bit Windows, accepted and ignored.
constexpr const char* kMemoryFlags[] = {"PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE", "DISCARDABLE", "PURE", "IMPURE", "SHARED", "NONSHARED"};

template <size_t N>
bool isOneOf(const Token& t, const char* const (&words)[N]) {
    for (const char* w : words)
        if (t.isWord(w)) return true;
    return false;
}

// Checks before narrowing, since the cast alone would turn 65536 into 0 without notice. The last
// argument names the quantity for the message, as in "menu item id 70000 does not fit 16 bits".
std::uint16_t toWord(const Number& n, const Location& where, const char* what) {
    if (n.value > 0xffff) throw ScriptError(where, std::string(what) + " " + std::to_string(n.value) + " does not fit 16 bits");
    return static_cast<std::uint16_t>(n.value);
}

// One parser serves one script. dialog(), menu() and versionInfo() start after their keyword and
// inlineResource() starts after BEGIN; each of the four reads through its closing END.
class Parser {
public:
    // The predefined names are registered before run() asks for a token, so the script's first
    // line can already use them.
    explicit Parser(const fs::path& script) : lexer_(script) { definePredefinedNames(lexer_); }

    // Meant for one call, as it moves the collected resources out. The inputs list the files the
    // lexer read and then the files named by resources; a file named in three statements is added
    // three times.
    CompiledScript run() {
        while (lexer_.peek().kind != TokenKind::End) statement();
        std::vector<Resource> strings = tables_.blocks();
        resources_.insert(resources_.end(), strings.begin(), strings.end());
        sortResources(resources_);
        CompiledScript out;
        out.resources = std::move(resources_);
        out.inputs = lexer_.filesRead();
        out.inputs.insert(out.inputs.end(), files_.begin(), files_.end());
        return out;
    }

private:
    Token expect(TokenKind kind, const char* what) {
        Token t = lexer_.next();
        if (t.kind != kind) throw ScriptError(t.where, std::string("expected ") + what + describeToken(t));
        return t;
    }
    // Gives the tail of an error message with its own leading comma, so callers append it
    // directly: "expected BEGIN" becomes "expected BEGIN, found 'x'".
    static std::string describeToken(const Token& t) {
        switch (t.kind) {
        case TokenKind::End: return ", found the end of the script";
        case TokenKind::String: return ", found a string";
        default: return ", found '" + t.text + "'";
        }
    }
    bool isBegin(const Token& t) const { return t.isWord("BEGIN") || t.isPunct('{'); }
    bool isEnd(const Token& t) const { return t.isWord("END") || t.isPunct('}'); }
    void expectBegin() {
        Token t = lexer_.next();
        if (!isBegin(t)) throw ScriptError(t.where, "expected BEGIN" + describeToken(t));
    }
    void skipComma() {
        if (lexer_.peek().isPunct(',')) lexer_.next();
    }
    Number number() { return parseExpression(lexer_); }

    // LANGUAGE primary, sub  |  LANGUAGE langid
    std::uint16_t languageArguments() {
        Location where = lexer_.peek().where;
        Number first = number();
        if (!lexer_.peek().isPunct(',')) return toWord(first, where, "language");
        lexer_.next();
        Number sub = number();
        // Ten bits hold the primary language and six the sublanguage. LANGUAGE 0x0a, 3 gives 3 <<
        // 10 | 10, which is 3082; a primary above 0x3ff would spill into the sublanguage's bits.
        if (first.value > 0x3ff || sub.value > 0x3f) throw ScriptError(where, "language out of range");
        return static_cast<std::uint16_t>(sub.value << 10 | first.value);
    }

    // Options between a statement's head and its BEGIN or file name; answers the language.
    std::uint16_t options() {
        std::uint16_t language = language_;
        for (;;) {
            const Token& t = lexer_.peek();
            if (isOneOf(t, kMemoryFlags)) {
                lexer_.next();
            } else if (t.isWord("LANGUAGE")) {
                lexer_.next();
                language = languageArguments();
            } else if (t.isWord("VERSION") || t.isWord("CHARACTERISTICS")) {
                lexer_.next();
                number();
            } else {
                // The first token that is no option stays unread for the caller, which goes on
                // with a BEGIN, a file name or, for a dialog, its rectangle.
                return language;
            }
        }
    }

    // Reads a name or a type: a number becomes an ordinal id, a quoted or bare word a text id in
    // upper case, so meta and "META" name the same resource. The argument is just the noun for
    // messages.
    ResourceId resourceId(const char* what) {
        const Token& t = lexer_.peek();
        if (startsExpression(t)) {
            Location where = t.where;
            return ResourceId::number(toWord(number(), where, what));
        }
        Token name = lexer_.next();
        if (name.kind == TokenKind::String) return ResourceId::text(upperName(wideText(name)));
        if (name.kind == TokenKind::Identifier) return ResourceId::text(upperName(dx::utf8ToUtf16(name.text)));
        throw ScriptError(name.where, std::string("expected a resource ") + what + describeToken(name));
    }

    void statement() {
        const Token& head = lexer_.peek();
        if (head.isWord("LANGUAGE")) {
            lexer_.next();
            language_ = languageArguments();
        } else if (head.isWord("STRINGTABLE")) {
            lexer_.next();
            stringTable();
        } else if (isOneOf(head, kUnsupported) || head.isWord("DIALOG") || head.isWord("MENU")) {
            // Without this branch, a statement that starts with MENU would take MENU for the
            // resource's name.
            throw ScriptError(head.where, head.text + " needs a name before it");
        } else {
            resource();
        }
    }

    void stringTable() {
        std::uint16_t language = options();
        expectBegin();
        for (;;) {
            const Token& t = lexer_.peek();
            if (isEnd(t)) break;
            Location where = t.where;
            std::uint16_t id = toWord(number(), where, "string id");
            skipComma();
            Token text = expect(TokenKind::String, "the string's text");
            // Otherwise the second literal would be read as the id of the next entry.
            if (lexer_.peek().kind == TokenKind::String)
                throw ScriptError(lexer_.peek().where, "adjacent string literals are not joined: write each string as one literal");
            tables_.add(language, id, wideText(text), text.where);
        }
        lexer_.next();
    }

    void resource() {
        // The name's position stands for the whole resource in later messages when its data is
        // written in the script; a resource read from a file is placed at its file name instead.
        Location where = lexer_.peek().where;
        ResourceId name = resourceId("name");
        const Token& kind = lexer_.peek();
        if (kind.isWord("VERSIONINFO")) {
            lexer_.next();
            versionInfo(name, where);
            return;
        }
        if (kind.isWord("DIALOG")) {
            lexer_.next();
            dialog(name, where);
            return;
        }
        if (kind.isWord("MENU")) {
            lexer_.next();
            menu(name, where);
            return;
        }
        if (isOneOf(kind, kUnsupported))
            throw ScriptError(kind.where, kind.text + " resources are not supported by this compiler yet");
        // Zero means that no keyword matched; the type is then read as a number such as 259 or as
        // a name such as METAFILE.
        std::uint16_t typeNumber = 0;
        ResourceId type;
        if (kind.kind == TokenKind::Identifier) {
            for (const TypeKeyword& k : kTypeKeywords)
                if (kind.isWord(k.keyword)) typeNumber = k.type;
        }
        if (typeNumber) {
            lexer_.next();
            type = ResourceId::number(typeNumber);
        } else {
            type = resourceId("type");
        }
        std::uint16_t language = options();
        const Token& body = lexer_.peek();
        if (body.kind == TokenKind::String) {
            fileResource(name, type, language, lexer_.next());
        } else if (isBegin(body)) {
            lexer_.next();
            inlineResource(name, type, language, where);
        } else {
            throw ScriptError(body.where, "expected a file name or BEGIN" + describeToken(body));
        }
    }

    // Stores a file's content as a resource, converted where the form on disk differs from the
    // resource form: icons and cursors become a group with its images, bitmaps pass through
    // bitmapResourceBytes(), and other types are kept byte for byte.
    void fileResource(const ResourceId& name, const ResourceId& type, std::uint16_t language, const Token& file) {
        fs::path path = fileNameText(file);
        if (path.is_relative()) path = lexer_.currentDirectory() / path;
        path = path.lexically_normal();
        files_.push_back(path);
        std::vector<std::uint8_t> bytes = readFileBytes(path, file.where);
        if (!type.named && (type.id == kTypeIcon || type.id == kTypeCursor)) {
            std::uint16_t group = type.id == kTypeIcon ? kTypeGroupIcon : kTypeGroupCursor;
            // One icon file yields several resources: its images, and a group that refers to them
            // and bears the script's name. An icon named 42 that holds a single image gives image
            // 1 and group 42 when it is the first such file.
            for (Resource& r : iconGroupResources(bytes, group, name, language, nextImageId_, file.where)) resources_.push_back(std::move(r));
            return;
        }
        if (!type.named && type.id == kTypeBitmap) bytes = bitmapResourceBytes(std::move(bytes), file.where);
        resources_.push_back({type, name, language, std::move(bytes), file.where});
    }

    // Joins the items between BEGIN and END with no padding. The bytes are stored as given for
    // icon and bitmap types too; the conversions in fileResource() do not apply here.
    void inlineResource(const ResourceId& name, const ResourceId& type, std::uint16_t language, const Location& where) {
        Resource r{type, name, language, {}, where};
        for (;;) {
            const Token& t = lexer_.peek();
            if (isEnd(t)) break;
            if (t.kind == TokenKind::String) {
                std::vector<std::uint8_t> bytes = literalBytes(lexer_.next());
                r.data.insert(r.data.end(), bytes.begin(), bytes.end());
            } else {
                Location at = t.where;
                Number n = number();
                // Viewed as signed so that -1 passes as a word. A plain number may run from -32768
                // to 65535; 70000 needs an L suffix.
                std::int32_t asSigned = static_cast<std::int32_t>(n.value);
                if (!n.isLong && (asSigned > 0xffff || asSigned < -0x8000))
                    throw ScriptError(at, std::to_string(n.value) + " does not fit a WORD: write it with an L suffix for a DWORD");
                int bytes = n.isLong ? 4 : 2;
                // Low byte first: 0x1234 gives 34 12, and 0x12345678L gives 78 56 34 12.
                for (int i = 0; i < bytes; ++i) r.data.push_back(static_cast<std::uint8_t>(n.value >> (8 * i)));
            }
            skipComma();
        }
        lexer_.next();
        resources_.push_back(std::move(r));
    }

    // Reads one to four parts; those not given keep their value, so 5,6 sets the first two.
    void versionNumbers(std::uint16_t (&parts)[4]) {
        for (int i = 0; i < 4; ++i) {
            Location where = lexer_.peek().where;
            parts[i] = toWord(number(), where, "version part");
            if (!lexer_.peek().isPunct(',')) return;
            // A comma after the fourth part is left unread, and versionInfo() then rejects it as
            // it looks for the next field.
            if (i < 3) lexer_.next();
        }
    }

    // Fields may come in any order up to BEGIN. options() is not used here, so a memory flag such
    // as DISCARDABLE is reported as an unknown field.
    void versionInfo(const ResourceId& name, const Location& where) {
        FixedFileInfo info;
        std::uint16_t language = language_;
        for (;;) {
            const Token& t = lexer_.peek();
            if (isBegin(t)) break;
            Token field = expect(TokenKind::Identifier, "a VERSIONINFO field");
            if (field.isWord("FILEVERSION")) versionNumbers(info.fileVersion);
            else if (field.isWord("PRODUCTVERSION")) versionNumbers(info.productVersion);
            else if (field.isWord("FILEFLAGSMASK")) info.fileFlagsMask = number().value;
            else if (field.isWord("FILEFLAGS")) info.fileFlags = number().value;
            else if (field.isWord("FILEOS")) info.fileOs = number().value;
            else if (field.isWord("FILETYPE")) info.fileType = number().value;
            else if (field.isWord("FILESUBTYPE")) info.fileSubtype = number().value;
            else if (field.isWord("LANGUAGE")) language = languageArguments();
            else throw ScriptError(field.where, "unknown VERSIONINFO field " + field.text);
        }
        lexer_.next();
        std::vector<VersionNode> blocks = versionChildren();
        Resource r{ResourceId::number(kTypeVersion), name, language, {}, where};
        // A std::length_error carries no script position, so it is rethrown as a ScriptError at
        // the resource's name.
        try {
            r.data = versionInfoBytes(info, blocks);
        } catch (const std::length_error& e) {
            throw ScriptError(where, e.what());
        }
        resources_.push_back(std::move(r));
    }

    // BLOCK "key" BEGIN ... END and VALUE "key", items... until END.
    std::vector<VersionNode> versionChildren() {
        // This method also consumes the END that closes its level, so the caller has nothing left
        // to read. A script that stops early reaches the throw below, with the end of the script
        // as the token found.
        std::vector<VersionNode> children;
        for (;;) {
            Token t = lexer_.next();
            if (isEnd(t)) return children;
            VersionNode node;
            if (t.isWord("BLOCK")) {
                node.key = wideText(expect(TokenKind::String, "the block's name"));
                node.text = true;
                expectBegin();
                node.children = versionChildren();
            } else if (t.isWord("VALUE")) {
                node.key = wideText(expect(TokenKind::String, "the value's name"));
                versionValue(node, t.where);
            } else {
                throw ScriptError(t.where, "expected BLOCK, VALUE or END" + describeToken(t));
            }
            children.push_back(std::move(node));
        }
    }

    void versionValue(VersionNode& node, const Location& where) {
        skipComma();
        if (lexer_.peek().kind == TokenKind::String) {
            std::u16string text = wideText(lexer_.next());
            if (lexer_.peek().kind == TokenKind::String || lexer_.peek().isPunct(','))
                throw ScriptError(where, "a text VALUE holds one string literal");
            // The terminator is part of the value, so "1.2" is stored as four UTF-16 units, eight
            // bytes.
            text += u'\0';
            node.text = true;
            for (char16_t c : text) {
                node.value.push_back(static_cast<std::uint8_t>(c & 0xff));
                node.value.push_back(static_cast<std::uint8_t>(c >> 8));
            }
            return;
        }
        // The isLong flag sets an item's width, so 0x409, 1200 gives the four bytes 09 04 b0 04. A
        // number not marked long must fit a word.
        for (;;) {
            Location at = lexer_.peek().where;
            Number n = number();
            std::uint32_t v = n.isLong ? n.value : toWord(n, at, "VALUE item");
            for (int i = 0; i < (n.isLong ? 4 : 2); ++i) node.value.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
            if (!lexer_.peek().isPunct(',')) return;
            lexer_.next();
        }
    }

    // Controls written with a keyword: class atom and style bits besides WS_CHILD | WS_VISIBLE.
    struct ControlKeyword {
        const char* keyword;
        std::uint16_t atom;
        std::uint32_t style;
        // False for EDITTEXT, whose statement begins with the id.
        bool hasText;
    };
    static constexpr ControlKeyword kControls[] = {
        {"LTEXT", 0x82, 0x00020000 | 0x0, true},          // SS_LEFT | WS_GROUP
        {"RTEXT", 0x82, 0x00020000 | 0x2, true},          // SS_RIGHT | WS_GROUP
        {"CTEXT", 0x82, 0x00020000 | 0x1, true},          // SS_CENTER | WS_GROUP
        {"PUSHBUTTON", 0x80, 0x00010000 | 0x0, true},     // BS_PUSHBUTTON | WS_TABSTOP
        {"DEFPUSHBUTTON", 0x80, 0x00010000 | 0x1, true},  // BS_DEFPUSHBUTTON | WS_TABSTOP
        {"CHECKBOX", 0x80, 0x00010000 | 0x2, true},       // BS_CHECKBOX | WS_TABSTOP
        {"AUTOCHECKBOX", 0x80, 0x00010000 | 0x3, true},   // BS_AUTOCHECKBOX | WS_TABSTOP
        {"GROUPBOX", 0x80, 0x7, true},                    // BS_GROUPBOX
        {"EDITTEXT", 0x81, 0x00800000 | 0x00010000, false},  // ES_LEFT | WS_BORDER | WS_TABSTOP
    };

    // Read as signed, so -5 is accepted while 40000 is not.
    std::int16_t coordinate() {
        Location at = lexer_.peek().where;
        std::int32_t v = static_cast<std::int32_t>(number().value);
        if (v < -32768 || v > 32767) throw ScriptError(at, "dialog coordinate " + std::to_string(v) + " does not fit 16 bits");
        return static_cast<std::int16_t>(v);
    }
    void comma() {
        Token t = lexer_.next();
        if (!t.isPunct(',')) throw ScriptError(t.where, "expected ','" + describeToken(t));
    }
    void rectangle(std::int16_t& x, std::int16_t& y, std::int16_t& cx, std::int16_t& cy) {
        x = coordinate();
        comma();
        y = coordinate();
        comma();
        cx = coordinate();
        comma();
        cy = coordinate();
    }
    // Takes both the signed and the unsigned reading of a word, so -1 and 65535 are the same id,
    // 0xffff.
    std::uint16_t controlId() {
        Location at = lexer_.peek().where;
        std::int32_t v = static_cast<std::int32_t>(number().value);
        if (v < -32768 || v > 65535) throw ScriptError(at, "control id " + std::to_string(v) + " does not fit 16 bits");
        return static_cast<std::uint16_t>(v);
    }
    NameOrOrdinal nameOrOrdinal(bool upperCaseNames) {
        NameOrOrdinal out;
        const Token& t = lexer_.peek();
        if (startsExpression(t)) {
            Location at = t.where;
            out.kind = NameOrOrdinal::Kind::Ordinal;
            out.ordinal = toWord(number(), at, "ordinal");
            return out;
        }
        Token name = lexer_.next();
        if (name.kind != TokenKind::String && name.kind != TokenKind::Identifier) throw ScriptError(name.where, "expected a name" + describeToken(name));
        out.kind = NameOrOrdinal::Kind::Text;
        out.text = name.kind == TokenKind::String ? wideText(name) : dx::utf8ToUtf16(name.text);
        if (upperCaseNames) out.text = upperName(out.text);
        return out;
    }
    // Replaces a standard class name by its atom, so "Button" is written as 0x80; a name with no
    // atom stays text.
    NameOrOrdinal controlClass() {
        NameOrOrdinal c = nameOrOrdinal(false);
        if (c.kind == NameOrOrdinal::Kind::Text)
            if (std::uint16_t atom = predefinedClassAtom(c.text)) c = {NameOrOrdinal::Kind::Ordinal, atom, {}};
        return c;
    }
    // Optional ", style [, exstyle]" after a keyword control.
    void optionalStyles(DialogItem& item) {
        if (!lexer_.peek().isPunct(',')) return;
        lexer_.next();
        // Parsing starts from the style the keyword gave, so NOT can clear a default bit: EDITTEXT
        // with NOT WS_TABSTOP loses 0x00010000.
        item.style = parseStyle(lexer_, item.style);
        if (!lexer_.peek().isPunct(',')) return;
        lexer_.next();
        item.exStyle = parseStyle(lexer_, 0);
    }

    // There are two argument orders: CONTROL has its class and style before the rectangle, while a
    // keyword control implies them and takes extra styles after it.
    DialogItem control() {
        Token head = lexer_.next();
        DialogItem item;
        if (head.isWord("CONTROL")) {
            item.title = nameOrOrdinal(false);
            comma();
            item.id = controlId();
            comma();
            item.windowClass = controlClass();
            comma();
            item.style = parseStyle(lexer_, kDefaultControlStyle);
            comma();
            rectangle(item.x, item.y, item.cx, item.cy);
            if (lexer_.peek().isPunct(',')) {
                lexer_.next();
                item.exStyle = parseStyle(lexer_, 0);
            }
            return item;
        }
        for (const ControlKeyword& k : kControls) {
            if (!head.isWord(k.keyword)) continue;
            if (k.hasText) {
                item.title = nameOrOrdinal(false);
                comma();
            }
            item.id = controlId();
            comma();
            rectangle(item.x, item.y, item.cx, item.cy);
            item.windowClass = {NameOrOrdinal::Kind::Ordinal, k.atom, {}};
            item.style = kDefaultControlStyle | k.style;
            optionalStyles(item);
            return item;
        }
        if (head.kind == TokenKind::Identifier)
            throw ScriptError(head.where, head.text + " is not supported in dialogs by this compiler: write it as CONTROL with its class and style");
        throw ScriptError(head.where, "expected a control" + describeToken(head));
    }

    void dialog(const ResourceId& name, const Location& where) {
        std::uint16_t language = options();
        DialogTemplate d;
        rectangle(d.x, d.y, d.cx, d.cy);
        // STYLE, FONT and CAPTION may come in any order, so these flags note what was seen and the
        // style is completed after the loop; bits added earlier would be lost when STYLE assigns
        // d.style.
        bool styleGiven = false, fontGiven = false, captionGiven = false;
        for (;;) {
            const Token& t = lexer_.peek();
            if (isBegin(t)) break;
            Token field = expect(TokenKind::Identifier, "a DIALOG statement");
            if (field.isWord("STYLE")) {
                d.style = parseStyle(lexer_, 0);
                styleGiven = true;
            } else if (field.isWord("EXSTYLE")) {
                d.exStyle = parseStyle(lexer_, 0);
            } else if (field.isWord("CAPTION")) {
                d.title = wideText(expect(TokenKind::String, "the caption"));
                captionGiven = true;
            } else if (field.isWord("FONT")) {
                Location at = lexer_.peek().where;
                d.pointSize = toWord(number(), at, "point size");
                comma();
                d.font = wideText(expect(TokenKind::String, "the font's name"));
                if (lexer_.peek().isPunct(',')) throw ScriptError(lexer_.peek().where, "a DIALOG font has a size and a name only");
                fontGiven = true;
            } else if (field.isWord("MENU")) {
                // Upper case, because resourceId() stores resource names that way and the dialog
                // must refer to the same name. The class and the titles keep their case.
                d.menu = nameOrOrdinal(true);
            } else if (field.isWord("CLASS")) {
                d.windowClass = nameOrOrdinal(false);
            } else if (field.isWord("LANGUAGE")) {
                language = languageArguments();
            } else if (field.isWord("CHARACTERISTICS") || field.isWord("VERSION")) {
                number();
            } else {
                throw ScriptError(field.where, "unknown DIALOG statement " + field.text);
            }
        }
        lexer_.next();
        if (!styleGiven) d.style = kDefaultDialogStyle;
        // In a dialog template DS_SETFONT announces that a point size and a font name follow the
        // title, so it has to be set whenever FONT was given, even if STYLE left it out.
        if (fontGiven) d.style |= kDsSetFont;
        if (captionGiven) d.style |= kWsCaption;
        while (!isEnd(lexer_.peek())) {
            // Tested here so that a missing END is named as such; control() would report it as a
            // missing control.
            if (lexer_.peek().kind == TokenKind::End) throw ScriptError(lexer_.peek().where, "DIALOG without END");
            d.items.push_back(control());
        }
        lexer_.next();
        Resource r{ResourceId::number(5), name, language, {}, where};
        try {
            r.data = dialogTemplateBytes(d);
        } catch (const std::length_error& e) {
            throw ScriptError(where, e.what());
        }
        resources_.push_back(std::move(r));
    }

    // MENUITEM and POPUP options, written with or without commas.
    std::uint16_t menuOptions(bool popup) {
        static const struct {
            const char* word;
            std::uint16_t flag;
        } kOptions[] = {{"CHECKED", kMfChecked}, {"GRAYED", kMfGrayed},          {"INACTIVE", kMfDisabled},
                        {"MENUBARBREAK", kMfMenuBarBreak}, {"MENUBREAK", kMfMenuBreak}, {"HELP", kMfHelp}};
        // The popup bit tells the template writer to leave out the id and to write the child items
        // after the text. Option words are added to it: GRAYED INACTIVE adds 1 | 2, which is 3.
        std::uint16_t flags = popup ? kMfPopup : 0;
        for (;;) {
            skipComma();
            const Token& t = lexer_.peek();
            bool known = false;
            for (const auto& o : kOptions)
                if (t.isWord(o.word)) {
                    flags |= o.flag;
                    known = true;
                }
            if (!known) return flags;
            lexer_.next();
        }
    }

    // BEGIN { MENUITEM "text", id [options] | MENUITEM SEPARATOR | POPUP "text" [options] BEGIN ... END } END
    std::vector<MenuNode> menuLevel(const Location& where, int depth) {
        // The menu itself is depth 0, so sixteen popups may nest and a seventeenth throws, which
        // also bounds the recursion here and in menuTemplateBytes().
        if (depth > 16) throw ScriptError(where, "menus nest deeper than 16 levels");
        expectBegin();
        std::vector<MenuNode> items;
        for (;;) {
            Token head = lexer_.next();
            if (isEnd(head)) break;
            MenuNode item;
            if (head.isWord("MENUITEM")) {
                if (lexer_.peek().isWord("SEPARATOR")) {
                    lexer_.next();
                } else {
                    item.text = wideText(expect(TokenKind::String, "the item's text"));
                    comma();
                    Location at = lexer_.peek().where;
                    item.id = toWord(number(), at, "menu item id");
                    item.flags = menuOptions(false);
                }
            } else if (head.isWord("POPUP")) {
                item.text = wideText(expect(TokenKind::String, "the popup's text"));
                item.flags = menuOptions(true);
                item.items = menuLevel(head.where, depth + 1);
            } else {
                throw ScriptError(head.where, "expected MENUITEM, POPUP or END" + describeToken(head));
            }
            items.push_back(std::move(item));
        }
        // The end of a level is marked on its last item, so an empty level would have no place for
        // the mark and a reader would run past it.
        if (items.empty()) throw ScriptError(where, "a menu or popup needs at least one item");
        return items;
    }

    void menu(const ResourceId& name, const Location& where) {
        std::uint16_t language = options();
        std::vector<MenuNode> items = menuLevel(where, 0);
        resources_.push_back({ResourceId::number(4), name, language, menuTemplateBytes(items), where});
    }

    Lexer lexer_;
    StringTables tables_;
    std::vector<Resource> resources_;
    std::vector<fs::path> files_;
    std::uint16_t language_ = kDefaultLanguage;
    // Handed to iconGroupResources() for icon and cursor files alike, so that both kinds number
    // their images from one counter.
    std::uint16_t nextImageId_ = 1;
};

}  // namespace

CompiledScript compileScript(const fs::path& script) { return Parser(script).run(); }

}  // namespace rescomp
