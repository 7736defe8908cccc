// The vocabulary of the FieldLayoutTable: field types, its 36-byte row, and
// where a field lies.
#pragma once

#include <win/types.h>

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace ds {

enum class FieldType : WORD {
    Word = 6,
    Bool = 7,
    Dword = 9,
    Int = 10,
    Path = 13,              // WCHAR[260]
    Pointer = 14,           // a 32-bit slot
    ColorAdjustment = 15,   // COLORADJUSTMENT, 24 bytes
    DevHtInfo = 16,         // DEVHTINFO, 132 bytes
    Text40 = 17,            // WCHAR[40]
    WideArray = 19,         // WCHAR array of the row's size
    PrinterHandle = 20,     // a 32-bit handle slot
    WindowHandle = 21,      // a 32-bit handle slot
    Text64 = 22,            // WCHAR[64]
    VersionPart = 23,       // 32 bits
};

// One row as the model data stores it: (size << 16 | type), then the name.
struct FieldLayoutRow {
    DWORD sizeAndType;
    char name[32];

    constexpr DWORD size() const { return sizeAndType >> 16; }
    constexpr FieldType type() const { return static_cast<FieldType>(sizeAndType & 0xffff); }
    constexpr bool isEnd() const { return sizeAndType == 0; }
};
static_assert(sizeof(FieldLayoutRow) == 36);

constexpr DWORD typeSize(FieldType type) {
    switch (type) {
    case FieldType::Word: return 2;
    case FieldType::Path: return 520;
    case FieldType::ColorAdjustment: return 24;
    case FieldType::DevHtInfo: return 132;
    case FieldType::Text40: return 80;
    case FieldType::Text64: return 128;
    case FieldType::WideArray: return 0;  // the row gives it
    default: return 4;
    }
}

// 16-bit values and UTF-16 text sit on even offsets, everything else on 4.
constexpr DWORD typeAlignment(FieldType type) {
    switch (type) {
    case FieldType::Word:
    case FieldType::Path:
    case FieldType::Text40:
    case FieldType::WideArray:
    case FieldType::Text64:
        return 2;
    default:
        return 4;
    }
}

constexpr bool isWideText(FieldType type) {
    return type == FieldType::Path || type == FieldType::Text40 || type == FieldType::WideArray ||
           type == FieldType::Text64;
}

enum class SettingsBlock { Devmode, Printer, System };

// A field as the layout places it.
struct FieldInfo {
    DWORD offset;
    DWORD size;
    FieldType type;
};

struct FieldSpec {
    const char* name;
    FieldType type;
    DWORD size = 0;  // 0: the type's own size
};

}  // namespace ds
