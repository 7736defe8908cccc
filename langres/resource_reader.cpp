/*
 * Decodes string tables and version resources from raw bytes, throwing std::runtime_error when a
 * field would lie past the end. The word and double word readers both go through one checked read,
 * which the string walk and the version parser build on. A version resource is first parsed whole
 * into a tree of nodes, and only then are the known keys picked out of it. The nodes' values are
 * views into the caller's bytes, while the strings and words handed back are copies.
 */
#include "resource_reader.h"

#include <dx/byte_reader.h>

#include <stdexcept>

namespace langres::reader {
namespace {

// A field of a resource; one past its end makes the resource unreadable.
template <class T>
T readAt(std::span<const BYTE> bytes, std::size_t offset) {
    dx::ByteReader in = dx::ByteReader(bytes).at(offset);
    const T value = in.read<T>();
    // The reader is asked only after the read, so a bad offset and a field cut off by the end both
    // end in this one exception.
    if (!in.ok()) throw std::runtime_error("read past the end of a resource");
    return value;
}

WORD readWord(std::span<const BYTE> bytes, std::size_t offset) { return readAt<WORD>(bytes, offset); }
DWORD readDword(std::span<const BYTE> bytes, std::size_t offset) { return readAt<DWORD>(bytes, offset); }

// Rounds up to a multiple of 4 and leaves a multiple as it is: 5 becomes 8, and 8 stays 8.
std::size_t align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

struct Node {
    std::u16string key;
    WORD type = 0;
    // A view into the resource, not a copy: the node must not outlive the bytes it was parsed
    // from.
    std::span<const BYTE> value;
    std::vector<Node> children;
};

// One node of the version tree at `offset`, which must lie within `end`.
Node parseNode(std::span<const BYTE> bytes, std::size_t offset, std::size_t end) {
    WORD length = readWord(bytes, offset);
    WORD valueLength = readWord(bytes, offset + 2);
    Node node;
    node.type = readWord(bytes, offset + 4);
    std::size_t nodeEnd = offset + length;
    // A node shorter than its three header words is refused, which also means that the loop over
    // children moves on with each child. The upper bound keeps a child within its parent.
    if (length < 6 || nodeEnd > end) throw std::runtime_error("version node length out of range");
    std::size_t at = offset + 6;
    for (;;) {
        if (at + 2 > nodeEnd) throw std::runtime_error("unterminated version key");
        WORD unit = readWord(bytes, at);
        at += 2;
        if (unit == 0) break;
        node.key.push_back(static_cast<char16_t>(unit));
    }
    // Offsets count from the start of the whole resource, also in nested calls, so the padding is
    // worked out from there and not from the node.
    at = align4(at);
    // Type 1 marks a text value, whose length is counted in 16-bit units: a length of 5 then means
    // 10 bytes. Other values give their length in bytes.
    std::size_t valueBytes = node.type == 1 ? std::size_t{valueLength} * 2 : valueLength;
    if (at + valueBytes > nodeEnd) throw std::runtime_error("version value past its node");
    node.value = bytes.subspan(at, valueBytes);
    at = align4(at + valueBytes);
    while (at < nodeEnd) {
        Node child = parseNode(bytes, at, nodeEnd);
        // A node's length leaves out the padding after it: a child of 30 bytes at offset 40 ends
        // at 70, and the next one starts at 72.
        at = align4(at + readWord(bytes, at));
        node.children.push_back(std::move(child));
    }
    return node;
}

std::u16string textValue(const Node& node) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < node.value.size(); i += 2) {
        WORD unit = readWord(node.value, i);
        if (unit == 0) break;
        text.push_back(static_cast<char16_t>(unit));
    }
    return text;
}

FixedFileInfo fixedInfo(std::span<const BYTE> value) {
    if (value.size() != 52) throw std::runtime_error("VS_FIXEDFILEINFO is not 52 bytes");
    FixedFileInfo f;
    // The order of the pointers is the order of the fields in the resource; 13 fields of 4 bytes
    // make up the 52 checked above.
    DWORD* fields[] = {&f.signature,     &f.structVersion, &f.fileVersionMS, &f.fileVersionLS, &f.productVersionMS,
                       &f.productVersionLS, &f.fileFlagsMask, &f.fileFlags,  &f.fileOS,        &f.fileType,
                       &f.fileSubtype,   &f.fileDateMS,    &f.fileDateLS};
    for (std::size_t i = 0; i < std::size(fields); ++i) *fields[i] = readDword(value, i * 4);
    return f;
}

}  // namespace

const dx::ResourceEntry* findResource(const dx::ResourceTable& table, WORD type, WORD id, WORD language) {
    for (DWORD i = 0; i < table.count; ++i) {
        const dx::ResourceEntry& e = table.entries[i];
        if (!e.typeName && e.typeId == type && !e.name && e.id == id && e.language == language) return &e;
    }
    return nullptr;
}

std::optional<std::u16string> stringFromTable(const dx::ResourceTable& table, WORD id) {
    // A block holds 16 consecutive strings and block ids start at 1: string 760 is in block 48,
    // slot 8.
    const dx::ResourceEntry* block = findResource(table, kTypeString, static_cast<WORD>(id / 16 + 1), kLanguageUsEnglish);
    if (!block) return std::nullopt;
    std::span<const BYTE> bytes(block->data, block->size);
    std::size_t at = 0;
    // Slots vary in length, so the ones before the wanted slot must be stepped over one by one. An
    // empty slot still takes up its length word.
    for (unsigned slot = 0; slot < 16; ++slot) {
        WORD length = readWord(bytes, at);
        at += 2;
        if (slot == id % 16) {
            if (length == 0) return std::nullopt;
            std::u16string text;
            for (WORD i = 0; i < length; ++i) text.push_back(static_cast<char16_t>(readWord(bytes, at + 2 * i)));
            return text;
        }
        at += std::size_t{length} * 2;
    }
    return std::nullopt;
}

VersionBlock parseVersionBlock(std::span<const BYTE> bytes) {
    Node root = parseNode(bytes, 0, bytes.size());
    if (root.key != u"VS_VERSION_INFO") throw std::runtime_error("the root key is not VS_VERSION_INFO");
    VersionBlock block;
    block.fixed = fixedInfo(root.value);
    for (const Node& child : root.children) {
        // Two levels lie below this key: the tables, then their strings. A name that occurs twice
        // in a table keeps its last text.
        if (child.key == u"StringFileInfo") {
            for (const Node& table : child.children)
                for (const Node& text : table.children) block.stringTables[table.key][text.key] = textValue(text);
        } else if (child.key == u"VarFileInfo") {
            for (const Node& var : child.children)
                if (var.key == u"Translation")
                    for (std::size_t i = 0; i + 1 < var.value.size(); i += 2) block.translation.push_back(readWord(var.value, i));
        }
    }
    return block;
}

}  // namespace langres::reader
