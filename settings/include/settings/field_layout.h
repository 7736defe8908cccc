// The layout of the three settings blocks, derived at compile time from the
// field lists (block_fields.h) by natural alignment: the FieldLayoutTable rows,
// each field's offset, and the block sizes, pinned below.
#pragma once

#include "settings/block_fields.h"
#include "settings/field_layout_types.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace ds {

// A field with the offset the layout gives it.
struct PlacedField {
    const char* name;
    DWORD offset;
    DWORD size;
    FieldType type;
};

namespace layout_detail {

constexpr DWORD specSize(const FieldSpec& f) { return f.size ? f.size : typeSize(f.type); }
constexpr bool listedAsRows(const FieldSpec& f) { return f.type == FieldType::Int && specSize(f) > 4; }
constexpr std::size_t specRows(const FieldSpec& f) { return listedAsRows(f) ? specSize(f) / 4 : 1; }
constexpr DWORD alignUp(DWORD v, DWORD a) { return (v + a - 1) / a * a; }

template <std::size_t N>
constexpr std::size_t rowCount(const FieldSpec (&specs)[N]) {
    std::size_t n = 0;
    for (const FieldSpec& f : specs) n += specRows(f);
    return n;
}

template <std::size_t N>
constexpr std::array<PlacedField, N> place(const FieldSpec (&specs)[N]) {
    std::array<PlacedField, N> out{};
    DWORD at = 0;
    for (std::size_t i = 0; i < N; ++i) {
        at = alignUp(at, typeAlignment(specs[i].type));
        out[i] = {specs[i].name, at, specSize(specs[i]), specs[i].type};
        at += out[i].size;
    }
    return out;
}

// Writes base, then the decimal suffix when it is not 0, zero-padded to 32.
constexpr void nameRow(FieldLayoutRow& row, std::string_view base, std::size_t suffix) {
    std::size_t n = 0;
    for (char c : base) row.name[n++] = c;
    if (suffix != 0) {
        char digits[8]{};
        std::size_t d = 0;
        for (; suffix != 0; suffix /= 10) digits[d++] = static_cast<char>('0' + suffix % 10);
        while (d != 0) row.name[n++] = digits[--d];
    }
}

template <std::size_t Rows, std::size_t N>
constexpr std::array<FieldLayoutRow, Rows> expandRows(const FieldSpec (&specs)[N]) {
    std::array<FieldLayoutRow, Rows> out{};
    std::size_t r = 0;
    for (const FieldSpec& f : specs) {
        const std::size_t rows = specRows(f);
        const DWORD rowSize = listedAsRows(f) ? 4 : specSize(f);
        for (std::size_t k = 0; k < rows; ++k, ++r) {
            out[r].sizeAndType = rowSize << 16 | static_cast<DWORD>(f.type);
            nameRow(out[r], f.name, k);
        }
    }
    return out;
}

template <std::size_t N>
constexpr DWORD blockEnd(const std::array<PlacedField, N>& fields) {
    return alignUp(fields[N - 1].offset + fields[N - 1].size, 4);
}

constexpr PlacedField find(std::span<const PlacedField> fields, std::string_view name) {
    for (const PlacedField& f : fields)
        if (name == f.name) return f;
    return {nullptr, 0, 0, FieldType::Int};
}

}  // namespace layout_detail

inline constexpr auto kDevmodeLayout = layout_detail::place(kDevmodeFields);
inline constexpr auto kPrinterLayout = layout_detail::place(kPrinterFields);
inline constexpr auto kSystemLayout = layout_detail::place(kSystemFields);

inline constexpr std::size_t kDevmodeRowCount = layout_detail::rowCount(kDevmodeFields);
inline constexpr std::size_t kPrinterRowCount = layout_detail::rowCount(kPrinterFields);
inline constexpr std::size_t kSystemRowCount = layout_detail::rowCount(kSystemFields);

// SettingsBlock sizes of this package, without add-on blocks.
inline constexpr DWORD kPublicDevmodeSize = 220;
inline constexpr DWORD kPrivateDevmodeSize = layout_detail::blockEnd(kDevmodeLayout);
inline constexpr DWORD kPrinterBlockSize = layout_detail::blockEnd(kPrinterLayout);
inline constexpr DWORD kSystemBlockSize = layout_detail::blockEnd(kSystemLayout);
inline constexpr DWORD kBaseSystemBlockOffset = kPrivateDevmodeSize + kPrinterBlockSize;
inline constexpr DWORD kBaseSettingsSize = kBaseSystemBlockOffset + kSystemBlockSize;

static_assert(kPrivateDevmodeSize == 0xb24);
static_assert(kPrinterBlockSize == 0x534);
static_assert(kSystemBlockSize == 0x458);
static_assert(kBaseSystemBlockOffset == 0x1058);
static_assert(kBaseSettingsSize == 0x14b0);
static_assert(kDevmodeRowCount == 355 && kPrinterRowCount == 43 && kSystemRowCount == 228);

constexpr std::span<const PlacedField> blockLayout(SettingsBlock block) {
    switch (block) {
    case SettingsBlock::Printer: return kPrinterLayout;
    case SettingsBlock::System: return kSystemLayout;
    default: return kDevmodeLayout;
    }
}

// A field's place, by name, at compile time: a misspelt name does not compile.
consteval PlacedField settingsField(SettingsBlock block, std::string_view name) {
    PlacedField f = layout_detail::find(blockLayout(block), name);
    if (f.name == nullptr) throw "no such settings field";
    return f;
}
consteval PlacedField devmodeField(std::string_view name) { return settingsField(SettingsBlock::Devmode, name); }
consteval PlacedField printerField(std::string_view name) { return settingsField(SettingsBlock::Printer, name); }
consteval PlacedField systemField(std::string_view name) { return settingsField(SettingsBlock::System, name); }

static_assert(devmodeField("iVersion").offset == kPublicDevmodeSize);
static_assert(devmodeField("iPrinterIndex").offset == 0x210);

// The smallest DEVMODE (dmSize + dmDriverExtra) taken for one of this
// package's: it holds the private header's model index and device name.
inline constexpr DWORD kSmallestPrivateDevmode = 556;
static_assert(devmodeField("iPrinterIndex").offset + 4 <= kSmallestPrivateDevmode);
static_assert(devmodeField("szDeviceName").offset + devmodeField("szDeviceName").size <= kSmallestPrivateDevmode);

// The field of a block that holds the byte at offset, or null outside every field.
const PlacedField* fieldAt(SettingsBlock block, DWORD offset);

namespace layout_detail {

inline constexpr std::size_t kTableRows = kDevmodeRowCount + kPrinterRowCount + kSystemRowCount + 3;

constexpr std::array<FieldLayoutRow, kTableRows> buildTable() {
    std::array<FieldLayoutRow, kTableRows> table{};
    std::size_t at = 0;
    auto append = [&](const auto& rows) {
        for (const FieldLayoutRow& row : rows) table[at++] = row;
        table[at++] = FieldLayoutRow{};
    };
    append(expandRows<kDevmodeRowCount>(kDevmodeFields));
    append(expandRows<kPrinterRowCount>(kPrinterFields));
    append(expandRows<kSystemRowCount>(kSystemFields));
    return table;
}

}  // namespace layout_detail

// The FieldLayoutTable (ModelRecord field 36): the three sections
// (PrivateDevmode, PrinterSettingsBlock, SystemSettingsBlock), each followed
// by an all-zero row. Nothing reads it at run time; it is the model
// description's self-description.
inline constexpr std::array<FieldLayoutRow, layout_detail::kTableRows> kFieldLayoutTable = layout_detail::buildTable();

}  // namespace ds
